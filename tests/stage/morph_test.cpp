// The morph: the easing curve, the warp of one grid point, the quad
// scanner and mesh frames, and the transition on coded pictures with the
// recording presenter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "raster/bitmap_surface.h"
#include "raster/surface_ops.h"
#include "stage/morph.h"
#include "stage/transition_fixture.h"

namespace zuk::testing {
namespace {

// Checks the morph from its smallest part up: the easing curve, the warp of one point, one
// textured quad, whole mesh frames, the point and settings records, and at last the stage's
// transition. Frame tests add the point pairs, set up the grids, choose the layout and parameters,
// and then draw at a position p. The expected picture is built by slower plain steps: the old
// picture's mesh at 256 - p and the new one's at p, blended by the curve's weight for p. Coded
// pictures make a misplaced pixel visible, because each pixel holds its own coordinates.
TEST(MorphCurve, GivesTheOldPicturesWeight) {
  const std::array<int, 15> p{0, 31, 32, 79, 80, 118, 119, 127, 128, 136, 137, 175, 176, 223, 224};
  const std::array<int, 15> w{255, 255, 254, 207, 205, 129, 128, 128, 127, 127, 126, 50, 48, 1, 0};
  for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(MorphEasingCurve()[static_cast<size_t>(p[i])], w[i]) << p[i];
  EXPECT_EQ(MorphEasingCurve()[255], 0);
}

struct Key {
  int32_t kx, ky, mx, my;
};

// Copies the keys into the calculator's parallel arrays. pairCount is both the write index and the
// final count, so it goes up only after all four values of a pair are in place.
CMorpherCalc Calc(const std::vector<Key>& keys, int32_t radius = 0, bool limit = false, bool falloff = false) {
  CMorpherCalc c;
  for (const Key& k : keys) {
    c.keyX[c.pairCount] = k.kx;
    c.keyY[c.pairCount] = k.ky;
    c.mappedX[c.pairCount] = k.mx;
    c.mappedY[c.pairCount] = k.my;
    ++c.pairCount;
  }
  c.radius = radius;
  c.radiusLimit = limit;
  c.falloff = falloff;
  return c;
}

// A point to warp and where it must land, with the keys and switches that decide it. An out equal
// to in means that the point is left where it is.
struct WarpCase {
  const char* what;
  std::vector<Key> keys;
  int32_t radius;
  bool limit, falloff;
  MorphPoint in, out;
};

// With every key moved by (10, -5), the point (30, 40) lands on (40, 35). On the stretched edge
// (10, 0) lies a tenth of the way along, so it lands at 20 of 200, and with the falloff at radius
// 50 it lands at 5, a tenth of 50. Points without a usable triangle stay put: two keys in reach,
// three keys on one line, or a nearest key 11 away under a limit of 10.
TEST(MorphWarpPoint, MapsThroughTheNearestTriangle) {
  const std::vector<Key> shifted{{0, 0, 10, -5}, {100, 0, 110, -5}, {0, 100, 10, 95}};
  const std::vector<Key> stretch{{0, 0, 0, 0}, {100, 0, 200, 0}, {0, 10, 0, 10}};
  const WarpCase cases[] = {
      {"two keys inside the radius limit", {{0, 0, 50, 50}, {10, 0, 60, 50}, {500, 500, 0, 0}}, 20, true, false,
       {5, 5}, {5, 5}},
      {"three collinear keys", {{0, 0, 9, 9}, {10, 10, 19, 19}, {20, 20, 29, 29}}, 0, false, false, {3, 7}, {3, 7}},
      {"keys moved", shifted, 0, false, false, {30, 40}, {40, 35}},
      {"an edge stretched", stretch, 0, false, false, {10, 0}, {20, 0}},
      {"the falloff shortens the long edge", stretch, 50, false, true, {10, 0}, {5, 0}},
      {"the nearest key beyond the radius", {{11, 0, 16, 5}, {0, 11, 5, 16}, {-11, 0, -6, 5}}, 10, true, false,
       {0, 0}, {0, 0}},
      {"the same keys without the limit", {{11, 0, 16, 5}, {0, 11, 5, 16}, {-11, 0, -6, 5}}, 10, false, false,
       {0, 0}, {5, 5}},
  };
  for (const WarpCase& c : cases) {
    EXPECT_EQ(WarpPoint(Calc(c.keys, c.radius, c.limit, c.falloff), c.in.x, c.in.y), c.out) << c.what;
    // The same case far away gives the same answer moved alike.
    std::vector<Key> moved = c.keys;
    // Keys and targets shift by the same amount, so only their differences may matter. Products of
    // the absolute coordinates would reach 900 million here, which brings out a calculation that
    // loses precision or overflows far from the origin.
    for (Key& k : moved) k = Key{k.kx + 30000, k.ky - 30000, k.mx + 30000, k.my - 30000};
    EXPECT_EQ(WarpPoint(Calc(moved, c.radius, c.limit, c.falloff), c.in.x + 30000, c.in.y - 30000),
              (MorphPoint{c.out.x + 30000, c.out.y - 30000}))
        << c.what << " moved";
  }
}

// Corners that map to themselves must not move any point, not even by one pixel of rounding.
TEST(MorphWarpPoint, IdentityCornersKeepEveryGridPoint) {
  const CMorpherCalc c = Calc({{0, 0, 0, 0}, {800, 0, 800, 0}, {0, 600, 0, 600}, {800, 600, 800, 600}});
  for (int r = 0; r <= 9; ++r)
    for (int k = 0; k <= 7; ++k) {
      // Whole-number division spreads 8 by 10 points from 0 to the last pixel, 799 and 599, at
      // uneven places such as x = 342 for k = 3. These are points where a rounded triangle
      // solution could slip.
      const int32_t x = 799 * k / 7, y = 599 * r / 9;
      EXPECT_EQ(WarpPoint(c, x, y), (MorphPoint{x, y})) << x << "," << y;
    }
}

// Coded 32-bit pictures: pixel (x, y) is (x, y, red, 255).
TBitmap CodedPicture(int w, int h, uint8_t red) {
  TBitmap b(w, h, TPixelFormat::pf32bit);
  // The casts would wrap at 256. The largest picture in these tests is 96 wide and 70 high, so a
  // pixel's first two bytes name its place without doubt and the third tells which picture it came
  // from.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, MakePixel(static_cast<uint8_t>(x), static_cast<uint8_t>(y), red, 255));
  return b;
}

// Right and Bottom are exclusive, and the rectangle must lie inside both pictures, since sizes are
// not compared. An empty rectangle counts as the same.
bool SamePixels(const TBitmap& a, const TBitmap& b, const TRect& r) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

using Corners = std::array<MorphPoint, 4>;

TEST(MorphQuads, IdentityCopiesFoldedAndOutsideQuadsLeaveTheTarget) {
  const TBitmap source = CodedPicture(32, 24, 7);
  const TBitmap blank(32, 24, TPixelFormat::pf32bit);
  struct QuadCase {
    const char* what;
    Corners from, to;
    TRect drawn;  // where the target must equal the source; elsewhere it stays blank
  };
  // Corners come as top left, top right, bottom left, bottom right, not in order around the rim.
  // The right and bottom edges are not drawn: this box fills columns 2 to 11 and rows 3 to 8.
  const Corners box{MorphPoint{2, 3}, MorphPoint{12, 3}, MorphPoint{2, 9}, MorphPoint{12, 9}};
  // The folded target gives its corners in order around the rim, so in the order used here its two
  // sides cross and nothing may be drawn. The partly outside quad spans -4 to 6 both ways and
  // keeps the 6 by 6 pixels that lie on the target.
  const QuadCase cases[] = {
      {"identity", box, box, Rect(2, 3, 12, 9)},
      {"folded", box, Corners{MorphPoint{0, 0}, MorphPoint{0, 10}, MorphPoint{10, 10}, MorphPoint{10, 0}}, TRect{}},
      {"source outside", Corners{MorphPoint{-20, -20}, MorphPoint{-10, -20}, MorphPoint{-20, -10}, MorphPoint{-10, -10}},
       box, TRect{}},
      {"target partly outside",
       Corners{MorphPoint{-4, -4}, MorphPoint{6, -4}, MorphPoint{-4, 6}, MorphPoint{6, 6}},
       Corners{MorphPoint{-4, -4}, MorphPoint{6, -4}, MorphPoint{-4, 6}, MorphPoint{6, 6}}, Rect(0, 0, 6, 6)},
      {"target far outside", box,
       Corners{MorphPoint{40, 30}, MorphPoint{60, 30}, MorphPoint{40, 50}, MorphPoint{60, 50}}, TRect{}},
  };
  for (const QuadCase& c : cases) {
    TBitmap target(32, 24, TPixelFormat::pf32bit);
    {
      // The source is a const object and the cast only satisfies the wrapper, so the quad drawer
      // must do no more than read it. The surfaces end with this block, before the pixels are
      // compared.
      BitmapSurface t(target), s(const_cast<TBitmap&>(source));
      MapTexturedQuad(t.get(), s.get(), c.from, Rect(0, 0, 32, 24), c.to);
    }
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) {
        // An empty drawn rectangle makes this false everywhere, so the whole target then has to be
        // blank.
        const bool in = x >= c.drawn.Left && x < c.drawn.Right && y >= c.drawn.Top && y < c.drawn.Bottom;
        EXPECT_EQ(target.GetPixel(x, y), in ? source.GetPixel(x, y) : blank.GetPixel(x, y))
            << c.what << " at " << x << "," << y;
      }
  }
}

// The quad covers the whole picture but the clip lets through 6 by 3 pixels. The two single pixels
// checked at the end lie just left of the clip and in the first column past its exclusive right
// edge.
TEST(MorphQuads, TheClipRectangleLimitsTheQuad) {
  TBitmap source = CodedPicture(32, 24, 7), target(32, 24, TPixelFormat::pf32bit);
  const Corners box{MorphPoint{0, 0}, MorphPoint{32, 0}, MorphPoint{0, 24}, MorphPoint{32, 24}};
  {
    BitmapSurface t(target), s(source);
    MapTexturedQuad(t.get(), s.get(), box, Rect(4, 5, 10, 8), box);
  }
  EXPECT_TRUE(SamePixels(target, source, Rect(4, 5, 10, 8)));
  EXPECT_EQ(static_cast<uint32_t>(target.GetPixel(3, 5)), 0u);
  EXPECT_EQ(static_cast<uint32_t>(target.GetPixel(10, 7)), 0u);
}

// The four corner pairs map to themselves, so the mesh bends nothing and a frame has to be the
// plain blend of the two pictures, whichever way the mesh is laid out.
TEST(MorphFrames, CornerPairsAloneCrossFadeAlongTheCurve) {
  constexpr int W = 32, H = 24;
  TBitmap oldPic = CodedPicture(W, H, 0), newPic = CodedPicture(W, H, 250);
  for (bool staggered : {false, true}) {
    CDrawMorph draw;
    // The corners sit at W and H, one past the last pixel, while the mesh itself ends on the last
    // pixel.
    for (const MorphPoint& p : {MorphPoint{0, 0}, MorphPoint{W, 0}, MorphPoint{0, H}, MorphPoint{W, H}})
      draw.AddMorphPair(p.x, p.y, p.x, p.y);
    ASSERT_TRUE(draw.SetupMorphGrids(W, H, 4, 3));
    draw.SetStaggered(staggered);
    draw.SetMorphParameters(false, false, 0);
    for (int p : {1, 40, 100, 128, 200, 255}) {
      TBitmap stage(W, H, TPixelFormat::pf32bit), work(W, H, TPixelFormat::pf32bit);
      // Starts as the new picture, and the old one is then blended over it. At p 128 the curve
      // gives the old picture 127 of 255, at p 255 it gives 0 and the new picture stands alone.
      TBitmap expect = newPic;
      {
        BitmapSurface st(stage), wk(work), o(oldPic), n(newPic), e(expect);
        draw.DrawMorphFrame(st.get(), o.get(), n.get(), wk.get(), p);
        SurfaceBlend(e.get(), Rect(0, 0, W, H), o.get(), Opacity(MorphEasingCurve()[static_cast<size_t>(p)]),
                     Rect(0, 0, W, H));
      }
      // The mesh ends at the last column and row, which no quad covers.
      EXPECT_TRUE(SamePixels(stage, expect, Rect(0, 0, W - 1, H - 1))) << "p " << p << " staggered " << staggered;
    }
  }
}

// Pictures whose fourth byte runs through every value (clear, solid and all
// between), on widths that are and are not a multiple of four pixels: both
// frame forms give the bytes of the plain blends of the two pictures.
TEST(MorphFrames, BothFormsGiveThePlainBlendsForEveryAlpha) {
  for (int W : {32, 37}) {
    constexpr int H = 20;
    TBitmap oldPic = CodedPicture(W, H, 0), newPic = CodedPicture(W, H, 250), back = CodedPicture(W, H, 120);
    for (TBitmap* pic : {&oldPic, &newPic})
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          uint8_t* px = static_cast<uint8_t*>(pic->ScanLine(y)) + 4 * x;
          // The new picture's fourth byte runs 90 ahead of the old one's, so a mix-up of the two
          // shows. Pixel (3, 2) gets 111 + 22 = 133 in the old picture and 223 in the new.
          px[3] = static_cast<uint8_t>((x * 37 + y * 11 + (pic == &newPic ? 90 : 0)) % 256);
          // Clear pixels along diagonals put fully transparent bytes between the others, so runs
          // of pixels mix both kinds.
          if ((x + y) % 7 == 0) px[3] = 0;
        }
    CDrawMorph draw;
    for (const MorphPoint& p : {MorphPoint{0, 0}, MorphPoint{W, 0}, MorphPoint{0, H}, MorphPoint{W, H}})
      draw.AddMorphPair(p.x, p.y, p.x, p.y);
    ASSERT_TRUE(draw.SetupMorphGrids(W, H, 4, 3));
    draw.SetMorphParameters(false, false, 0);
    const TRect all = Rect(0, 0, W, H);
    for (int p : {1, 77, 128, 254}) {
      const uint8_t weight = MorphEasingCurve()[static_cast<size_t>(p)];
      TBitmap stage(W, H, TPixelFormat::pf32bit), work(W, H, TPixelFormat::pf32bit);
      TBitmap expect = newPic;
      {
        BitmapSurface st(stage), wk(work), o(oldPic), n(newPic), e(expect);
        draw.DrawMorphFrame(st.get(), o.get(), n.get(), wk.get(), p);
        SurfaceBlend(e.get(), all, o.get(), Opacity(weight), all);
      }
      EXPECT_TRUE(SamePixels(stage, expect, Rect(0, 0, W - 1, H - 1))) << "whole, width " << W << " p " << p;

      // The expected picture starts as the background, since this form lays both pictures over it
      // by their own alpha instead of replacing the stage.
      TBitmap over(W, H, TPixelFormat::pf32bit), overExpect = back;
      {
        BitmapSurface st(over), wk(work), o(oldPic), n(newPic), b(back), e(overExpect);
        draw.SetBackground(&b.get(), all, all, all);
        draw.DrawMorphFrameOverBackground(st.get(), o.get(), n.get(), wk.get(), p);
        // The drawer outlives the surface b, so the background is taken away before this block
        // ends.
        draw.SetBackground(nullptr, all, all, all);
        // The order counts: the old picture goes on first with the curve's weight, then the new
        // one over the result with the rest. At p 128 the weights are 127 and 128.
        SurfaceAlphaBlend(e.get(), all, o.get(), all, AlphaWeights::Normal, Opacity(weight));
        SurfaceAlphaBlend(e.get(), all, n.get(), all, AlphaWeights::Normal, Opacity(static_cast<uint8_t>(255 - weight)));
      }
      EXPECT_TRUE(SamePixels(over, overExpect, Rect(0, 0, W - 1, H - 1))) << "over, width " << W << " p " << p;
    }
  }
}

