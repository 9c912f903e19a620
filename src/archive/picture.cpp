/*
 * Reads pixels of any supported depth as colours and builds one-bit transparency masks from them.
 * Pictures and masks start zeroed from MakePicture and MakeOneBitMask; both mask builders go
 * through colourAt, except that a 1-bit mask picture is copied directly. In masks a set bit means
 * transparent, with the leftmost pixel in the top bit.
 */
#include "archive/picture.h"

#include "base/byte_order.h"
#include "base/cp932.h"

namespace zuk {

// Coordinates are not checked, so callers must stay inside the picture. An index beyond the
// palette gives a default entry.
PaletteEntry Picture::colourAt(int32_t x, int32_t y) const {
  const uint8_t* r = row(y);
  auto indexed = [&](uint32_t index) {
    return index < palette.size() ? palette[index] : PaletteEntry{};
  };
  switch (bitsPerPixel) {
    case 1:
      // At x = 10 this reads bit 5 of byte 1.
      return indexed((r[x >> 3] >> (7 - (x & 7))) & 1);
    case 4:
      return indexed((x & 1) ? (r[x >> 1] & 15) : (r[x >> 1] >> 4));
    case 8:
      return indexed(r[x]);
    case 16: {
      uint16_t v = LoadLE16(r + 2 * x);
      // Five bits shifted by 3 reach 248 at most, not 255; the top bit of v is ignored.
      return {static_cast<uint8_t>(((v >> 10) & 31) << 3), static_cast<uint8_t>(((v >> 5) & 31) << 3),
              static_cast<uint8_t>((v & 31) << 3)};
    }
    case 24:
      return {r[3 * x + 2], r[3 * x + 1], r[3 * x]};
    case 32:
      return {r[4 * x + 2], r[4 * x + 1], r[4 * x]};
    default:
      return {};
  }
}

std::optional<Picture> MakePicture(int32_t width, int32_t height, int bits) {
  if (width <= 0 || height <= 0) return std::nullopt;
  // The 64-bit product cannot overflow, and it is limited before anything is allocated.
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPicturePixels) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  Picture p;
  p.width = width;
  p.height = height;
  p.bitsPerPixel = bits;
  p.stride = PictureStride(width, bits);
  p.pixels.assign(p.stride * static_cast<size_t>(height), 0);
  // A full palette of 2, 16 or 256 entries makes every possible index valid.
  if (bits <= 8) p.palette.assign(size_t{1} << bits, PaletteEntry{});
  return p;
}

void OneBitMask::setTransparent(int32_t x, int32_t y, bool on) {
  uint8_t& b = bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x >> 3)];
  uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  b = on ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
}

OneBitMask MakeOneBitMask(int32_t width, int32_t height) {
  OneBitMask m;
  m.width = width > 0 ? width : 0;
  m.height = height > 0 ? height : 0;
  m.stride = (static_cast<size_t>(m.width) + 7) / 8;
  m.bits.assign(m.stride * static_cast<size_t>(m.height), 0);
  return m;
}

OneBitMask MaskFromMaskPicture(const Picture& maskPicture) {
  OneBitMask m = MakeOneBitMask(maskPicture.width, maskPicture.height);
  // The palette is not consulted here. At width 10 the last byte is masked with 0xC0, which keeps
  // its first two pixels.
  if (maskPicture.bitsPerPixel == 1) {
    for (int32_t y = 0; y < m.height; ++y) {
      const uint8_t* src = maskPicture.row(y);
      uint8_t* dst = m.bits.data() + static_cast<size_t>(y) * m.stride;
      for (size_t i = 0; i < m.stride; ++i) dst[i] = src[i];
      // Bits past the width stay clear so that padding decides them alone.
      if (m.width & 7) dst[m.stride - 1] &= static_cast<uint8_t>(0xFF00 >> (m.width & 7));
    }
    return m;
  }
  for (int32_t y = 0; y < m.height; ++y) {
    for (int32_t x = 0; x < m.width; ++x) {
      PaletteEntry c = maskPicture.colourAt(x, y);
      // Integer luma weights (0.299, 0.587, 0.114) scaled by 1024.
      uint32_t luma = (306u * c.red + 601u * c.green + 117u * c.blue) >> 10;
      // The weights add up to 1024, so white gives 255; pure green gives 149 and is transparent,
      // pure red gives 76 and is not.
      if (luma >= 128) m.setTransparent(x, y, true);
    }
  }
  return m;
}

OneBitMask MaskFromColourKey(const Picture& picture, PaletteEntry key) {
  OneBitMask m = MakeOneBitMask(picture.width, picture.height);
  for (int32_t y = 0; y < m.height; ++y)
    for (int32_t x = 0; x < m.width; ++x)
      if (picture.colourAt(x, y) == key) m.setTransparent(x, y, true);
  return m;
}

void PadMaskWidth(OneBitMask& mask) {
  // Adds 1 to 8 columns, even to a multiple of 8: 10 becomes 16, and 16 becomes 24. The new
  // columns are transparent.
  int32_t newWidth = (mask.width / 8) * 8 + 8;
  OneBitMask wide = MakeOneBitMask(newWidth, mask.height);
  for (int32_t y = 0; y < mask.height; ++y)
    for (int32_t x = 0; x < newWidth; ++x)
      wide.setTransparent(x, y, x >= mask.width || mask.transparent(x, y));
  mask = std::move(wide);
}

std::string ReplaceExtension(std::string_view name, std::string_view extension) {
  // Walk by characters: 0x5C may be the second byte of a double-byte one.
  size_t dot = std::string_view::npos;
  // A separator forgets earlier dots, so a dot in a folder name is not taken for an extension.
  // Without a dot the extension is simply appended.
  for (size_t i = 0; i < name.size(); i += cp932::CharLength(name, i)) {
    if (name[i] == '.') dot = i;
    if (name[i] == '\\' || name[i] == '/') dot = std::string_view::npos;
  }
  std::string out(name);
  if (dot != std::string_view::npos) out.resize(dot);
  out.append(extension);
  return out;
}

}  // namespace zuk
