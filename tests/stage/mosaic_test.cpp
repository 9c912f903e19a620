// The region mosaic on coded layers, the soft-edge mask, and the mosaic
// transition step by step on the fake clock.
#include <cmath>
#include <functional>
#include <set>

#include "raster/mosaic.h"
#include "stage/transition_fixture.h"

namespace zuk::testing {
namespace {

// Pixel (x, y) of a coded layer: blue x * 3, green y * 5, red (x * y) & 255.
TBitmap CodedLayer(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, MakePixel(static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5),
                                 static_cast<uint8_t>(x * y), 0));
  return b;
}

// The average of the block of `size` (laid from (0, 0)) that holds (x, y),
// over the block's pixels inside the picture.
uint32_t BlockAverage(const TBitmap& b, int size, int x, int y) {
  const int x0 = x / size * size, y0 = y / size * size;
  const int x1 = std::min(x0 + size, b.Width()), y1 = std::min(y0 + size, b.Height());
  uint32_t s[3] = {0, 0, 0};
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i) {
      const auto v = static_cast<uint32_t>(b.GetPixel(i, j));
      for (int c = 0; c < 3; ++c) s[c] += (v >> (8 * c)) & 0xFF;
    }
  const uint32_t n = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
  return s[0] / n | (s[1] / n) << 8 | (s[2] / n) << 16;
}

// Where a pixel centre lies against the ellipse inscribed in `r`: below 1
// inside, above 1 outside.
double EllipseDistance(const TRect& r, int x, int y) {
  const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
  const double rx = r.Width() / 2.0, ry = r.Height() / 2.0;
  const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
  return dx * dx + dy * dy;
}

class RegionMosaicTest : public StageFixture {
 protected:
  ComposeOverlays overlays;
  TBitmap mask{W, H, TPixelFormat::pf8bit};
  TBitmap original;

  void SetUp() override {
    StageFixture::SetUp();
    stage->SetOverlays(&overlays);
    stage->SetFrameWorkMask(&mask);
  }
  // The background coded, placed at (dx, dy).
  void CodedBackground(int w, int h, int dx = 0, int dy = 0) {
    background = CodedLayer(w, h);
    original = background;
    stage->rects().backgroundSource = TRect{0, 0, w, h};
    stage->rects().backgroundDest = Bounds(dx, dy, w, h);
  }
  static MosaicRegion Region(uint8_t shape, uint8_t size, TRect r) {
    MosaicRegion m;
    m.shape = shape;
    m.blockSize = size;
    m.left = static_cast<int16_t>(r.Left);
    m.top = static_cast<int16_t>(r.Top);
    m.right = static_cast<int16_t>(r.Right);
    m.bottom = static_cast<int16_t>(r.Bottom);
    return m;
  }
  // Every pixel of the background is its block's average where `inside`
  // says 1, the original where it says 0; -1 is not checked.
  void ExpectMosaic(int size, const std::function<int(int, int)>& inside, const char* what) {
    int wrong = 0;
    for (int y = 0; y < background.Height(); ++y)
      for (int x = 0; x < background.Width(); ++x) {
        const int in = inside(x, y);
        if (in < 0) continue;
        const uint32_t want = in ? BlockAverage(original, size, x, y) : Rgb(original, x, y);
        if (Rgb(background, x, y) != want && ++wrong <= 3)
          ADD_FAILURE() << what << ": pixel " << x << "," << y << " " << std::hex << Rgb(background, x, y)
                        << " wanted " << want;
      }
  }
};

