// Unpacks arbitrary input into a capacity chosen by its first byte.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive/zlib_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t capacity = (size_t{data[0]} << 9) + data[0] % 13;
  std::vector<uint8_t> packed(data + 1, data + size);
  std::vector<uint8_t> out(capacity);
  size_t length = packed.size();
  zuk::RunZlib('d', capacity, out.data(), packed.data(), length);
  if (length > capacity) std::abort();
  return 0;
}