// Real pulls (points inside the stage moved far, so quads stretch, shrink
// and reach outside the pictures), on regular and staggered meshes and odd
// sizes: one frame of either form gives the bytes of the plain passes, each
// picture's mesh drawn on its own and blended.
TEST(MorphFrames, PulledMeshesGiveThePlainPassesBytes) {
  struct Size {
    int w, h, columns, rows;
  };
  // Odd widths and grids that do not divide the size evenly give cells of unequal size, where the
  // seams between quads are most likely to go wrong.
  for (const Size& z : {Size{61, 45, 5, 4}, Size{96, 64, 10, 10}, Size{33, 70, 3, 7}}) {
    const int W = z.w, H = z.h;
    TBitmap oldPic = CodedPicture(W, H, 0), newPic = CodedPicture(W, H, 250), back = CodedPicture(W, H, 120);
    for (TBitmap* pic : {&oldPic, &newPic})
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          uint8_t* px = pic->ScanLine(y) + 4 * x;
          // Pixel (7, 4) gets 203 + 52 = 255 in the old picture, and in the new one 325, which
          // wraps to 69.
          px[3] = static_cast<uint8_t>((x * 29 + y * 13 + (pic == &newPic ? 70 : 0)) % 256);
          // Clears whole blocks of 5 by 3 pixels in diagonal bands, so the meshes also carry clear
          // areas larger than single pixels.
          if ((x / 5 + y / 3) % 4 == 0) px[3] = 0;
        }
    for (bool staggered : {false, true}) {
      CDrawMorph draw;
      for (const MorphPoint& p : {MorphPoint{0, 0}, MorphPoint{W, 0}, MorphPoint{0, H}, MorphPoint{W, H}})
        draw.AddMorphPair(p.x, p.y, p.x, p.y);
      // On the 61 by 45 picture these three pulls are (15, 22) to (45, 15), (30, 9) to (20, 42)
      // and (57, 41) to (70, 22). The last target lies outside the picture, which forces quads
      // over its edge.
      draw.AddMorphPair(W / 4, H / 2, 3 * W / 4, H / 3);
      draw.AddMorphPair(W / 2, H / 5, W / 3, H - 3);
      draw.AddMorphPair(W - 4, H - 4, W + 9, H / 2);
      ASSERT_TRUE(draw.SetupMorphGrids(W, H, z.columns, z.rows));
      draw.SetStaggered(staggered);
      draw.SetMorphParameters(false, false, 0);
      const TRect all = Rect(0, 0, W, H);
      for (int p : {3, 90, 128, 201}) {
        SCOPED_TRACE(::testing::Message() << W << "x" << H << " staggered " << staggered << " p " << p);
        const uint8_t weight = MorphEasingCurve()[static_cast<size_t>(p)];
        TBitmap stage(W, H, TPixelFormat::pf32bit), work(W, H, TPixelFormat::pf32bit);
        // Both start clear, so a pixel that no quad reaches stays clear in the expected passes
        // too.
        TBitmap expect(W, H, TPixelFormat::pf32bit), expectWork(W, H, TPixelFormat::pf32bit);
        {
          BitmapSurface st(stage), wk(work), o(oldPic), n(newPic), e(expect), ew(expectWork);
          draw.DrawMorphFrame(st.get(), o.get(), n.get(), wk.get(), p);
          // The two meshes run against each other: at p 90 the old picture's forward mesh is drawn
          // at 166 and the new picture's backward mesh at 90. Each is drawn alone, and the blend
          // follows as a separate step.
          draw.DrawWarpedMesh(ew.get(), o.get(), draw.forward(), 256 - p);
          draw.DrawWarpedMesh(e.get(), n.get(), draw.backward(), p);
          SurfaceBlend(e.get(), all, ew.get(), Opacity(weight), all);
        }
        EXPECT_TRUE(SamePixels(stage, expect, Rect(0, 0, W - 1, H - 1))) << "whole";

        // The background over the whole stage and over a part of it (the
        // rest keeps what the stage held).
        for (const TRect& backRect : {all, Rect(3, 2, W - 5, H - 4)}) {
          // Both stages begin with the same picture, so pixels outside the background rectangle
          // can be compared as well, and a write where nothing should be drawn shows up.
          TBitmap over = CodedPicture(W, H, 40), overExpect = over, layer(W, H, TPixelFormat::pf32bit);
          {
            BitmapSurface st(over), wk(work), o(oldPic), n(newPic), b(back), e(overExpect), l(layer);
            draw.SetBackground(&b.get(), backRect, backRect, all);
            draw.DrawMorphFrameOverBackground(st.get(), o.get(), n.get(), wk.get(), p);
            draw.SetBackground(nullptr, all, all, all);
            // The background replaces the stage only inside its rectangle and has to be there
            // before the two layers are blended over it.
            SurfaceCopy(e.get(), backRect, b.get(), backRect);
            draw.DrawWarpedMesh(l.get(), o.get(), draw.forward(), 256 - p);
            SurfaceAlphaBlend(e.get(), all, l.get(), all, AlphaWeights::Normal, Opacity(weight));
            // The layer is used for both pictures. Without this clearing, places the new picture's
            // mesh does not reach would still hold the old picture and be blended a second time.
            SurfaceFillBytes(l.get(), 0, all);
            draw.DrawWarpedMesh(l.get(), n.get(), draw.backward(), p);
            SurfaceAlphaBlend(e.get(), all, l.get(), all, AlphaWeights::Normal,
                              Opacity(static_cast<uint8_t>(255 - weight)));
          }
          // The last column and row count here too: no quad covers them, so they must show the
          // background or what the stage held.
          EXPECT_TRUE(SamePixels(over, overExpect, all)) << "over " << backRect.Right;
        }
      }
    }
  }
}

