// Arbitrary input as one ".pdat" pattern file of a loose table, and as the
// archive's pattern block; every mask row of what loads is read.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "archive/dissolve_patterns.h"
#include "base/byte_order.h"

namespace {

void Touch(const zuk::DissolvePatternTable& table) {
  unsigned sum = 0;
  for (uint32_t i = 0; i < table.count(); ++i) {
    zuk::DissolvePattern p = table.pattern(i);
    for (uint32_t s = 0; s < p.header.stages; ++s)
      for (uint32_t r = 0; r < p.header.tileRows; ++r) {
        std::span<const uint8_t> row = p.stageRow(s, r);
        if (row.size() != p.header.bytesPerRow) std::abort();
        sum += row[0];
      }
  }
  if (sum == 0xFFFFFFFFu) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  uint8_t names[4 + 5 * 32] = {};
  zuk::StoreBE32(names, 5);
  names[4 + 4 * 32] = 'x';
  std::optional<zuk::DissolvePatternTable> loose = zuk::BuildDissolveTableFromLoose(
      names, [&](const std::string&) { return std::optional<std::vector<uint8_t>>(std::in_place, data, data + size); });
  if (loose) Touch(*loose);
  std::optional<zuk::DissolvePatternTable> block = zuk::BuildDissolveTableFromBlock(bytes);
  if (block) Touch(*block);
  return 0;
}
