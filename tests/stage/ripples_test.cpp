// The ripple transitions on coded pictures and the layers' ripple animation,
// on the fake clock with the recording presenter.
#include <algorithm>
#include <cmath>

#include "raster/cpu.h"
#include "raster/filters.h"
#include "raster/simd.h"
#include "raster/surface.h"
#include "stage/transition_fixture.h"

namespace zuk::testing {
namespace {

// A recorded frame: which picture every pixel shows (red byte 0 the old,
// 255 the new, anything between a blend).
enum class Shows { Old, New, Blend };
Shows Classify(const TBitmap& b) {
  bool old = false, fresh = false;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const uint32_t red = Rgb(b, x, y) >> 16;
      if (red == 0) old = true;
      else if (red == 255) fresh = true;
      else return Shows::Blend;
    }
  return old && !fresh ? Shows::Old : fresh && !old ? Shows::New : Shows::Blend;
}

class RippleTest : public TransitionTest {
 protected:
  TBitmap blend{8, 8, TPixelFormat::pf32bit};
  TBitmap mask{64, 64, TPixelFormat::pf8bit};
  void SetUp() override {
    TransitionTest::SetUp();
    stage->SetRippleBlendPicture(&blend);
    stage->SetFrameWorkMask(&mask);
  }
};

TEST_F(RippleTest, TheWaveRipplesTheOldPictureThenCalmsTheNewOne) {
  const uint32_t start = services.now;
  ASSERT_TRUE(stage->RippleWaveTransition(Call(3, 40), false));
  ASSERT_EQ(shots.size(), 120u + 121u + 1u);
  for (size_t k = 0; k < shots.size() - 1; ++k) {
    EXPECT_EQ(Classify(shots[k]), k < 120 ? Shows::Old : Shows::New) << k;
    EXPECT_EQ(services.presents[k].time, start + 40 * (k + 1)) << k;
  }
  // The first frame of each half has no amplitude; the last is the new
  // picture itself, shown one step after the calm frame.
  EXPECT_EQ(Map(shots[0]), Expect([](int, int) { return false; }));
  EXPECT_EQ(Map(shots[240]), AllNew());
  EXPECT_EQ(Map(shots.back()), AllNew());
  EXPECT_EQ(services.presents.back().time, start + 40 * 242);
  EXPECT_NE(Map(shots[119]), Expect([](int, int) { return false; }));  // rippled
}

TEST_F(RippleTest, TheDissolveRunsItsThreePhasesOnTheClock) {
  const uint32_t start = services.now;
  ASSERT_TRUE(stage->RippleDissolveTransition(Call(3, 40), false));
  uint32_t lastOld = 0, firstBlend = 0, lastBlend = 0;
  for (size_t k = 0; k < shots.size(); ++k) {
    const uint32_t t = services.presents[k].time - start;
    switch (Classify(shots[k])) {
      case Shows::Old: lastOld = t; break;
      case Shows::Blend:
        if (!firstBlend) firstBlend = t;
        lastBlend = t;
        break;
      case Shows::New: break;
    }
  }
  // 2.25 s of the old picture, 4.5 s of the blend (its last frame has the
  // new picture's colours), 2.25 s of the new and the final step; each
  // frame 40 ms, the last of a phase cut to its length.
  const uint32_t end = services.presents.back().time - start;
  EXPECT_NEAR(lastOld, 2250, 40);
  EXPECT_EQ(firstBlend, lastOld + 40);
  EXPECT_NEAR(lastBlend + 40 - lastOld, 4500, 40);
  EXPECT_NEAR(end - (lastBlend + 40), 2250 + 40, 40);
  EXPECT_EQ(Map(shots.back()), AllNew());
  // Between the phases the amplitude peaks near 4 pixels, so no pixel moves
  // farther than the two waves together.
  int farthest = 0;
  for (const TBitmap& s : shots)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int dx = static_cast<int>(Rgb(s, x, y) & 0xFF) - x;
        farthest = std::max(farthest, std::min(std::abs(dx), kW - std::abs(dx)));
      }
  EXPECT_GE(farthest, 4);
  EXPECT_LE(farthest, 8);
}