// A picture mask read by the drawer gives the bytes of the frames drawn on
// copies of the pictures that carry the mask in their alpha bytes (clear
// where the mask does not reach): pulled regular and staggered meshes,
// every kind of frame (the old or new picture alone, both blended), clip
// rectangles, a background over part of the stage, a blend rectangle apart
// from the clip (the two-pass form), masks with clear rows and columns and
// a mask smaller than the pictures.
TEST(MorphFrames, APictureMaskGivesTheBytesOfMaskedCopies) {
  // One drawing set-up: picture and mask sizes, mesh layout, and the rectangles for clip,
  // background and blend.
  struct Case {
    int w, h, maskW, maskH;
    bool staggered;
    TRect clip, back, blend;  // an empty blend: the clip
  };
  const Case cases[] = {
      {61, 45, 61, 45, false, Rect(0, 0, 61, 45), Rect(0, 0, 61, 45), TRect{}},
      {61, 45, 61, 45, true, Rect(0, 0, 61, 45), Rect(3, 2, 56, 41), TRect{}},
      {37, 50, 37, 50, false, Rect(5, 7, 30, 44), Rect(0, 0, 37, 50), TRect{}},
      {37, 50, 29, 33, true, Rect(0, 0, 37, 50), Rect(0, 0, 37, 50), TRect{}},
      {40, 30, 40, 30, false, Rect(0, 0, 40, 30), Rect(0, 0, 40, 30), Rect(2, 3, 35, 28)},
  };
  for (const Case& z : cases) {
    const int W = z.w, H = z.h;
    TBitmap oldPic = CodedPicture(W, H, 0), newPic = CodedPicture(W, H, 250), back = CodedPicture(W, H, 120);
    // A soft blob with clear rows above and below, a clear column through
    // it, one solid row and a few stray bytes.
    TBitmap mask(z.maskW, z.maskH, TPixelFormat::pf8bit);
    // Later lines win over earlier ones: the solid row crosses the clear column, stray bytes of 90
    // may fall on either, and the top two rows are cleared last.
    for (int y = 0; y < z.maskH; ++y)
      for (int x = 0; x < z.maskW; ++x) {
        const int dx = x - z.maskW / 2, dy = y - z.maskH / 2;
        // The blob falls off with the squared distance from the middle: up to 48 it is solid, at
        // 100 it is 400 - 300 = 100, and from 134 on it is clear.
        int v = std::clamp(400 - 3 * (dx * dx + dy * dy), 0, 255);
        if (x == z.maskW / 3) v = 0;
        if (y == z.maskH / 2) v = 255;
        if ((x * 7 + y * 3) % 41 == 0 && y > 1) v = 90;
        if (y < 2) v = 0;
        mask.ScanLine(y)[x] = static_cast<uint8_t>(v);
      }
    // Builds the reference input: a copy of the picture with the mask in its fourth bytes. Beyond
    // a mask smaller than the picture the byte is 0, so with the 29 by 33 mask the pixel (30, 10)
    // is clear.
    auto carrying = [&](const TBitmap& pic) {
      TBitmap b = pic;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) b.ScanLine(y)[4 * x + 3] = x < z.maskW && y < z.maskH ? mask.ScanLine(y)[x] : 0;
      return b;
    };
    const TBitmap oldMasked = carrying(oldPic), newMasked = carrying(newPic);
    CDrawMorph draw;
    for (const MorphPoint& p : {MorphPoint{0, 0}, MorphPoint{W, 0}, MorphPoint{0, H}, MorphPoint{W, H}})
      draw.AddMorphPair(p.x, p.y, p.x, p.y);
    draw.AddMorphPair(W / 4, H / 2, 3 * W / 4, H / 3);
    draw.AddMorphPair(W / 2, H / 5, W / 3, H - 3);
    draw.AddMorphPair(W - 4, H - 4, W + 9, H / 2);
    // The clip stays set for both drawings below, so the two ways are limited alike.
    draw.SetClip(z.clip);
    ASSERT_TRUE(draw.SetupMorphGrids(W, H, 6, 5));
    draw.SetStaggered(z.staggered);
    draw.SetMorphParameters(false, false, 0);
    // An empty blend rectangle stands for the clip. Only the last row of the table gives one of
    // its own.
    const TRect blend = z.blend.IsEmpty() ? z.clip : z.blend;
    // The ends matter as much as the middle: at 0 the old picture has full weight, and 240 and 256
    // lie past 224, where the curve has fallen to 0 and the new picture is alone.
    for (int p : {0, 3, 90, 128, 201, 240, 256}) {
      SCOPED_TRACE(::testing::Message() << W << "x" << H << " mask " << z.maskW << "x" << z.maskH << " clip "
                                        << z.clip.Left << "," << z.clip.Top << " blend " << blend.Left << " p " << p);
      // Both results start from the same picture, so whatever the drawer should leave alone
      // outside the clip is part of the comparison.
      TBitmap got = CodedPicture(W, H, 40), expect = got, work(W, H, TPixelFormat::pf32bit);
      {
        BitmapSurface st(got), wk(work), o(oldPic), n(newPic), b(back), m(mask);
        draw.SetBackground(&b.get(), z.back, z.back, blend);
        draw.SetPictureMask(&m.get());
        draw.DrawMorphFrameOverBackground(st.get(), o.get(), n.get(), wk.get(), p);
        // The second drawing uses pictures that already carry the mask, so the mask has to be off
        // by then or it would be applied twice.
        draw.SetPictureMask(nullptr);
      }
      {
        BitmapSurface st(expect), wk(work), o(oldMasked), n(newMasked), b(back);
        draw.SetBackground(&b.get(), z.back, z.back, blend);
        draw.DrawMorphFrameOverBackground(st.get(), o.get(), n.get(), wk.get(), p);
      }
      bool same = true;
      // Compares whole rows of four bytes a pixel, fourth bytes included, and stops at the first
      // row that differs.
      for (int y = 0; y < H && same; ++y) same = std::memcmp(got.ScanLine(y), expect.ScanLine(y), 4u * W) == 0;
      EXPECT_TRUE(same);
    }
  }
}

