/*
 * Reads and writes settings as text made of [section] headers, key=value lines and comments.
 * SettingsDocument holds the lines in order, so comments and blank lines survive a Parse and
 * Serialize. SettingsStore ties a document to a path: Open sorts the file into a state, the Read
 * methods give their fallback unless that state is Loaded, and the Write methods change memory
 * alone until Commit puts the document on disk. A file that does not parse keeps its bytes in the
 * store, and Commit copies them aside before it replaces the file.
 */
#include "platform/settings_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "base/cp932.h"
#include "platform/files.h"

namespace zuk::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Takes an unsigned byte so that the bytes of multibyte characters, 0x80 and up, are not seen as
// negative and hence as control codes.
bool IsControl(uint8_t c) { return c < 0x20 || c == 0x7F; }

// Returns a view into the same bytes, so it lives no longer than they do. Only spaces and tabs go;
// other control bytes stay for the name checks to refuse.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool HasControlBytes(std::string_view s) {
  for (char c : s)
    if (IsControl(static_cast<uint8_t>(c))) return true;
  return false;
}

// Quotes are needed where Parse would otherwise read back something else: blanks at the ends would
// be trimmed, and a leading quote would start a quoted value. Backslashes or quotes further in
// need none, because Parse undoes escapes only in quoted values. An empty value is written as a
// bare "key=".
bool NeedsQuotes(std::string_view v) {
  if (v.empty()) return false;
  if (IsBlank(v.front()) || IsBlank(v.back()) || v.front() == '"') return true;
  return HasControlBytes(v);
}

// Each escape written here has its counterpart in Unquote; change them together. A control byte
// without a short form becomes two hex digits, so 0x1B is written as \x1B.
void AppendQuoted(std::string& out, std::string_view v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '"';
  for (char ch : v) {
    const auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (IsControl(c)) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a quoted value (the whole text, quotes included); nullopt
// when it is not one well-formed quoted string.
std::optional<std::string> Unquote(std::string_view q) {
  if (q.size() < 2 || q.front() != '"') return std::nullopt;
  std::string out;
  size_t i = 1;
  while (i < q.size()) {
    const char c = q[i];
    // The closing quote must be the last character: "a"b is refused, not cut short.
    if (c == '"') return i + 1 == q.size() ? std::optional<std::string>(out) : std::nullopt;
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= q.size()) return std::nullopt;
    const char e = q[i + 1];
    i += 2;
    switch (e) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // i already stands past the 'x', so both digits must lie at i and i + 1.
        if (i + 2 > q.size()) return std::nullopt;
        const int hi = HexDigit(q[i]), lo = HexDigit(q[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return std::nullopt;  // no closing quote
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a link whose target is gone still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool SettingsDocument::IsValidSectionName(std::string_view name) {
  // The name must come back unchanged from between its brackets, so it may not have blanks at its
  // ends or hold a line break. A ']' inside is allowed, since Parse takes the line's last
  // character as the closing one.
  return !name.empty() && Trim(name).size() == name.size() && !HasControlBytes(name);
}

bool SettingsDocument::IsValidKeyName(std::string_view name) {
  if (name.empty() || Trim(name).size() != name.size() || HasControlBytes(name)) return false;
  // A key starting with one of these would be read back as a header or a comment, and one
  // containing '=' would be split too early.
  if (name.front() == '[' || name.front() == ';' || name.front() == '#') return false;
  return name.find('=') == std::string_view::npos;
}

std::optional<SettingsDocument> SettingsDocument::Parse(std::span<const uint8_t> bytes, std::string* where) {
  auto fail = [where](size_t line, const char* why) -> std::optional<SettingsDocument> {
    if (where) *where = "line " + std::to_string(line) + ": " + why;
    return std::nullopt;
  };
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.find('\0') != std::string_view::npos) return fail(0, "a NUL byte");
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // an editor's byte-order mark
  SettingsDocument doc;
  // Points into doc.sections_, whose growth can move the sections; it is therefore set again after
  // each push_back.
  Section* current = nullptr;
  size_t lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') {
      (current ? current->lines : doc.preamble_).push_back(Line{{}, {}, std::string(raw)});
      continue;
    }
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 3) return fail(lineNo, "a section header without its name or ']'");
      const std::string_view name = Trim(line.substr(1, line.size() - 2));
      if (!IsValidSectionName(name)) return fail(lineNo, "a section name that is not valid");
      // A header that appears again continues the first section of that name, so its lines move up
      // there when the document is written.
      current = doc.FindSection(name);
      if (!current) {
        doc.sections_.push_back(Section{std::string(name), {}});
        current = &doc.sections_.back();
      }
      continue;
    }
    // The first '=' splits the line: "a=b=c" is key "a" with the value "b=c". A ';' after the
    // value is part of it and starts no comment.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail(lineNo, "neither a section, a key nor a comment");
    const std::string_view key = Trim(line.substr(0, eq));
    if (!IsValidKeyName(key)) return fail(lineNo, "a key name that is not valid");
    if (!current) return fail(lineNo, "a key before the first section");
    const std::string_view value = Trim(line.substr(eq + 1));
    std::string bytesOfValue;
    if (!value.empty() && value.front() == '"') {
      auto unquoted = Unquote(value);
      if (!unquoted) return fail(lineNo, "a quoted value that is not closed or has a bad escape");
      bytesOfValue = std::move(*unquoted);
    } else {
      bytesOfValue = std::string(value);
    }
    // A repeated key is kept as a line of its own. Get and Set both use the first one.
    current->lines.push_back(Line{std::string(key), std::move(bytesOfValue), {}});
  }
  return doc;
}

