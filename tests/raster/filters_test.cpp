/*
 * Checks the colour filters, contrast, negative, blur, ripple, row reading and area averaging,
 * first with values worked by hand and then against slow reference versions written here. The
 * references compute one pixel at a time from the formulas, and the fast routines must give the
 * same bytes. Ripple tests wrap bitmaps in surfaces that go through init, attach, draw and release
 * in that order. The ripple direction, the vector switch and the SIMD level are set by calls that
 * name no picture, so they carry over from one drawing call to the next until set again.
 */
#include "raster/filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "raster/composite.h"
#include "raster_test_util.h"

namespace zuk {
namespace {

TBitmap Solid(int w, int h, uint8_t b, uint8_t g, uint8_t r, uint8_t a = 0) {
  TBitmap bm(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) bm.SetPixel(x, y, MakePixel(b, g, r, a));
  }
  return bm;
}

// A factor of 256 means one. Mono makes a single grey from the weights 30, 59 and 11 and then
// scales it per channel: blue 255 gives 28, and a green factor of 128 turns that into 28 * 128 >>
// 8 = 14. The colour filter scales each channel by itself, so blue 255 at 128 gives 127.
TEST(ColourFilters, MonoAndTint) {
  struct Case {
    FilterMix mix;
    FilterFactors factors;
    bool mono;
    uint8_t b, g, r;
  };
  // The picture is (B, G, R) = (255, 0, 0), fourth byte 9.
  const Case cases[] = {
      {FilterMix::Plain, {256, 256, 256}, true, 28, 28, 28},   // 2805 / 100
      {FilterMix::Mixed, {256, 256, 256}, true, 56, 56, 56},   // (2805 + 8500) / 200
      {FilterMix::Plain, {256, 128, 0}, true, 0, 14, 28},      // red, green, blue factors
      {FilterMix::Plain, {256, 256, 128}, false, 127, 0, 0},
      {FilterMix::Mixed, {256, 256, 256}, false, 170, 42, 42},  // (c + 85) >> 1
  };
  for (const Case& c : cases) {
    TBitmap b = Solid(2, 1, 255, 0, 0, 9);
    // The rectangle overhangs on three sides and ends at column 1, so clipping leaves just the
    // first of the two pixels.
    EXPECT_TRUE(c.mono ? ApplyMonoFilter(b, Rect(-3, -3, 1, 9), c.factors, c.mix)
                       : ApplyColourFilter(b, Rect(-3, -3, 1, 9), c.factors, c.mix));
    const uint8_t* p = b.ScanLine(0);
    EXPECT_EQ(p[0], c.b);
    EXPECT_EQ(p[1], c.g);
    EXPECT_EQ(p[2], c.r);
    EXPECT_EQ(p[3], 9);
    EXPECT_EQ(p[4], 255);  // outside the rectangle
  }
}

// Inputs up to 24 go to 0 and those from 232 up to 255, with a rise between them.
TEST(ContrastAndNegative, Curve) {
  struct Case {
    uint8_t in, out;
  };
  for (const Case& c : {Case{0, 0}, Case{23, 0}, Case{24, 0}, Case{128, 127}, Case{231, 254}, Case{232, 255}, Case{255, 255}}) {
    EXPECT_EQ(ContrastCurve(c.in), c.out) << int{c.in};
  }
  TBitmap b = Solid(2, 2, 128, 23, 232, 5);
  // Clipping leaves only pixel (1, 1), whose bytes start at offset 4 of row 1; the pixel in row 0
  // checks that nothing else changed.
  EXPECT_TRUE(StretchContrast(b, Rect(1, 1, 9, 9)));
  EXPECT_EQ(b.ScanLine(1)[4], 127);
  EXPECT_EQ(b.ScanLine(1)[4 + 2], 255);
  EXPECT_EQ(b.ScanLine(1)[4 + 3], 5);
  EXPECT_EQ(b.ScanLine(0)[0], 128);
  // This rectangle starts at column 2 of a picture two pixels wide, so nothing is left to draw and
  // the answer is false.
  EXPECT_FALSE(StretchContrast(b, Rect(2, 0, 4, 2)));
  TBitmap n = Solid(1, 1, 128, 23, 232);
  EXPECT_TRUE(InvertImage(n, n.BoundsRect(), InvertMode::Plain));
  EXPECT_EQ(n.ScanLine(0)[0], 127);
  EXPECT_EQ(n.ScanLine(0)[1], 232);
  TBitmap s = Solid(1, 1, 128, 23, 232);
  // The stretched negative matches the curve followed by the inversion: 128 goes to 127 and then
  // to 255 - 127 = 128, while 23 goes to 0 and then to 255.
  EXPECT_TRUE(InvertImage(s, s.BoundsRect(), InvertMode::Stretched));
  EXPECT_EQ(s.ScanLine(0)[0], 128);
  EXPECT_EQ(s.ScanLine(0)[1], 255);
  EXPECT_EQ(s.ScanLine(0)[2], 0);
}

// Taps outside the rectangle add nothing, yet the divisor stays the same, so borders darken.
// Kernel 5 has 25 taps with the centre counted twice, 26 in all; at the left edge two columns of
// five drop out, leaving 16, and 200 * 16 / 26 = 123. Kernel 7 sums to 76 and keeps 45 at an edge
// and 27 in a corner.
TEST(Blur, EdgesAndCornersDarken) {
  struct Case {
    int kernel;
    int x, y;
    uint8_t expected;
  };
  const Case cases[] = {
      {6, 3, 3, 200}, {6, 0, 3, 140}, {6, 0, 0, 100},             // 3 x 3: 3 and 5 of 10 lost
      {5, 3, 3, 200}, {5, 0, 3, 200 * 16 / 26}, {5, 0, 0, 200 * 10 / 26},
      {7, 3, 3, 200}, {7, 0, 3, 200 * 45 / 76}, {7, 0, 0, 200 * 27 / 76},
  };
  for (const Case& c : cases) {
    TBitmap b = Solid(9, 9, 200, 200, 200, 33);
    b.SetPixel(8, 8, MakePixel(0, 0, 0, 0));  // outside the rectangle: never read
    // Seven by seven is the smallest rectangle in which the widest kernel, radius 3, has a pixel
    // with all its taps inside: (3, 3).
    EXPECT_TRUE(BlurRegion(b, Rect(0, 0, 7, 7), c.kernel));
    EXPECT_EQ(b.ScanLine(c.y)[4 * c.x], c.expected) << c.kernel << " " << c.x << "," << c.y;
    EXPECT_EQ(b.ScanLine(c.y)[4 * c.x + 3], 33);
    EXPECT_EQ(b.ScanLine(7)[0], 200);
  }
}

// The blur works in place, so it must keep the old values for neighbours not yet done. Reading its
// own output would give the second pixel 20 / 10 = 2 instead of 10. The third pixel is two columns
// from the bright one, beyond the radius of 1.
TEST(Blur, ReadsTheUnfilteredPixels) {
  TBitmap b = Solid(3, 1, 0, 0, 0);
  b.SetPixel(0, 0, MakePixel(100, 0, 0, 0));
  EXPECT_TRUE(BlurRegion(b, b.BoundsRect(), 6));
  EXPECT_EQ(b.ScanLine(0)[0], 20);  // 100 * 2 / 10
  EXPECT_EQ(b.ScanLine(0)[4], 10);  // 100 * 1 / 10, not the blurred 20
  EXPECT_EQ(b.ScanLine(0)[8], 0);
}

// Holds a source and a destination of equal size with their surfaces attached. A source pixel has
// the value y * 256 + x + 1, so a result names the place it was read from and is never zero. The
// surfaces are released in the destructor body, which runs before the bitmaps are destroyed.
struct RippleSurfaces {
  TBitmap source, dest;
  DirectBmpControl s, d;
  RippleSurfaces(int w, int h) : source(w, h, TPixelFormat::pf32bit), dest(w, h, TPixelFormat::pf32bit) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) source.SetPixel(x, y, static_cast<PixelValue>(y * 256 + x + 1));
    }
    SurfaceInit(s);
    SurfaceInit(d);
    SurfaceAttachBitmap(s, source, 0, h - 1);
    SurfaceAttachBitmap(d, dest, 0, h - 1);
  }
  ~RippleSurfaces() {
    SurfaceRelease(s);
    SurfaceRelease(d);
  }
  uint32_t At(int x, int y) const { return static_cast<uint32_t>(dest.GetPixel(x, y)); }
};