// A grid with no columns or no rows is refused and leaves no grid behind. Anything finer than the
// pixels is cut down to one cell less than the pixels each way: 31 by 23 for 32 by 24. A later
// set-up may go back to a coarser grid on the same object.
TEST(MorphFrames, GridSizes) {
  CDrawMorph draw;
  EXPECT_FALSE(draw.SetupMorphGrids(32, 24, 0, 10));
  EXPECT_FALSE(draw.SetupMorphGrids(32, 24, 10, 0));
  EXPECT_FALSE(draw.forward().HasGrid());
  // A grid finer than the pixels is the one-pixel grid.
  EXPECT_TRUE(draw.SetupMorphGrids(32, 24, 4095, 4095));
  EXPECT_EQ(draw.forward().columns(), 31);
  EXPECT_EQ(draw.backward().rows(), 23);
  EXPECT_TRUE(draw.SetupMorphGrids(32, 24, 1, 1));
  EXPECT_TRUE(draw.forward().HasGrid() && draw.backward().HasGrid());
}

TEST(MorphFrames, AGridFinerThanThePixelsDrawsAsTheOnePixelGrid) {
  constexpr int W = 32, H = 24;
  TBitmap oldPic = CodedPicture(W, H, 0), newPic = CodedPicture(W, H, 250);
  // Draws one frame at position 90 with a fresh drawer and a single pull inside the picture, so
  // only the requested grid size differs between calls.
  auto frame = [&](int32_t columns, int32_t rows) {
    CDrawMorph draw;
    for (const MorphPoint& p : {MorphPoint{0, 0}, MorphPoint{W, 0}, MorphPoint{0, H}, MorphPoint{W, H}})
      draw.AddMorphPair(p.x, p.y, p.x, p.y);
    draw.AddMorphPair(8, 12, 20, 9);
    // A failed ASSERT returns without a value, which a lambda that returns a picture cannot do, so
    // this is an EXPECT.
    EXPECT_TRUE(draw.SetupMorphGrids(W, H, columns, rows));
    draw.SetMorphParameters(false, false, 0);
    TBitmap stage(W, H, TPixelFormat::pf32bit), work(W, H, TPixelFormat::pf32bit);
    BitmapSurface st(stage), wk(work), o(oldPic), n(newPic);
    draw.DrawMorphFrame(st.get(), o.get(), n.get(), wk.get(), 90);
    return stage;
  };
  // The whole picture is compared, last column and row included, since both grids must leave them
  // in the same state.
  const TBitmap exact = frame(W - 1, H - 1);
  EXPECT_TRUE(SamePixels(frame(300, 4095), exact, Rect(0, 0, W, H)));
}

