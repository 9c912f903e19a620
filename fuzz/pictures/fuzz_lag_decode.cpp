// Decodes arbitrary input as ".lag" pictures. The first byte picks the
// options: bit 0 keep the mask plane, bit 1 32-bit output, bit 2 the long
// key. Chained pictures are followed.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "archive/lag_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  zuk::LagDecodeOptions options;
  options.wantMask = (data[0] & 1) != 0;
  options.to32Bit = (data[0] & 2) != 0;
  options.key = (data[0] & 4) ? "abcdefghijklmnop" : "k";
  std::span<const uint8_t> bytes(data + 1, size - 1);
  for (int i = 0; i < 4 && !bytes.empty(); ++i) {
    std::optional<zuk::LagPicture> got = zuk::DecodeLagPicture(bytes, options);
    if (!got) break;
    const zuk::Picture& p = got->picture;
    if (p.pixels.size() != p.stride * static_cast<size_t>(p.height)) std::abort();
    if (p.hasMask() && p.mask.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height)) std::abort();
    if (!got->anotherFollows || got->endOffset == 0 || got->endOffset >= bytes.size()) break;
    bytes = bytes.subspan(static_cast<size_t>(got->endOffset));
  }
  return 0;
}
