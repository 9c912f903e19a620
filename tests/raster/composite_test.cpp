/*
 * Checks the 32-bit compositing routines by drawing on small bitmaps and comparing bytes with
 * values worked out by hand or by a plain loop. The fixture starts its tests with the vector code
 * switched off, and a few tests switch it on themselves to run both forms. Solid32 and Grey8 build
 * flat pictures and masks, while the later tests use seeded random pictures, so a failure can be
 * repeated. The last test compares no results: it only drives the routines over rectangles that
 * overhang their pictures.
 */
#include "raster/composite.h"

#include <gtest/gtest.h>

#include "raster_test_util.h"

namespace zuk {
namespace {

// The arguments follow the byte order in memory, blue first, so ScanLine(y)[4 * x + 2] is red and
// [4 * x + 3] is the fourth byte.
TBitmap Solid32(int w, int h, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  TBitmap bm(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) bm.SetPixel(x, y, MakePixel(b, g, r, a));
  }
  return bm;
}

TBitmap Grey8(int w, int h, uint8_t v) {
  TBitmap bm(w, h, TPixelFormat::pf8bit);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) bm.ScanLine(y)[x] = v;
  }
  return bm;
}

class CompositeTest : public ::testing::Test {
 protected:
  void SetUp() override { SetMmxAvailable(false); }
  // A member is constructed before SetUp runs and destroyed after the test body, so the guard
  // spans every change a test makes to the switch.
  test::VectorSwitchGuard guard_;
};

// The weight is the mask byte itself up to 127 and one more from 128 on, so 255 becomes a full 256
// and the destination gets 256 minus that. Mask 127 gives (200 * 127 + 100 * 129) >> 8 = 149, mask
// 128 gives 38500 >> 8 = 150. Without the added one, a mask of 255 could not reproduce the source
// exactly.
TEST_F(CompositeTest, GreyMaskWeights) {
  struct Case {
    uint8_t mask;
    int expected;
  };
  for (const Case& c : {Case{0, 100}, Case{127, (200 * 127 + 100 * 129) >> 8}, Case{128, (200 * 129 + 100 * 127) >> 8},
                        Case{255, 200}}) {
    for (bool vector : {false, true}) {
      SetMmxAvailable(vector);
      TBitmap dest = Solid32(3, 1, 100, 100, 100, 9);
      const TBitmap source = Solid32(3, 1, 200, 200, 200, 1);
      EXPECT_TRUE(BlendByGreyMask(dest, dest.BoundsRect(), source, source.BoundsRect(), Grey8(3, 1, c.mask),
                                  Rect(0, 0, 3, 1)));
      // Byte 4 is the blue of the middle pixel and byte 7 its fourth byte, which the plain form
      // leaves at the destination's 9, not the source's 1.
      EXPECT_EQ(dest.ScanLine(0)[4], c.expected) << int{c.mask};
      EXPECT_EQ(dest.ScanLine(0)[7], vector ? 0 : 9);  // the vector form zeroes the fourth byte
    }
  }
}

TEST_F(CompositeTest, NegativeDestinationLeftMovesEveryRun) {
  TBitmap dest = Solid32(6, 1, 0, 0, 0, 0);
  TBitmap source(6, 1, TPixelFormat::pf32bit);
  // Each blue value is its column plus one, so a result byte tells which source column it came
  // from.
  for (int x = 0; x < 6; ++x) source.SetPixel(x, 0, MakePixel(static_cast<uint8_t>(x + 1), 0, 0, 0));
  TBitmap mask = Grey8(6, 1, 255);
  // The hole is in mask column 2, which falls on destination column 0. Were the mask not moved
  // along with the source, the zero would turn up at column 2 instead.
  mask.ScanLine(0)[2] = 0;
  EXPECT_TRUE(BlendByGreyMask(dest, Rect(-2, 0, 4, 1), source, Rect(0, 0, 6, 1), mask, Rect(0, 0, 6, 1)));
  // Destination columns 0..3 get source columns 2..5 through mask columns 2..5.
  const int expected[6] = {0, 4, 5, 6, 0, 0};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(dest.ScanLine(0)[4 * x], expected[x]) << x;
}

