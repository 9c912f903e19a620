// The band, checker, comb and interleave wipes, the soft gradient wipe and
// the banded pattern dissolve, step by step on 32 x 24 pictures.
#include <random>

#include "raster/blend_weights.h"
#include "stage/transition_fixture.h"

namespace zuk::testing {
namespace {

using Wipe = bool (Stage::*)(const TransitionCall&, int);

struct StepCase {
  const char* what;
  Wipe wipe;
  int direction;
  int n;
  size_t presents;      // steps and the final picture
  size_t step;          // the step checked
  bool (*isNew)(int x, int y);  // after that step
};

TEST_F(TransitionTest, WipeSteps) {
  const StepCase cases[] = {
      // Bands of 5: 5 steps; downward the first band is rows 0-4, upward
      // rows 19-23; columns from the left or the right.
      {"band down", &Stage::BandWipeTransition, 1, 5, 6, 0, [](int, int y) { return y < 5; }},
      {"band down, last", &Stage::BandWipeTransition, 1, 5, 6, 4, [](int, int) { return true; }},
      {"band up", &Stage::BandWipeTransition, 0, 5, 6, 1, [](int, int y) { return y >= 14; }},
      {"band right", &Stage::BandWipeTransition, 3, 20, 5, 0, [](int x, int) { return x < 8; }},
      {"band left", &Stage::BandWipeTransition, 2, 0, 33, 0, [](int x, int) { return x == 31; }},
      // Cells of 4: line j of the odd cells in pass 0, of the even cells
      // in pass 1 from the other side.
      {"checker down, step 1", &Stage::CheckerWipeTransition, 1, 4, 9, 1,
       [](int x, int y) { return ((x / 4 + y / 4) & 1) && y % 4 <= 1; }},
      {"checker, end of pass 0", &Stage::CheckerWipeTransition, 1, 4, 9, 3,
       [](int x, int y) { return ((x / 4 + y / 4) & 1) != 0; }},
      {"checker, pass 1 from below", &Stage::CheckerWipeTransition, 1, 4, 9, 4,
       [](int x, int y) { return ((x / 4 + y / 4) & 1) || y % 4 == 3; }},
      {"checker right", &Stage::CheckerWipeTransition, 3, 4, 9, 0,
       [](int x, int y) { return ((x / 4 + y / 4) & 1) && x % 4 == 0; }},
      // Teeth of 8, bands of 2, 12 steps: tooth 0 fills upward for code 0.
      {"comb code 0", &Stage::CombWipeTransition, 0, 2, 13, 0,
       [](int x, int y) { return ((x / 8) & 1) ? y < 2 : y >= 22; }},
      {"comb code 3", &Stage::CombWipeTransition, 3, 2, 17, 1,
       [](int x, int y) { return ((y / 8) & 1) ? x >= 28 : x < 4; }},
      // Bands of 4, six of them: the outer two first, each step presenting
      // both bands.
      {"interleave rows", &Stage::InterleaveWipeTransition, 1, 4, 7, 1,
       [](int, int y) { return y < 4 || y >= 20; }},
      {"interleave rows, step 2", &Stage::InterleaveWipeTransition, 0, 4, 7, 3,
       [](int, int y) { return y < 4 || y >= 20 || (y >= 8 && y < 16); }},
      // 16 > 24 / 4: bands of 12, one step.
      {"interleave wide bands", &Stage::InterleaveWipeTransition, 1, 16, 3, 1, [](int, int) { return true; }},
      {"interleave columns", &Stage::InterleaveWipeTransition, 3, 4, 9, 1,
       [](int x, int) { return x < 4 || x >= 28; }},
  };
  for (const StepCase& c : cases) {
    Reset();
    EXPECT_TRUE(((*stage).*c.wipe)(Call(c.n, 10), c.direction)) << c.what;
    ASSERT_EQ(shots.size(), c.presents) << c.what;
    EXPECT_EQ(Map(shots[c.step]), Expect(c.isNew)) << c.what;
    EXPECT_EQ(Map(shots.back()), AllNew()) << c.what;
  }
}

TEST_F(TransitionTest, WipesWithoutADirectionShowTheNewPicture) {
  for (Wipe wipe : {&Stage::BandWipeTransition, &Stage::CombWipeTransition, &Stage::InterleaveWipeTransition,
                    &Stage::GradientWipeTransition}) {
    Reset();
    EXPECT_TRUE(((*stage).*wipe)(Call(4, 10), 5));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(Map(shots[0]), AllNew());
  }
  // The checker wipe shows its 2N steps unchanged.
  Reset();
  stage->CheckerWipeTransition(Call(3, 10), 6);
  ASSERT_EQ(shots.size(), 7u);
  EXPECT_EQ(Map(shots[5]), Expect([](int, int) { return false; }));
}

TEST_F(TransitionTest, BandWipePresentsTheBandAlone) {
  stage->BandWipeTransition(Call(7, 3), 0);
  // 24 rows in bands of 7 from the bottom: 17-23, 10-16, 3-9, then 0-2.
  ASSERT_EQ(services.presents.size(), 5u);
  EXPECT_EQ(services.presents[0].rect, (TRect{0, 17, kW, 24}));
  EXPECT_EQ(services.presents[3].rect, (TRect{0, 0, kW, 3}));
  EXPECT_EQ(services.presents[3].time, 1000u + 4 * 3);
  EXPECT_EQ(services.presents[4].rect, stage->displayRect());
}

TEST_F(TransitionTest, CheckerStepsLastAtLeastEightMilliseconds) {
  stage->CheckerWipeTransition(Call(2, 5), 1);
  ASSERT_EQ(services.presents.size(), 5u);
  EXPECT_EQ(services.presents[3].time, 1000u + 4 * 8);
}

TEST_F(TransitionTest, SkipEndsAWipeOnTheNewPicture) {
  SkipAt(2);
  stage->CombWipeTransition(Call(2, 10), 1);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(Map(shots[2]), AllNew());
}

uint32_t Blend(uint32_t to, uint32_t from, int grey) {
  const int w = BlendWeight(static_cast<uint8_t>(grey));
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8)
    out |= static_cast<uint32_t>((((to >> s) & 255) * w + ((from >> s) & 255) * (256 - w)) >> 8) << s;
  return out;
}

TEST_F(TransitionTest, GradientWipeBlendsBandsThroughTheRamp) {
  // N = 2: a ramp of 32 positions, value 255 - 8p falling downward; bands
  // 0-15 and 16-23; 2 + 2 + 1 steps.
  EXPECT_TRUE(stage->GradientWipeTransition(Call(2, 10), 1));
  ASSERT_EQ(shots.size(), 6u);
  // Step 0: band 0 at ramp positions 16 + k.
  for (int y : {0, 5, 15}) EXPECT_EQ(Rgb(shots[0], 3, y), Blend(New(3, y), Old(3, y), 255 - 8 * (16 + y))) << y;
  EXPECT_EQ(Rgb(shots[0], 3, 16), Old(3, 16));
  // Step 1: band 0 at positions k, band 1 at 16 + k.
  EXPECT_EQ(Rgb(shots[1], 3, 4), Blend(New(3, 4), Old(3, 4), 255 - 8 * 4));
  EXPECT_EQ(Rgb(shots[1], 3, 17), Blend(New(3, 17), Old(3, 17), 255 - 8 * 17));
  // Step 2: band 0 is new; the span presented is both bands.
  EXPECT_EQ(Map(shots[2])[3], std::string(kW, 'N'));
  EXPECT_EQ(services.presents[1].rect, (TRect{0, 0, kW, kH}));
  EXPECT_EQ(services.presents[0].rect, (TRect{0, 0, kW, 16}));
  EXPECT_EQ(Map(shots.back()), AllNew());

  // Upward: the short band (rows 16-23) comes first, rising ramp.
  Reset();
  stage->GradientWipeTransition(Call(1, 10), 0);  // N = 1 acts as 2
  ASSERT_EQ(shots.size(), 6u);
  EXPECT_EQ(services.presents[0].rect, (TRect{0, 16, kW, 24}));
  EXPECT_EQ(Rgb(shots[0], 0, 16), Blend(New(0, 16), Old(0, 16), 0));
  EXPECT_EQ(Rgb(shots[0], 0, 23), Blend(New(0, 23), Old(0, 23), 8 * 7));
}

// A 1-bit pattern of `stages` stages on 8 x 4 tiles: stage u shows the new
// picture in its first u rows.
DissolvePatternTable RowPatternTable(int stages) {
  std::vector<uint8_t> p(kDissolveHeaderSize, 0);
  p[0] = kDissolveFormat;
  p[76] = 4;
  p[77] = 1;
  p[78] = static_cast<uint8_t>(stages);
  for (int u = 0; u < stages; ++u)
    for (int r = 0; r < 4; ++r) p.push_back(r < u ? 0x00 : 0xFF);
  DissolvePatternTable t;
  EXPECT_TRUE(t.Append(p));
  return t;
}

TEST_F(TransitionTest, PatternDissolveSweepsBandsThroughTheStages) {
  const DissolvePatternTable table = RowPatternTable(4);
  stage->SetDissolvePatterns(&table);
  // 4 stages, N = 4: stride 1, each band drawn 5 times; 6 bands of 4 rows.
  EXPECT_TRUE(stage->PatternDissolveTransition(Call(4, 10), 1, 0));
  ASSERT_EQ(shots.size(), 4u + 6u + 1u);
  for (int i : {0, 2, 5, 9}) {
    EXPECT_EQ(Map(shots[size_t(i)]), Expect([i](int, int y) {
                const int v = i - y / 4;
                return v >= 0 && y % 4 < std::min(v, 3);
              }))
        << i;
  }
  EXPECT_EQ(services.presents[2].rect, (TRect{0, 0, kW, 12}));  // bands 0 to 2
  EXPECT_EQ(services.presents[9].rect, (TRect{0, 20, kW, 24}));  // the last band alone
  EXPECT_EQ(Map(shots.back()), AllNew());

  // Leftward, 2 steps: stride 2, stages 0, 2, 3; bands of 4 columns from the right.
  Reset();
  stage->PatternDissolveTransition(Call(2, 10), 2, 0);
  ASSERT_EQ(shots.size(), 2u + 8u + 1u);
  EXPECT_EQ(Map(shots[1]), Expect([](int x, int y) { return x >= 28 && y % 4 < 2; }));
}

TEST_F(TransitionTest, PatternDissolveRefusesAMissingPattern) {
  const DissolvePatternTable table = RowPatternTable(4);
  stage->SetDissolvePatterns(&table);
  EXPECT_FALSE(stage->PatternDissolveTransition(Call(4, 10), 1, 1));
  stage->SetDissolvePatterns(nullptr);
  EXPECT_FALSE(stage->PatternDissolveTransition(Call(4, 10), 1, 0));
  EXPECT_TRUE(shots.empty());
}

}  // namespace
}  // namespace zuk::testing

