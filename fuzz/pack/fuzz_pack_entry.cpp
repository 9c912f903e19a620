// Unpacks arbitrary stored bytes as a compressed archive entry; the first two
// bytes choose the filler position and the claimed unpacked size.
#include <cstdint>
#include <span>

#include "archive/zuk_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int filler = 1 + data[0] % 8;
  const uint32_t unpacked = uint32_t{data[1]} * 97;
  zuk::ZUKFile::UnpackEntryBuffer(std::span(data + 2, size - 2), filler, unpacked);
  return 0;
}