bool SameBytesAsSource(const RippleSurfaces& r) { return test::SameBytes(r.source, r.dest); }

// With c = 0 the cosine is 1, so a is the shift itself. A shift of 1 makes column 0 read source
// column 1, value 256 + 2 in row 1, and column 4 wraps to column 0. A shift of 12 on five columns
// is 2, so column 0 reads value 3.
TEST(Ripple, IdentityAndRowShift) {
  SetRippleDirection(0);
  RippleSurfaces still(5, 3);
  EXPECT_TRUE(RippleImage(still.d, still.dest.BoundsRect(), still.s, still.source.BoundsRect(), RippleTerms{}));
  EXPECT_TRUE(SameBytesAsSource(still));
  RippleSurfaces shifted(5, 3);
  RippleTerms t;
  t.a = 1;  // c = e = 0: every row moves left by one, wrapping
  EXPECT_TRUE(RippleImage(shifted.d, shifted.dest.BoundsRect(), shifted.s, shifted.source.BoundsRect(), t));
  EXPECT_EQ(shifted.At(0, 1), 256u + 2);
  EXPECT_EQ(shifted.At(4, 1), 256u + 1);
  RippleSurfaces wrapped(5, 3);
  t.a = 12;  // beyond the width: a true modulo
  EXPECT_TRUE(RippleImage(wrapped.d, wrapped.dest.BoundsRect(), wrapped.s, wrapped.source.BoundsRect(), t));
  EXPECT_EQ(wrapped.At(0, 0), 3u);
  RippleSurfaces far(5, 3);
  // In 16.16 form this shift needs about 50 bits, so a 32-bit intermediate would lose it.
  t.a = 1e10 + 1;  // a shift past 32 bits wraps the same: 10^10 is a multiple of 5
  EXPECT_TRUE(RippleImage(far.d, far.dest.BoundsRect(), far.s, far.source.BoundsRect(), t));
  EXPECT_EQ(far.At(0, 1), 256u + 2);
  EXPECT_EQ(far.At(4, 1), 256u + 1);
}