TEST_F(RegionMosaicTest, ShapesOnTheBackground) {
  // The background lies at (4, 2): the record's rectangle is in stage
  // coordinates, (8, 6, 40, 30) is (4, 4, 36, 28) on the layer.
  const TRect r{4, 4, 36, 28};
  auto inRect = [r](int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; };
  auto ellipse = [r](int x, int y) {
    const double d = EllipseDistance(r, x, y);
    return d < 0.9 ? 1 : d > 1.1 ? 0 : -1;
  };
  struct Case {
    const char* what;
    uint8_t shape;
    std::function<int(int, int)> inside;
  };
  const Case cases[] = {
      {"0: whole shown part", 0, [](int, int) { return 1; }},
      {"1: rectangle", 1, [&](int x, int y) { return inRect(x, y) ? 1 : 0; }},
      {"2: ellipse", 2, ellipse},
      {"4: frame", 4, [&](int x, int y) { return inRect(x, y) ? 0 : 1; }},
      {"5: outside the ellipse", 5, [&](int x, int y) { const int e = ellipse(x, y); return e < 0 ? -1 : 1 - e; }},
      {"7: nothing", 7, [](int, int) { return 0; }},
      {"200: nothing", 200, [](int, int) { return 0; }},
  };
  for (const Case& c : cases) {
    CodedBackground(W, H, 4, 2);
    EXPECT_TRUE(stage->ApplyMosaicRegion(Region(c.shape, 8, TRect{8, 6, 40, 30}), 1)) << c.what;
    ExpectMosaic(8, c.inside, c.what);
  }
}

TEST_F(RegionMosaicTest, AlphaIsZeroAndAPartialBlockAveragesItsOwnPixels) {
  // Layer 100 wide on a display that holds it: the right block of size 64
  // averages its 36 x 64 pixels.
  Make(128, 96);
  stage->SetOverlays(&overlays);
  background = CodedLayer(100, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 100; ++x) background.ScanLine(y)[4 * x + 3] = 0x7F;
  original = background;
  stage->rects().backgroundSource = stage->rects().backgroundDest = TRect{0, 0, 100, 64};
  ASSERT_TRUE(stage->ApplyMosaicRegion(Region(0, 64, TRect{}), 1));
  uint32_t s[3] = {0, 0, 0};
  for (int y = 0; y < 64; ++y)
    for (int x = 64; x < 100; ++x)
      for (int c = 0; c < 3; ++c) s[c] += (static_cast<uint32_t>(original.GetPixel(x, y)) >> (8 * c)) & 0xFF;
  const uint32_t want = s[0] / (36 * 64) | (s[1] / (36 * 64)) << 8 | (s[2] / (36 * 64)) << 16;
  EXPECT_EQ(static_cast<uint32_t>(background.GetPixel(70, 10)), want);  // alpha 0
  EXPECT_EQ(static_cast<uint32_t>(background.GetPixel(99, 63)), want);
  EXPECT_EQ(Rgb(background, 5, 5), BlockAverage(original, 64, 5, 5));
}

TEST_F(RegionMosaicTest, RegionsOutsideTheLayerAndOnACharacterLayer) {
  // A rectangle beside the layer's shown part changes nothing.
  CodedBackground(W, H);
  EXPECT_TRUE(stage->ApplyMosaicRegion(Region(1, 4, TRect{200, 200, 240, 230}), 1));
  EXPECT_TRUE(stage->ApplyMosaicRegion(Region(2, 4, TRect{-90, -90, -10, -10}), 1));
  ExpectMosaic(4, [](int, int) { return 0; }, "outside");
  // Another mode reaches no layer.
  EXPECT_TRUE(stage->ApplyMosaicRegion(Region(0, 4, TRect{}), 3));
  ExpectMosaic(4, [](int, int) { return 0; }, "mode 3");
  // Layer A at (20, 10): only its pixels change.
  layerA = CodedLayer(24, 16);
  const TBitmap a = layerA;
  stage->rects().layerASource = TRect{0, 0, 24, 16};
  stage->rects().layerADest = Bounds(20, 10, 24, 16);
  EXPECT_TRUE(stage->ApplyMosaicRegion(Region(1, 4, TRect{20, 10, 28, 14}), 5));
  EXPECT_EQ(Rgb(layerA, 1, 1), BlockAverage(a, 4, 1, 1));
  EXPECT_EQ(Rgb(layerA, 9, 1), Rgb(a, 9, 1));
  EXPECT_EQ(Rgb(layerA, 1, 5), Rgb(a, 1, 5));
  ExpectMosaic(4, [](int, int) { return 0; }, "background kept");
}

