/*
 * Converts pictures from BMP to LAG and back and checks that colours, palette and mask survive.
 * Most tests build a picture in memory, pass it through BmpToLag or WriteLag, return with LagToBmp
 * and read the result with ReadBmpPicture. A mask travels as a second BMP outside the LAG and as a
 * plane of one byte a pixel inside it, so its depth and its levels are checked in both directions.
 * The 16-bit tests compare with the BMP reader's colours and with values worked out from the words
 * themselves.
 */
#include "lagtool/image_convert.h"

#include <gtest/gtest.h>

#include "archive/bmp_reader.h"
#include "archive/lag_decode.h"
#include "base/byte_order.h"
#include "lagtool/bmp_writer.h"

namespace zuk {
namespace {

// The odd width leaves half a byte over in a row, and the 16 palette entries all differ, so a
// wrong index gives a wrong colour.
Picture Indexed() {
  Picture p = *MakePicture(13, 6, 4);
  for (size_t i = 0; i < 16; ++i) p.palette[i] = PaletteEntry{static_cast<uint8_t>(i * 16), 200, static_cast<uint8_t>(i)};
  for (int32_t y = 0; y < 6; ++y)
    for (size_t i = 0; i < p.stride; ++i) p.row(y)[i] = static_cast<uint8_t>(0x12 * (i + y));
  // 13 pixels of 4 bits fill six and a half bytes, so the low half of the last byte belongs to no
  // pixel. It is cleared because a later test compares the pixel buffers whole.
  for (int32_t y = 0; y < 6; ++y) p.row(y)[p.stride - 1] &= 0xF0;
  return p;
}

TEST(ZukImage, BmpWithMaskBecomesALagWithAMaskPlaneAndBack) {
  Picture src = Indexed();
  OneBitMask mask = MakeOneBitMask(13, 6);
  // Opposite corners: a mask flipped top to bottom or left to right would no longer match.
  mask.setTransparent(0, 0, true);
  mask.setTransparent(12, 5, true);
  std::vector<uint8_t> bmp = lagtool::WriteBmp(src);
  std::vector<uint8_t> maskBmp = lagtool::WriteMaskBmp(mask);
  for (lagtool::LagBlockForm form : {lagtool::LagBlockForm::kPlain, lagtool::LagBlockForm::kZlib}) {
    lagtool::LagWriteOptions o;
    o.blocks = form;
    o.rowFilters = {3};
    // The same key must be given to LagToBmp below.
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
    // A 4-bit picture with a mask comes back as 24-bit, so the comparison below goes by colour and
    // not by palette index.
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
  // Without a mask the depth stays, and indices and palette must match exactly, not just the
  // colours they give.
  EXPECT_EQ(pic->bitsPerPixel, 4);
  EXPECT_EQ(pic->pixels, src.pixels);
  EXPECT_EQ(pic->palette, src.palette);
}

TEST(ZukImage, MaskOfAnotherSizeIsRefused) {
  // One pixel narrower than the picture, which is 13 wide.
  std::vector<uint8_t> maskBmp = lagtool::WriteMaskBmp(MakeOneBitMask(12, 6));
  std::string error;
  EXPECT_FALSE(lagtool::BmpToLag(lagtool::WriteBmp(Indexed()), &maskBmp, {}, &error));
  EXPECT_FALSE(error.empty());
}


// A 24-bit picture of 4 x 3 with a mask plane of the given values.
Picture WithPlane(const std::vector<uint8_t>& plane) {
  Picture p = *MakePicture(4, 3, 24);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      uint8_t* d = p.row(y) + 3 * x;
      d[0] = static_cast<uint8_t>(40 * x);
      d[1] = static_cast<uint8_t>(60 * y);
      d[2] = 200;
    }
  // One byte a pixel, top row first and without padding: 12 values for 4 x 3.
  p.mask = plane;
  return p;
}

TEST(ZukImage, MaskPlaneGoesToABmpAndComesBack) {
  using lagtool::MaskBmpForm;
  struct Case {
    const char* name;
    std::vector<uint8_t> plane;
    // With kKeepPlane the values decide the depth: levels between 0 and 255 need 8 bits, while a
    // plane of just those two fits in 1. With kOneBit the plane is cut between 127 and 128, so 127
    // comes back as 0 and 128 as 255.
    MaskBmpForm form;
    int maskBits;                 // of the "_m.bmp" written
    std::vector<uint8_t> backTo;  // the plane after tolag again
  } cases[] = {
      {"levels", {0, 128, 255, 1, 254, 127, 0, 128, 255, 64, 192, 255}, MaskBmpForm::kKeepPlane, 8,
       {0, 128, 255, 1, 254, 127, 0, 128, 255, 64, 192, 255}},
      {"two values", {0, 255, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0}, MaskBmpForm::kKeepPlane, 1,
       {0, 255, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0}},
      {"one bit asked", {0, 128, 255, 1, 254, 127, 0, 128, 255, 64, 192, 255}, MaskBmpForm::kOneBit, 1,
       {0, 255, 255, 0, 255, 0, 0, 255, 255, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto lag = lagtool::WriteLag(WithPlane(c.plane), {}, &error);
    ASSERT_TRUE(lag) << c.name << ": " << error;
    const auto bmp = lagtool::LagToBmp(*lag, "", &error, c.form);
    ASSERT_TRUE(bmp && bmp->mask) << c.name << ": " << error;
    const auto maskPicture = ReadBmpPicture(*bmp->mask);
    ASSERT_TRUE(maskPicture) << c.name;
    EXPECT_EQ(maskPicture->bitsPerPixel, c.maskBits) << c.name;
    // The written pair goes straight back in, so this checks that the mask BMP can be read by the
    // converter itself.
    const auto again = lagtool::BmpToLag(bmp->picture, &*bmp->mask, {}, &error);
    ASSERT_TRUE(again) << c.name << ": " << error;
    LagDecodeOptions o;
    // Asks the decoder for the mask plane, which is compared next.
    o.wantMask = true;
    const auto decoded = DecodeLagPicture(*again, o, &error);
    ASSERT_TRUE(decoded) << c.name << ": " << error;
    EXPECT_EQ(decoded->picture.mask, c.backTo) << c.name;
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(decoded->picture.colourAt(x, y), WithPlane(c.plane).colourAt(x, y));
  }
}

// A 16-bit ".bmp" of `words` (width x height, top row first): compression 0
// (5-5-5), or 3 with the bit fields of 5-5-5 or 5-6-5.
std::vector<uint8_t> Bmp16(int width, int height, const std::vector<uint16_t>& words, int compression, bool g6) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 10 bytes and takes 12.
  const size_t rowBytes = (static_cast<size_t>(width) * 2 + 3) / 4 * 4;
  // File header, info header and, for compression 3, three channel masks of four bytes: the pixels
  // start at 54 or at 66.
  const size_t offset = 14 + 40 + (compression == 3 ? 12 : 0);
  std::vector<uint8_t> f(offset + rowBytes * height, 0);
  f[0] = 'B';
  f[1] = 'M';
  StoreLE32(&f[2], static_cast<uint32_t>(f.size()));
  StoreLE32(&f[10], static_cast<uint32_t>(offset));
  StoreLE32(&f[14], 40);
  StoreLE32(&f[18], static_cast<uint32_t>(width));
  // A positive height means the rows are stored bottom first, which is why the loop below writes
  // row y at height - 1 - y.
  StoreLE32(&f[22], static_cast<uint32_t>(height));
  StoreLE16(&f[26], 1);
  StoreLE16(&f[28], 16);
  StoreLE32(&f[30], static_cast<uint32_t>(compression));
  if (compression == 3) {
    StoreLE32(&f[54], g6 ? 0xF800 : 0x7C00);
    StoreLE32(&f[58], g6 ? 0x07E0 : 0x03E0);
    StoreLE32(&f[62], 0x001F);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      StoreLE16(&f[offset + rowBytes * (height - 1 - y) + 2 * x], words[static_cast<size_t>(y) * width + x]);
  return f;
}

TEST(ZukImage, SixteenBitBmpsKeepTheColoursTheEngineShows) {
  struct Case {
    const char* name;
    int compression;
    bool g6;
  } cases[] = {{"5-5-5", 0, false}, {"5-5-5 bit fields", 3, false}, {"5-6-5 bit fields", 3, true}};
  // Every channel's extremes and a spread between, an odd width for the
  // row padding.
  std::vector<uint16_t> words;
  // The cast keeps the low 16 bits, so adding 0xFFFF to the odd entries amounts to subtracting
  // one: entry 1 becomes 4420.
  for (int i = 0; i < 15; ++i) words.push_back(static_cast<uint16_t>(i * 4421 + (i & 1 ? 0xFFFF : 0)));
  for (const Case& c : cases) {
    std::vector<uint16_t> w = words;
    // In 5-5-5 the top bit belongs to no channel, so it is cleared; the copy keeps the full words
    // for the 5-6-5 case.
    if (!c.g6)
      for (uint16_t& v : w) v &= 0x7FFF;
    const std::vector<uint8_t> bmp = Bmp16(5, 3, w, c.compression, c.g6);
    const auto shown = ReadBmpPicture(bmp);
    ASSERT_TRUE(shown) << c.name;
    std::string error;
    // Both block forms must give the same colours.
    for (const bool zlib : {false, true}) {
      lagtool::LagWriteOptions o;
      if (zlib) o.blocks = lagtool::LagBlockForm::kZlib;
      const auto lag = lagtool::BmpToLag(bmp, nullptr, o, &error);
      ASSERT_TRUE(lag) << c.name << ": " << error;
      const auto back = lagtool::LagToBmp(*lag, "", &error);
      ASSERT_TRUE(back) << c.name << ": " << error;
      const auto got = ReadBmpPicture(back->picture);
      ASSERT_TRUE(got) << c.name;
      for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) {
          EXPECT_EQ(got->colourAt(x, y), shown->colourAt(x, y)) << c.name << " " << x << "," << y;
          // And the colour is the word's own channels, 5 bits each (the
          // low bit of a 6-bit green dropped).
          const uint16_t v = w[static_cast<size_t>(y) * 5 + x];
          // The channels are shifted up and the low three bits stay zero, so a full channel is 248
          // and not 255. For 5-6-5, shifting by 6 skips the lowest green bit: 0x07E0 gives 31,
          // then 248.
          const PaletteEntry want =
              c.g6 ? PaletteEntry{static_cast<uint8_t>((v >> 11) << 3), static_cast<uint8_t>(((v >> 6) & 31) << 3),
                                  static_cast<uint8_t>((v & 31) << 3)}
                   : PaletteEntry{static_cast<uint8_t>(((v >> 10) & 31) << 3),
                                  static_cast<uint8_t>(((v >> 5) & 31) << 3), static_cast<uint8_t>((v & 31) << 3)};
          EXPECT_EQ(got->colourAt(x, y), want) << c.name << " " << x << "," << y;
        }
    }
  }
}

}  // namespace
}  // namespace zuk