// Writes a uniform form: lines end in a bare newline, and blanks around '=' are gone, so "a = 1"
// comes out as "a=1". An empty key marks a line kept as raw text.
std::vector<uint8_t> SettingsDocument::Serialize() const {
  std::string out;
  auto put = [&out](const Line& l) {
    if (l.key.empty()) {
      out += l.text;
    } else {
      out += l.key;
      out += '=';
      if (NeedsQuotes(l.value)) AppendQuoted(out, l.value);
      else out += l.value;
    }
    out += '\n';
  };
  for (const Line& l : preamble_) put(l);
  for (const Section& s : sections_) {
    out += '[';
    out += s.name;
    out += "]\n";
    for (const Line& l : s.lines) put(l);
  }
  return std::vector<uint8_t>(out.begin(), out.end());
}

// The pointer holds only until a section is added or erased.
SettingsDocument::Section* SettingsDocument::FindSection(std::string_view name) {
  for (Section& s : sections_)
    if (cp932::EqualsIgnoreCase(s.name, name)) return &s;
  return nullptr;
}

const SettingsDocument::Section* SettingsDocument::FindSection(std::string_view name) const {
  return const_cast<SettingsDocument*>(this)->FindSection(name);
}

std::optional<std::string> SettingsDocument::Get(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  for (const Line& l : s->lines)
    if (!l.key.empty() && cp932::EqualsIgnoreCase(l.key, key)) return l.value;
  return std::nullopt;
}

bool SettingsDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  // Checked before anything is added, so a refused call leaves the document as it was. The value
  // needs no check, because Serialize quotes what would not survive as it is.
  if (!IsValidSectionName(section) || !IsValidKeyName(key)) return false;
  Section* s = FindSection(section);
  if (!s) {
    sections_.push_back(Section{std::string(section), {}});
    s = &sections_.back();
  }
  for (Line& l : s->lines) {
    if (!l.key.empty() && cp932::EqualsIgnoreCase(l.key, key)) {
      // The key keeps the spelling it has in the document.
      l.value = std::string(value);
      return true;
    }
  }
  s->lines.push_back(Line{std::string(key), std::string(value), {}});
  return true;
}

// The section's comments go with it. The first match is enough, since Parse and Set add a section
// only when none has that name.
bool SettingsDocument::EraseSection(std::string_view section) {
  for (auto it = sections_.begin(); it != sections_.end(); ++it) {
    if (cp932::EqualsIgnoreCase(it->name, section)) {
      sections_.erase(it);
      return true;
    }
  }
  return false;
}

bool SettingsDocument::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

std::vector<std::string> SettingsDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