TEST_F(RegionMosaicTest, TheComposePictureIsTheMask) {
  // A 16 x 16 compose picture, its left half white: centred on the 64 x 48
  // display it covers (24, 16) to (40, 32).
  overlays.compose = TBitmap(16, 16, TPixelFormat::pf32bit);
  overlays.compose.FillRect(TRect{0, 0, 8, 16}, RGBColor(255, 255, 255));
  overlays.loaded = true;
  auto want = [](int x, int y) { return x >= 24 && x < 32 && y >= 16 && y < 32 ? 1 : 0; };
  // Shape 4 would be a frame; the rectangle wider than the picture is cut
  // to its size.
  for (const TRect r : {TRect{24, 16, 40, 32}, TRect{24, 16, 60, 47}}) {
    CodedBackground(W, H);
    EXPECT_TRUE(stage->ApplyMosaicRegion(Region(4, 4, r), 1));
    ExpectMosaic(4, want, "compose mask");
  }
  // Shape 0 with a compose picture uses the rectangle too.
  CodedBackground(W, H);
  EXPECT_TRUE(stage->ApplyMosaicRegion(Region(0, 4, TRect{24, 16, 40, 32}), 1));
  ExpectMosaic(4, want, "compose, shape 0");
}

TEST_F(RegionMosaicTest, SoftEdgeMask) {
  TBitmap m(64, 48, TPixelFormat::pf8bit);
  m.FillRect(m.BoundsRect(), RGBColor(9, 9, 9));
  // 40 x 40: the edge rises through all 15 greys to 0xFF inside.
  DrawSoftEllipseMask(m, TRect{0, 0, 64, 48}, TRect{10, 4, 50, 44});
  std::set<int> greys;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) greys.insert(m.ScanLine(y)[x]);
  std::set<int> want{0};
  for (int k = 1; k <= 15; ++k) want.insert(k * 0x11);
  EXPECT_EQ(greys, want);
  EXPECT_EQ(m.ScanLine(24)[30], 0xFF);   // the centre
  EXPECT_EQ(m.ScanLine(24)[10], 0x11);   // the outer ring on the middle row
  EXPECT_EQ(m.ScanLine(24)[11], 0x22);
  EXPECT_EQ(m.ScanLine(4)[10], 0);       // the box's corner lies outside
  // 20 x 20: insets past the centre draw nothing, the centre stays at 0xAA.
  DrawSoftEllipseMask(m, TRect{0, 0, 64, 48}, TRect{0, 0, 20, 20});
  int top = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) top = std::max<int>(top, m.ScanLine(y)[x]);
  EXPECT_EQ(top, 0xAA);
  // Clipped to the shown part: nothing outside it is touched.
  m.FillRect(m.BoundsRect(), RGBColor(9, 9, 9));
  DrawSoftEllipseMask(m, TRect{0, 0, 32, 48}, TRect{10, 4, 50, 44});
  EXPECT_EQ(m.ScanLine(24)[40], 9);
  EXPECT_EQ(m.ScanLine(24)[31], 0xFF);
}

