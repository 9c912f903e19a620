/*
 * Turns resolved font faces into a line-based text record and back, and refuses the record once
 * something it depends on has changed. Writing gathers the paths fontconfig used, notes a state
 * for each and puts these checks ahead of the face lines. Reading recomputes the same hash,
 * environment values and path states and compares them as strings, so both directions must share
 * the helpers and the field order. No state is kept between calls.
 */
#include "platform/fonts/face_record.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace zuk::platform {

namespace {

// The reader compares the whole first line with this, so a changed line layout needs a new value
// here for older records to be refused.
constexpr char kHeader[] = "zukengine faces 1";

// The variables fontconfig's choice of files and faces depends on.
constexpr const char* kEnvironment[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                        "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "XDG_CACHE_HOME",     "LANG",
                                        "LC_ALL",          "LC_CTYPE",        "LC_MESSAGES"};

// Keeps spaces, line ends and NULs in a value from breaking the line format: "ab" becomes "x6162"
// and an empty string just "x".
std::string Hex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "x";  // never empty, so that fields stay apart
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::optional<std::string> Unhex(const std::string& s) {
  // A valid field has the "x" plus digit pairs, so its length is odd; this check also keeps s[i +
  // 1] below in range.
  if (s.empty() || s[0] != 'x' || s.size() % 2 != 1) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 1; i < s.size(); i += 2) {
    const int hi = value(s[i]), lo = value(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// "mtime-ns size" of a path, or "-" when it is not there.
std::string StateOf(const std::string& path) {
  struct stat st{};
  // Any failure of stat gives "-", not just a missing path. The colons keep the state a single
  // field, and the inode number reveals a file replaced by another with equal time and size.
  if (stat(path.c_str(), &st) != 0) return "-";
  const int64_t ns = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  return std::to_string(ns) + ":" + std::to_string(static_cast<int64_t>(st.st_size)) + ":" +
         std::to_string(static_cast<int64_t>(st.st_ino));
}

std::string EnvironmentValue(const char* name) {
  // The "=" tells a variable set to nothing ("=") from an unset one ("-").
  const char* v = std::getenv(name);
  return v ? "=" + std::string(v) : "-";
}

// The user configuration places fontconfig reads when they exist: their
// appearance must be noticed too.
std::vector<std::string> UserConfigPlaces() {
  // These paths need not exist: a missing one is recorded as "-", which stops matching once it
  // appears.
  std::vector<std::string> places;
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string config = xdg && *xdg ? xdg : (home ? std::string(home) + "/.config" : std::string());
  if (!config.empty()) {
    places.push_back(config + "/fontconfig");
    places.push_back(config + "/fontconfig/fonts.conf");
    places.push_back(config + "/fontconfig/conf.d");
  }
  if (home) {
    places.push_back(std::string(home) + "/.fonts.conf");
    places.push_back(std::string(home) + "/.fonts.conf.d");
  }
  return places;
}

// A 64-bit FNV-1a of the alias rules.
std::string RulesHash(const std::string& rules) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : rules) h = (h ^ c) * 1099511628211ull;
  return std::to_string(h);
}

}  // namespace

std::string FaceRecordPath() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // Relative values are passed over. The empty result makes the reader return nullopt and the
  // writer return false.
  if (cache && *cache == '/') return std::string(cache) + "/zukengine/faces";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.cache/zukengine/faces";
  return {};
}

namespace {

// The fields of a record line, split at white space as a stream's
// extraction splits them.
std::vector<std::string> Fields(std::string_view line) {
  // Runs of white space collapse and no empty field comes out, so a blank line yields an empty
  // list.
  std::vector<std::string> out;
  size_t i = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (i < line.size()) {
    while (i < line.size() && space(line[i])) ++i;
    const size_t from = i;
    while (i < line.size() && !space(line[i])) ++i;
    if (i > from) out.emplace_back(line.substr(from, i - from));
  }
  return out;
}

// A field that is a decimal number and nothing else.
bool NumberField(const std::string& field, int& out) {
  const char* end = field.data() + field.size();
  // For "12a" the parse stops before the end, so the field is refused; a number too large for int
  // is refused through the error code.
  const auto [at, error] = std::from_chars(field.data(), end, out);
  return error == std::errc{} && at == end;
}

}  // namespace

