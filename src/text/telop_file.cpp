/*
 * Reads telop files: a fixed header, an index of block offsets, then blocks of pixels stored raw
 * or LZSS-packed. CheckTelopHeader has to accept the header before ReadTelopHeader copies it,
 * since the later reads rely on its limits. TelopReader carries the position relative to
 * fileStart, and every read or seek must keep it in step with the stream.
 */
#include "text/telop_file.h"

#include <cstring>
#include <limits>

#include "archive/lzss.h"
#include "base/byte_order.h"

namespace zuk {
namespace {

// Reads exactly `count` bytes; a short read is a failure of the stream.
bool ReadExactly(TelopReader& r, void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const int32_t ask = static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
    // A stream may deliver less than asked, so the loop goes on until all bytes are in; zero or
    // less ends it as a failure, with position counting what did arrive.
    const int32_t got = r.stream->Read(out, ask);
    if (got <= 0) return false;
    r.position += got;
    out += got;
    count -= got;
  }
  return true;
}

}  // namespace

int32_t CheckTelopHeader(std::span<const uint8_t, kTelopHeaderSize> h, int64_t fileSize) {
  if (std::memcmp(h.data(), "ERTf", 4) != 0) return kTelopBadMagic;
  if (h[4] != 0) return kTelopBadByte4;
  if (h[5] != 0) return kTelopBadByte5;
  const int log2 = h[8] & 31;
  if (log2 > 8) return kTelopBadHeader;
  const uint64_t length = uint64_t{1} << log2;
  const uint32_t width = LoadLE32(h.data() + 16), height = LoadLE32(h.data() + 20);
  const uint32_t cross = TelopHorizontal(h[9]) ? height : width;
  if (cross < 1 || cross > kTelopMaxCrossExtent) return kTelopBadHeader;
  const uint32_t count = LoadLE32(h.data() + 24), unpacked = LoadLE32(h.data() + 28);
  const uint32_t largest = LoadLE32(h.data() + 32);
  // Four bytes per pixel: blocks of 16 lines across 640 pixels must declare 40960. The 64-bit
  // length keeps the product from wrapping.
  if (unpacked != length * cross * 4) return kTelopBadHeader;
  if (count < 1 || kTelopHeaderSize + uint64_t{count} * kTelopIndexEntrySize > static_cast<uint64_t>(fileSize))
    return kTelopBadHeader;
  if (largest > unpacked) return kTelopBadHeader;
  return 0;
}

void ReadTelopHeader(TelopReader& r, std::span<const uint8_t, kTelopHeaderSize> h) {
  r.log2Length = h[8] & 31;
  r.blockLength = int32_t{1} << r.log2Length;
  r.flags = h[9];
  r.pixelFormat = h[10];
  std::memcpy(r.kept, h.data() + 12, 4);
  r.width = LoadLE32(h.data() + 16);
  r.height = LoadLE32(h.data() + 20);
  r.blockCount = LoadLE32(h.data() + 24);
  r.unpackedSize = LoadLE32(h.data() + 28);
  r.largestPacked = LoadLE32(h.data() + 32);
  r.lastBlock = static_cast<int32_t>(std::min<int64_t>(int64_t{r.blockCount} - 1, std::numeric_limits<int32_t>::max()));
  r.bitsPerPixel = TelopBitsPerPixel(r.pixelFormat);
}

bool ReadTelopIndex(TelopReader& r, uint8_t* index) {
  const int64_t bytes = int64_t{r.blockCount} * int64_t{kTelopIndexEntrySize};
  if (index) return ReadExactly(r, index, bytes);
  // Without a buffer the index is skipped, leaving the stream at the first byte after it.
  const int64_t target = r.fileStart + r.position + bytes;
  if (r.stream->Seek(target, 0) != target) return false;
  r.position += bytes;
  return true;
}

int32_t ReadTelopBlock(TelopReader& r, uint8_t* output, uint8_t* packed, int32_t* lines) {
  uint8_t head[kTelopBlockHeaderSize];
  if (!ReadExactly(r, head, sizeof head)) return kTelopReadFailed;
  if (head[0] != 'E' || head[1] != 'h') return kTelopBadMagic;
  // The byte holds the count less one, so 0 to 255 means 1 to 256 lines.
  const int32_t count = head[2] + 1;
  if (lines) *lines = count;
  const uint32_t stored = LoadLE32(head + 12);
  if (r.unpackedSize < stored) return kTelopStoredTooLarge;
  // Bounds the read into `packed`, which therefore needs room for largestPacked bytes; `output`
  // needs unpackedSize.
  if (stored != r.unpackedSize && stored > r.largestPacked) return kTelopPackedTooLarge;
  // A stored size equal to the unpacked size marks raw pixels, read straight into the output.
  if (stored == r.unpackedSize) {
    if (!ReadExactly(r, output, stored)) return kTelopReadFailed;
  } else {
    if (!ReadExactly(r, packed, stored)) return kTelopReadFailed;
    // A damaged stream that gives fewer pixels than a block would leave
    // the last block's pixels in the output: it is an error, not a block.
    size_t length = stored;
    if (!RunLzss('D', r.unpackedSize, output, packed, length) || length != r.unpackedSize)
      return kTelopUnpackFailed;
  }
  return (count != r.blockLength ? kTelopShortBlock : 0) + ((head[3] & 1) ? kTelopBlockFlag : 0);
}

int32_t ReadTelopBlockAt(TelopReader& r, int64_t i, const uint8_t* index, uint8_t* output, uint8_t* packed,
                         int32_t* lines) {
  if (i < 0 || i >= int64_t{r.blockCount}) return kTelopNoSuchBlock;
  const int64_t relative = r.position;
  const int64_t streamAt = r.fileStart + relative;
  // Index entries are offsets from the start of the telop data, not of the stream.
  const int64_t target = r.fileStart + int64_t{LoadLE32(index + i * kTelopIndexEntrySize)};
  if (r.stream->Seek(target, 0) != target) {
    r.stream->Seek(streamAt, 0);
    return kTelopSeekFailed;
  }
  r.position = target - r.fileStart;
  const int32_t status = ReadTelopBlock(r, output, packed, lines);
  // On success the reader stays behind this block, so ReadTelopBlock can go on with the next one.
  // A negative status puts position and stream back where they were.
  if (status >= 0) return status;
  r.position = relative;
  r.stream->Seek(streamAt, 0);
  return status;
}

}  // namespace zuk
