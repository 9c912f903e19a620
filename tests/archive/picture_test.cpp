/*
 * Checks how one-bit transparency masks are made from mask pictures and colour keys, how they are
 * widened, and how file names get new extensions. Pictures and masks are built in memory and asked
 * pixel by pixel. A set bit means a transparent pixel.
 */
#include "archive/picture.h"

#include <gtest/gtest.h>

namespace zuk {
namespace {

TEST(PictureMask, OneBitMaskPictureIsTakenBitForBitWhateverItsPalette) {
  Picture m = *MakePicture(10, 2, 1);
  // An inverted colour table (index 0 white) must not flip the mask.
  m.palette = {PaletteEntry{255, 255, 255}, PaletteEntry{0, 0, 0}};
  m.row(0)[0] = 0b10100000;
  // The highest bit is the leftmost pixel, so bit 6 of byte 1 is x = 8 + 1 = 9.
  m.row(1)[1] = 0b01000000;
  OneBitMask mask = MaskFromMaskPicture(m);
  EXPECT_TRUE(mask.transparent(0, 0));
  EXPECT_FALSE(mask.transparent(1, 0));
  EXPECT_TRUE(mask.transparent(2, 0));
  EXPECT_TRUE(mask.transparent(9, 1));
  EXPECT_FALSE(mask.transparent(8, 1));
}

TEST(PictureMask, DeeperMaskPicturesMakeLightPixelsTransparent) {
  Picture m = *MakePicture(3, 1, 24);
  uint8_t* r = m.row(0);
  r[0] = r[1] = r[2] = 255;   // white
  r[3] = r[4] = r[5] = 0;     // black
  // One dark channel does not make a pixel opaque; its overall lightness decides.
  r[6] = 40, r[7] = 200, r[8] = 200;  // light yellow-green
  OneBitMask mask = MaskFromMaskPicture(m);
  EXPECT_TRUE(mask.transparent(0, 0));
  EXPECT_FALSE(mask.transparent(1, 0));
  EXPECT_TRUE(mask.transparent(2, 0));
}

TEST(PictureMask, ColourKeyMarksExactlyThatColour) {
  Picture p = *MakePicture(4, 1, 8);
  p.palette[1] = PaletteEntry{255, 0, 255};
  // One step away from the key in a single channel, which shows that the match has no tolerance.
  p.palette[2] = PaletteEntry{255, 0, 254};
  p.row(0)[0] = 1;
  p.row(0)[1] = 2;
  p.row(0)[3] = 1;
  OneBitMask mask = MaskFromColourKey(p, PaletteEntry{255, 0, 255});
  EXPECT_TRUE(mask.transparent(0, 0));
  EXPECT_FALSE(mask.transparent(1, 0));
  EXPECT_FALSE(mask.transparent(2, 0));
  EXPECT_TRUE(mask.transparent(3, 0));
}

// Both widths here grow by 8 - width % 8: 13 gains 3 and 8 gains 8. Existing columns keep their
// values.
TEST(PictureMask, ThirteenColumnsPadToSixteenTransparentOnes) {
  OneBitMask mask = MakeOneBitMask(13, 2);
  mask.setTransparent(3, 1, true);
  PadMaskWidth(mask);
  EXPECT_EQ(mask.width, 16);
  EXPECT_EQ(mask.stride, 2u);
  EXPECT_TRUE(mask.transparent(3, 1));
  EXPECT_FALSE(mask.transparent(12, 0));
  for (int x = 13; x < 16; ++x) EXPECT_TRUE(mask.transparent(x, 0));
  // A width already a multiple of 8 still gains 8 columns.
  OneBitMask eight = MakeOneBitMask(8, 1);
  PadMaskWidth(eight);
  EXPECT_EQ(eight.width, 16);
}

// Only the last extension goes, and a dot in a folder name is not one. If the 0x5C trail byte
// counted as a separator, the dot before it would belong to a folder and .pdat would be appended
// instead.
TEST(PictureNames, ExtensionsAreReplacedShiftJisAware) {
  struct Case {
    const char* name;
    const char* ext;
    const char* want;
  } cases[] = {
      {"chara.bmp", "_m.bmp", "chara_m.bmp"},
      {"chara.lag", ".bmp", "chara.bmp"},
      {"noext", ".pdat", "noext.pdat"},
      {"a.b.c", ".pdat", "a.b.pdat"},
      {"dir.x\\file", ".lag", "dir.x\\file.lag"},
      // The second byte of 0x95 0x5C is no folder separator.
      {"a.\x95\x5C", ".pdat", "a.pdat"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceExtension(c.name, c.ext), c.want) << c.name;
  EXPECT_EQ(MaskFileName("bg01.bmp"), "bg01_m.bmp");
}

}  // namespace
}  // namespace zuk