// An empty rectangle and one outside the picture get different answers: zero width returns true,
// while a rectangle starting at column 9 of a 4-pixel picture returns false. A 24-bit mask or
// source is refused as well.
TEST_F(CompositeTest, ResultsForFormatsAndClipping) {
  TBitmap dest = Solid32(4, 4, 0, 0, 0, 0), source = Solid32(4, 4, 0, 0, 0, 0);
  TBitmap mask = Grey8(4, 4, 0), wrong(4, 4, TPixelFormat::pf24bit);
  EXPECT_FALSE(BlendByGreyMask(dest, dest.BoundsRect(), source, source.BoundsRect(), wrong, Rect(0, 0, 4, 4)));
  EXPECT_FALSE(BlendBySourceAlpha(dest, dest.BoundsRect(), wrong, wrong.BoundsRect()));
  EXPECT_FALSE(BlendByGreyMask(dest, Rect(9, 0, 12, 4), source, source.BoundsRect(), mask, Rect(0, 0, 4, 4)));
  EXPECT_TRUE(BlendByGreyMask(dest, Rect(0, 0, 0, 4), source, source.BoundsRect(), mask, Rect(0, 0, 4, 4)));
}

// Alpha 128 weighs 129, as with a grey mask: (250 * 129 + 50 * 127) >> 8 = 150. Alpha 0 leaves the
// pixel at 50, and the destination keeps its own fourth byte, 3, instead of taking the source's.
TEST_F(CompositeTest, SourceAlphaBlend) {
  TBitmap dest = Solid32(2, 1, 50, 50, 50, 3);
  TBitmap source(2, 1, TPixelFormat::pf32bit);
  source.SetPixel(0, 0, MakePixel(250, 250, 250, 128));
  source.SetPixel(1, 0, MakePixel(250, 250, 250, 0));
  EXPECT_TRUE(BlendBySourceAlpha(dest, dest.BoundsRect(), source, source.BoundsRect()));
  EXPECT_EQ(dest.ScanLine(0)[0], (250 * 129 + 50 * 127) >> 8);
  EXPECT_EQ(dest.ScanLine(0)[4], 50);
  EXPECT_EQ(dest.ScanLine(0)[3], 3);
}

TEST_F(CompositeTest, GreyAndAlphaPlanes) {
  TBitmap dest = Solid32(3, 2, 1, 2, 3, 4);
  TBitmap grey = Grey8(3, 2, 0);
  grey.ScanLine(1)[1] = 77;
  // The destination rectangle is four columns wide and the grey one three. Column 0 takes grey
  // column 1 and column 1 takes column 2; column 2 would need grey column 3, which does not exist,
  // so its alpha stays 4.
  EXPECT_TRUE(CopyGreyToAlpha(dest, Rect(-1, 0, 3, 2), grey, Rect(0, 0, 3, 2)));
  EXPECT_EQ(dest.ScanLine(1)[3], 77);  // destination column 0 takes grey column 1
  EXPECT_EQ(dest.ScanLine(1)[0], 1);
  EXPECT_EQ(dest.ScanLine(1)[4 * 2 + 3], 4);
  TBitmap back = Grey8(3, 2, 9);
  EXPECT_TRUE(CopyAlphaToGrey(dest, dest.BoundsRect(), back, back.BoundsRect()));
  EXPECT_EQ(back.ScanLine(1)[0], 77);
  EXPECT_EQ(back.ScanLine(0)[2], 4);
  // The formats are swapped here, an 8-bit destination and a 32-bit source, and the call must
  // refuse them.
  EXPECT_FALSE(CopyGreyToAlpha(grey, grey.BoundsRect(), dest, dest.BoundsRect()));
}

