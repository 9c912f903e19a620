#include "lagtool/image_convert.h"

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
    OneBitMask mask = MaskFromMaskPicture(*maskPic);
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
    for (int32_t y = 0; y < pic->height; ++y)
      for (int32_t x = 0; x < pic->width; ++x)
        full->mask[static_cast<size_t>(y) * static_cast<size_t>(pic->width) + static_cast<size_t>(x)] =
            mask.transparent(x, y) ? 0 : 255;
    return WriteLag(*full, options, error);
  }
  return WriteLag(*pic, options, error);
}

std::optional<BmpPair> LagToBmp(std::span<const uint8_t> lag, const std::string& key, std::string* error) {
  LagDecodeOptions options;
  options.wantMask = true;
  options.key = key;
  std::optional<LagPicture> got = DecodeLagPicture(lag, options, error);
  if (!got) return std::nullopt;
  Picture& pic = got->picture;
  if (pic.bitsPerPixel <= 8 && pic.palette.empty()) {
    // No palette stored: the decoder's starting grey ramp.
    pic.palette.resize(size_t{1} << pic.bitsPerPixel);
    for (size_t i = 0; i < pic.palette.size(); ++i) {
      uint8_t v = static_cast<uint8_t>(i);
      pic.palette[i] = PaletteEntry{v, v, v};
    }
  }
  BmpPair out;
  out.picture = WriteBmp(pic);
  if (pic.hasMask()) {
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
