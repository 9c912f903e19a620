// Reads arbitrary input as a ".bmp" and, when it reads, turns it into a
// mask and reads every pixel's colour.
#include <cstdint>
#include <span>

#include "archive/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<zuk::Picture> p = zuk::ReadBmpPicture(std::span<const uint8_t>(data, size));
  if (!p || static_cast<uint64_t>(p->width) * static_cast<uint64_t>(p->height) > 1u << 20) return 0;
  zuk::OneBitMask mask = zuk::MaskFromMaskPicture(*p);
  zuk::PadMaskWidth(mask);
  unsigned sum = 0;
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) sum += p->colourAt(x, y).red;
  return static_cast<int>(sum & 0);
}