TEST(Ripple, DirectionBitsRunThePhaseBackwards) {
  RippleSurfaces forward(4, 1), backward(4, 1);
  RippleTerms t;
  t.g = 1.5;  // column X term, cos(l * tc): with l = 1 it falls from 1.5 to about -1
  t.l = 1;
  // Bit 1 of the direction reverses the column phase; bit 2 does the same for rows in
  // RippleByDefinition.
  SetRippleDirection(0);
  RippleImage(forward.d, forward.dest.BoundsRect(), forward.s, forward.source.BoundsRect(), t);
  SetRippleDirection(1);
  RippleImage(backward.d, backward.dest.BoundsRect(), backward.s, backward.source.BoundsRect(), t);
  // The direction goes back to 0 so that later drawing does not inherit it.
  SetRippleDirection(0);
  // Column 0: forward 1.5 -> +1; backward cos(pi) * 1.5 = -1.5 -> floor -2.
  EXPECT_EQ(forward.At(0, 0), 2u);
  // The shift of -2 wraps to source column 2, whose value is 3. Rounding toward zero would give
  // -1, column 3 and the value 4.
  EXPECT_EQ(backward.At(0, 0), 3u);
}

TEST(Ripple, ClipsBothSurfaces) {
  test::Random rng(51);
  for (int c = 0; c < 200; ++c) {
    TBitmap sb = rng.Picture(rng.Int(1, 20), rng.Int(1, 6), TPixelFormat::pf32bit);
    TBitmap db = rng.Picture(rng.Int(1, 20), rng.Int(1, 6), TPixelFormat::pf32bit);
    DirectBmpControl s, d;
    SurfaceInit(s);
    SurfaceInit(d);
    // The row range may begin at -1, run past the last row of the picture, or be reversed, such as
    // 2 to 1. The test compares nothing; it only has to get through these ranges.
    SurfaceAttachBitmap(s, sb, rng.Int(-1, 2), rng.Int(1, 7));
    SurfaceAttachBitmap(d, db, rng.Int(-1, 2), rng.Int(1, 7));
    RippleTerms t{rng.Int(-30, 30) / 3.0, rng.Int(-30, 30) / 3.0, 2, 3, 0.5, rng.Int(-30, 30) / 3.0, 4, 1, 2, 0.25};
    RippleImage(d, rng.Rect(db.Width(), db.Height()), s, rng.Rect(sb.Width(), sb.Height()), t);
    SurfaceRelease(s);
    SurfaceRelease(d);
  }
}

TEST(Ripple, ARectangleSmallerThanItsSurfaceWrapsInsideIt) {
  SetRippleDirection(0);
  RippleSurfaces r(8, 6);
  // The fill colour gives a pixel value far above the largest source value, 5 * 256 + 8 = 1288, so
  // an untouched pixel cannot be mistaken for a copied one.
  r.dest.FillRect(r.dest.BoundsRect(), RGBColor(9, 9, 9));
  const uint32_t marker = static_cast<uint32_t>(r.dest.GetPixel(0, 0));
  RippleTerms t;
  t.a = 1;  // every row one pixel along
  const TRect area{2, 1, 6, 4};
  EXPECT_TRUE(RippleImage(r.d, area, r.s, area, t));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
      // Column 5 wraps to the rectangle's first column, 2, not to 6.
      const uint32_t want = inside ? static_cast<uint32_t>(y * 256 + 2 + (x - 2 + 1) % 4 + 1) : marker;
      EXPECT_EQ(r.At(x, y), want) << x << "," << y;
    }
  // A destination rectangle narrower than the source's writes only inside.
  RippleSurfaces narrow(8, 6);
  narrow.dest.FillRect(narrow.dest.BoundsRect(), RGBColor(9, 9, 9));
  EXPECT_TRUE(RippleImage(narrow.d, TRect{0, 0, 3, 2}, narrow.s, narrow.source.BoundsRect(), RippleTerms{}));
  EXPECT_EQ(narrow.At(2, 1), 256u + 3);
  EXPECT_EQ(narrow.At(3, 1), marker);
  EXPECT_EQ(narrow.At(2, 2), marker);
}