namespace zuk::testing {
namespace {

// The screen update reaches the stage's own routines with the table's
// timing.
TEST_F(TransitionTest, ScreenUpdateRunsTheBuiltTransitions) {
  struct Case {
    int32_t kind;
    uint32_t effect;
    uint32_t level;
    bool ok;
    size_t presents;
  };
  const Case cases[] = {
      {17, 0, 0, true, 4},     // bands of 8
      {16, 2, 4, true, 33},    // checker cells of 16: 32 steps
      {8, 4, 0, true, 6},      // 24 random blocks of 6
      {8, 18, 4, true, 9},     // rectangle in 8 steps
      {24, 0, 0, true, 3},     // push, 12 a step
      {24, 7, 0, true, 3},     // split: halves of 12, 6 a step
      {64, 9, 0, true, 1},     // a scatter variant without motion
      {16, 0x1000, 0, false, 0},  // no pattern table
  };
  for (const Case& c : cases) {
    Reset();
    EXPECT_EQ(stage->UpdateScreen(c.kind, c.effect, c.level, RGBColor(0, 0, 0), false), c.ok) << c.kind;
    EXPECT_EQ(services.presents.size(), c.presents) << c.kind << " " << c.effect;
  }
}

// The equal-pixel mask against its definition, pixel by pixel (bit 1 where
// all four bytes match and both pixels lie in their pictures), for
// rectangles at offsets, across the pictures' edges and of every width
// around a mask byte's eight pixels.
TEST(EqualPixelMask, MarksExactlyThePixelsEqualInBothPictures) {
  std::mt19937 rng(21);
  auto picture = [&](int w, int h) {
    TBitmap b(w, h, TPixelFormat::pf32bit);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 4 * w; ++x) b.ScanLine(y)[x] = static_cast<uint8_t>(rng() % 3);  // many equal pixels
    return b;
  };
  const struct {
    const char* what;
    TRect oldRect, newRect;
  } cases[] = {
      {"the same place", TRect{0, 0, 37, 9}, TRect{0, 0, 37, 9}},
      {"offsets", TRect{3, 1, 36, 9}, TRect{5, 0, 38, 8}},
      {"before the left and top edges", TRect{-6, -2, 30, 9}, TRect{0, 0, 36, 11}},
      {"past the right edges", TRect{20, 0, 60, 9}, TRect{9, 0, 49, 9}},
      {"one pixel", TRect{4, 4, 5, 5}, TRect{7, 2, 8, 3}},
      {"seven and nine pixels", TRect{1, 0, 8, 3}, TRect{2, 1, 11, 4}},
      {"outside the old picture", TRect{50, 0, 60, 5}, TRect{0, 0, 10, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TBitmap oldPicture = picture(41, 10), newPicture = picture(40, 12);
    const TBitmap mask = BuildEqualPixelMask(oldPicture, c.oldRect, newPicture, c.newRect);
    const int w = std::min(c.oldRect.Width(), c.newRect.Width()), h = std::min(c.oldRect.Height(), c.newRect.Height());
    ASSERT_EQ(mask.Width(), w);
    ASSERT_EQ(mask.Height(), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int ox = c.oldRect.Left + x, oy = c.oldRect.Top + y, nx = c.newRect.Left + x, ny = c.newRect.Top + y;
        const bool inside = ox >= 0 && oy >= 0 && ox < oldPicture.Width() && oy < oldPicture.Height() && nx >= 0 &&
                            ny >= 0 && nx < newPicture.Width() && ny < newPicture.Height();
        const bool equal = inside && oldPicture.GetPixel(ox, oy) == newPicture.GetPixel(nx, ny);
        ASSERT_EQ((mask.ScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1, equal ? 1 : 0) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace zuk::testing