TEST_F(RippleTest, CharacterLayersOnlyWithNoCharacterShowsTheStillBackground) {
  SetBackground(10, 20, 30);  // the layers' masks are black: nothing shows
  for (bool dissolve : {false, true}) {
    Reset();
    const bool ok = dissolve ? stage->RippleDissolveTransition(Call(1, 40), true)
                             : stage->RippleWaveTransition(Call(1, 40), true);
    ASSERT_TRUE(ok);
    ASSERT_GT(shots.size(), 2u);
    for (size_t k = 0; k + 1 < shots.size(); ++k)
      ASSERT_TRUE(SameColours(shots[k], Solid(kW, kH, 10, 20, 30))) << dissolve << " frame " << k;
    EXPECT_EQ(Map(shots.back()), AllNew()) << dissolve;
  }
}

TEST_F(RippleTest, EveryFrameKeepsItsPixels) {
  // A character on layer A (a soft-edged block of the new picture) over a
  // coded background, for the layers-only runs.
  background = Coded(40);
  stage->rects().backgroundDest = stage->rects().backgroundSource = stage->displayRect();
  layerA = newPic;
  layerAMask = TBitmap(kW, kH, TPixelFormat::pf8bit);
  for (int y = 4; y < 20; ++y)
    for (int x = 6; x < 26; ++x) layerAMask.ScanLine(y)[x] = static_cast<uint8_t>(std::min(255, 40 * (x - 5)));
  stage->rects().layerADest = stage->rects().layerASource = stage->displayRect();
  struct Case {
    bool dissolve, layersOnly;
    uint64_t digest;
  };
  const Case cases[] = {{false, false, 0xdceaa26765256f1d},
                        {false, true, 0xe1218f0de9cec851},
                        {true, false, 0x7fff8cc2780ef727},
                        {true, true, 0x5f9849512e53a0d4}};
  // The same frames by the plain routines and by each level's kernels.
  const bool vectorBefore = MmxAvailable();
  const SimdLevel levelBefore = CurrentSimdLevel();
  for (int road = 0; road < 3; ++road) {
    const SimdLevel level = road == 2 ? SimdLevel::Avx2 : SimdLevel::Sse2;
    if (road > 0 && !SimdLevelSupported(level)) continue;
    SetMmxAvailable(road > 0);
    UseSimdLevel(level);
    for (const Case& c : cases) {
      Reset();
      ASSERT_TRUE(c.dissolve ? stage->RippleDissolveTransition(Call(1, 40), c.layersOnly)
                             : stage->RippleWaveTransition(Call(2, 40), c.layersOnly));
      const uint64_t h = Digest(shots);
      EXPECT_EQ(h, c.digest) << "road " << road << ": " << c.dissolve << c.layersOnly << " digest 0x" << std::hex << h;
    }
  }
  SetMmxAvailable(vectorBefore);
  UseSimdLevel(levelBefore);
}

TEST_F(RippleTest, TheComposePictureLimitsTheOldPicturesRipple) {
  ComposeOverlays compose;
  compose.compose = TBitmap(8, 4, TPixelFormat::pf32bit);
  compose.loaded = true;
  compose.compose.FillRect(compose.compose.BoundsRect(), RGBColor(0, 0, 255));  // blue 255: all shows
  stage->SetOverlays(&compose);
  SetBackground(10, 20, 30);
  ASSERT_TRUE(stage->RippleWaveTransition(Call(1, 40), false));
  // The first frame (no amplitude yet): the old picture inside the 8 x 4
  // area in the middle, the still background around it. The mask moves
  // with the rippled picture, so later frames (amplitude 1 at the second)
  // show old pixels only near the area.
  for (size_t k = 0; k < 2; ++k)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int margin = k == 0 ? 0 : 2;
        const bool near = x >= 12 - margin && x < 20 + margin && y >= 10 - margin && y < 14 + margin;
        const uint32_t v = Rgb(shots[k], x, y);
        if (!near) {
          ASSERT_EQ(v, 0x0A141Eu) << k << " " << x << "," << y;
        } else if (k == 0) {
          ASSERT_EQ(v, Old(x, y)) << x << "," << y;
        }
      }
  stage->SetOverlays(nullptr);
}