// The ripple by its definition, pixel by pixel: the 16.16 terms truncated
// toward zero, each shift floored, the source place wrapped by a true
// modulo; only pixels whose source row the surface holds are written.
// Both rectangles lie inside both pictures.
void RippleByDefinition(TBitmap& dest, const TRect& destRect, const TBitmap& source, const TRect& sourceRect,
                        int firstRow, int lastRow, const RippleTerms& t, int direction) {
  const int64_t W = sourceRect.Width(), H = sourceRect.Height();
  auto fixed = [](double v) { return static_cast<int64_t>(v * 65536.0); };
  // The C++ remainder takes the sign of the dividend, so n is added and the remainder taken again:
  // -2 over 4 gives -2, then 2.
  auto wrap = [](int64_t v, int64_t n) { return ((v % n) + n) % n; };
  const double pi = std::numbers::pi;
  for (int64_t i = 0; i < H; ++i) {
    // The phase runs from 0 to just under pi down the rectangle, or from pi down toward 0 when bit
    // 2 is set. The first row then uses H, not H - 1.
    const double tr = pi * static_cast<double>((direction & 2) ? H - i : i) / static_cast<double>(H);
    const int64_t rowX = fixed(t.a * std::cos(t.c * (t.e + tr))), rowY = fixed(t.f * std::cos(t.h * (t.m + tr)));
    for (int64_t j = 0; j < W; ++j) {
      const double tc = pi * static_cast<double>((direction & 1) ? W - j : j) / static_cast<double>(W);
      const int64_t colX = fixed(t.g * std::cos(t.l * (t.m + tc))), colY = fixed(t.b * std::cos(t.d * (t.e + tc)));
      // Row and column parts are added before the shift by 16, so their fractions carry: 0.6 +
      // 0.75 moves one pixel, where flooring each part first would move none. The right shift
      // rounds down for negative sums too.
      const int64_t sx = wrap(j + ((rowX + colX) >> 16), W), sy = wrap(i + ((colY + rowY) >> 16), H);
      const int row = sourceRect.Top + static_cast<int>(sy);
      // A pixel whose source row is not held keeps its old destination bytes, which is why callers
      // start from a copy of the destination.
      if (row < firstRow || row > lastRow) continue;
      std::memcpy(dest.ScanLine(destRect.Top + static_cast<int>(i)) + (destRect.Left + j) * 4,
                  source.ScanLine(row) + (sourceRect.Left + sx) * 4, 4);
    }
  }
}