// Accepts blanks around the number, one sign, and decimal or hexadecimal digits after "0x" or "$".
// A prefix without digits, any other character or a number out of range gives nullopt.
std::optional<int32_t> ParseSettingsInteger(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (!text.empty() && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    const int d = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return std::nullopt;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Checked at each digit, so v stays far below the 64-bit limit however long the text is.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  if (base == 16) {
    // A hexadecimal number is the 32-bit pattern.
    const auto u = static_cast<uint32_t>(v);
    const auto s = static_cast<int32_t>(u);
    // "$FFFFFFFF" gives -1, and so does "-0x1". The negation is done unsigned, where it wraps
    // without overflow.
    return negative ? static_cast<int32_t>(0u - u) : s;
  }
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  if (!negative && v > kMax) return std::nullopt;
  // The negative side reaches one further: -2147483648 is accepted while 2147483648 is not. The
  // sign is applied in 64 bits because that magnitude does not fit an int32_t.
  if (negative && v > kMax + 1) return std::nullopt;
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
}

// Always returns a store; what became of the file is in state_.
SettingsStore SettingsStore::Open(const std::string& path) {
  SettingsStore store;
  store.path_ = path;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // A dangling link or an unreachable folder is not a missing file.
    store.state_ = errno == ENOENT && !PathExists(path) ? State::Missing : State::Unreadable;
    return store;
  }
  if (!S_ISREG(st.st_mode)) {
    store.state_ = State::Unreadable;
    return store;
  }
  auto bytes = files::ReadWholeFile(path);
  if (!bytes) {
    store.state_ = State::Unreadable;
    return store;
  }
  auto doc = SettingsDocument::Parse(*bytes, &store.damage_);
  if (!doc) {
    store.state_ = State::Damaged;
    // Kept so that Commit can write them aside.
    store.damagedBytes_ = std::move(*bytes);
    return store;
  }
  store.document_ = std::move(*doc);
  store.state_ = State::Loaded;
  return store;
}

std::optional<std::string> SettingsStore::ReadValue(std::string_view section, std::string_view key) const {
  if (state_ != State::Loaded) return std::nullopt;
  return document_.Get(section, key);
}

std::string SettingsStore::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  auto v = ReadValue(section, key);
  return v ? std::move(*v) : std::string(fallback);
}

int32_t SettingsStore::ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const {
  auto v = ReadValue(section, key);
  if (!v) return fallback;
  // Text that is no valid integer gives the fallback, just as a missing key does.
  return ParseSettingsInteger(*v).value_or(fallback);
}

bool SettingsStore::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  // Any integer but 0 is true; a word such as "yes" is no integer and gives the fallback.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

bool SettingsStore::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  return document_.Set(section, key, value);
}

bool SettingsStore::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  return document_.Set(section, key, std::to_string(value));
}

bool SettingsStore::WriteBool(std::string_view section, std::string_view key, bool value) {
  return document_.Set(section, key, value ? "1" : "0");
}

bool SettingsStore::EraseSection(std::string_view section) { return document_.EraseSection(section); }

bool SettingsStore::Commit() {
  // A file that could not be read is not replaced, as its contents are unknown.
  if (state_ == State::Unreadable || path_.empty()) return false;
  if (state_ == State::Damaged) {
    // The player's damaged file goes aside under a new name first; without
    // that copy nothing replaces it.
    std::string aside;
    // Tries ".damaged", then ".damaged.2" up to ".damaged.100", and takes the first free name, so
    // earlier copies are not overwritten.
    for (int n = 1; n <= 100 && aside.empty(); ++n) {
      std::string candidate = path_ + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n));
      if (!PathExists(candidate)) aside = std::move(candidate);
    }
    if (aside.empty() || !files::AtomicWriteFile(aside, damagedBytes_)) return false;
    keptAside_ = aside;
    damagedBytes_.clear();
    // From here the copy is on disk. Should the write below fail, another Commit goes straight to
    // it and makes no second copy.
    state_ = State::Loaded;
  }
  if (document_.empty()) {
    // An empty document is stored as no file at all; one that is already gone counts as success.
    if (unlink(path_.c_str()) != 0 && errno != ENOENT) return false;
    state_ = State::Missing;
    return true;
  }
  const std::vector<uint8_t> bytes = document_.Serialize();
  // A file that holds these bytes already stays as it is: no write, and no
  // wait for the disk to take it again.
  if (const auto current = files::ReadWholeFile(path_); current && *current == bytes) {
    state_ = State::Loaded;
    return true;
  }
  // On failure the document and its state stay as they are, so Commit can be called again.
  if (!files::AtomicWriteFile(path_, bytes)) return false;
  state_ = State::Loaded;
  return true;
}

}  // namespace zuk::platform
