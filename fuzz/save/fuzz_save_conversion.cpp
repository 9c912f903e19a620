// Converts arbitrary bytes as a save file of an earlier engine version: the
// old "ZUKd" form to the current layout, and the re-layout of a "ZUKe"
// file with other block sizes. A converted file must be one that the
// current reader takes.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "save/save_conversion.h"
#include "save/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zuk::save;
  const std::span<const uint8_t> bytes(data, size);
  const uint8_t slots = size ? static_cast<uint8_t>(data[size - 1] % 12) : 3;
  static const std::array<uint8_t, zuk::kVariableNameTableSize> names{};
  if (const auto converted = ConvertOldSaveFile(bytes, 0x1234, slots, names)) {
    if (!ParseSaveFileHeader(*converted)) std::abort();
  }
  RelayoutSaveFile(bytes, slots);
  return 0;
}