// Every road of the ripple (the 32-bit branch-free one, the one for
// shifts past a size and for missing source rows) gives the pixels of the
// definition, for the waves the transitions and the layer animation make.
TEST(Ripple, GivesThePixelsOfItsDefinition) {
  struct Case {
    const char* what;
    int w, h;
    TRect sourceRect, destRect;
    int firstRow, lastRow;  // of the source surface
    RippleTerms terms;
  };
  const int kW = 203, kH = 157;
  const TRect all{0, 0, kW, kH};
  // The sizes sit at the borders between the ripple's roads. The shift of 63.99999 becomes 4194303
  // in 16.16 and floors to 63, the largest that stays below a width of 64. A term of -0.3 floors
  // to -1 and so moves a whole pixel, while 0.4 + 0.4 floors to 0 and moves nothing.
  const Case cases[] = {
      {"calm", kW, kH, all, all, 0, kH - 1, RippleTerms{}},
      {"the wave at its strongest", kW, kH, all, all, 0, kH - 1, RippleTerms{40, 40, 13.3, 10, 1, 40, 40, 13.3, 10, 1}},
      {"the dissolve's wave", kW, kH, all, all, 0, kH - 1, RippleTerms{4, 4, 5, 5, 2, 4, 4, 5, 5, 2}},
      {"separate row and column terms", kW, kH, all, all, 0, kH - 1,
       RippleTerms{-7.5, 12.25, 3, -2, 0.3, 5, -9, 1.5, 4, -0.7}},
      {"shifts past the width and height", kW, kH, all, all, 0, kH - 1,
       RippleTerms{300, 170, 2, 3, 0.5, -250, -400, 1, 2, 0.25}},
      {"shifts of nearly the width", 64, 48, TRect{0, 0, 64, 48}, TRect{0, 0, 64, 48}, 0, 47,
       RippleTerms{63.99999, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"rectangles inside the pictures", kW, kH, TRect{17, 9, 190, 140}, TRect{5, 12, 178, 143}, 0, kH - 1,
       RippleTerms{20, 15, 6, 7, 0.4, 11, 13, 5, 3, 0.9}},
      {"source rows missing", kW, kH, all, all, 30, 120, RippleTerms{20, 15, 6, 7, 0.4, 11, 13, 5, 3, 0.9}},
      // Terms under a pixel each whose sums reach one pixel either way.
      {"faint terms that add up to a pixel", kW, kH, all, all, 0, kH - 1,
       RippleTerms{0.75, 0.6, 1, 1, 0, 0.1, 0.75, 1, 1, 0}},
      {"faint terms below zero", kW, kH, all, all, 0, kH - 1, RippleTerms{-0.3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"faint terms that stay inside a pixel", kW, kH, all, all, 0, kH - 1,
       RippleTerms{0.4, 0.4, 0, 0, 0, 0.4, 0.4, 0, 0, 0}},
      {"a width of one vector and a bit", 9, 5, TRect{0, 0, 9, 5}, TRect{0, 0, 9, 5}, 0, 4,
       RippleTerms{3, 2, 6, 7, 0.4, 1, 2, 5, 3, 0.9}},
      {"one row", kW, 1, TRect{0, 0, kW, 1}, TRect{0, 0, kW, 1}, 0, 0, RippleTerms{20, 15, 6, 7, 0.4, 11, 13, 5, 3, 0.9}},
  };
  test::Random rng(77);
  test::VectorSwitchGuard guard;
  struct Road {
    const char* name;
    bool vector;
    SimdLevel level;
  };
  // The plain road also names a level because UseSimdLevel is called for each road; its vector
  // switch is off.
  std::vector<Road> roads{{"plain", false, SimdLevel::Sse2}};
  for (SimdLevel l : test::Levels()) roads.push_back({test::LevelName(l), true, l});
  for (const Road& road : roads) {
    for (const Case& c : cases) {
      // The four values cover both direction bits, apart and together.
      for (int direction = 0; direction < 4; ++direction) {
        SCOPED_TRACE(testing::Message() << road.name << ", " << c.what << ", direction " << direction);
        SetMmxAvailable(road.vector);
        UseSimdLevel(road.level);
        TBitmap source = rng.Picture(c.w, c.h, TPixelFormat::pf32bit);
        // The destination is noise, and its copy is the start of the expected picture. Pixels that
        // must be left alone, outside the rectangle or with missing source rows, are thus compared
        // too.
        TBitmap dest = rng.Picture(c.w, c.h, TPixelFormat::pf32bit);
        TBitmap want = dest;
        RippleByDefinition(want, c.destRect, source, c.sourceRect, c.firstRow, c.lastRow, c.terms, direction);
        DirectBmpControl s, d;
        SurfaceInit(s);
        SurfaceInit(d);
        // The surface is attached to only part of the rows in the case of missing source rows,
        // while the definition gets the same limits as plain numbers.
        SurfaceAttachBitmap(s, source, c.firstRow, c.lastRow);
        SurfaceAttachBitmap(d, dest, 0, c.h - 1);
        SetRippleDirection(direction);
        EXPECT_TRUE(RippleImage(d, c.destRect, s, c.sourceRect, c.terms));
        SetRippleDirection(0);
        SurfaceRelease(s);
        SurfaceRelease(d);
        EXPECT_TRUE(test::SameBytes(dest, want));
      }
    }
  }
}

// The ripple laid over a picture by its own alpha is the ripple into a
// scratch picture blended on by BlendBySourceAlpha, on every road; where it
// does not take the whole destination rectangle it refuses and draws
// nothing.
TEST(Ripple, OverAPictureIsTheRippleBlendedOnByItsAlpha) {
  test::VectorSwitchGuard guard;
  test::Random rng(78);
  const int kW = 61, kH = 37;
  const TRect all{0, 0, kW, kH};
  struct Case {
    const char* what;
    TRect rect;
    int firstRow, lastRow;  // of the source surface
    RippleTerms terms;
    // Both the expected return value and the choice of expected picture: where it is false, the
    // destination must keep its original bytes.
    bool drawn;
  };
  // The refused cases each break one condition: a right edge of 70 on a picture 61 wide, source
  // rows outside 5 to 20, and a shift of 300 where the width is 61.
  const Case cases[] = {
      {"the wave at its strongest", all, 0, kH - 1, RippleTerms{12, 12, 13.3, 10, 1, 12, 12, 13.3, 10, 1}, true},
      {"calm", all, 0, kH - 1, RippleTerms{}, true},
      {"a rectangle inside", TRect{5, 3, 50, 30}, 0, kH - 1, RippleTerms{-7.5, 6, 3, -2, 0.3, 5, -9, 1.5, 4, -0.7}, true},
      {"a rectangle past the pictures", TRect{5, 3, 70, 30}, 0, kH - 1, RippleTerms{3, 3, 1, 1, 0, 3, 3, 1, 1, 0}, false},
      {"source rows missing", all, 5, 20, RippleTerms{3, 3, 1, 1, 0, 3, 3, 1, 1, 0}, false},
      {"shifts past the width", all, 0, kH - 1, RippleTerms{300, 0, 2, 3, 0.5, 0, 0, 1, 2, 0.25}, false},
  };
  std::vector<std::pair<bool, SimdLevel>> roads{{false, SimdLevel::Sse2}};
  for (SimdLevel l : test::Levels()) roads.push_back({true, l});
  for (const auto& [vector, level] : roads) {
    SetMmxAvailable(vector);
    UseSimdLevel(level);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (vector ? test::LevelName(level) : "plain") << ", " << c.what);
      TBitmap source = rng.Picture(kW, kH, TPixelFormat::pf32bit);
      TBitmap dest = rng.Picture(kW, kH, TPixelFormat::pf32bit);
      TBitmap scratch(kW, kH, TPixelFormat::pf32bit), want = dest;
      DirectBmpControl s, d, k;
      SurfaceInit(s);
      SurfaceInit(d);
      SurfaceInit(k);
      SurfaceAttachBitmap(s, source, c.firstRow, c.lastRow);
      SurfaceAttachBitmap(d, dest, 0, kH - 1);
      SurfaceAttachBitmap(k, scratch, 0, kH - 1);
      if (c.drawn) {
        // The expected picture takes two steps, and the blend reads the alpha that the ripple
        // carried into the scratch picture together with the colours.
        RippleImage(k, c.rect, s, c.rect, c.terms);
        BlendBySourceAlpha(want, c.rect, scratch, c.rect);
      }
      EXPECT_EQ(RippleImageOver(d, c.rect, s, c.rect, c.terms), c.drawn);
      SurfaceRelease(s);
      SurfaceRelease(d);
      SurfaceRelease(k);
      EXPECT_TRUE(test::SameBytes(dest, want));
    }
  }
}

