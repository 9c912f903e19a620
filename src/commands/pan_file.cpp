/*
 * Reads a part animation from big-endian bytes into a PanData, checking each table and record
 * against the buffer before using it. The image table is read first and the parts after it,
 * because every frame's image index is tested against the image count. Pixel data is not copied or
 * unpacked: an image keeps only its offset and sizes, so the caller still needs the bytes to draw
 * it. When parsing fails, the output may be partly filled and only the false result counts.
 */
#include "commands/pan_file.h"

#include "base/byte_reader.h"

namespace zuk {
namespace {

// Returns false so that a caller can report and leave in one statement; `error` may be null.
bool Fail(std::string* error, const char* text) {
  if (error) *error = text;
  return false;
}

// True when [offset, offset + length) lies inside a buffer of `size` bytes.
bool Inside(uint64_t offset, uint64_t length, size_t size) { return offset <= size && length <= size - offset; }

}  // namespace

uint64_t PanRowBytes(uint16_t width, uint16_t height, uint16_t stride) {
  if (width == 0 || height == 0) return 0;
  // The last row counts only its pixels, not the padding after them: width 10, height 3 and stride
  // 48 give 2 * 48 + 40 = 136 bytes.
  return uint64_t{stride} * (height - 1u) + uint64_t{width} * 4u;
}

bool ParsePanData(std::span<const uint8_t> bytes, PanData& out, std::string* error) {
  out = PanData{};
  const size_t size = bytes.size();
  if (size < 2 || bytes[0] != 'A' || bytes[1] != 'P') return Fail(error, "not a part animation (magic)");
  if (size < kPanHeaderSize) return Fail(error, "header truncated");
  ByteReader r(bytes);
  r.seek(4);
  const uint32_t tableOffset = r.be32();
  out.width = r.be16();
  out.height = r.be16();
  r.seek(22);
  out.baseX = static_cast<int16_t>(r.be16());
  out.baseY = static_cast<int16_t>(r.be16());
  r.seek(66);
  const uint16_t partCount = r.be16();
  if (partCount == 0) return Fail(error, "no parts");
  // The count is widened to 64 bits before multiplying, and Inside subtracts instead of adding, so
  // a large value can't wrap round and pass.
  if (!Inside(kPanHeaderSize, uint64_t{partCount} * 4, size)) return Fail(error, "part offsets truncated");

  // The image table first, so frames can be checked against its count.
  if (!Inside(tableOffset, kPanImageTableHeadSize, size)) return Fail(error, "image table outside the file");
  r.seek(tableOffset + 30);
  const uint16_t imageCount = r.be16();
  if (!Inside(uint64_t{tableOffset} + kPanImageTableHeadSize, uint64_t{imageCount} * 4, size))
    return Fail(error, "image offsets truncated");
  out.images.resize(imageCount);
  for (uint16_t i = 0; i < imageCount; ++i) {
    r.seek(tableOffset + kPanImageTableHeadSize + size_t{i} * 4);
    // Image offsets count from the start of the image table, unlike the part offsets further down,
    // which count from the start of the file.
    const uint64_t at = uint64_t{tableOffset} + r.be32();
    if (!Inside(at, kPanImageHeadSize, size)) return Fail(error, "image outside the file");
    PanImage& image = out.images[i];
    r.seek(static_cast<size_t>(at));
    image.stride = r.be16();
    r.skip(2);
    image.packedSize = r.be32();
    image.unpackedSize = r.be32();
    r.skip(1);
    image.packed = (r.u8() & 1) != 0;
    r.skip(1);
    image.opaque = (r.u8() & 1) != 0;
    image.dataOffset = static_cast<uint32_t>(at + kPanImageHeadSize);
    const uint64_t rows = PanRowBytes(out.width, out.height, image.stride);
    // Rows must not overlap, so a width of 10 needs a stride of at least 40. An image without area
    // has no rows and skips this test.
    if (rows != 0 && image.stride < uint32_t{out.width} * 4u) return Fail(error, "row stride narrower than the image");
    if (image.packed) {
      if (!Inside(image.dataOffset, image.packedSize, size)) return Fail(error, "packed image truncated");
      // The unpacked size has to fit the frame buffer and also cover all the rows, so that drawing
      // finds every row after unpacking.
      if (image.unpackedSize > kAnimeFrameBufferSize) return Fail(error, "packed image larger than the frame buffer");
      if (image.unpackedSize < rows) return Fail(error, "packed image smaller than its rows");
    } else if (!Inside(image.dataOffset, rows, size)) {
      return Fail(error, "image rows truncated");
    }
  }

  out.parts.resize(partCount);
  for (uint16_t p = 0; p < partCount; ++p) {
    r.seek(kPanHeaderSize + size_t{p} * 4);
    const uint32_t at = r.be32();
    if (!Inside(at, kPanPartHeadSize, size)) return Fail(error, "part outside the file");
    PanPart& part = out.parts[p];
    r.seek(at);
    part.loopCount = r.u8();
    r.skip(3);
    part.xOffset = static_cast<int16_t>(r.be16());
    part.yOffset = static_cast<int16_t>(r.be16());
    r.seek(at + 30);
    const uint16_t frameCount = r.be16();
    // Together with the test for no parts, this means a parsed animation always has at least one
    // part and one frame in each.
    if (frameCount == 0) return Fail(error, "part without frames");
    if (!Inside(uint64_t{at} + kPanPartHeadSize, uint64_t{frameCount} * kPanFrameSize, size))
      return Fail(error, "frames truncated");
    part.frames.resize(frameCount);
    for (uint16_t f = 0; f < frameCount; ++f) {
      // The first two bytes of each frame record are skipped.
      r.seek(at + kPanPartHeadSize + size_t{f} * kPanFrameSize + 2);
      PanFrame& frame = part.frames[f];
      frame.image = r.be16();
      frame.longest = r.be16();
      frame.shortest = r.be16();
      frame.noSkip = r.u8() != 0;
      // After a successful parse, every frame's image number can index `images` directly.
      if (frame.image >= imageCount) return Fail(error, "frame names a missing image");
    }
  }
  // The reader's state is tested once here for all the reads above.
  if (!r.ok()) return Fail(error, "truncated");
  return true;
}

}  // namespace zuk