TEST(MorphRecords, PointsAndSettings) {
  MorphPointList list;
  const Extent display{640, 480};
  // The first point added to an empty list brings the four display corners with it, so one call
  // gives a count of 5: the bottom right corner sits at index 3 and the point itself at index 4.
  EXPECT_TRUE(AddMorphPoint(list, display, 1, 2, 3, 4));
  EXPECT_EQ(list.count, 5);
  EXPECT_EQ(list.pairs[3].sx, 640);
  EXPECT_EQ(list.pairs[3].dy, 480);
  EXPECT_EQ(list.pairs[4].dx, 3);
  // 59 more points fill the list to its limit of 64. The next one is refused, and neither the
  // count nor the last pair may change.
  for (int i = 5; i < 64; ++i) EXPECT_TRUE(AddMorphPoint(list, display, i, i, i, i));
  const MorphPointList full = list;
  EXPECT_FALSE(AddMorphPoint(list, display, 9, 9, 9, 9));
  EXPECT_EQ(list.count, 64);
  EXPECT_EQ(list.pairs[63].sx, full.pairs[63].sx);
  ClearMorphPoints(list);
  EXPECT_EQ(list.count, 0);
  // Clearing wipes the stored pairs too, not just the count.
  EXPECT_EQ(list.pairs[4].dx, 0);

  MorphSettings s;
  // The radius is held to at most 1000, and a negative one also becomes 1000 instead of 0. Values
  // in range, such as 7, pass unchanged.
  const std::array<std::pair<int32_t, int32_t>, 4> radii{{{5000, 1000}, {-1, 1000}, {1000, 1000}, {7, 7}}};
  for (const auto& [in, out] : radii) {
    SetMorphSettings(s, in, true, false, true);
    EXPECT_EQ(s.radius, out) << in;
  }
  EXPECT_EQ(s.staggered, 1);
  EXPECT_EQ(s.falloff, 1);
  ResetMorphSettings(s);
  EXPECT_EQ(s.radius, 0);
  EXPECT_EQ(s.staggered, 0);
}

