// The fixed values that the data formats share with the tools that write game
// data: the byte rearrangement and check constant of the archive header's
// validity word, the 4-byte key of compressed archive entries, and the 16-byte
// text that unscrambles the key field of "Config.bin". They are format
// constants, not protection. Defaults are compiled in; a format-keys file can
// override them for games made with other values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zuk {

struct FormatKeys {
  // Byte i (0 = most significant) of the rearranged word is byte checkOrder[i]
  // of header word 1; must be a permutation of 0..3.
  std::array<uint8_t, 4> checkOrder;
  uint32_t checkConstant;
  std::array<uint8_t, 4> entryKey;
  // 15 characters and a NUL.
  std::array<uint8_t, 16> configKeyText;
};

// The compiled-in values.
const FormatKeys& DefaultFormatKeys();

// The values in force for this process (the defaults until replaced).
const FormatKeys& ActiveFormatKeys();
void SetActiveFormatKeys(const FormatKeys& keys);

// The validity word that a header whose word 1 is `word1` must carry.
uint32_t PackCheckWord(const FormatKeys& keys, uint32_t word1);

// Reads a format-keys file: lines "name = value", '#' starts a comment.
//   check_order     = four digits 0-3, a permutation, e.g. "2 0 3 1"
//   check_constant  = a 32-bit number, decimal or 0x hex
//   entry_key       = 8 hex digits (the 4 bytes in order)
//   config_key_text = up to 15 printable ASCII characters
// Names not given keep the default. nullopt (with a reason in *error) when the
// file cannot be read or a line is malformed.
std::optional<FormatKeys> LoadFormatKeys(const std::string& path, std::string* error);

}  // namespace zuk