std::optional<FaceRecordFaces> ReadFaceRecord(const std::string& path, const std::string& rules) {
  if (path.empty()) return std::nullopt;
  const auto bytes = files::ReadWholeFile(path);
  if (!bytes || bytes->size() > (size_t{1} << 20)) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // The lines as a line reader gives them: a last line needs no line end.
  size_t at = 0;
  // "a\nb" gives two lines and "a\n" only one, so the line end after the end mark does not count
  // as a further line.
  auto nextLine = [&](std::string_view& line) {
    if (at >= text.size()) return false;
    const size_t nl = text.find('\n', at);
    const size_t stop = nl == std::string_view::npos ? text.size() : nl;
    line = text.substr(at, stop - at);
    at = nl == std::string_view::npos ? text.size() : nl + 1;
    return true;
  };
  std::string_view line;
  if (!nextLine(line) || line != kHeader) return std::nullopt;
  FaceRecordFaces faces;
  bool rulesSeen = false, end = false;
  while (nextLine(line)) {
    if (end) return std::nullopt;  // nothing may follow the end mark
    const std::vector<std::string> f = Fields(line);
    const std::string kind = f.empty() ? std::string() : f[0];
    if (kind == "R") {
      if (f.size() < 2 || f[1] != RulesHash(rules)) return std::nullopt;
      rulesSeen = true;
    } else if (kind == "E") {
      if (f.size() < 3) return std::nullopt;
      const auto n = Unhex(f[1]), v = Unhex(f[2]);
      // The recorded value carries its "=" or "-" prefix, so it is compared with
      // EnvironmentValue's result, not with the bare variable.
      if (!n || !v || EnvironmentValue(n->c_str()) != *v) return std::nullopt;
    } else if (kind == "P") {
      if (f.size() < 3) return std::nullopt;
      const auto decoded = Unhex(f[1]);
      if (!decoded || StateOf(*decoded) != f[2]) return std::nullopt;
    } else if (kind == "F") {
      int style = -1, how = -1, index = -1;
      if (f.size() < 7 || !NumberField(f[2], style) || !NumberField(f[3], how) || !NumberField(f[4], index))
        return std::nullopt;
      const auto n = Unhex(f[1]), family = Unhex(f[5]), file = Unhex(f[6]);
      // The ranges are checked before the casts below: style 300 would otherwise become 44 and
      // land under another key. A How value above 2 would be written but refused here.
      if (!n || !family || !file || style < 0 || style > 255 || how < 0 || how > 2 || index < 0) return std::nullopt;
      ResolvedFace face;
      face.family = *family;
      face.file = *file;
      face.index = index;
      face.how = static_cast<ResolvedFace::How>(how);
      faces[{*n, static_cast<uint8_t>(style)}] = face;
    } else if (kind == ".") {
      end = true;
    } else {
      return std::nullopt;
    }
  }
  // A record cut short (no end mark) or without the rules is not trusted.
  if (!end || !rulesSeen) return std::nullopt;
  return faces;
}

bool WriteFaceRecord(const std::string& path, const std::string& rules, FcConfig* config,
                     const FaceRecordFaces& faces) {
  if (path.empty() || !config) return false;
  // A set, since the sources below overlap; each path gets one line, in sorted order.
  std::set<std::string> watched;
  for (FcStrList* list : {FcConfigGetConfigFiles(config), FcConfigGetConfigDirs(config), FcConfigGetFontDirs(config)}) {
    if (!list) continue;
    while (FcChar8* s = FcStrListNext(list)) {
      // Copied because the string belongs to the list, which is released after the loop.
      const std::string p = reinterpret_cast<const char*>(s);
      watched.insert(p);
      // A file added beside a configuration file changes its folder.
      if (const size_t slash = p.find_last_of('/'); slash != std::string::npos && slash > 0)
        watched.insert(p.substr(0, slash));
    }
    FcStrListDone(list);
  }
  for (const std::string& p : UserConfigPlaces()) watched.insert(p);
  // Replacing or removing one recorded font file thus invalidates the whole record.
  for (const auto& [key, face] : faces) watched.insert(face.file);
  std::string out = std::string(kHeader) + "\nR " + RulesHash(rules) + "\n";
  // With LANG set to "ja" the line is "E x4c414e47 x3d6a61"; when unset, its value is "x2d".
  for (const char* name : kEnvironment) out += "E " + Hex(name) + " " + Hex(EnvironmentValue(name)) + "\n";
  for (const std::string& p : watched) out += "P " + Hex(p) + " " + StateOf(p) + "\n";
  // The reader takes these fields by position. Hex also carries the key starting with a NUL that
  // JapaneseUiFaceFile stores, and its empty family.
  for (const auto& [key, face] : faces)
    out += "F " + Hex(key.first) + " " + std::to_string(key.second) + " " + std::to_string(static_cast<int>(face.how)) +
           " " + std::to_string(face.index) + " " + Hex(face.family) + " " + Hex(face.file) + "\n";
  out += ".\n";
  // The folders on the way (the cache folder itself may be new).
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    // For "/a/b/faces" this makes "/a" and "/a/b"; the search starts at 1 to skip the root, and
    // the last component is left to the file write.
    if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return files::AtomicWriteFile(path, std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
}

}  // namespace zuk::platform