TEST_F(RegionMosaicTest, SoftShapesBlendByTheMask) {
  const TRect r{4, 4, 44, 44};
  for (const uint8_t shape : {3, 6}) {
    CodedBackground(W, H);
    ASSERT_TRUE(stage->ApplyMosaicRegion(Region(shape, 8, r), 1));
    const bool inner = shape == 3;
    // The centre takes the full mosaic (3) or stays (6); a corner the other
    // way round.
    EXPECT_EQ(Rgb(background, 24, 24), inner ? BlockAverage(original, 8, 24, 24) : Rgb(original, 24, 24));
    EXPECT_EQ(Rgb(background, 60, 2), inner ? Rgb(original, 60, 2) : BlockAverage(original, 8, 60, 2));
    // On the outer ring (grey 0x11) the pixel moves by its blend weight:
    // 17 toward the blocks, or 239 with the mask inverted.
    const uint32_t o = Rgb(original, 4, 24), a = BlockAverage(original, 8, 4, 24);
    const int wt = inner ? 17 : 239;
    uint32_t blended = 0;
    for (int c = 0; c < 3; ++c) {
      const int ov = (o >> (8 * c)) & 0xFF, av = (a >> (8 * c)) & 0xFF;
      blended |= static_cast<uint32_t>((av * wt + ov * (256 - wt)) >> 8) << (8 * c);
    }
    EXPECT_EQ(Rgb(background, 4, 24), blended) << int(shape);
  }
}

// --- The mosaic transition -------------------------------------------------------

class MosaicTransitionTest : public TransitionTest {
 protected:
  ComposeOverlays overlays;
  TBitmap mask{kW, kH, TPixelFormat::pf8bit};
  void SetUp() override {
    TransitionTest::SetUp();
    stage->SetOverlays(&overlays);
    stage->SetFrameWorkMask(&mask);
  }
  // Shot i (from `from` on) shows `picture` in blocks of sizes[i] (on 32 x
  // 24 pictures blocks of 32 and 64 look the same).
  void ExpectSizes(size_t from, const TBitmap& picture, const std::vector<int>& sizes) {
    for (size_t i = 0; i < sizes.size(); ++i) {
      TBitmap m(kW, kH, TPixelFormat::pf32bit);
      MosaicBlocks(m, m.BoundsRect(), sizes[i], m.BoundsRect(), picture);
      ASSERT_LT(from + i, shots.size());
      EXPECT_TRUE(SameColours(shots[from + i], m)) << "shot " << from + i << ", blocks of " << sizes[i];
    }
  }
};

TEST_F(MosaicTransitionTest, BothHalvesWithTheHold) {
  const uint32_t start = services.now;
  ASSERT_TRUE(stage->MosaicTransition(Call(12, 40), false, 0));
  ASSERT_EQ(shots.size(), 13u);
  ExpectSizes(0, oldPic, {2, 4, 8, 16, 32, 64});
  ExpectSizes(6, newPic, {64, 32, 16, 8, 4, 2});
  EXPECT_EQ(Map(shots[12]), AllNew());
  // Each step on its deadline; 160 ms between the halves without a present.
  for (size_t i = 0; i < 13; ++i) {
    const uint32_t hold = i >= 6 ? 160 : 0;
    EXPECT_EQ(services.presents[i].time - start, 40 * (i + 1) + hold) << i;
  }
}

TEST_F(MosaicTransitionTest, OneHalfOnly) {
  // Effect 9: the old picture coarsens, holds eight step times, cuts.
  ASSERT_TRUE(stage->MosaicTransition(Call(12, 40), false, 1));
  ASSERT_EQ(shots.size(), 7u);
  ExpectSizes(0, oldPic, {2, 4, 8, 16, 32, 64});
  EXPECT_EQ(services.presents[6].time - services.presents[5].time, 320u + 40u);
  EXPECT_EQ(Map(shots[6]), AllNew());
  // Effect 7: at once the new picture in blocks of 64.
  Reset();
  const uint32_t again = services.now;
  ASSERT_TRUE(stage->MosaicTransition(Call(12, 40), false, -1));
  ASSERT_EQ(shots.size(), 7u);
  ExpectSizes(0, newPic, {64, 32, 16, 8, 4, 2});
  EXPECT_EQ(services.presents[0].time - again, 40u);
  EXPECT_EQ(Map(shots[6]), AllNew());
}

