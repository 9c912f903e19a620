// The settings store in place of the registry and of private-profile (ini)
// files: keys by section in one text file, read whole and written whole
// through a temporary file that is flushed and renamed into place.
//
// File form: "[section]" lines, then "key=value" lines; blank lines and
// lines starting with ';' or '#' are comments and are kept. Sections and
// keys compare without regard to ASCII case, as the registry and ini files
// do. Values are bytes (CP932 text stays as it is); a value that a plain
// line could not carry (control bytes, spaces at either end, a leading
// double quote) is written in double quotes with \\, \", \n, \r, \t and \xHH
// escapes, and read back byte for byte.
//
// A file that does not follow this form is damaged: nothing is read from it,
// and before it is replaced its bytes are kept aside beside it as
// "<name>.damaged" (or "<name>.damaged.N"), so no guess overwrites the
// player's own file. A file that exists but cannot be read is never written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuk::platform {

// The parsed text of a settings file.
class SettingsDocument {
 public:
  // nullopt when the bytes are not a settings file; *where then says which
  // line and why.
  static std::optional<SettingsDocument> Parse(std::span<const uint8_t> bytes, std::string* where = nullptr);
  // The file's bytes: "\n" line ends, sections and keys in their order.
  std::vector<uint8_t> Serialize() const;

  // The first value of the key in the section; nullopt when absent.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Sets the key's value (adding the section and the key at their ends when
  // missing). False, with nothing changed, for a section or key name that a
  // line cannot carry: empty, control bytes, spaces at either end, '=' in a
  // key, ']' in a section, a key starting with '[', ';' or '#'.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes the section with all its keys; false when it was not there.
  bool EraseSection(std::string_view section);
  bool HasSection(std::string_view section) const;
  std::vector<std::string> SectionNames() const;
  // No sections at all (comments before the first section do not count).
  bool empty() const { return sections_.empty(); }

  static bool IsValidSectionName(std::string_view name);
  static bool IsValidKeyName(std::string_view name);

 private:
  struct Line {
    std::string key;    // empty: a comment or blank line kept as `text`
    std::string value;  // the value's bytes (unquoted)
    std::string text;
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
  };
  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;

  std::vector<Line> preamble_;  // comments before the first section
  std::vector<Section> sections_;
};

// One settings file opened for a read or a write pass.
class SettingsStore {
 public:
  enum class State {
    Missing,     // no file yet: reads give the defaults, a commit creates it
    Loaded,      // read and parsed
    Damaged,     // not a settings file: reads give the defaults; kept aside on commit
    Unreadable,  // exists but cannot be read (or is no regular file): never written
  };

  // Reads the file at `path`.
  static SettingsStore Open(const std::string& path);

  const std::string& path() const { return path_; }
  State state() const { return state_; }
  // Why a damaged file was refused (the line and the fault).
  const std::string& damage() const { return damage_; }
  // Where the damaged file was kept by the last commit (empty: nowhere).
  const std::string& keptAside() const { return keptAside_; }

  // Reads in the manner of ini files: a missing key, or a text that is not
  // a whole number, gives the default. Integers are decimal with an
  // optional sign, or hexadecimal after "0x" or "$", within 32 bits;
  // booleans are integers, 0 false and anything else true.
  std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

  // Writes go to the document in memory until Commit. False for a name the
  // file cannot carry.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, int32_t value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);
  bool EraseSection(std::string_view section);
  bool HasSection(std::string_view section) const { return document_.HasSection(section); }
  const SettingsDocument& document() const { return document_; }

  // Writes the whole document to the file (its folder must exist): through
  // a temporary file in the same folder, flushed and renamed. A document
  // without sections removes the file instead. A damaged file is first
  // kept aside (no copy, no commit); an unreadable one is refused. False
  // when nothing was written.
  bool Commit();

 private:
  std::string path_;
  State state_ = State::Missing;
  std::string damage_;
  std::string keptAside_;
  std::vector<uint8_t> damagedBytes_;
  SettingsDocument document_;
};

// Parses a whole number as the store reads integers.
std::optional<int32_t> ParseSettingsInteger(std::string_view text);

}  // namespace zuk::platform
