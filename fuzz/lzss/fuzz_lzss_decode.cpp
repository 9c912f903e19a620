// Decodes arbitrary input into a fixed capacity, then checks that the
// encoder's stream of the same bytes decodes back to them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "archive/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the capacity, so that both the fast path and the
  // bounds at the end of the buffer are reached.
  const size_t capacity = size ? (size_t{data[0]} << 6) + data[0] % 7 : 0;
  std::vector<uint8_t> out(capacity);
  const zuk::LzssDecodeResult r = zuk::LzssDecode(data, size, out.data(), capacity);
  if (r.produced > capacity) std::abort();
  if (r.overflow && r.produced != capacity) std::abort();

  const std::vector<uint8_t> packed = zuk::LzssEncode(std::span<const uint8_t>(data, size));
  std::vector<uint8_t> back(size);
  const zuk::LzssDecodeResult rt = zuk::LzssDecode(packed.data(), packed.size(), back.data(), size);
  if (rt.produced != size || rt.overflow || rt.truncated) std::abort();
  if (size && std::memcmp(back.data(), data, size) != 0) std::abort();
  return 0;
}
