#include "lagtool/image_convert.h"

#include <gtest/gtest.h>

#include "archive/bmp_reader.h"
#include "lagtool/bmp_writer.h"

namespace zuk {
namespace {

Picture Indexed() {
  Picture p = *MakePicture(13, 6, 4);
  for (size_t i = 0; i < 16; ++i) p.palette[i] = PaletteEntry{static_cast<uint8_t>(i * 16), 200, static_cast<uint8_t>(i)};
  for (int32_t y = 0; y < 6; ++y)
    for (size_t i = 0; i < p.stride; ++i) p.row(y)[i] = static_cast<uint8_t>(0x12 * (i + y));
  for (int32_t y = 0; y < 6; ++y) p.row(y)[p.stride - 1] &= 0xF0;
  return p;
}

TEST(ZukImage, BmpWithMaskBecomesALagWithAMaskPlaneAndBack) {
  Picture src = Indexed();
  OneBitMask mask = MakeOneBitMask(13, 6);
  mask.setTransparent(0, 0, true);
  mask.setTransparent(12, 5, true);
  std::vector<uint8_t> bmp = lagtool::WriteBmp(src);
  std::vector<uint8_t> maskBmp = lagtool::WriteMaskBmp(mask);
  for (lagtool::LagBlockForm form : {lagtool::LagBlockForm::kPlain, lagtool::LagBlockForm::kZlib}) {
    lagtool::LagWriteOptions o;
    o.blocks = form;
    o.rowFilters = {3};
    o.key = "key";
    std::string error;
    std::optional<std::vector<uint8_t>> lag = lagtool::BmpToLag(bmp, &maskBmp, o, &error);
    ASSERT_TRUE(lag) << error;
    std::optional<lagtool::BmpPair> back = lagtool::LagToBmp(*lag, "key", &error);
    ASSERT_TRUE(back) << error;
    ASSERT_TRUE(back->mask);
    std::optional<Picture> pic = ReadBmpPicture(back->picture);
    std::optional<Picture> m = ReadBmpPicture(*back->mask);
    ASSERT_TRUE(pic && m);
    EXPECT_EQ(pic->bitsPerPixel, 24);
    OneBitMask gotMask = MaskFromMaskPicture(*m);
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 13; ++x) {
        EXPECT_EQ(pic->colourAt(x, y), src.colourAt(x, y)) << x << "," << y;
        EXPECT_EQ(gotMask.transparent(x, y), mask.transparent(x, y)) << x << "," << y;
      }
  }
}

TEST(ZukImage, BmpWithoutMaskKeepsItsDepthAndPalette) {
  Picture src = Indexed();
  std::string error;
  std::optional<std::vector<uint8_t>> lag = lagtool::BmpToLag(lagtool::WriteBmp(src), nullptr, {}, &error);
  ASSERT_TRUE(lag) << error;
  std::optional<lagtool::BmpPair> back = lagtool::LagToBmp(*lag, "", &error);
  ASSERT_TRUE(back) << error;
  EXPECT_FALSE(back->mask);
  std::optional<Picture> pic = ReadBmpPicture(back->picture);
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->bitsPerPixel, 4);
  EXPECT_EQ(pic->pixels, src.pixels);
  EXPECT_EQ(pic->palette, src.palette);
}

TEST(ZukImage, MaskOfAnotherSizeIsRefused) {
  std::vector<uint8_t> maskBmp = lagtool::WriteMaskBmp(MakeOneBitMask(12, 6));
  std::string error;
  EXPECT_FALSE(lagtool::BmpToLag(lagtool::WriteBmp(Indexed()), &maskBmp, {}, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zuk
