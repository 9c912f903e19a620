// Rectangles at the ends of the int range, as a script may pass them: every
// routine must clip them without overflow (the sanitizer build checks).
#include <gtest/gtest.h>

#include <climits>

#include "raster/composite.h"
#include "raster/filters.h"
#include "raster/glyph.h"
#include "raster/mask_copy.h"
#include "raster/surface_ops.h"
#include "raster/transition_blends.h"
#include "raster_test_util.h"

namespace zuk {
namespace {

TEST(ExtremeRectangles, AreClippedWithoutOverflow) {
  // The first rectangle is 2^32 - 1 wide, which an int cannot hold, and the last is INT_MAX + 2
  // wide. The second has its edges reversed, and the two between lie far off to either side.
  const TRect rects[] = {Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), Rect(INT_MAX, INT_MAX, INT_MIN, INT_MIN),
                         Rect(INT_MIN, 0, INT_MIN + 5, 3), Rect(INT_MAX - 2, 0, INT_MAX, 3), Rect(-2, -2, INT_MAX, INT_MAX)};
  test::VectorSwitchGuard guard;
  // Both switch settings run, since the vector and plain forms may clip by different arithmetic.
  for (bool vector : {false, true}) {
    SetMmxAvailable(vector);
    for (const TRect& r : rects) {
      // Pairing each rectangle with each gives 25 combinations, so an extreme source meets an
      // extreme destination and offsets between the two are stretched as well. No result is
      // compared.
      for (const TRect& q : rects) {
        TBitmap d(9, 3, TPixelFormat::pf32bit), s(9, 3, TPixelFormat::pf32bit), g(9, 3, TPixelFormat::pf8bit);
        TBitmap g2(9, 3, TPixelFormat::pf8bit), m(9, 3, TPixelFormat::pf1bit);
        BlendByGreyMask(d, r, s, q, g, r);
        BlendBySourceAlpha(d, r, s, q);
        CopyGreyToAlpha(d, r, g, q);
        CopyAlphaToGrey(s, q, g, r);
        FillAlpha(d, r, RGBColor(1, 2, 3), Opacity(100));
        FillAlpha(g, r, RGBColor(1, 2, 3), Opacity(100));
        BlendImages(d, r, s, q, s, r, UniformWeightWord(9));
        const uint8_t pattern[4] = {1, 2, 3, 4};
        BlendByTiledPattern(d, r, s, q, s, r, pattern, Extent{2, 2});
        SelectByTiledPattern(d, r, s, q, s, r, pattern, Extent{2, 2});
        BlendAlphaMask(g, r, g2, q);
        // The destination is given as a bare corner, so INT_MIN and INT_MAX arrive as plain
        // coordinates, once with a mask and once without.
        CopyThroughMask(d, r.Left, r.Top, s, &m, q);
        CopyThroughMask(d, r.Left, r.Top, s, nullptr, q);
        ApplyMonoFilter(d, r, FilterFactors{}, FilterMix::Mixed);
        BlurRegion(d, r, 7);
        StretchContrast(d, r);
        DirectBmpControl sd, ss, s8, sm;
        for (DirectBmpControl* x : {&sd, &ss, &s8, &sm}) SurfaceInit(*x);
        // The range 0 to 2 covers all three rows of the bitmap.
        SurfaceAttachBitmap(sd, d, 0, 2);
        SurfaceAttachBitmap(ss, s, 0, 2);
        SurfaceAttachBitmap(s8, g, 0, 2);
        SurfaceAttachBitmap(sm, m, 0, 2);
        SurfaceCopy(sd, r, ss, q);
        SurfaceCopy(s8, r, ss, q);
        SurfaceBlend(sd, r, ss, Opacity(7), q);
        SurfaceAlphaBlend(sd, r, ss, q, AlphaWeights::Inverted, Opacity(7));
        SurfaceRemapAlpha(sd, r, 3);
        SurfaceThresholdAlpha(sd, r, s8, q, Threshold(1), 255);
        SurfaceCopyAlphaChannel(s8, r, sd, q);
        SurfaceFillBytes(sd, 1, r);
        SurfaceFillRows(sd, r.Top, r.Bottom, 1);
        SurfaceFillRect8(s8, r, 1);
        SurfaceFillRectColour(sd, r, PixelValue{5});
        SurfaceShiftWrap(sd, r.Left, r.Top, Extent{0, 0});
        PaintGlyphMask(sd, sm, RGBColor(1, 1, 1), r, q);
        BlendAntiAliasedText(sd, r, sm, q, RGBColor(1, 1, 1), AntiAliasWeightTable);
        // Terms of 1e300 and -1e300 exceed any 64-bit integer, so the conversion of the shifts is
        // put to the test along with the rectangles.
        RippleImage(sd, r, ss, q, RippleTerms{1e300, 0, 1, 0, 0, -1e300, 0, 0, 0, 0});
        // The surfaces are released while the bitmaps they are attached to still exist.
        for (DirectBmpControl* x : {&sd, &ss, &s8, &sm}) SurfaceRelease(*x);
      }
    }
  }
}

}  // namespace
}  // namespace zuk
