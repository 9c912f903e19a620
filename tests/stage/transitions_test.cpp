// Presenting steps, the crossfade and the tiled pattern sequence on the
// fake clock, and the composition of the stage.
#include <vector>

#include "stage/stage_fixture.h"

namespace zuk::testing {
namespace {

class CrossfadeTest : public StageFixture {
 protected:
  TBitmap black = Solid(W, H, 0, 0, 0), white = Solid(W, H, 255, 255, 255);
  TransitionCall Call(int steps, int time) {
    return TransitionCall{baseStage, stage->displayRect(), white, black, TransitionTiming{steps, time}};
  }
};

int Weight(int v) { return v < 128 ? v : v + 1; }

TEST_F(CrossfadeTest, StepsDeadlinesAndGreyValues) {
  const uint32_t start = services.now;
  EXPECT_TRUE(stage->CrossfadeTransition(Call(32, 80)));
  ASSERT_EQ(services.presents.size(), 32u);
  for (size_t i = 0; i < 32; ++i) {
    const Presented& p = services.presents[i];
    EXPECT_EQ(p.rect, stage->displayRect());
    // Each step waits for its own deadline: start of the step + 80 ms.
    EXPECT_EQ(p.time, start + 80 * (i + 1)) << i;
    const int alpha = std::min(8 * static_cast<int>(i + 1), 255);
    const uint32_t g = static_cast<uint32_t>((255 * Weight(alpha)) >> 8);
    EXPECT_EQ(Rgb(p.pixels, 3, 3), g | g << 8 | g << 16) << i;
  }
  EXPECT_TRUE(SameColours(services.presents.back().pixels, white));
  EXPECT_TRUE(SameColours(baseStage, white) || Rgb(baseStage, 0, 0) == 0xFFFFFFu);
}

TEST_F(CrossfadeTest, StepCounts) {
  struct Case {
    int n;
    size_t steps;
  };
  for (const Case c : {Case{1, 1}, Case{7, 8}, Case{32, 32}, Case{256, 255}, Case{1000, 255}, Case{0, 1}}) {
    services.presents.clear();
    stage->CrossfadeTransition(Call(c.n, 10));
    EXPECT_EQ(services.presents.size(), c.steps) << c.n;
    EXPECT_TRUE(SameColours(services.presents.back().pixels, white)) << c.n;
  }
}

TEST_F(CrossfadeTest, SkipAtStepKGivesKPlusTwoPresents) {
  switches.waitKeyRelease = 0;
  for (int k : {0, 3, 10}) {
    for (bool enabled : {true, false}) {
      switches.transitionSkipEnabled = enabled;
      services.presents.clear();
      services.keys.clear();
      services.onPresent = [&, k](size_t n) {
        if (n == static_cast<size_t>(k + 1)) services.keys.insert(platform::VK_SPACE);
      };
      stage->CrossfadeTransition(Call(32, 80));
      EXPECT_EQ(services.presents.size(), enabled ? static_cast<size_t>(k + 2) : 32u) << k;
      EXPECT_TRUE(SameColours(services.presents.back().pixels, white)) << k;
    }
  }
  services.onPresent = nullptr;
}

TEST_F(CrossfadeTest, SkipByMouseWaitsForTheReleaseWithoutRunningTheEngine) {
  switches.transitionSkipEnabled = 1;
  for (bool wait : {true, false}) {
    switches.waitButtonRelease = wait;
    services.presents.clear();
    services.processed = 0;
    services.sleeps = 0;
    services.onPresent = [&](size_t n) {
      if (n == 1) {
        services.keys.insert(platform::VK_LBUTTON);
        services.releaseAtPump = services.pumped + 1500;
      }
    };
    stage->CrossfadeTransition(Call(32, 80));
    EXPECT_EQ(services.presents.size(), 2u);
    // Released only after the wait's polls (which sleep after the first
    // 1001); events are pumped, never handed to the engine.
    EXPECT_EQ(services.keys.empty(), wait) << wait;
    EXPECT_EQ(services.sleeps > 0, wait) << wait;
    EXPECT_EQ(services.processed, 0);
    services.keys.clear();
    services.releaseAtPump = -1;
  }
  services.onPresent = nullptr;
}

TEST_F(CrossfadeTest, HeldSpaceEndsOneTransitionOnly) {
  switches.transitionSkipEnabled = 1;  // waitKeyRelease is on by default
  services.onPresent = [&](size_t n) {
    if (n == 1) {
      services.keys.insert(platform::VK_SPACE);
      services.releaseAtPump = services.pumped + 20;
    }
  };
  stage->CrossfadeTransition(Call(32, 80));
  EXPECT_EQ(services.presents.size(), 2u);
  EXPECT_TRUE(services.keys.empty());
  services.onPresent = nullptr;
  services.presents.clear();
  stage->CrossfadeTransition(Call(32, 80));
  EXPECT_EQ(services.presents.size(), 32u);
}

// The clock turns over every 49.7 days: a wait across the turn lasts its
// time, neither ending at once nor running until the clock comes round.
TEST_F(StageFixture, PresentStageWaitLastsItsTimeAcrossTheClocksTurn) {
  services.now = 0xFFFFFFF0u;
  stage->PresentStageWait(false, stage->displayRect(), 0xFFFFFFF0u + 0x20u);
  EXPECT_EQ(services.now, 0x10u);
}

TEST_F(StageFixture, PresentStageWaitProcessesMessagesOnlyWithTimeToSpare) {
  const uint32_t t0 = services.now;
  stage->PresentStageWait(false, stage->displayRect(), t0 + 50);
  EXPECT_EQ(services.processed, 0);
  EXPECT_GE(services.pumped, 50);
  EXPECT_EQ(services.now, t0 + 50);
  const uint32_t t1 = services.now;
  stage->PresentStageWait(false, stage->displayRect(), t1 + 150);
  EXPECT_EQ(services.processed, 50);  // while more than 100 ms were left
  EXPECT_EQ(services.now, t1 + 150);
  // No deadline, or one already past: no wait at all.
  const uint32_t t2 = services.now;
  stage->PresentStageWait(false, stage->displayRect(), 0);
  stage->PresentStageWait(false, stage->displayRect(), t2 - 5);
  EXPECT_EQ(services.now, t2);
  EXPECT_EQ(services.presents.size(), 4u);
}

TEST_F(StageFixture, PresentStageWaitWithSecondRectPresentsBoth) {
  const TRect a{0, 0, 8, 8}, b{20, 20, 30, 30};
  stage->PresentStageWait(true, a, 0, &b);
  ASSERT_EQ(services.presents.size(), 2u);
  EXPECT_EQ(services.presents[0].rect, a);
  EXPECT_EQ(services.presents[1].rect, b);
}

TEST(IntersectRects, TouchingEdgesDoNotMeet) {
  TRect out{1, 2, 3, 4};
  EXPECT_FALSE(IntersectRects(&out, TRect{0, 0, 10, 10}, TRect{10, 0, 20, 10}));
  EXPECT_EQ(out, (TRect{0, 0, 0, 0}));
  EXPECT_TRUE(IntersectRects(&out, TRect{0, 0, 10, 10}, TRect{5, -5, 20, 6}));
  EXPECT_EQ(out, (TRect{5, 0, 10, 6}));
  EXPECT_TRUE(IntersectRects(nullptr, TRect{0, 0, 2, 2}, TRect{1, 1, 3, 3}));
}

// A 1-bit pattern of 16 stages, 8 x 16 tiles: stage u shows the new picture
// in its first u rows and keeps the old one below.
std::vector<uint8_t> RowPattern(int stages, int rows) {
  std::vector<uint8_t> p(kDissolveHeaderSize, 0);
  p[0] = kDissolveFormat;
  p[1] = 0;
  p[76] = static_cast<uint8_t>(rows);
  p[77] = 1;
  p[78] = static_cast<uint8_t>(stages);
  p[79] = static_cast<uint8_t>(stages >> 8);
  for (int u = 0; u < stages; ++u)
    for (int r = 0; r < rows; ++r) p.push_back(r < u ? 0x00 : 0xFF);
  return p;
}

int NewRows(const TBitmap& picture, int rows) {
  int n = 0;
  for (int r = 0; r < rows; ++r) n += Rgb(picture, 0, r) == 0xFFFFFFu;
  return n;
}

TEST_F(CrossfadeTest, TiledSequenceShowsTheStagesOfItsStride) {
  DissolvePatternTable table;
  ASSERT_TRUE(table.Append(RowPattern(16, 16)));
  stage->SetDissolvePatterns(&table);
  EXPECT_TRUE(stage->TiledPatternSequence(Call(5, 40), 0));
  std::vector<int> shown;
  for (const Presented& p : services.presents) shown.push_back(NewRows(p.pixels, 16));
  // Stages 2, 5, 8, 11, 14, 15, then the final picture.
  EXPECT_EQ(shown, (std::vector<int>{2, 5, 8, 11, 14, 15, 16}));
  EXPECT_TRUE(SameColours(services.presents.back().pixels, white));
  services.presents.clear();
  EXPECT_TRUE(stage->TiledPatternSequence(Call(40, 40), 0));  // N above the stage count: every stage
  EXPECT_EQ(services.presents.size(), 17u);
}

TEST_F(CrossfadeTest, TiledSequenceRefusesBadPatterns) {
  DissolvePatternTable table;
  stage->SetDissolvePatterns(&table);
  EXPECT_FALSE(stage->TiledPatternSequence(Call(5, 40), 0));
  stage->SetDissolvePatterns(nullptr);
  EXPECT_FALSE(stage->TiledPatternSequence(Call(5, 40), 0));
  TBitmap grey(W, H, TPixelFormat::pf8bit);
  ASSERT_TRUE(table.Append(RowPattern(16, 16)));
  stage->SetDissolvePatterns(&table);
  EXPECT_FALSE(stage->TiledPatternSequence(
      TransitionCall{baseStage, stage->displayRect(), grey, black, TransitionTiming{5, 40}}, 0));
  EXPECT_TRUE(services.presents.empty());
}

// --- Composition --------------------------------------------------------------

TEST_F(StageFixture, ComposeOrdersTheLayersByLayerBFirst) {
  SetBackground(10, 10, 10);
  stage->ResetWorkBuffers(3, 8, 8, std::nullopt, std::nullopt);
  stage->ResetWorkBuffers(4, std::nullopt, std::nullopt, 8, 8);
  layerA.FillRect(layerA.BoundsRect(), RGBColor(255, 0, 0));
  layerB.FillRect(layerB.BoundsRect(), RGBColor(0, 0, 255));
  layerAMask.FillRect(layerAMask.BoundsRect(), RGBColor(255, 255, 255));
  layerBMask.FillRect(layerBMask.BoundsRect(), RGBColor(255, 255, 255));
  stage->rects().layerADest = TRect{0, 0, 8, 8};
  stage->rects().layerBDest = TRect{4, 0, 12, 8};
  TBitmap out(W, H, TPixelFormat::pf32bit);
  stage->ComposeStage(out);
  EXPECT_EQ(Rgb(out, 6, 2), 0x0000FFu);   // B above A: blue
  EXPECT_EQ(Rgb(out, 1, 2), 0xFF0000u);   // only A: red
  EXPECT_EQ(Rgb(out, 20, 20), 0x0A0A0Au);
  params.layerBFirst = true;
  stage->ComposeStage(out);
  EXPECT_EQ(Rgb(out, 6, 2), 0xFF0000u);   // A above B
}

TEST_F(StageFixture, ComposeFillsMarginsOnlyWhenTheBackgroundMoved) {
  background = Solid(16, 16, 0, 255, 0);
  TBitmap out = Solid(W, H, 9, 9, 9);
  stage->rects().backgroundDest = stage->rects().backgroundSource = TRect{0, 0, 16, 16};
  stage->ComposeStage(out);
  EXPECT_EQ(Rgb(out, 40, 40), 0x090909u);  // left as it was
  stage->rects().backgroundDest = TRect{10, 10, 26, 26};
  stage->ComposeStage(out);
  EXPECT_EQ(Rgb(out, 40, 40), 0u);
  EXPECT_EQ(Rgb(out, 5, 5), 0u);
  EXPECT_EQ(Rgb(out, 12, 12), 0x00FF00u);
}

TEST_F(StageFixture, ResetWorkBuffersSizes) {
  Make(640, 480);
  layerB = TBitmap(100, 100, TPixelFormat::pf32bit);
  stage->ResetWorkBuffers(4, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(layerB.Width(), 100);
  EXPECT_EQ(layerB.Height(), 100);
  layerB = TBitmap(800, 600, TPixelFormat::pf32bit);
  stage->ResetWorkBuffers(6, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(layerB.Width(), 320);
  EXPECT_EQ(layerB.Height(), 240);
  EXPECT_EQ(layerBMask.Width(), 320);
  stage->ResetWorkBuffers(5, 101, 50, std::nullopt, std::nullopt);
  EXPECT_EQ(layerA.Width(), 104);
  EXPECT_EQ(layerA.Height(), 52);
  EXPECT_EQ(stage->rects().layerADest, (TRect{0, 0, 104, 52}));
  stage->ResetWorkBuffers(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(layerA.Width(), 640);
  stage->ResetWorkBuffers(7, 8, 8, 8, 8);  // not a layer: nothing
  EXPECT_EQ(layerA.Width(), 640);
}

TEST_F(StageFixture, SmallWorkBuffersGrowToTheStage) {
  // A stage larger than the buffers it is given must not be overrun.
  work = TBitmap(16, 16, TPixelFormat::pf32bit);
  baseStage = TBitmap(8, 8, TPixelFormat::pf32bit);
  Make(200, 150);
  EXPECT_GE(work.Width(), 200);
  EXPECT_GE(baseStage.Height(), 150);
  SetBackground(1, 2, 3);
  EXPECT_TRUE(stage->UpdateScreen(8, 0, 4, RGBColor(0, 0, 0), false));
  EXPECT_EQ(services.presents.back().rect, (TRect{0, 0, 200, 150}));
}

}  // namespace
}  // namespace zuk::testing

namespace zuk::testing {
namespace {

// An 8-bit pattern of 4 stages over a 2 x 1 tile: stage u weighs column 0
// by 85 u and column 1 by 255 - 85 u.
TEST_F(CrossfadeTest, TiledSequenceBlendsByEightBitTiles) {
  std::vector<uint8_t> p(kDissolveHeaderSize, 0);
  p[0] = kDissolveFormat;
  p[1] = 1;
  p[76] = 1;
  p[77] = 2;
  p[78] = 4;
  for (int u = 0; u < 4; ++u) {
    p.push_back(static_cast<uint8_t>(85 * u));
    p.push_back(static_cast<uint8_t>(255 - 85 * u));
  }
  DissolvePatternTable table;
  ASSERT_TRUE(table.Append(p));
  stage->SetDissolvePatterns(&table);
  EXPECT_TRUE(stage->TiledPatternSequence(Call(4, 10), 0));
  ASSERT_EQ(services.presents.size(), 5u);
  for (int u = 0; u < 4; ++u) {
    const uint32_t g0 = static_cast<uint32_t>((255 * Weight(85 * u)) >> 8);
    const uint32_t g1 = static_cast<uint32_t>((255 * Weight(255 - 85 * u)) >> 8);
    EXPECT_EQ(Rgb(services.presents[u].pixels, 2, 0), g0 * 0x010101u) << u;
    EXPECT_EQ(Rgb(services.presents[u].pixels, 3, 5), g1 * 0x010101u) << u;
  }
}

}  // namespace
}  // namespace zuk::testing

namespace zuk::testing {
namespace {

class MergeTest : public StageFixture {
 protected:
  TBitmap frameMask{1152, 1152, TPixelFormat::pf8bit};
  void SetUp() override {
    StageFixture::SetUp();
    stage->SetFrameWorkMask(&frameMask);
    SetBackground(0, 255, 0);
    // Layer A: red 8 x 8 at (0, 0); layer B: blue 8 x 8 at (4, 0), both opaque.
    stage->ResetWorkBuffers(3, 8, 8, std::nullopt, std::nullopt);
    stage->ResetWorkBuffers(4, std::nullopt, std::nullopt, 8, 8);
    layerA.FillRect(layerA.BoundsRect(), RGBColor(255, 0, 0));
    layerB.FillRect(layerB.BoundsRect(), RGBColor(0, 0, 255));
    layerAMask.FillRect(layerAMask.BoundsRect(), RGBColor(255, 255, 255));
    layerBMask.FillRect(layerBMask.BoundsRect(), RGBColor(255, 255, 255));
    stage->rects().layerBDest = TRect{4, 0, 12, 8};
  }
};

TEST_F(MergeTest, OverlayLayersBakeIntoLayerA) {
  TBitmap before(W, H, TPixelFormat::pf32bit), after(W, H, TPixelFormat::pf32bit);
  stage->ComposeStage(before);
  stage->MergeOverlayLayers(true);
  EXPECT_EQ(stage->rects().layerADest, stage->displayRect());
  stage->ComposeStage(after);
  EXPECT_TRUE(SameColours(before, after));
  EXPECT_EQ(Rgb(layerA, 10, 2), 0x0000FFu);
  EXPECT_EQ(layerAMask.GetPixel(20, 20), PixelValue{0});  // nothing there: transparent
  TBitmap mask(W, H, TPixelFormat::pf8bit);
  stage->BuildOverlayMask(mask);
  EXPECT_EQ(static_cast<uint32_t>(mask.GetPixel(1, 1)) & 0xFF, 255u);
  EXPECT_EQ(static_cast<uint32_t>(mask.GetPixel(30, 30)) & 0xFF, 0u);
}

TEST_F(MergeTest, LayersIntoBaseKeepTheFrameAndGrowTheBackground) {
  background = Solid(W, H, 0, 255, 0);
  stage->rects().backgroundDest = Bounds(-50, 0, W, H);  // partly off screen
  stage->rects().backgroundSource = TRect{0, 0, W, H};
  TBitmap before(W, H, TPixelFormat::pf32bit), after(W, H, TPixelFormat::pf32bit);
  stage->ComposeStage(before);
  EXPECT_TRUE(stage->MergeLayersIntoBase());
  EXPECT_EQ(stage->rects().backgroundDest, (TRect{-50, 0, W, H}));
  EXPECT_EQ(background.Width(), W + 50);
  stage->ComposeStage(after);
  EXPECT_TRUE(SameColours(before, after));
  EXPECT_EQ(Rgb(background, 5, 5), 0x00FF00u);  // the off-screen strip is kept
}

TEST_F(StageFixture, EffectCellsAndFilledRectPreview) {
  EXPECT_TRUE(stage->AllocEffectCells(642, 481));
  EXPECT_EQ(stage->effectCells().columns, 160);
  EXPECT_EQ(stage->effectCells().rows, 120);
  EXPECT_EQ(stage->effectCells().bytes.size(), 160u * 120u * 16u);
  baseStage.FillRect(baseStage.BoundsRect(), RGBColor(0, 0, 0));
  stage->PresentFilledRect(10, 10, 8, 4, RGBColor(255, 255, 255), 255);
  ASSERT_EQ(services.presents.size(), 1u);
  EXPECT_EQ(services.presents[0].rect, (TRect{10, 10, 18, 14}));
  EXPECT_EQ(Rgb(services.presents[0].pixels, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(Rgb(baseStage, 12, 12), 0u);  // the stage stays
}

// The colour-filter fade through the screen update: sub-kind 0 ends on the
// filtered stage, any other sub-kind on the stage itself, starting from its
// filtered copy.
class TintScreenTest : public StageFixture {};

TEST_F(TintScreenTest, PresetsAndSubKindsThroughTheUpdate) {
  struct Case {
    uint32_t effect;
    int sub;
    uint32_t final;  // BaseStage afterwards, RGB
  };
  const auto rgb = [](uint8_t r, uint8_t g, uint8_t b) { return Rgb(Solid(1, 1, r, g, b), 0, 0); };
  const Case cases[] = {
      {0, 0, rgb(83, 83, 83)},  {1, 0, rgb(82, 77, 69)},  {2, 0, rgb(135, 56, 38)},
      {1, 1, rgb(200, 40, 10)}, {77, 0, rgb(83, 83, 83)},
  };
  for (const Case& c : cases) {
    SetBackground(200, 40, 10);
    services.presents.clear();
    EXPECT_TRUE(stage->UpdateScreen(32 + c.sub, c.effect, 0, RGBColor(0, 0, 0), false)) << c.effect;
    ASSERT_EQ(services.presents.size(), 32u) << c.effect;
    EXPECT_EQ(Rgb(baseStage, 5, 7), c.final) << c.effect << " " << c.sub;
    EXPECT_EQ(Rgb(services.presents.back().pixels, 5, 7), c.final) << c.effect << " " << c.sub;
    if (c.sub != 0) {
      // The fade starts next to the filtered copy, not the old screen.
      const uint32_t first = Rgb(services.presents.front().pixels, 5, 7);
      const int want[3] = {69, 77, 82};  // blue, green, red
      for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(static_cast<int>((first >> (8 * ch)) & 0xFF), want[ch], 4) << ch;
    }
  }
}

TEST_F(TintScreenTest, ObjectLayerRecomposeStaysFiltered) {
  // The object layer in the stage recomposes it after the transition; a
  // fade that ends filtered must not end on the unfiltered recompose.
  switches.objectLayerStageMode = 2;
  // An object layer that is shown and draws nothing.
  struct Visible final : NoStageOverlays {
    bool ObjectLayerVisible() override { return true; }
  } overlays;
  stage->SetOverlays(&overlays);
  SetBackground(200, 40, 10);
  EXPECT_TRUE(stage->UpdateScreen(32, 1, 0, RGBColor(0, 0, 0), false));
  EXPECT_EQ(Rgb(baseStage, 5, 7), Rgb(Solid(1, 1, 82, 77, 69), 0, 0));
  // A later plain update shows the stage unfiltered again.
  EXPECT_TRUE(stage->UpdateScreen(0, 0, 0, RGBColor(0, 0, 0), false));
  EXPECT_EQ(Rgb(baseStage, 5, 7), Rgb(Solid(1, 1, 200, 40, 10), 0, 0));
}

}  // namespace
}  // namespace zuk::testing