// The one-pass masked copy is the copy followed by CopyGreyToAlpha: the same
// bytes and the same answer for rectangles inside, across and outside the
// pictures, for a mask smaller than the picture, and for a destination of
// another size or format (which takes the two steps).
TEST_F(CompositeTest, CopyWithGreyAlphaIsTheCopyThenTheAlphaPlane) {
  test::Random rng(34);
  const struct {
    const char* what;
    int destW, destH;
    TPixelFormat destFormat;
    int maskW, maskH;
    TRect rect;
  } cases[] = {
      {"the whole picture", 37, 11, TPixelFormat::pf32bit, 37, 11, TRect{0, 0, 37, 11}},
      {"a rectangle inside", 37, 11, TPixelFormat::pf32bit, 37, 11, TRect{3, 2, 30, 9}},
      {"a rectangle across the edges", 37, 11, TPixelFormat::pf32bit, 37, 11, TRect{-4, -2, 50, 20}},
      {"a smaller mask", 37, 11, TPixelFormat::pf32bit, 20, 6, TRect{0, 0, 37, 11}},
      {"a rectangle outside", 37, 11, TPixelFormat::pf32bit, 37, 11, TRect{40, 0, 45, 5}},
      {"an empty rectangle", 37, 11, TPixelFormat::pf32bit, 37, 11, TRect{5, 5, 5, 9}},
      {"a destination of another size", 12, 30, TPixelFormat::pf32bit, 37, 11, TRect{3, 2, 30, 9}},
      {"a destination of another format", 37, 11, TPixelFormat::pf24bit, 37, 11, TRect{3, 2, 30, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TBitmap source = rng.Picture(37, 11, TPixelFormat::pf32bit);
    const TBitmap mask = rng.Picture(c.maskW, c.maskH, TPixelFormat::pf8bit);
    // The destination starts as noise, so a byte that the copy fails to write shows up in the
    // comparison.
    TBitmap dest = rng.Picture(c.destW, c.destH, c.destFormat);
    // The expected picture starts as the entire source, because the copy covers all of it; the
    // rectangle limits only where the mask replaces the alpha. That holds even for a rectangle
    // outside the picture.
    TBitmap want = source;
    const bool wantResult = CopyGreyToAlpha(want, c.rect, mask, c.rect);
    EXPECT_EQ(CopyWithGreyAlpha(dest, source, mask, c.rect), wantResult);
    EXPECT_TRUE(test::SameBytes(dest, want));
  }
  // A picture made masked in place.
  TBitmap picture = rng.Picture(9, 4, TPixelFormat::pf32bit), want = picture;
  const TBitmap mask = rng.Picture(9, 4, TPixelFormat::pf8bit);
  CopyGreyToAlpha(want, TRect{1, 1, 8, 3}, mask, TRect{1, 1, 8, 3});
  // With source and destination the same object the colours are already in place, and only the
  // alpha inside the rectangle may change.
  EXPECT_TRUE(CopyWithGreyAlpha(picture, picture, mask, TRect{1, 1, 8, 3}));
  EXPECT_TRUE(test::SameBytes(picture, want));
}

// The planes copied on noisy pictures at offset rectangles, against the
// byte-by-byte copy; everything else keeps its bytes.
TEST_F(CompositeTest, GreyAndAlphaPlanesByteForByte) {
  test::Random rng(33);
  for (int c = 0; c < 40; ++c) {
    const int w = rng.Int(1, 90), h = rng.Int(1, 12);
    TBitmap picture = rng.Picture(w + 7, h + 3, TPixelFormat::pf32bit);
    TBitmap grey = rng.Picture(w + 2, h + 5, TPixelFormat::pf8bit);
    // The offsets never exceed the spare columns and rows added to the sizes above, for example px
    // up to 7 in a picture of w + 7, so both rectangles lie inside and no clipping takes part.
    const int px = rng.Int(0, 7), py = rng.Int(0, 3), gx = rng.Int(0, 2), gy = rng.Int(0, 5);
    TBitmap wantPicture = picture, wantGrey = grey;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) wantPicture.ScanLine(py + y)[4 * (px + x) + 3] = grey.ScanLine(gy + y)[gx + x];
    ASSERT_TRUE(CopyGreyToAlpha(picture, Bounds(px, py, w, h), grey, Bounds(gx, gy, w, h)));
    EXPECT_TRUE(test::SameBytes(picture, wantPicture)) << c;
    // The picture gets new noise before the way back. Otherwise its alpha would still equal the
    // grey plane, and a copy that did nothing would pass.
    test::Random other(c);
    other.Fill(picture);
    wantPicture = picture;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) wantGrey.ScanLine(gy + y)[gx + x] = picture.ScanLine(py + y)[4 * (px + x) + 3];
    ASSERT_TRUE(CopyAlphaToGrey(picture, Bounds(px, py, w, h), grey, Bounds(gx, gy, w, h)));
    EXPECT_TRUE(test::SameBytes(grey, wantGrey)) << c;
    EXPECT_TRUE(test::SameBytes(picture, wantPicture)) << c;
  }
}