// The in-order read ahead of a scattered one reads one byte per cache line
// of the rectangle's columns, clipped to the 32-bit picture, and never
// outside it; it reads nothing of a picture in another format.
TEST(TouchRows, ReadsEachLineOfTheClippedRectangle) {
  TBitmap wide(40, 3, TPixelFormat::pf32bit);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 40 * 4; ++x) wide.ScanLine(y)[x] = static_cast<uint8_t>(x % 64 == 0 ? y + 1 : 100);
  TBitmap plane(70, 2, TPixelFormat::pf8bit);
  // The plane is filled with ones, so reading any of its bytes would make the sum differ from 0.
  for (int y = 0; y < 2; ++y) std::memset(plane.ScanLine(y), 1, static_cast<size_t>(plane.Stride()));
  const struct {
    const char* what;
    const TBitmap& picture;
    TRect rect;
    uint32_t sum;
  } cases[] = {
      {"whole picture: bytes 0, 64, 128 of each row", wide, wide.BoundsRect(), 3 * (1 + 2 + 3)},
      {"a rectangle past every edge", wide, TRect{-5, -5, 99, 99}, 3 * (1 + 2 + 3)},
      {"from column 16: bytes 64 and 128", wide, TRect{16, 0, 40, 3}, 2 * (1 + 2 + 3)},
      {"from column 1: bytes 4, 68, 132", wide, TRect{1, 1, 40, 2}, 3 * 100},
      {"an empty rectangle", wide, TRect{5, 1, 5, 3}, 0},
      {"outside the picture", wide, TRect{50, 0, 60, 3}, 0},
      {"an 8-bit plane", plane, TRect{10, 0, 20, 2}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TouchRows(c.picture, c.rect), c.sum) << c.what;
}

TEST(ScaleAreaAverage, QuarterSizeAveragesFourByFourBlocks) {
  TBitmap source(640, 480, TPixelFormat::pf32bit);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) source.SetPixel(x, y, MakePixel(static_cast<uint8_t>((x % 4) * 16 + (y % 4)), 200, 0, 0));
  }
  source.SetPixel(4, 0, MakePixel(0, 0, 255, 0));  // block (1, 0) gets one bright pixel
  TBitmap dest(1024, 1024, TPixelFormat::pf32bit);
  // The scale factors are 0 because the result size is given outright, and a source extent of -1
  // takes the whole picture. From 640 x 480 to 160 x 120, each result pixel covers 4 x 4 source
  // pixels.
  EXPECT_TRUE(ScaleAreaAverage(source, dest, 0, 0, Extent{-1, -1}, Extent{160, 120}));
  // Blue over a block: mean of (x % 4) * 16 + (y % 4) = 24 + 1.5 -> 25.
  EXPECT_EQ(dest.ScanLine(0)[0], 25);
  EXPECT_EQ(dest.ScanLine(119)[4 * 159 + 1], 200);
  // One red 255 among sixteen pixels averages to 15, with the fraction dropped.
  EXPECT_EQ(dest.ScanLine(0)[4 + 2], 255 / 16);
  EXPECT_EQ(dest.ScanLine(120)[0], 0);  // nothing below the result
  EXPECT_EQ(dest.ScanLine(0)[4 * 160], 0);
}