TEST_F(RippleTest, DirectionThreeMirrorsBothPhaseCounts) {
  // The shift at each pixel of the 60th frame (amplitude 20 with 3 steps).
  auto shifts = [&](int direction) {
    switches.rippleDirection = direction;
    Reset();
    stage->RippleWaveTransition(Call(3, 1), false);
    std::vector<std::vector<int>> s(kH, std::vector<int>(kW));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) s[y][x] = (static_cast<int>(Rgb(shots[60], x, y) & 0xFF) - x + kW) % kW;
    return s;
  };
  const auto forward = shifts(0), mirrored = shifts(3);
  EXPECT_NE(forward, mirrored);
  for (int i = 1; i < kH; ++i)
    for (int j = 1; j < kW; ++j) ASSERT_EQ(mirrored[i][j], forward[kH - i][kW - j]) << i << "," << j;
  switches.rippleDirection = 0;
}

TEST_F(RippleTest, SkipInAnyPhaseGoesToTheFinalPicture) {
  struct Case {
    bool dissolve;
    size_t at;  // the present after which Space is down
  } cases[] = {{false, 10}, {false, 150}, {true, 5}, {true, 70}, {true, 200}};
  for (const Case& c : cases) {
    Reset();
    services.onPresent = nullptr;
    SetUp();
    SkipAt(c.at);
    ASSERT_TRUE(c.dissolve ? stage->RippleDissolveTransition(Call(3, 40), false)
                           : stage->RippleWaveTransition(Call(3, 40), false));
    ASSERT_EQ(shots.size(), c.at + 1) << c.dissolve << " " << c.at;
    EXPECT_EQ(Map(shots.back()), AllNew()) << c.dissolve << " " << c.at;
    services.keys.clear();
  }
}

TEST_F(RippleTest, AStepCountOfZeroRunsAsOne) {
  ASSERT_TRUE(stage->RippleWaveTransition(Call(0, 10), false));
  EXPECT_EQ(shots.size(), 40u + 41u + 1u);
  Reset();
  const uint32_t start = services.now;
  ASSERT_TRUE(stage->RippleDissolveTransition(Call(0, 10), false));
  EXPECT_NEAR(services.presents.back().time - start, 3000, 30);
}

TEST_F(RippleTest, TheDissolveNeedsItsBlendPicture) {
  stage->SetRippleBlendPicture(nullptr);
  EXPECT_FALSE(stage->RippleDissolveTransition(Call(1, 40), false));
  EXPECT_TRUE(services.presents.empty());
}

TEST_F(RippleTest, TheScreenUpdateRunsTheRipplesForEffects11To14) {
  for (uint32_t effect : {11u, 12u, 13u, 14u}) {
    Reset();
    stage->UpdateScreen(8, effect, 4, TColor{}, false);
    EXPECT_GT(services.presents.size(), 40u) << effect;
  }
}

// --- The layers' ripple animation ------------------------------------------------

class LayerAnimationTest : public TransitionTest {
 protected:
  LayerAnimationSlots slots{};
  // Layer 0 the coded old picture; layer A the coded new one over the left
  // half, its mask opaque on its left half only.
  void SetUp() override {
    TransitionTest::SetUp();
    background = oldPic;
    layerA = newPic;
    layerAMask = TBitmap(kW, kH, TPixelFormat::pf8bit);
    layerAMask.FillRect(TRect{0, 0, kW / 2, kH}, RGBColor(255, 255, 255));
    StageRects& r = stage->rects();
    r.backgroundDest = r.backgroundSource = stage->displayRect();
    r.layerADest = r.layerASource = stage->displayRect();
    for (LayerMotion& m : slots) m.prepared = true;
  }
  // What RippleImage makes of `picture` with `terms`.
  static TBitmap Rippled(const TBitmap& picture, const RippleTerms& terms) {
    TBitmap out(picture.Width(), picture.Height(), picture.PixelFormat());
    TBitmap in = picture;
    DirectBmpControl s{}, d{};
    SurfaceInit(s);
    SurfaceInit(d);
    SurfaceAttachBitmap(s, in, 0, in.Height() - 1);
    SurfaceAttachBitmap(d, out, 0, out.Height() - 1);
    RippleImage(d, out.BoundsRect(), s, in.BoundsRect(), terms);
    SurfaceRelease(s);
    SurfaceRelease(d);
    return out;
  }
};

