/*
 * Lays out dissolve patterns as bytes: single pattern files, the table of names and the archive's
 * pattern block. MakePatternHeader prepares the header that WritePdat stores in front of the
 * masks, and finished pattern files are what WriteDissolveBlock takes. Each writer sizes its
 * buffer with zeros first and then fills in fields at fixed offsets.
 */
#include "lagtool/pattern_writer.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"

namespace zuk::lagtool {

using L = DissolvePatternLayout;

std::vector<uint8_t> WritePdat(const DissolvePatternHeader& h, std::span<const uint8_t> masks, bool bigEndian) {
  std::vector<uint8_t> out(kDissolveHeaderSize + masks.size(), 0);
  if (!masks.empty()) std::memcpy(out.data() + kDissolveHeaderSize, masks.data(), masks.size());
  out[L::kFormat] = h.format;
  out[L::kMaskKind] = h.maskKind;
  out[L::kFlags] = h.flags;
  std::memcpy(&out[L::kDisplayName], h.displayName.data(), kDissolveNameSize);
  std::memcpy(&out[L::kName], h.name.data(), kDissolveNameSize);
  out[L::kTileRows] = h.tileRows;
  out[L::kBytesPerRow] = h.bytesPerRow;
  if (bigEndian)
    StoreBE16(&out[L::kStages], h.stages);
  else
    StoreLE16(&out[L::kStages], h.stages);
  return out;
}

DissolvePatternHeader MakePatternHeader(const std::string& name, const std::string& displayName, uint8_t maskKind,
                                        uint8_t tileRows, uint8_t bytesPerRow, uint16_t stages) {
  DissolvePatternHeader h;
  h.maskKind = maskKind;
  h.tileRows = tileRows;
  h.bytesPerRow = bytesPerRow;
  h.stages = stages;
  // The copy stops one byte short of the field, so its last byte is never overwritten by a long
  // name.
  std::memcpy(h.name.data(), name.data(), std::min(name.size(), kDissolveNameSize - 1));
  std::memcpy(h.displayName.data(), displayName.data(), std::min(displayName.size(), kDissolveNameSize - 1));
  return h;
}

std::vector<uint8_t> WriteDissNames(const std::vector<std::string>& names) {
  // The zero fill ends and pads each name, as at most 31 of its 32 bytes are copied. The second
  // name starts at 4 + 32 = 36.
  std::vector<uint8_t> out(4 + names.size() * kDissolveNameSize, 0);
  StoreBE32(out.data(), static_cast<uint32_t>(names.size()));
  for (size_t i = 0; i < names.size(); ++i)
    std::memcpy(&out[4 + i * kDissolveNameSize], names[i].data(), std::min(names[i].size(), kDissolveNameSize - 1));
  return out;
}

std::vector<uint8_t> WriteDissolveBlock(const std::vector<std::vector<uint8_t>>& pdats) {
  const size_t n = pdats.size();
  std::vector<uint8_t> out(4 + 8 * n + kDissolveBlockSpare, 0);
  StoreBE32(out.data(), static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) {
    StoreBE32(&out[4 + 8 * i], static_cast<uint32_t>(pdats[i].size()));
    // The offset counts from the start of the block and must be taken before the pattern is
    // appended. For the second pattern, its length is at 12 and its offset at 16.
    StoreBE32(&out[8 + 8 * i], static_cast<uint32_t>(out.size()));
    size_t at = out.size();
    out.insert(out.end(), pdats[i].begin(), pdats[i].end());
    // The stage count is turned from little-endian to big-endian in the copy only. The size test
    // keeps the access inside a pattern too short to have a header.
    if (pdats[i].size() >= kDissolveHeaderSize)
      StoreBE16(&out[at + L::kStages], LoadLE16(&pdats[i][L::kStages]));
  }
  return out;
}

}  // namespace zuk::lagtool
