// Arbitrary input as "dissNames.tbl"; every listed name reads a small valid
// pattern.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "archive/dissolve_patterns.h"
#include "base/byte_order.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The two bytes after the header are the whole mask data: 1 row x 1 byte x 2 stages.
  std::vector<uint8_t> pattern(zuk::kDissolveHeaderSize + 2, 0x55);
  pattern[zuk::DissolvePatternLayout::kTileRows] = 1;
  pattern[zuk::DissolvePatternLayout::kBytesPerRow] = 1;
  zuk::StoreLE16(&pattern[zuk::DissolvePatternLayout::kStages], 2);
  size_t asked = 0;
  std::optional<zuk::DissolvePatternTable> table =
      zuk::BuildDissolveTableFromLoose(std::span<const uint8_t>(data, size), [&](const std::string& name) {
        ++asked;
        // Each name asked for must already end in ".pdat"; the length test keeps the subtraction
        // from wrapping below zero.
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".pdat") != 0) std::abort();
        // A length divisible by 7, such as "ab.pdat", counts as a missing file.
        return name.size() % 7 == 0 ? std::optional<std::vector<uint8_t>>() : std::optional(pattern);
      });
  if (table && table->count() != asked + zuk::kBuiltInPatternCount) std::abort();
  return 0;
}
