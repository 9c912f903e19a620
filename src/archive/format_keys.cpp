/*
 * Holds the constants of the data formats, lets one set be in force for the process, and reads
 * replacements from a text file. LoadFormatKeys only returns a set; nothing changes until the
 * caller passes it to SetActiveFormatKeys.
 */
#include "archive/format_keys.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zuk {

const FormatKeys& DefaultFormatKeys() {
  static const FormatKeys keys = {
      {2, 0, 3, 1},
      0x5A3C96E1u,
      {0x9E, 0x37, 0x79, 0xB9},
      {'Z', 'u', 'k', 'E', 'n', 'g', 'i', 'n', 'e', 'K', 'e', 'y', 'T', 'x', 't', 0},
  };
  return keys;
}

namespace {
// Starts as a copy of the defaults on first use. References handed out by ActiveFormatKeys point
// at this object, so they show later replacements too.
FormatKeys& Active() {
  static FormatKeys keys = DefaultFormatKeys();
  return keys;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

const FormatKeys& ActiveFormatKeys() { return Active(); }
void SetActiveFormatKeys(const FormatKeys& keys) { Active() = keys; }

uint32_t PackCheckWord(const FormatKeys& keys, uint32_t word1) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    // With order 2 0 3 1, the word 0x11223344 becomes 0x33114422 before the XOR. An order value
    // above 3 would make the shift count negative, so the loader refuses it.
    const uint32_t byte = (word1 >> (24 - 8 * keys.checkOrder[i])) & 0xFF;
    out |= byte << (24 - 8 * i);
  }
  return out ^ keys.checkConstant;
}

std::optional<FormatKeys> LoadFormatKeys(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<FormatKeys> {
    if (error) *error = path + ": " + why;
    return std::nullopt;
  };
  std::ifstream in(path);
  if (!in) return fail("cannot be read");
  FormatKeys keys = DefaultFormatKeys();
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = "line " + std::to_string(number) + ": ";
    // The comment is cut off first, so no value can contain '#'. Trimming also removes the '\r' of
    // files with Windows line ends.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return fail(where + "expected name = value");
    const std::string name = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (name == "check_order") {
      std::istringstream s(value);
      std::array<int, 4> v{};
      unsigned seen = 0;
      for (int& x : v) {
        // Bit x of seen marks a digit already used, which catches repeats. The digits need spaces
        // between them: "2031" reads as one number and is refused.
        if (!(s >> x) || x < 0 || x > 3 || (seen & (1u << x))) return fail(where + "check_order must be a permutation of 0 1 2 3");
        seen |= 1u << x;
      }
      std::string rest;
      if (s >> rest) return fail(where + "check_order has more than four digits");
      for (int i = 0; i < 4; ++i) keys.checkOrder[i] = static_cast<uint8_t>(v[i]);
    } else if (name == "check_constant") {
      char* end = nullptr;
      errno = 0;
      const unsigned long long v = std::strtoull(value.c_str(), &end, 0);
      // An empty value needs its own test because strtoull would stop at the NUL as if it had
      // succeeded. "-1" wraps to the 64-bit maximum and fails the range test.
      if (value.empty() || *end != '\0' || errno != 0 || v > 0xFFFFFFFFull) return fail(where + "check_constant must be a 32-bit number");
      keys.checkConstant = static_cast<uint32_t>(v);
    } else if (name == "entry_key") {
      if (value.size() != 8) return fail(where + "entry_key must be 8 hex digits");
      for (int i = 0; i < 4; ++i) {
        const int hi = HexDigit(value[2 * i]), lo = HexDigit(value[2 * i + 1]);
        if (hi < 0 || lo < 0) return fail(where + "entry_key must be 8 hex digits");
        keys.entryKey[i] = static_cast<uint8_t>(hi * 16 + lo);
      }
    } else if (name == "config_key_text") {
      if (value.empty() || value.size() > 15) return fail(where + "config_key_text must be 1 to 15 characters");
      // Clears the default text, whose tail would otherwise remain behind a shorter one. The limit
      // of 15 keeps the last byte NUL.
      keys.configKeyText.fill(0);
      for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] < 0x20 || value[i] > 0x7E) return fail(where + "config_key_text must be printable ASCII");
        keys.configKeyText[i] = static_cast<uint8_t>(value[i]);
      }
    } else {
      return fail(where + "unknown name \"" + name + "\"");
    }
  }
  return keys;
}

}  // namespace zuk