TEST(ScaleAreaAverage, DerivedSizesAndRefusals) {
  TBitmap source = Solid(8, 8, 10, 20, 30);
  TBitmap dest = Solid(4, 4, 1, 1, 1, 7);
  // A size of -1 is derived: 8 source pixels at a factor of 0.5 give 4. The colours are written
  // and the destination's fourth byte stays 7.
  EXPECT_TRUE(ScaleAreaAverage(source, dest, 0.5, 0.5, Extent{-1, -1}, Extent{-1, -1}));
  EXPECT_EQ(dest.ScanLine(3)[4 * 3 + 2], 30);
  EXPECT_EQ(dest.ScanLine(3)[4 * 3 + 3], 7);
  // With no result size given, a zero factor leaves nothing to derive it from. The next two calls
  // fail on the source extent, where 0 and negative values other than -1 are refused.
  EXPECT_FALSE(ScaleAreaAverage(source, dest, 0, 0.5, Extent{-1, -1}, Extent{-1, -1}));
  EXPECT_FALSE(ScaleAreaAverage(source, dest, 0.5, 0.5, Extent{0, 8}, Extent{-1, -1}));
  EXPECT_FALSE(ScaleAreaAverage(source, dest, 0.5, 0.5, Extent{8, -7}, Extent{-1, -1}));
  TBitmap small = Solid(2, 2, 0, 0, 0);
  EXPECT_TRUE(ScaleAreaAverage(source, small, 0, 0, Extent{-1, -1}, Extent{4, 4}));  // clipped to 2 x 2
  EXPECT_EQ(small.ScanLine(1)[4], 10);
}