// --- The transition ---------------------------------------------------------------

class MorphTransitionTest : public TransitionTest {
 protected:
  // The plane has the display's size. The stage is handed its address in SetUp, and the last test
  // swaps a larger plane in for some of its cases.
  TBitmap mask{kW, kH, TPixelFormat::pf8bit};
  ComposeOverlays overlays;

  void SetUp() override {
    TransitionTest::SetUp();
    stage->SetFrameWorkMask(&mask);
    stage->SetOverlays(&overlays);
  }
  // Gives the source side and the target side the same four corners, so nothing bends and a frame
  // can be compared with a plain blend. It also leaves the list with 4 points, which keeps the
  // default pull from being used.
  void IdentityCorners() {
    const std::array<MorphPoint, 4> c{MorphPoint{0, 0}, MorphPoint{kW, 0}, MorphPoint{0, kH}, MorphPoint{kW, kH}};
    SetMorphCorners(stage->morphPoints(), 0, c);
    SetMorphCorners(stage->morphPoints(), 1, c);
  }
  // The cross-fade the identity morph gives at position p.
  TBitmap Blend(int p) {
    // Works on copies, as the blend writes into its target and the fixture's pictures are needed
    // again. The position indexes the curve directly, so callers keep it within the curve.
    TBitmap e = newPic, o = oldPic;
    BitmapSurface es(e), os(o);
    SurfaceBlend(es.get(), Rect(0, 0, kW, kH), os.get(), Opacity(MorphEasingCurve()[static_cast<size_t>(p)]),
                 Rect(0, 0, kW, kH));
    return e;
  }
  // Leaves out the last column and row, which the mesh does not reach.
  static constexpr TRect kCovered{0, 0, kW - 1, kH - 1};
};

