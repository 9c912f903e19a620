/*
 * Checks drawing through 1-bit masks, where a clear bit is ink, and the record that holds the
 * glyph renderer's bitmap, surface and tables. The painting tests wrap bitmaps in Attached, set
 * mask bytes through ScanLine, call the painter on the surfaces, then read the result back from
 * the destination bitmap as a string or as exact bytes. The blending tests scale the mask down by
 * two each way. The last test feeds random rectangles and checks no results.
 */
#include "raster/glyph.h"

#include <gtest/gtest.h>

#include <string>

#include "raster_test_util.h"

namespace zuk {
namespace {

// A bitmap with a surface over all of its rows.
struct Attached {
  // The bitmap is declared first, so it is built before the surface that attaches to it. The
  // destructor body releases the surface while the bitmap still exists.
  TBitmap bitmap;
  DirectBmpControl surface;
  Attached(int w, int h, TPixelFormat f) : bitmap(w, h, f) {
    SurfaceInit(surface);
    EXPECT_TRUE(SurfaceAttachBitmap(surface, bitmap, 0, h - 1));
  }
  ~Attached() { SurfaceRelease(surface); }
};

// A pixel counts as painted when its whole value is non-zero, so the colour drawn must not be
// black and the destination must start at zero.
std::string Painted(const TBitmap& d, int row = 0) {
  std::string s;
  for (int x = 0; x < d.Width(); ++x) s += d.GetPixel(x, row) == PixelValue{} ? '.' : 'x';
  return s;
}

TEST(PaintGlyphMask, MaskBytesAndEdges) {
  struct Case {
    uint8_t first, second;
    TRect dest, mask;
    std::string expected;
  };
  // The top bit of a byte is the leftmost column. In the last case 0xFB has only bit 2 clear,
  // which is mask column 5 and lands on column 0; 0x7F clears column 8, which lands on column 3.
  const Case cases[] = {
      {0x00, 0xFF, Rect(0, 0, 16, 1), Rect(0, 0, 16, 1), "xxxxxxxx........"},
      {0xFF, 0xFF, Rect(0, 0, 16, 1), Rect(0, 0, 16, 1), "................"},
      {0x7F, 0xFF, Rect(0, 0, 16, 1), Rect(0, 0, 16, 1), "x..............."},
      // Mask column 3 lands on destination column 2.
      {0xEF, 0xFF, Rect(2, 0, 16, 1), Rect(3, 0, 16, 1), "..x............."},
      // A destination left of -5 starts the mask 5 columns further right.
      {0xFB, 0x7F, Rect(-5, 0, 16, 1), Rect(0, 0, 16, 1), "x..x............"},
  };
  for (const Case& c : cases) {
    Attached dest(16, 1, TPixelFormat::pf32bit), mask(16, 1, TPixelFormat::pf1bit);
    mask.bitmap.ScanLine(0)[0] = c.first;
    mask.bitmap.ScanLine(0)[1] = c.second;
    EXPECT_TRUE(PaintGlyphMask(dest.surface, mask.surface, RGBColor(0x10, 0x20, 0x30), c.dest, c.mask));
    EXPECT_EQ(Painted(dest.bitmap), c.expected);
  }
}

TEST(PaintGlyphMask, WritesTheColourAsAPixelWithAZeroFourthByte) {
  Attached dest(2, 1, TPixelFormat::pf32bit), mask(8, 1, TPixelFormat::pf1bit);
  // Presetting the fourth byte shows that painting writes a zero there instead of leaving the old
  // value.
  dest.bitmap.ScanLine(0)[3] = 0xEE;
  mask.bitmap.ScanLine(0)[0] = 0x00;
  EXPECT_TRUE(PaintGlyphMask(dest.surface, mask.surface, RGBColor(0x10, 0x20, 0x30), Rect(0, 0, 9, 9), Rect(0, 0, 9, 9)));
  EXPECT_EQ(static_cast<uint32_t>(dest.bitmap.GetPixel(0, 0)), 0x00102030u);
  // Rectangles that overhang are clipped and still give true, as above, but one wholly right of
  // the 2-pixel destination gives false.
  EXPECT_FALSE(PaintGlyphMask(dest.surface, mask.surface, RGBColor(0, 0, 0), Rect(5, 0, 9, 1), Rect(0, 0, 9, 1)));
  EXPECT_FALSE(PaintGlyphMask(mask.surface, dest.surface, RGBColor(0, 0, 0), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1)));
}

TEST(AntiAliasedText, CoverageWeights) {
  // Pixel k's 2 x 2 block has k ink pixels (ink = bit 0).
  struct Case {
    uint8_t upper, lower;
    int weight;
  };
  for (bool vector : {false, true}) {
    test::VectorSwitchGuard guard;
    SetMmxAvailable(vector);
    // Both settings of the vector switch must give the same exact bytes. 0x7F clears one bit of
    // pixel 0's block and 0x3F clears two, so 0x3F over 0x7F makes three ink pixels.
    for (const Case& c : {Case{0xFF, 0xFF, 0}, Case{0x7F, 0xFF, 63}, Case{0x3F, 0xFF, 128}, Case{0x3F, 0x7F, 192},
                          Case{0x3F, 0x3F, 256}}) {
      Attached dest(4, 1, TPixelFormat::pf32bit), mask(8, 2, TPixelFormat::pf1bit);
      dest.bitmap.FillRect(dest.bitmap.BoundsRect(), RGBColor(100, 100, 100));
      mask.bitmap.ScanLine(0)[0] = c.upper;
      mask.bitmap.ScanLine(1)[0] = c.lower;
      EXPECT_TRUE(BlendAntiAliasedText(dest.surface, Rect(0, 0, 4, 1), mask.surface, Rect(0, 0, 4, 1),
                                       RGBColor(200, 0, 0), AntiAliasWeightTable));
      const uint8_t* p = dest.bitmap.ScanLine(0);
      // Byte 2 is red and byte 0 blue. For weight 63, red is (12600 + 19300) >> 8 = 124 and blue
      // is 19300 >> 8 = 75; weight 256 gives the text colour itself.
      EXPECT_EQ(p[2], (200 * c.weight + 100 * (256 - c.weight)) >> 8) << c.weight;
      EXPECT_EQ(p[0], (100 * (256 - c.weight)) >> 8) << c.weight;
    }
  }
}

TEST(AntiAliasedText, MaskRectangleInDestinationPixels) {
  Attached dest(8, 1, TPixelFormat::pf32bit), mask(16, 4, TPixelFormat::pf1bit);
  // White sets the mask bits, which means no ink; bits left at zero would all count as ink.
  mask.bitmap.FillRect(mask.bitmap.BoundsRect(), RGBColor(255, 255, 255));
  // Ink at mask columns 6 and 7 of rows 2 and 3: with the mask rectangle
  // starting at (2, 1) that block belongs to destination pixel 1.
  mask.bitmap.ScanLine(2)[0] = 0xFC;
  mask.bitmap.ScanLine(3)[0] = 0xFC;
  // The mask rectangle's origin (2, 1) doubles to mask column 4, row 2. Columns 4 and 5 feed
  // destination pixel 0, and columns 6 and 7 feed pixel 1.
  EXPECT_TRUE(BlendAntiAliasedText(dest.surface, Rect(0, 0, 8, 1), mask.surface, Rect(2, 1, 8, 2),
                                   RGBColor(255, 255, 255), AntiAliasWeightTable));
  EXPECT_EQ(Painted(dest.bitmap), ".x......");
}

TEST(GlyphRenderer, RecordAtStart) {
  CreateGlyphRenderer(GlyphFont{12, -16, 96});
  OrgFontDraw* r = GlyphRenderer();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->pointSize, 12);
  // The canvas font is twice the output size, matching the 2 x 2 mask block behind each blended
  // pixel.
  EXPECT_EQ(r->canvasFont.Size, 24);
  EXPECT_EQ(r->outputSize, 12);
  EXPECT_EQ(r->glyphBitmap.Width(), 256);
  EXPECT_EQ(r->glyphBitmap.PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(r->glyphSurface.rows[255], r->glyphBitmap.ScanLine(255));
  EXPECT_EQ(r->HexDigitTable['7'], 7);
  EXPECT_EQ(r->HexDigitTable['b'], 11);
  EXPECT_EQ(r->HexDigitTable['F'], 15);
  // A character that is no hex digit reads as 0, so the table alone cannot tell it from a real
  // zero digit.
  EXPECT_EQ(r->HexDigitTable['g'], 0);
  EXPECT_EQ(r->weightTable[7], 63u);
  DestroyGlyphRenderer();
  EXPECT_EQ(GlyphRenderer(), nullptr);
  // With -1 as the point size, the size comes from the height: 11.25 is cut to 11. The font above
  // would give 12 either way, since 16 * 72 / 96 is also 12.
  OrgFontDraw byHeight(GlyphFont{-1, 15, 96});
  EXPECT_EQ(byHeight.pointSize, 11);  // 15 * 72 / 96
}

TEST(GlyphPainters, StayInsideOverhangingRectangles) {
  test::Random rng(41);
  for (int c = 0; c < 300; ++c) {
    test::VectorSwitchGuard guard;
    SetMmxAvailable(rng.Int(0, 1) == 1);
    Attached dest(rng.Int(1, 30), rng.Int(1, 5), TPixelFormat::pf32bit);
    TBitmap maskBitmap = rng.Picture(rng.Int(1, 60), rng.Int(1, 10), TPixelFormat::pf1bit);
    DirectBmpControl mask;
    SurfaceInit(mask);
    // The row range may start above row 0, end below the last row or even be reversed (3 to 2), so
    // the result is not checked.
    SurfaceAttachBitmap(mask, maskBitmap, rng.Int(-1, 3), rng.Int(2, 12));
    const TRect dr = rng.Rect(dest.bitmap.Width(), dest.bitmap.Height());
    PaintGlyphMask(dest.surface, mask, RGBColor(1, 2, 3), dr, rng.Rect(maskBitmap.Width(), maskBitmap.Height()));
    // This mask rectangle is in destination pixels, hence the halved bounds; a mask one pixel wide
    // gives a bound of 0.
    BlendAntiAliasedText(dest.surface, dr, mask, rng.Rect(maskBitmap.Width() / 2, maskBitmap.Height() / 2),
                         RGBColor(1, 2, 3), AntiAliasWeightTable);
    SurfaceRelease(mask);
  }
}

}  // namespace
}  // namespace zuk