// The filters as plain per-pixel formulas (taps read from an unfiltered
// copy, zero outside the rectangle): the fast forms must give these bytes.
uint8_t Cut(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

void PlainMono(TBitmap& b, const TRect& c, FilterFactors f, FilterMix mix) {
  for (int y = c.Top; y < c.Bottom; ++y)
    for (int x = c.Left; x < c.Right; ++x) {
      uint8_t* p = b.ScanLine(y) + 4 * x;
      const int lum = 30 * p[2] + 59 * p[1] + 11 * p[0];
      // The mean is cut to a whole number before it is multiplied by 100. Channels 1, 1 and 0
      // therefore add nothing to the mixed grey through their mean, and a fast form must drop the
      // same fraction.
      const int64_t grey = mix == FilterMix::Mixed ? (lum + 100 * ((p[0] + p[1] + p[2]) / 3)) / 200 : lum / 100;
      p[0] = Cut((grey * f.Blue) >> 8);
      p[1] = Cut((grey * f.Green) >> 8);
      p[2] = Cut((grey * f.Red) >> 8);
    }
}

void PlainColour(TBitmap& b, const TRect& c, FilterFactors f, FilterMix mix) {
  // The factors are put in the byte order of the pixel, blue first, so that k indexes both.
  const int factor[3] = {f.Blue, f.Green, f.Red};
  for (int y = c.Top; y < c.Bottom; ++y)
    for (int x = c.Left; x < c.Right; ++x) {
      uint8_t* p = b.ScanLine(y) + 4 * x;
      // The mean must be taken before the loop, which overwrites the channels it is made from. In
      // the mixed form the shift by 9 joins the halving and the division by 256, so rounding
      // happens once.
      const int64_t mean = (p[0] + p[1] + p[2]) / 3;
      for (int k = 0; k < 3; ++k)
        p[k] = mix == FilterMix::Mixed ? Cut(((p[k] + mean) * factor[k]) >> 9) : Cut((int64_t{p[k]} * factor[k]) >> 8);
    }
}

// Kernel 6 is 3 x 3 and kernel 7 is 7 x 7; other numbers fall to 5 x 5, so 4 behaves as 5. The
// divisors are the sums of the taps: 9 + 1 = 10, 25 + 1 = 26, and for kernel 7 an outer ring of
// 24, an inner 24 * 2 and a centre of 4, making 76.
void PlainBlur(TBitmap& b, const TRect& c, int kernel) {
  const int radius = kernel == 6 ? 1 : kernel == 7 ? 3 : 2;
  const int divisor = kernel == 6 ? 10 : kernel == 7 ? 76 : 26;
  auto tap = [&](int dx, int dy) {
    if (dx == 0 && dy == 0) return kernel == 7 ? 4 : 2;
    return kernel == 7 && std::abs(dx) <= 2 && std::abs(dy) <= 2 ? 2 : 1;
  };
  // Taps read this unfiltered copy, since b is being overwritten and a later pixel would otherwise
  // pick up blurred neighbours.
  const TBitmap before = b;
  for (int y = c.Top; y < c.Bottom; ++y)
    for (int x = c.Left; x < c.Right; ++x)
      for (int k = 0; k < 3; ++k) {
        int sum = 0;
        for (int dy = -radius; dy <= radius; ++dy)
          for (int dx = -radius; dx <= radius; ++dx) {
            const int sx = x + dx, sy = y + dy;
            if (sx >= c.Left && sx < c.Right && sy >= c.Top && sy < c.Bottom)
              sum += before.ScanLine(sy)[4 * sx + k] * tap(dx, dy);
          }
        b.ScanLine(y)[4 * x + k] = static_cast<uint8_t>(sum / divisor);
      }
}

// Clips a rectangle for the plain loops. One that is reversed or off the picture collapses to zero
// size: columns 9 to 12 on a width of 4 become 9 to 9, so the loops do not run and the expected
// picture stays unchanged.
TRect OnPicture(const TBitmap& b, TRect r) {
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  r.Right = std::min(r.Right, b.Width());
  r.Bottom = std::min(r.Bottom, b.Height());
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

TEST(Filters, GiveThePlainFormulasBytesOnEveryColour) {
  // Every (R, G) pair with B running through its own sequence, and random
  // pictures of widths that leave every remainder of a vector step.
  TBitmap all(256, 256, TPixelFormat::pf32bit);
  // Red is x and green is y, which covers all 65536 pairs, and blue wraps modulo 256 as it runs.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) all.SetPixel(x, y, MakePixel(static_cast<uint8_t>(x * 7 + y * 13), y, x, 5));
  test::Random rng(99);
  std::vector<TBitmap> pictures{all};
  for (int k = 0; k < 60; ++k) pictures.push_back(rng.Picture(rng.Int(1, 70), rng.Int(1, 12), TPixelFormat::pf32bit));
  // These lie at and beyond the ends of the usual 0 to 256, where the cut to a byte comes into
  // play.
  const int oddFactors[] = {-9, 0, 1, 255, 256, 257, 300, 70000};
  int n = 0;
  for (const TBitmap& picture : pictures) {
    // The counter n runs on across pictures. Full or random rectangle, odd or usual factors, and
    // plain or mixed form follow its remainders by 3, 5 and 2, so the combinations repeat only
    // after 30 rounds.
    for (int round = 0; round < 4; ++round, ++n) {
      const TRect r = n % 3 == 0 ? picture.BoundsRect() : rng.Rect(picture.Width(), picture.Height());
      const bool odd = n % 5 == 4;
      auto factor = [&] { return odd ? oddFactors[rng.Int(0, 7)] : rng.Int(0, 256); };
      const FilterFactors f{factor(), factor(), factor()};
      const FilterMix mix = n % 2 ? FilterMix::Mixed : FilterMix::Plain;
      TBitmap mono = picture, monoWant = picture;
      EXPECT_TRUE(ApplyMonoFilter(mono, r, f, mix));
      PlainMono(monoWant, OnPicture(picture, r), f, mix);
      EXPECT_TRUE(test::SameBytes(mono, monoWant)) << "mono, picture " << n;
      TBitmap colour = picture, colourWant = picture;
      EXPECT_TRUE(ApplyColourFilter(colour, r, f, mix));
      PlainColour(colourWant, OnPicture(picture, r), f, mix);
      EXPECT_TRUE(test::SameBytes(colour, colourWant)) << "colour, picture " << n;
      if (picture.Width() > 100) continue;  // the plain blur is slow
      // The four rounds use kernels 4 to 7, so the fallback to 5 x 5 is compared too.
      const int kernel = 4 + round;
      TBitmap blur = picture, blurWant = picture;
      EXPECT_TRUE(BlurRegion(blur, r, kernel));
      PlainBlur(blurWant, OnPicture(picture, r), kernel);
      EXPECT_TRUE(test::SameBytes(blur, blurWant)) << "blur " << kernel << ", picture " << n;
    }
  }
}

// The loop compares nothing and ignores the answers, since a random rectangle may rightly be
// refused; it is there to run the filters over rectangles that reach past the edges.
TEST(Filters, StayInsideOverhangingRectangles) {
  test::Random rng(71);
  for (int c = 0; c < 300; ++c) {
    TBitmap b = rng.Picture(rng.Int(1, 25), rng.Int(1, 9), TPixelFormat::pf32bit);
    const TRect r = rng.Rect(b.Width(), b.Height());
    const FilterFactors f{rng.Int(0, 300), rng.Int(0, 300), rng.Int(0, 300)};
    ApplyMonoFilter(b, r, f, rng.Int(0, 1) ? FilterMix::Mixed : FilterMix::Plain);
    ApplyColourFilter(b, r, f, rng.Int(0, 1) ? FilterMix::Mixed : FilterMix::Plain);
    BlurRegion(b, r, rng.Int(5, 7));
    StretchContrast(b, r);
    InvertImage(b, r, rng.Int(0, 1) ? InvertMode::Stretched : InvertMode::Plain);
    TBitmap d = rng.Picture(rng.Int(1, 25), rng.Int(1, 9), TPixelFormat::pf32bit);
    // The factors range from 0.1 to 4.0, and the extents include -1 for a derived size and 0.
    ScaleAreaAverage(b, d, rng.Int(1, 40) / 10.0, rng.Int(1, 40) / 10.0, Extent{rng.Int(-1, 30), rng.Int(-1, 12)},
                     Extent{rng.Int(-1, 30), rng.Int(-1, 12)});
  }
  TBitmap wrong(4, 4, TPixelFormat::pf24bit);
  // The filters work on 32-bit pictures only, so a 24-bit one must be refused even with a
  // rectangle that fits it.
  EXPECT_FALSE(ApplyMonoFilter(wrong, wrong.BoundsRect(), FilterFactors{}, FilterMix::Plain));
  EXPECT_FALSE(BlurRegion(wrong, wrong.BoundsRect(), 6));
}

}  // namespace
}  // namespace zuk
