/*
 * Converts between bitmap bytes and LAG bytes in memory, with Picture as the form in between.
 * BmpToLag decodes the bitmap, folds a separate mask bitmap into a mask plane when one is given,
 * and passes the result to WriteLag. LagToBmp decodes the other way and splits the plane off as a
 * second bitmap. The plane counts 255 as opaque while mask bitmaps show opaque as black, so both
 * directions invert the values. Failures return nullopt, and nothing is kept between calls.
 */
#include "lagtool/image_convert.h"

#include <algorithm>

#include "archive/bmp_reader.h"
#include "lagtool/bmp_writer.h"

namespace zuk::lagtool {

std::optional<std::vector<uint8_t>> BmpToLag(std::span<const uint8_t> bmp, const std::vector<uint8_t>* maskBmp,
                                             const LagWriteOptions& options, std::string* error) {
  std::optional<Picture> pic = ReadBmpPicture(bmp, error);
  if (!pic) return std::nullopt;
  if (maskBmp) {
    std::optional<Picture> maskPic = ReadBmpPicture(*maskBmp, error);
    if (!maskPic) return std::nullopt;
    if (maskPic->width != pic->width || maskPic->height != pic->height) {
      if (error) *error = "the mask's size differs from the picture's";
      return std::nullopt;
    }
    // WriteLag stores a mask plane only at depth 24, so the colours of an indexed or 16-bit
    // picture are expanded here first.
    std::optional<Picture> full = MakePicture(pic->width, pic->height, 24);
    for (int32_t y = 0; y < pic->height; ++y) {
      for (int32_t x = 0; x < pic->width; ++x) {
        PaletteEntry c = pic->colourAt(x, y);
        uint8_t* d = full->row(y) + 3 * x;
        d[0] = c.blue;
        d[1] = c.green;
        d[2] = c.red;
      }
    }
    full->mask.resize(static_cast<size_t>(pic->width) * static_cast<size_t>(pic->height));
    const auto at = [&](int32_t x, int32_t y) -> uint8_t& {
      return full->mask[static_cast<size_t>(y) * static_cast<size_t>(pic->width) + static_cast<size_t>(x)];
    };
    if (maskPic->bitsPerPixel == 1) {
      const OneBitMask mask = MaskFromMaskPicture(*maskPic);
      for (int32_t y = 0; y < pic->height; ++y)
        for (int32_t x = 0; x < pic->width; ++x) at(x, y) = mask.transparent(x, y) ? 0 : 255;
    } else {
      // A grey mask: dark is opaque, as in the one-bit masks.
      for (int32_t y = 0; y < pic->height; ++y)
        for (int32_t x = 0; x < pic->width; ++x) {
          const PaletteEntry c = maskPic->colourAt(x, y);
          // The weights add up to 1000 and the 500 rounds to nearest, so a pure grey keeps its
          // exact value: grey 200 gives 200500 / 1000 = 200, stored as 55.
          const unsigned brightness = (c.red * 299u + c.green * 587u + c.blue * 114u + 500u) / 1000u;
          at(x, y) = static_cast<uint8_t>(255 - brightness);
        }
    }
    return WriteLag(*full, options, error);
  }
  return WriteLag(*pic, options, error);
}

std::optional<BmpPair> LagToBmp(std::span<const uint8_t> lag, const std::string& key, std::string* error,
                                MaskBmpForm maskForm) {
  LagDecodeOptions options;
  options.wantMask = true;
  options.key = key;
  std::optional<LagPicture> got = DecodeLagPicture(lag, options, error);
  if (!got) return std::nullopt;
  Picture& pic = got->picture;
  if (pic.bitsPerPixel <= 8 && pic.palette.empty()) {
    // No palette stored: the decoder's starting grey ramp.
    pic.palette.resize(size_t{1} << pic.bitsPerPixel);
    // The index itself becomes the grey level, unscaled: a 4-bit picture gets levels 0 to 15.
    for (size_t i = 0; i < pic.palette.size(); ++i) {
      uint8_t v = static_cast<uint8_t>(i);
      pic.palette[i] = PaletteEntry{v, v, v};
    }
  }
  BmpPair out;
  out.picture = WriteBmp(pic);
  // This is also true for an empty plane, so the branches below test hasMask() as well.
  const bool twoValues =
      std::all_of(pic.mask.begin(), pic.mask.end(), [](uint8_t v) { return v == 0 || v == 255; });
  if (pic.hasMask() && maskForm == MaskBmpForm::kKeepPlane && !twoValues) {
    std::optional<Picture> grey = MakePicture(pic.width, pic.height, 8);
    if (!grey) {
      if (error) *error = "no mask picture of that size";
      return std::nullopt;
    }
    // With palette entry i set to grey i, the pixel byte is also the brightness BmpToLag computes:
    // plane value 55 is written as 200 and read back as 55.
    for (size_t i = 0; i < grey->palette.size(); ++i) {
      const uint8_t v = static_cast<uint8_t>(i);
      grey->palette[i] = PaletteEntry{v, v, v};
    }
    for (int32_t y = 0; y < pic.height; ++y)
      for (int32_t x = 0; x < pic.width; ++x)
        grey->row(y)[x] =
            static_cast<uint8_t>(255 - pic.mask[static_cast<size_t>(y) * static_cast<size_t>(pic.width) +
                                                static_cast<size_t>(x)]);
    out.mask = WriteBmp(*grey);
  } else if (pic.hasMask()) {
    // The threshold loses nothing when the plane holds just 0 and 255; with kOneBit, 127 becomes
    // transparent and 128 opaque.
    OneBitMask mask = MakeOneBitMask(pic.width, pic.height);
    for (int32_t y = 0; y < pic.height; ++y)
      for (int32_t x = 0; x < pic.width; ++x)
        mask.setTransparent(x, y, pic.mask[static_cast<size_t>(y) * static_cast<size_t>(pic.width) +
                                           static_cast<size_t>(x)] < 128);
    out.mask = WriteMaskBmp(mask);
  }
  return out;
}

}  // namespace zuk::lagtool
