/*
 * Turns decoded pictures into strips of four bytes per pixel, with blue first and opacity last.
 * The bitmap path decodes the picture and its optional mask separately, converts the mask to
 * opacity and stores it in the picture; the .lag path asks the decoder for the mask. Both end in
 * StripFromPicture, which lays out the pixels.
 */
#include "telop/telop_picture.h"

#include "archive/bmp_reader.h"
#include "archive/lag_decode.h"
#include "base/byte_order.h"

namespace zuk::telop {

TelopStrip StripFromPicture(const Picture& p) {
  TelopStrip s;
  s.width = static_cast<uint32_t>(p.width);
  s.height = static_cast<uint32_t>(p.height);
  s.pixels.resize(size_t{s.width} * s.height * 4);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const PaletteEntry c = p.colourAt(x, y);
      const size_t at = size_t(y) * s.width + size_t(x);
      const uint8_t alpha = p.hasMask() ? p.mask[at] : 255;
      uint8_t* d = s.pixels.data() + at * 4;
      d[0] = c.blue;
      d[1] = c.green;
      d[2] = c.red;
      d[3] = alpha;
    }
  return s;
}

std::optional<TelopStrip> StripFromBmp(std::span<const uint8_t> bmp, const std::optional<std::vector<uint8_t>>& mask,
                                       std::string* error) {
  std::optional<Picture> picture = ReadBmpPicture(bmp, error);
  if (!picture) return std::nullopt;
  if (mask) {
    std::optional<Picture> maskPicture = ReadBmpPicture(*mask, error);
    if (!maskPicture) return std::nullopt;
    // The loops below use one pair of coordinates for both pictures, which holds only when the
    // sizes match.
    if (maskPicture->width != picture->width || maskPicture->height != picture->height) {
      if (error) *error = "the mask's size differs from the picture's";
      return std::nullopt;
    }
    picture->mask.resize(size_t(picture->width) * size_t(picture->height));
    // Only one-bit masks are converted here; for other depths this stays empty and is not read
    // below.
    const OneBitMask bits = maskPicture->bitsPerPixel == 1 ? MaskFromMaskPicture(*maskPicture) : OneBitMask{};
    for (int32_t y = 0; y < picture->height; ++y)
      for (int32_t x = 0; x < picture->width; ++x) {
        uint8_t& alpha = picture->mask[size_t(y) * size_t(picture->width) + size_t(x)];
        if (maskPicture->bitsPerPixel == 1) {
          alpha = bits.transparent(x, y) ? 0 : 255;
        } else {
          const PaletteEntry c = maskPicture->colourAt(x, y);
          // The weights add up to 1000 and the 500 rounds to nearest: pure red gives (76245 + 500)
          // / 1000 = 76, so an opacity of 179. White gives 0 and black 255.
          const unsigned brightness = (c.red * 299u + c.green * 587u + c.blue * 114u + 500u) / 1000u;
          alpha = static_cast<uint8_t>(255 - brightness);
        }
      }
  }
  return StripFromPicture(*picture);
}

std::optional<TelopStrip> StripFromLag(std::span<const uint8_t> lag, std::string* error) {
  LagDecodeOptions options;
  options.wantMask = true;
  std::optional<LagPicture> got = DecodeLagPicture(lag, options, error);
  if (!got) return std::nullopt;
  return StripFromPicture(got->picture);
}

}  // namespace zuk::telop