TEST_F(LayerAnimationTest, DurationZeroAppliesTheEndValuesAtOnce) {
  slots[3].values = {50, 0, 10, 0, 0, 0, 0, 0};  // amplitude 5, frequency 1 across the rows
  slots[3].phase = 5;
  const TBitmap original = background;
  EXPECT_EQ(stage->AnimateLayers(slots, {true, false, false}, 0), 1);
  const TBitmap want = Rippled(original, RippleTerms{5, 0, 1, 0, 0.5, 0, 0, 0, 0, 0.5});
  EXPECT_TRUE(SameColours(background, want));
  EXPECT_FALSE(SameColours(background, original));
  EXPECT_TRUE(SameColours(layerA, newPic));  // not flagged
}

TEST_F(LayerAnimationTest, FramesEvery50MsFromStartToEndValues) {
  slots[0].values = {0, 0, 0, 0, 0, 0, 0, 0};
  slots[3].values = {80, 0, 10, 0, 0, 0, 0, 0};
  const TBitmap original = background;
  const uint32_t start = services.now;
  stage->AnimateLayers(slots, {true, false, false}, 10);  // 100 ms
  // Two frames at 50 and 100 ms, then the composed stage and its present.
  ASSERT_GE(services.presents.size(), 3u);
  EXPECT_EQ(services.presents[0].time, start + 50);
  EXPECT_EQ(services.presents[1].time, start + 100);
  // The first frame is half way: amplitude 4. The background layer's
  // pixels show it (layer A covers only the left half).
  const TBitmap half = Rippled(original, RippleTerms{4, 0, 0.5, 0, 0, 0, 0, 0, 0, 0});
  for (int y = 0; y < kH; ++y)
    for (int x = kW / 2; x < kW; ++x) ASSERT_EQ(Rgb(services.presents[0].pixels, x, y), Rgb(half, x, y));
  EXPECT_TRUE(SameColours(background, Rippled(original, RippleTerms{8, 0, 1, 0, 0, 0, 0, 0, 0, 0})));
}

TEST_F(LayerAnimationTest, ACharacterLayersMaskMovesWithItsPicture) {
  slots[4].values = {60, 0, 0, 0, 0, 0, 0, 0};  // every row 6 pixels along
  TBitmap withAlpha = newPic;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) withAlpha.ScanLine(y)[x * 4 + 3] = layerAMask.ScanLine(y)[x];
  stage->AnimateLayers(slots, {false, true, false}, 0);
  const TBitmap want = Rippled(withAlpha, RippleTerms{6, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(SameColours(layerA, want));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(layerAMask.ScanLine(y)[x], want.ScanLine(y)[x * 4 + 3]) << x;
  EXPECT_EQ(layerAMask.ScanLine(0)[kW - 6], 255);  // wrapped round from the left
  EXPECT_EQ(layerAMask.ScanLine(0)[kW / 2], 0);
  EXPECT_TRUE(SameColours(background, oldPic));
}

TEST_F(LayerAnimationTest, SkipEndsItWithTheEndValues) {
  slots[3].values = {50, 0, 10, 0, 0, 0, 0, 0};
  const TBitmap original = background;
  SkipAt(2);
  stage->AnimateLayers(slots, {true, false, false}, 100);  // a second
  EXPECT_LT(services.presents.size(), 6u);
  EXPECT_TRUE(SameColours(background, Rippled(original, RippleTerms{5, 0, 1, 0, 0, 0, 0, 0, 0, 0})));
}

}  // namespace
}  // namespace zuk::testing
