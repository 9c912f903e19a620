// The alpha-fade pattern dissolves on the coded pictures: every pixel on the
// stage tells which picture it shows, and a pattern of 16 x 12 frames (half
// the stage) decides where.
#include <gtest/gtest.h>

#include <vector>

#include "raster/blend_weights.h"
#include "raster/effects.h"
#include "raster/pattern_blends.h"
#include "stage/transition_fixture.h"

namespace zuk::testing {
namespace {

class AlphaFadeTest : public TransitionTest {
 protected:
  static constexpr int kFw = kW / 2, kFh = kH / 2;
  ComposeOverlays overlays;
  AlphaFadePattern pattern;

  void SetUp() override {
    TransitionTest::SetUp();
    ASSERT_TRUE(BuildEffectTables());
    Attach();
  }
  void Attach() {
    overlays.alphaFadeLoaded = true;
    stage->SetOverlays(&overlays);
    stage->SetAlphaFadePattern(&pattern);
  }
  // A pattern of `frames` (each kFw x kFh) played one per step, or in the
  // order of `steps`.
  void Load(const std::vector<std::vector<uint8_t>>& frames, std::vector<uint8_t> steps = {}, int fw = kFw,
            int fh = kFh) {
    const size_t frameSize = size_t(fw) * size_t(fh);
    ASSERT_TRUE(pattern.Allocate(kAlphaFadeHeadSize + frameSize * frames.size()));
    for (size_t k = 0; k < frames.size(); ++k)
      std::copy(frames[k].begin(), frames[k].end(), pattern.frames() + k * frameSize);
    if (steps.empty())
      for (size_t k = 0; k < frames.size(); ++k) steps.push_back(static_cast<uint8_t>(k));
    AlphaFadeHead head;
    head.stepCount = static_cast<uint32_t>(steps.size());
    head.width = static_cast<uint32_t>(fw);
    head.height = static_cast<uint32_t>(fh);
    head.frameSize = static_cast<uint32_t>(frameSize);
    std::copy(steps.begin(), steps.end(), head.steps.begin());
    pattern.SetHead(head);
  }
  static std::vector<uint8_t> Flat(uint8_t v, int fw = kFw, int fh = kFh) {
    return std::vector<uint8_t>(size_t(fw) * size_t(fh), v);
  }
  // The times of the presents, counted from `start`.
  std::vector<uint32_t> Times(uint32_t start) const {
    std::vector<uint32_t> t;
    for (const Presented& p : services.presents) t.push_back(p.time - start);
    return t;
  }
};

TEST_F(AlphaFadeTest, HardDissolveStepsTakeTheStepTimeOfTheWholeStepValue) {
  struct Case {
    int n, t;
    uint32_t step;  // ms
  } const cases[] = {
      {16, 80, 80},
      {300, 80, 1280},  // N counts as 256
  };
  Load({Flat(0), Flat(64), Flat(128), Flat(255)});
  for (const Case& c : cases) {
    Reset();
    const uint32_t start = services.now;
    EXPECT_TRUE(stage->PatternDissolveHard(Call(c.n, c.t)));
    const std::vector<uint32_t> expected = {c.step, 2 * c.step, 3 * c.step, 4 * c.step, 4 * c.step};
    EXPECT_EQ(Times(start), expected) << "N " << c.n;
    EXPECT_EQ(Map(shots.back()), AllNew());
  }
}

TEST_F(AlphaFadeTest, HardStepBlendsEachTwoByTwoBlockByItsFrameWeight) {
  // Weights 0, 128 and 255 show the old picture, red 128 and the new one.
  for (const auto& [weight, red] : {std::pair{0, 0}, std::pair{128, 128}, std::pair{255, 255}}) {
    Load({Flat(static_cast<uint8_t>(weight))});
    Reset();
    stage->PatternDissolveHard(Call(16, 10));
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(Rgb(shots[0], 5, 7), (uint32_t(red) << 16) | (7u << 8) | 5u) << "weight " << weight;
  }
  // A different weight in every frame byte: each covers one 2 x 2 block.
  std::vector<uint8_t> frame(size_t(kFw) * kFh);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 37);
  Load({frame});
  Reset();
  stage->PatternDissolveHard(Call(16, 10));
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int w = BlendWeight(frame[size_t(x / 2 + kFw * (y / 2))]);
      wrong += Rgb(shots[0], x, y) != (uint32_t(BlendByte(255, 0, w)) << 16 | uint32_t(y) << 8 | uint32_t(x));
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(AlphaFadeTest, SoftDissolveSubStepsAndTheWashFadingOff) {
  Load({Flat(0), Flat(64), Flat(128), Flat(255)});
  // N 16: 2 sub-steps of ((80 x 16) >> 4) x 2 / 3 / 2 = 26 ms a pattern step,
  // then 15 levels of 2 sub-steps, only the first of each waiting.
  uint32_t start = services.now;
  EXPECT_TRUE(stage->PatternDissolveSoft(Call(16, 80), false, 1));
  std::vector<uint32_t> expected;
  for (uint32_t i = 1; i <= 8; ++i) expected.push_back(26 * i);
  for (uint32_t level = 1; level <= 15; ++level) expected.insert(expected.end(), 2, 26 * (8 + level));
  expected.push_back(26 * 23);
  EXPECT_EQ(Times(start), expected);
  EXPECT_EQ(Map(shots.back()), AllNew());
  // N 7: N >> 3 is raised to one sub-step a pattern step.
  Reset();
  start = services.now;
  stage->PatternDissolveSoft(Call(7, 80), false, 1);
  EXPECT_EQ(services.presents.size(), 4u + 15u + 1u);
  EXPECT_EQ(services.presents[0].time - start, 23u);  // (80 x 7 >> 4) x 2 / 3
}

TEST_F(AlphaFadeTest, WashRowsTakeTheRampEntryOfThePhaseInEitherDirection) {
  Load({Flat(255)});
  const RainbowEntry* ramp = RainbowRamp();
  struct Case {
    int direction;
    int row0, row1;  // ramp entries of rows 0 and 1 in the first sub-step
  } const cases[] = {{1, 0, 1}, {-1, 124, 125}};
  for (const Case& c : cases) {
    Reset();
    stage->PatternDissolveSoft(Call(8, 10), false, c.direction);
    for (const auto& [row, entry] : {std::pair{0, c.row0}, std::pair{1, c.row1}}) {
      const RainbowEntry& k = ramp[entry];
      const uint32_t want = uint32_t(ScreenByte(255, int(k.red))) << 16 | uint32_t(ScreenByte(row, int(k.green))) << 8 |
                            ScreenByte(3, int(k.blue));
      EXPECT_EQ(Rgb(shots[0], 3, row), want) << "direction " << c.direction << " row " << row;
    }
  }
}

TEST_F(AlphaFadeTest, ChangedPixelsOnlyLeavesEqualPixelsAsTheyAreInEveryStep) {
  // The right half of the new picture equals the old one; the work picture
  // holds stale bytes that must never show.
  for (int y = 0; y < kH; ++y)
    for (int x = kW / 2; x < kW; ++x) newPic.SetPixel(x, y, oldPic.GetPixel(x, y));
  work.FillRect(work.BoundsRect(), RGBColor(9, 9, 9));
  Load({Flat(128), Flat(255)});
  stage->PatternDissolveSoft(Call(16, 10), true, 1);
  ASSERT_EQ(shots.size(), 2u * 2 + 15 * 2 + 1);
  int stale = 0, unwashed = 0;
  for (const TBitmap& s : shots)
    for (int y = 0; y < kH; ++y) {
      for (int x = kW / 2; x < kW; ++x) stale += Rgb(s, x, y) != Old(x, y);
      unwashed += Rgb(s, 0, y) == New(0, y) || Rgb(s, 0, y) == Old(0, y);
    }
  EXPECT_EQ(stale, 0);
  // The changed half is washed (neither picture plainly) until the end.
  EXPECT_EQ(unwashed, kH);
}

TEST_F(AlphaFadeTest, OddStageSizeTakesTheFramesLastColumnAndRow) {
  Make(kW + 1, kH + 1);
  oldPic = Solid(kW + 1, kH + 1, 0, 0, 0);
  newPic = Solid(kW + 1, kH + 1, 255, 255, 255);
  baseStage.FillRect(baseStage.BoundsRect(), RGBColor(0, 0, 0));
  Attach();
  // Only the frame's last column and last row show the new picture.
  std::vector<uint8_t> frame = Flat(0);
  for (int y = 0; y < kFh; ++y) frame[size_t(y * kFw + kFw - 1)] = 255;
  for (int x = 0; x < kFw; ++x) frame[size_t((kFh - 1) * kFw + x)] = 255;
  Load({frame});
  shots.clear();
  services.onPresent = [this](size_t) {
    TBitmap s(kW + 1, kH + 1, TPixelFormat::pf32bit);
    s.CopyRect(s.BoundsRect(), baseStage, s.BoundsRect());
    shots.push_back(std::move(s));
  };
  stage->PatternDissolveHard(TransitionCall{baseStage, stage->displayRect(), newPic, oldPic, TransitionTiming{16, 10}});
  ASSERT_EQ(shots.size(), 2u);
  for (const auto& [x, y, isNew] : {std::tuple{32, 5, true}, std::tuple{30, 5, true}, std::tuple{29, 5, false},
                                    std::tuple{5, 24, true}, std::tuple{32, 24, true}, std::tuple{5, 21, false}})
    EXPECT_EQ(Rgb(shots[0], x, y), isNew ? 0xFFFFFFu : 0u) << x << ", " << y;
}

TEST_F(AlphaFadeTest, WithoutALoadedPatternTheDissolvesCrossfade) {
  Load({Flat(255)});
  overlays.alphaFadeLoaded = false;
  stage->PatternDissolveHard(Call(16, 10));
  EXPECT_EQ(services.presents.size(), 16u);
  Reset();
  stage->PatternDissolveSoft(Call(16, 10), false, -1);
  EXPECT_EQ(services.presents.size(), 16u);
  // A head that names frames past the buffer is not played either.
  overlays.alphaFadeLoaded = true;
  Load({Flat(255)}, {0, 3});
  Reset();
  stage->PatternDissolveHard(Call(16, 10));
  EXPECT_EQ(services.presents.size(), 16u);
}

}  // namespace
}  // namespace zuk::testing
