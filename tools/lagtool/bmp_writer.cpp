/*
 * Builds BMP files in memory: headers, palette and pixel rows go into one zero-filled buffer, and
 * a one-bit mask takes the same path as a two-colour picture.
 */
#include "lagtool/bmp_writer.h"

#include <cstring>

#include "base/byte_order.h"

namespace zuk::lagtool {

std::vector<uint8_t> WriteBmp(const Picture& picture, bool topDown) {
  const int bits = picture.bitsPerPixel;
  const uint32_t colours = bits <= 8 ? (1u << bits) : 0;
  // BMP rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, so 16 bytes.
  const size_t fileStride = ((static_cast<size_t>(picture.width) * bits + 31) / 32) * 4;
  // Pixels follow both headers and the palette: byte 1078 at 8 bits, 54 at 24.
  const size_t offset = 14 + 40 + 4 * size_t{colours};
  std::vector<uint8_t> out(offset + fileStride * static_cast<size_t>(picture.height), 0);
  uint8_t* p = out.data();
  p[0] = 'B';
  p[1] = 'M';
  StoreLE32(p + 2, static_cast<uint32_t>(out.size()));
  StoreLE32(p + 10, static_cast<uint32_t>(offset));
  StoreLE32(p + 14, 40);
  StoreLE32(p + 18, static_cast<uint32_t>(picture.width));
  // A negative height marks the rows as stored top first.
  StoreLE32(p + 22, static_cast<uint32_t>(topDown ? -picture.height : picture.height));
  StoreLE16(p + 26, 1);
  StoreLE16(p + 28, static_cast<uint16_t>(bits));
  StoreLE32(p + 34, static_cast<uint32_t>(fileStride * static_cast<size_t>(picture.height)));
  StoreLE32(p + 38, 2835);
  StoreLE32(p + 42, 2835);
  StoreLE32(p + 46, colours);
  // The header promises `colours` entries, so a short palette is filled up with default ones.
  for (uint32_t i = 0; i < colours; ++i) {
    PaletteEntry e = i < picture.palette.size() ? picture.palette[i] : PaletteEntry{};
    p[54 + 4 * i] = e.blue;
    p[55 + 4 * i] = e.green;
    p[56 + 4 * i] = e.red;
  }
  for (int32_t y = 0; y < picture.height; ++y) {
    int32_t fileRow = topDown ? y : picture.height - 1 - y;
    // Needs `picture.stride` no larger than `fileStride`; padding bytes keep their zeros.
    std::memcpy(p + offset + static_cast<size_t>(fileRow) * fileStride, picture.row(y), picture.stride);
  }
  return out;
}

std::vector<uint8_t> WriteMaskBmp(const OneBitMask& mask) {
  Picture pic;
  pic.width = mask.width;
  pic.height = mask.height;
  pic.bitsPerPixel = 1;
  pic.stride = mask.stride;
  pic.pixels = mask.bits;
  // Clear bits show black, set bits white.
  pic.palette = {PaletteEntry{0, 0, 0}, PaletteEntry{255, 255, 255}};
  return WriteBmp(pic);
}

}  // namespace zuk::lagtool
