// The plain picture record that the picture decoders fill and the image
// loader copies into a bitmap: top-down rows in the pixel memory order of the
// engine's bitmaps, an optional palette, an optional 8-bit mask plane. Also
// the one-bit masks of ".bmp" pictures ("_m.bmp" files and colour keys).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuk {

struct PaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const PaletteEntry&) const = default;
};

// Largest picture the decoders accept, in pixels (16 Mi, 64 MiB at 32 bits):
// far beyond any stage or cell strip, and small enough that a hostile header
// cannot make the decoder ask for gigabytes.
inline constexpr uint64_t kMaxPicturePixels = uint64_t{4096} * 4096;

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  // 1, 4, 8: palette indices, most significant bits first.
  // 16: little-endian 5-5-5 words (bit 15 clear).
  // 24: blue, green, red.  32: blue, green, red, fourth byte.
  int bitsPerPixel = 0;
  // Bytes of one row in `pixels`: width × bits rounded up to whole bytes.
  size_t stride = 0;
  std::vector<uint8_t> pixels;  // height × stride, the top row first
  // Indexed pictures: 2^bits entries. Empty for direct colour.
  std::vector<PaletteEntry> palette;
  // 8-bit mask plane (0 transparent, 255 opaque), width bytes a row, top
  // row first; empty when the picture has none.
  std::vector<uint8_t> mask;

  bool hasMask() const { return !mask.empty(); }
  uint8_t* row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * stride; }
  const uint8_t* row(int32_t y) const { return pixels.data() + static_cast<size_t>(y) * stride; }

  // The colour of pixel (x, y) whatever the depth (palette applied, 5-bit
  // channels widened as v << 3). x and y must lie inside the picture.
  PaletteEntry colourAt(int32_t x, int32_t y) const;
};

// Bytes of a row of `width` pixels at `bits` per pixel, rounded up to bytes.
inline size_t PictureStride(int32_t width, int bits) {
  return (static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8;
}

// A picture of the given size and depth with zeroed pixels (and a zeroed
// palette of 2^bits entries for indexed depths). nullopt for a size of 0, a
// size beyond kMaxPicturePixels or a depth other than 1, 4, 8, 16, 24, 32.
std::optional<Picture> MakePicture(int32_t width, int32_t height, int bits);

// One bit a pixel, most significant bit leftmost; a set bit means the pixel
// is transparent (the white of a mask picture).
struct OneBitMask {
  int32_t width = 0;
  int32_t height = 0;
  size_t stride = 0;  // (width + 7) / 8
  std::vector<uint8_t> bits;

  bool transparent(int32_t x, int32_t y) const {
    return (bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x >> 3)] >> (7 - (x & 7))) & 1;
  }
  void setTransparent(int32_t x, int32_t y, bool on);
};

OneBitMask MakeOneBitMask(int32_t width, int32_t height);

// The mask of an "_m.bmp" picture. One-bit pictures are taken bit for bit
// (whatever their colour table says); deeper ones are reduced to one bit,
// light pixels (brightness of 128 and more) being transparent.
OneBitMask MaskFromMaskPicture(const Picture& maskPicture);

// The colour-key mask: pixels of exactly colour `key` are transparent.
OneBitMask MaskFromColourKey(const Picture& picture, PaletteEntry key);

// Widens a mask to (width rounded down to a multiple of 8) + 8 columns, so
// that the masked copy can work in whole bytes; the new columns are
// transparent.
void PadMaskWidth(OneBitMask& mask);

// `name` with its extension (from the last '.' after the last '\' or '/')
// replaced by `extension` (which starts with '.'), or with it appended when
// the name has none. Shift-JIS aware: a second byte 0x5C is no separator.
std::string ReplaceExtension(std::string_view name, std::string_view extension);

// The name of a picture's mask file: "_m.bmp" in place of the extension.
inline std::string MaskFileName(std::string_view pictureName) { return ReplaceExtension(pictureName, "_m.bmp"); }

}  // namespace zuk