// Opacity 254 weighs 255, so red becomes (200 * 255 + 100) >> 8 = 199 and blue falls to 0. The
// last fill is clipped to the second pixel, so the first still shows the blue 0 from the step
// before.
TEST_F(CompositeTest, FillAlphaOpacities) {
  TBitmap b = Solid32(2, 1, 100, 100, 100, 7);
  FillAlpha(b, b.BoundsRect(), RGBColor(200, 0, 0), Opacity(0));
  EXPECT_EQ(b.ScanLine(0)[2], 100);
  FillAlpha(b, b.BoundsRect(), RGBColor(200, 0, 0), Opacity(254));
  EXPECT_EQ(b.ScanLine(0)[2], (200 * 255 + 100 * 1) >> 8);  // red, w = 255
  EXPECT_EQ(b.ScanLine(0)[0], (100 * 1) >> 8);
  EXPECT_EQ(b.ScanLine(0)[3], 7);
  FillAlpha(b, Rect(1, 0, 5, 5), RGBColor(1, 2, 3), Opacity(255));  // a solid fill
  EXPECT_EQ(b.ScanLine(0)[4], 3);
  EXPECT_EQ(b.ScanLine(0)[6], 1);
  EXPECT_EQ(b.ScanLine(0)[0], 0);
}

// On an 8-bit plane the colour is ignored and the opacity is laid over what is there: 128 over 200
// gives 128 + ((200 * 127) >> 8) = 227. Full alpha must stay full: the same sum for 1 over 255
// would give 1 + 253 = 254, but the table asks for 255.
TEST_F(CompositeTest, FillAlphaOnAnAlphaPlaneLaysTheAlphaOver) {
  struct Case {
    uint8_t before, opacity, after;
  };
  for (const Case& c : {Case{0, 128, 128}, Case{0, 1, 1}, Case{0, 127, 127}, Case{0, 255, 255}, Case{255, 255, 255},
                        Case{255, 1, 255}, Case{200, 128, 128 + ((200 * 127) >> 8)}}) {
    TBitmap plane = Grey8(3, 1, c.before);
    FillAlpha(plane, Rect(1, 0, 2, 1), RGBColor(0, 0, 0), Opacity(c.opacity));
    EXPECT_EQ(plane.ScanLine(0)[1], c.after) << int{c.before} << " " << int{c.opacity};
    EXPECT_EQ(plane.ScanLine(0)[0], c.before);
  }
}