TEST_F(MosaicTransitionTest, LaddersByStepCount) {
  EXPECT_EQ(MosaicLadder(4), (std::vector<int>{8, 64}));
  EXPECT_EQ(MosaicLadder(8), (std::vector<int>{4, 8, 32, 64}));
  EXPECT_EQ(MosaicLadder(12), (std::vector<int>{2, 4, 8, 16, 32, 64}));
  EXPECT_EQ(MosaicLadder(16), (std::vector<int>{2, 4, 8, 16, 32, 64}));
  EXPECT_EQ(MosaicLadder(20), (std::vector<int>{8, 64}));
  EXPECT_EQ(MosaicLadder(1), (std::vector<int>{8, 64}));
  ASSERT_TRUE(stage->MosaicTransition(Call(8, 10), false, 1));
  ExpectSizes(0, oldPic, {4, 8, 32, 64});
}

TEST_F(MosaicTransitionTest, WhereTheMaskIsZeroTheOldPictureStays) {
  // Layer A's mask covers the left half: only there do the blocks show.
  layerA = TBitmap(kW, kH, TPixelFormat::pf32bit);
  layerAMask = TBitmap(kW, kH, TPixelFormat::pf8bit);
  layerAMask.FillRect(TRect{0, 0, kW / 2, kH}, RGBColor(255, 255, 255));
  stage->rects().layerASource = stage->rects().layerADest = TRect{0, 0, kW, kH};
  layerB = TBitmap(1, 1, TPixelFormat::pf32bit);
  layerBMask = TBitmap(1, 1, TPixelFormat::pf8bit);
  stage->rects().layerBSource = stage->rects().layerBDest = TRect{};
  ASSERT_TRUE(stage->MosaicTransition(Call(12, 10), true, 0));
  ASSERT_EQ(shots.size(), 13u);
  for (size_t i = 0; i < 12; ++i) {
    for (int y = 0; y < kH; ++y)
      for (int x = kW / 2; x < kW; ++x) ASSERT_EQ(Rgb(shots[i], x, y), Old(x, y)) << i << " " << x << "," << y;
  }
  TBitmap m(kW, kH, TPixelFormat::pf32bit);
  MosaicBlocks(m, m.BoundsRect(), 4, m.BoundsRect(), newPic);
  EXPECT_EQ(Rgb(shots[10], 1, 1), Rgb(m, 1, 1));
  EXPECT_EQ(Map(shots[12]), AllNew());
  // Without a mask plane the character layers cannot be told apart.
  stage->SetFrameWorkMask(nullptr);
  EXPECT_FALSE(stage->MosaicTransition(Call(12, 10), true, 0));
}

TEST_F(MosaicTransitionTest, SkipInTheOldHalfGoesStraightToTheNewPicture) {
  SkipAt(2);
  ASSERT_TRUE(stage->MosaicTransition(Call(12, 40), false, 0));
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(Map(shots[2]), AllNew());
  EXPECT_EQ(services.presents[2].time, services.presents[1].time);  // no hold, no wait
}

TEST_F(MosaicTransitionTest, TheComposePictureLimitsTheWholeStage) {
  overlays.compose = TBitmap(8, 8, TPixelFormat::pf32bit);
  overlays.compose.FillRect(overlays.compose.BoundsRect(), RGBColor(255, 255, 255));
  overlays.loaded = true;
  ASSERT_TRUE(stage->MosaicTransition(Call(4, 10), false, 1));
  // Centred at (12, 8): blocks inside, the old picture around it.
  EXPECT_EQ(Rgb(shots[0], 0, 0), Old(0, 0));
  TBitmap m(kW, kH, TPixelFormat::pf32bit);
  MosaicBlocks(m, m.BoundsRect(), 8, m.BoundsRect(), oldPic);
  EXPECT_EQ(Rgb(shots[0], 13, 9), Rgb(m, 13, 9));
}

}  // namespace
}  // namespace zuk::testing