// Level 6 lasts 6000 ms, and at 40 ms a frame that makes 150 frames. The position runs to 300 over
// this time, so each frame adds 40 * 300 / 6000 = 2.
TEST_F(MorphTransitionTest, LevelZeroRunsSixSecondsOfFramesThenTheNewPicture) {
  IdentityCorners();
  ASSERT_TRUE(stage->MorphTransition(Call(6, 40), false));
  ASSERT_EQ(shots.size(), 151u);  // 150 frames and the final present
  // Frame k (from 1) shows position 2k.
  for (int k : {1, 20, 40, 64, 100, 127})
    EXPECT_TRUE(SamePixels(shots[static_cast<size_t>(k - 1)], Blend(2 * k), kCovered)) << "frame " << k;
  // Frame 128 reaches position 256, and from there on the new picture is shown by itself, last
  // column and row included.
  for (int k : {128, 140, 150}) EXPECT_EQ(Map(shots[static_cast<size_t>(k - 1)]), AllNew()) << "frame " << k;
  EXPECT_EQ(Map(shots.back()), AllNew());
  // 151 presents have 150 gaps of 40 ms between them.
  EXPECT_EQ(services.presents.back().time - services.presents.front().time, 6000u);
  EXPECT_EQ(stage->morphPoints().count, 4);  // the script's points stay
}

// Level 2 lasts 2000 ms, which 30 ms frames do not divide evenly: 66.7 is rounded up to 67 frames,
// and the final present makes 68.
TEST_F(MorphTransitionTest, LevelFourGivesSixtySevenFrames) {
  IdentityCorners();
  ASSERT_TRUE(stage->MorphTransition(Call(2, 30), false));
  EXPECT_EQ(shots.size(), 68u);
  EXPECT_EQ(Map(shots.back()), AllNew());
}

// A skip after ten frames leaves out the rest but not the final present, so the screen still ends
// on the new picture.
TEST_F(MorphTransitionTest, ASkipEndsWithTheFinalPresent) {
  IdentityCorners();
  SkipAt(10);
  ASSERT_TRUE(stage->MorphTransition(Call(6, 40), false));
  ASSERT_EQ(shots.size(), 11u);
  EXPECT_EQ(Map(shots.back()), AllNew());
}

// With an empty list the transition puts in points of its own and has to take them out again, or
// the next morph would find them and treat them as the script's.
TEST_F(MorphTransitionTest, WithoutPointsTheDefaultPullRunsAndIsCleared) {
  ASSERT_TRUE(stage->MorphTransition(Call(2, 30), false));
  EXPECT_EQ(stage->morphPoints().count, 0);
  // The pull bends the picture: some frame before the end differs from
  // the plain cross-fade somewhere.
  bool bent = false;
  for (int k = 1; k < 40 && !bent; ++k)
    bent = !SamePixels(shots[static_cast<size_t>(k - 1)], Blend(std::min(k * 30 * 300 / 2000, 256)), kCovered);
  EXPECT_TRUE(bent);
  EXPECT_EQ(Map(shots.back()), AllNew());
}

// Either count at zero leaves no grid to draw with, so the transition takes the crossfade. Each
// pass sets one count to 0 and the other to 10.
TEST_F(MorphTransitionTest, NoGridColumnsRunsTheCrossfade) {
  for (int which = 0; which < 2; ++which) {
    Reset();
    switches.morphColumns = which == 0 ? 0 : 10;
    switches.morphRows = which == 1 ? 0 : 10;
    ASSERT_TRUE(stage->MorphTransition(Call(6, 40), false));
    EXPECT_LE(shots.size(), 8u);  // the crossfade's six steps, not 150 frames
    EXPECT_EQ(Map(shots.back()), AllNew());
  }
}

TEST_F(MorphTransitionTest, TheComposePictureLimitsTheMorph) {
  IdentityCorners();
  // A white 16 x 12 compose picture lies centred at (8, 6); the still
  // background is the old picture.
  overlays.compose = Solid(16, 12, 255, 255, 255);
  overlays.loaded = true;
  // With the old picture as background over the full display, pixels outside the morph's area have
  // a known colour to keep.
  background = oldPic;
  stage->rects().backgroundDest = stage->rects().backgroundSource = stage->displayRect();
  const TRect area = Rect(8, 6, 24, 18);
  // The compose picture sets the area whether or not only the layers are asked for, so both runs
  // face the same checks.
  for (bool layersOnly : {true, false}) {
    Reset();
    ASSERT_TRUE(stage->MorphTransition(Call(2, 30), layersOnly));
    ASSERT_EQ(shots.size(), 68u);
    auto inside = [&](int x, int y) { return x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom; };
    // Stops before the final present, which shows the new picture everywhere.
    for (size_t k = 0; k + 1 < shots.size(); ++k) {
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          if (!inside(x, y)) {
            ASSERT_EQ(Rgb(shots[k], x, y), Old(x, y)) << "frame " << k << " at " << x << "," << y;
          }
    }
    // The last frames before the final show the new picture inside.
    const TBitmap& late = shots[shots.size() - 2];
    EXPECT_EQ(Rgb(late, 10, 8), New(10, 8));
    EXPECT_EQ(Rgb(late, 20, 15), New(20, 15));
    EXPECT_EQ(Map(shots.back()), AllNew());
  }
}