TEST_F(CompositeTest, MaskAndGreyBitmaps) {
  TBitmap b(13, 2, TPixelFormat::pf32bit);
  // The copy is taken first because MakeMaskBitmap converts its argument in place.
  TBitmap same = b;
  MakeMaskBitmap(b, MaskPad::ToByte);
  EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(b.Width(), 16);
  // The leftmost column is the highest bit. Byte 1 covers columns 8 to 15, and the added columns
  // 13, 14 and 15 are its three lowest bits, hence 0x07.
  EXPECT_EQ(b.ScanLine(1)[1], 0x07);  // black picture, the three added columns white
  MakeMaskBitmap(same, MaskPad::None);
  EXPECT_EQ(same.Width(), 13);
  TBitmap g(5, 1, TPixelFormat::pf32bit);
  g.SetPixel(0, 0, MakePixel(90, 90, 90, 0));
  MakeGreyPaletteBitmap(g, MaskPad::ToByte);
  EXPECT_EQ(g.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(g.Width(), 8);
  EXPECT_EQ(g.ScanLine(0)[0], 90);
  // Palette entry 200 is grey 200, so a pixel byte can be read directly as its brightness.
  EXPECT_EQ(g.Palette()[200].rgbGreen, 200);
}

TEST_F(CompositeTest, CropImageAndMaskPadsToWholeMaskBytes) {
  TBitmap image(20, 10, TPixelFormat::pf24bit);
  image.SetPixel(3, 2, MakePixel(9, 8, 7, 0));
  TBitmap mask(20, 10, TPixelFormat::pf1bit);
  // The rectangle is 10 columns by 3 rows, and the width is rounded up to 16 for both bitmaps so
  // that they stay the same size. Source pixel (3, 2) lands at (0, 0).
  EXPECT_TRUE(CropImageAndMask(image, mask, Rect(3, 2, 13, 5)));
  EXPECT_EQ(image.PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(image.Width(), 16);
  EXPECT_EQ(image.Height(), 3);
  EXPECT_EQ(static_cast<uint32_t>(image.GetPixel(0, 0)), static_cast<uint32_t>(MakePixel(9, 8, 7, 0)));
  EXPECT_EQ(mask.Width(), 16);
  EXPECT_EQ(mask.ScanLine(0)[0], 0x00);
  EXPECT_EQ(mask.ScanLine(0)[1], 0x3F);  // columns 10..15 added, white
  TBitmap empty, noMask;
  EXPECT_FALSE(CropImageAndMask(empty, noMask, Rect(0, 0, 4, 4)));
  TBitmap picture(4, 4, TPixelFormat::pf32bit);
  // An empty mask bitmap means there is no mask: the picture is still cropped and the mask stays
  // empty. An empty picture or a rectangle without width is refused.
  EXPECT_TRUE(CropImageAndMask(picture, noMask, Rect(0, 0, 4, 4)));
  EXPECT_TRUE(noMask.Empty());
  EXPECT_FALSE(CropImageAndMask(picture, noMask, Rect(2, 2, 2, 4)));
}

TEST_F(CompositeTest, EveryCompositeStaysInsideOverhangingRectangles) {
  test::Random rng(21);
  for (int c = 0; c < 300; ++c) {
    SetMmxAvailable(rng.Int(0, 1) == 1);
    const int w = rng.Int(1, 30), h = rng.Int(1, 6);
    TBitmap d = rng.Picture(w, h, TPixelFormat::pf32bit), s = rng.Picture(rng.Int(1, 30), rng.Int(1, 6), TPixelFormat::pf32bit);
    TBitmap m = rng.Picture(rng.Int(1, 30), rng.Int(1, 6), TPixelFormat::pf8bit);
    TBitmap p = rng.Picture(rng.Int(1, 30), rng.Int(1, 6), TPixelFormat::pf8bit);
    // Each rectangle is drawn for its own picture's size, so the rectangles of one call usually
    // differ in size too and have to be clipped against each other.
    const TRect dr = rng.Rect(w, h), sr = rng.Rect(s.Width(), s.Height()), mr = rng.Rect(m.Width(), m.Height());
    BlendByGreyMask(d, dr, s, sr, m, mr);
    BlendBySourceAlpha(d, dr, s, sr);
    CopyGreyToAlpha(d, dr, m, mr);
    CopyAlphaToGrey(s, sr, m, mr);
    FillAlpha(d, dr, RGBColor(1, 2, 3), Opacity(rng.Byte()));
    // The rectangle was drawn for m, not for p, so it may overhang p on its own account.
    FillAlpha(p, mr, RGBColor(1, 2, 3), Opacity(rng.Byte()));
    TBitmap mask = rng.Picture(w, h, TPixelFormat::pf1bit);
    // The crop goes last because it replaces the size of d, for which dr was drawn.
    CropImageAndMask(d, mask, dr);
  }
}

}  // namespace
}  // namespace zuk
