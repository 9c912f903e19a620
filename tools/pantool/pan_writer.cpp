/*
 * Builds the whole animation in one growing byte vector. WritePan appends each block zero-filled
 * through Grow, sets its fields with Put16 and Put32, and then writes the block's offset into a
 * slot reserved earlier. Blocks are therefore held by offset, not by pointer, because growing the
 * vector can move its storage. Part offsets and the table's own offset count from the start of the
 * file, but image offsets count from the start of the image table.
 */
#include "pantool/pan_writer.h"

#include <algorithm>

#include "archive/lzss.h"
#include "base/byte_order.h"

namespace zuk::pantool {
namespace {

constexpr size_t kHeaderSize = 68;
constexpr size_t kPartHeadSize = 32;
constexpr size_t kFrameSize = 24;
constexpr size_t kTableHeadSize = 32;
constexpr size_t kImageHeadSize = 32;

// No bounds check is made: the two bytes at `at` (four for Put32) must already be inside the
// vector.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) { StoreBE16(out.data() + at, v); }
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) { StoreBE32(out.data() + at, v); }

// Returns where the new block begins: with 76 bytes present, Grow(out, 56) returns 76 and leaves
// 132. Bytes that no caller sets stay 0.
size_t Grow(std::vector<uint8_t>& out, size_t n) {
  const size_t at = out.size();
  out.resize(at + n, 0);
  return at;
}

}  // namespace

// The size is not kept in the result, so it must equal that of the PanSpec the image goes into.
// Widening to size_t first keeps the product out of int arithmetic, which 65535 x 65535 would
// overflow.
PanImageSpec SolidImage(uint16_t width, uint16_t height, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
  PanImageSpec image;
  image.pixels.resize(size_t{width} * height * 4);
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = blue;
    image.pixels[i + 1] = green;
    image.pixels[i + 2] = red;
    image.pixels[i + 3] = alpha;
  }
  return image;
}

std::vector<uint8_t> WritePan(const PanSpec& spec) {
  // The offset slots are reserved before any part exists: with two parts the vector starts at 68 +
  // 8 = 76 bytes, so the first part begins at 76.
  std::vector<uint8_t> out(kHeaderSize + spec.parts.size() * 4, 0);
  out[0] = 'A';
  out[1] = 'P';
  Put16(out, 8, spec.width);
  Put16(out, 10, spec.height);
  // Negative values keep their two's complement bits: -1 is stored as FF FF.
  Put16(out, 22, static_cast<uint16_t>(spec.baseX));
  Put16(out, 24, static_cast<uint16_t>(spec.baseY));
  Put16(out, 66, static_cast<uint16_t>(spec.parts.size()));

  for (size_t p = 0; p < spec.parts.size(); ++p) {
    const PanPartSpec& part = spec.parts[p];
    // Head and frames are grown as one block, so the frames follow the head directly: three frames
    // take 32 + 3 * 24 = 104 bytes.
    const size_t at = Grow(out, kPartHeadSize + part.frames.size() * kFrameSize);
    Put32(out, kHeaderSize + p * 4, static_cast<uint32_t>(at));
    out[at] = part.loopCount;
    Put16(out, at + 4, static_cast<uint16_t>(part.xOffset));
    Put16(out, at + 6, static_cast<uint16_t>(part.yOffset));
    Put16(out, at + 30, static_cast<uint16_t>(part.frames.size()));
    for (size_t f = 0; f < part.frames.size(); ++f) {
      const PanFrameSpec& frame = part.frames[f];
      const size_t fa = at + kPartHeadSize + f * kFrameSize;
      Put16(out, fa + 2, frame.image);
      Put16(out, fa + 4, frame.longest);
      Put16(out, fa + 6, frame.shortest);
      out[fa + 8] = frame.noSkip ? 1 : 0;
    }
  }

  const size_t table = Grow(out, kTableHeadSize + spec.images.size() * 4);
  Put32(out, 4, static_cast<uint32_t>(table));
  Put16(out, table + 30, static_cast<uint16_t>(spec.images.size()));
  const size_t rowBytes = size_t{spec.width} * 4;
  for (size_t i = 0; i < spec.images.size(); ++i) {
    const PanImageSpec& image = spec.images[i];
    // The padding goes after the pixels of each row: 10 pixels with rowPadding 8 give 48 bytes.
    const size_t stride = rowBytes + image.rowPadding;
    std::vector<uint8_t> rows(stride * spec.height, 0);
    for (size_t r = 0; r < spec.height; ++r) {
      const size_t from = r * rowBytes;
      // Stops before the subtraction below could wrap around. Rows not reached remain zero, which
      // means alpha 0.
      if (from >= image.pixels.size()) break;
      const size_t n = std::min(rowBytes, image.pixels.size() - from);
      std::copy_n(image.pixels.begin() + static_cast<ptrdiff_t>(from), n, rows.begin() + static_cast<ptrdiff_t>(r * stride));
    }
    const std::vector<uint8_t> data = image.packed ? LzssEncode(rows) : rows;
    const size_t at = Grow(out, kImageHeadSize + data.size());
    Put32(out, table + kTableHeadSize + i * 4, static_cast<uint32_t>(at - table));
    Put16(out, at, static_cast<uint16_t>(stride));
    // The packed size is 0 for a raw image; the next word holds the size of the unpacked rows,
    // padding included, in both cases.
    Put32(out, at + 4, image.packed ? static_cast<uint32_t>(data.size()) : 0);
    Put32(out, at + 8, static_cast<uint32_t>(rows.size()));
    out[at + 13] = image.packed ? 1 : 0;
    out[at + 15] = image.opaque ? 1 : 0;
    std::copy(data.begin(), data.end(), out.begin() + static_cast<ptrdiff_t>(at + kImageHeadSize));
  }
  return out;
}

}  // namespace zuk::pantool