// The layers' mask, not a rectangle, decides here where the morph shows: the covered left half
// turns new while the right half keeps the background until the final present.
TEST_F(MorphTransitionTest, LayersOnlyMorphsWhereTheCharacterLayersCover) {
  IdentityCorners();
  background = oldPic;
  stage->rects().backgroundDest = stage->rects().backgroundSource = stage->displayRect();
  // Character layer A covers the left half.
  stage->ResetWorkBuffers(3, kW, kH, std::nullopt, std::nullopt);
  // White makes the mask solid in columns 0 to 15, so (3, 3) is covered and (25, 3) is not.
  layerAMask.FillRect(Rect(0, 0, kW / 2, kH), RGBColor(255, 255, 255));
  ASSERT_TRUE(stage->MorphTransition(Call(2, 30), true));
  const TBitmap& late = shots[shots.size() - 2];
  EXPECT_EQ(Rgb(late, 3, 3), New(3, 3));
  EXPECT_EQ(Rgb(late, 25, 3), Old(25, 3));
}

// Every frame of the transition, unmasked, through the character layers'
// mask and through a compose picture, on regular and staggered meshes with
// real pulls: the digests pin the stage's bytes, fourth bytes included.
TEST_F(MorphTransitionTest, EveryFrameKeepsItsPixels) {
  background = Coded(40);
  stage->rects().backgroundDest = stage->rects().backgroundSource = stage->displayRect();
  layerA = newPic;
  stage->rects().layerADest = stage->rects().layerASource = stage->displayRect();
  // A soft-edged character block, clear rows above and below it and a
  // clear column inside it.
  layerAMask = TBitmap(kW, kH, TPixelFormat::pf8bit);
  // The block's left edge is soft: column 6 gets 40, column 11 gets 240, and from column 12 on the
  // value is held at 255. Column 15 stays clear.
  for (int y = 4; y < 20; ++y)
    for (int x = 6; x < 28; ++x)
      if (x != 15) layerAMask.ScanLine(y)[x] = static_cast<uint8_t>(std::min(255, 40 * (x - 5)));
  // Level 2 at 30 ms a frame starts at position 4 and ends with frames of
  // the new picture alone; level 20 at 60 ms starts with a frame of the old
  // picture alone. A mask plane larger than the display gives the same
  // frames as one of its size.
  struct Case {
    bool layersOnly, compose, staggered, pulled;
    int level, frameTime;
    uint64_t digest;
    bool largerMask = false;
  };
  // The starting positions follow from level and frame time: 30 * 300 / 2000 is 4 rounded down,
  // and 60 * 300 / 20000 is 0. The two rows that differ only in the mask plane's size share one
  // digest, which is how the larger plane is shown to change nothing.
  const Case cases[] = {
      {false, false, false, false, 2, 30, 0x348d24e5ff2ce23b},
      {false, false, true, true, 2, 30, 0xfc5fbf1ab54f58ba},
      {true, false, false, false, 2, 30, 0x3c562d1d23bcaeaa},
      {true, false, false, true, 2, 30, 0x687fddadab07ead6},
      {true, false, true, true, 2, 30, 0xdfad4058345a700},
      {false, true, false, true, 2, 30, 0xf88cb26a614e7805},
      {true, false, false, true, 20, 60, 0x7c2d697a0f00262d},
      {true, false, false, true, 2, 30, 0x687fddadab07ead6, true},
      {true, false, true, true, 20, 60, 0x2f94963d3410851d, true},
  };
  TBitmap largerMask(kW + 9, kH + 3, TPixelFormat::pf8bit);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "layers " << c.layersOnly << " compose " << c.compose << " staggered "
                                      << c.staggered << " pulled " << c.pulled);
    Reset();
    overlays.loaded = c.compose;
    // Rows without a compose picture get an empty bitmap, so nothing of the row before is left in
    // the overlays.
    overlays.compose = c.compose ? Solid(20, 14, 200, 200, 200) : TBitmap{};
    // Points would otherwise add up from row to row. A row without pulls keeps the list empty, so
    // the transition runs its default pull there instead of a flat crossfade.
    ClearMorphPoints(stage->morphPoints());
    if (c.pulled) {
      const Extent display{kW, kH};
      // The first call also adds the four corners, so a pulled row ends up with 7 points. The
      // third pull leads to x = 36, outside the display.
      AddMorphPoint(stage->morphPoints(), display, 8, 12, 22, 7);
      AddMorphPoint(stage->morphPoints(), display, 26, 4, 5, 20);
      AddMorphPoint(stage->morphPoints(), display, 30, 22, 36, 10);
    }
    // The staggered rows switch on the falloff as well, so one flag covers both settings. The
    // radius stays 0.
    SetMorphSettings(stage->morphSettings(), 0, c.staggered, false, c.staggered);
    stage->SetFrameWorkMask(c.largerMask ? &largerMask : &mask);
    ASSERT_TRUE(stage->MorphTransition(Call(c.level, c.frameTime), c.layersOnly));
    const uint64_t h = Digest(shots);
    // The digest takes in all shots at once, so one changed byte in one frame fails the row. The
    // message prints the value found in hexadecimal, the form used in the table.
    EXPECT_EQ(h, c.digest) << "digest 0x" << std::hex << h;
  }
  // largerMask is a local of this test, so the stage gets the fixture's own plane back before it
  // goes away.
  stage->SetFrameWorkMask(&mask);
  ClearMorphPoints(stage->morphPoints());
  ResetMorphSettings(stage->morphSettings());
}

}  // namespace
}  // namespace zuk::testing
