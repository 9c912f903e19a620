// The slides, pushes, squeezes, splits and comb slides and the layer slide,
// step by step on 32 x 24 coded pictures: each stage pixel tells which
// pixel of which picture it shows.
#include <functional>

#include "stage/transition_fixture.h"

namespace zuk::testing {
namespace {

using Expected = std::function<uint32_t(int x, int y)>;

struct SlideCase {
  const char* what;
  uint32_t effect;
  int direction;
  int n;
  size_t presents;
  size_t step;
  Expected shown;
};

// For every pixel: the expected value (the old picture in place wherever
// `shown` gives 0xFFFFFFFF is not used).
bool Matches(const TBitmap& b, const Expected& f, std::string* where) {
  for (int y = 0; y < TransitionTest::kH; ++y)
    for (int x = 0; x < TransitionTest::kW; ++x)
      if (Rgb(b, x, y) != f(x, y)) {
        *where = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(Rgb(b, x, y)) + " not " +
                 std::to_string(f(x, y));
        return false;
      }
  return true;
}

using T = TransitionTest;

TEST_F(TransitionTest, SlideSteps) {
  const SlideCase cases[] = {
      // 24 rows at 8 a step: 3 steps; the first shows the new picture 8 rows in.
      {"push up", 0, 0, 8, 4, 0, [](int x, int y) { return y < 16 ? T::Old(x, y + 8) : T::New(x, y - 16); }},
      {"push right", 0, 3, 8, 5, 0, [](int x, int y) { return x >= 8 ? T::Old(x - 8, y) : T::New(x + 24, y); }},
      // The distance is at most half the travel: 300 acts as 12.
      {"push down, far", 0, 1, 300, 3, 0,
       [](int x, int y) { return y >= 12 ? T::Old(x, y - 12) : T::New(x, y + 12); }},
      {"slide in down", 1, 1, 8, 4, 0, [](int x, int y) { return y < 8 ? T::New(x, y + 16) : T::Old(x, y); }},
      {"slide out left", 2, 2, 8, 5, 0, [](int x, int y) { return x < 24 ? T::Old(x + 8, y) : T::New(x, y); }},
      {"slide out left, step 2", 2, 2, 8, 5, 1,
       [](int x, int y) { return x < 16 ? T::Old(x + 16, y) : T::New(x, y); }},
      // Split, code 0: halves of 12, distance 6: the old halves 6 rows apart.
      {"split apart", 7, 0, 8, 3, 0,
       [](int x, int y) {
         return y < 6 ? T::Old(x, y + 6) : y >= 18 ? T::Old(x, y - 6) : T::New(x, y);
       }},
      {"split closing", 7, 1, 8, 3, 0,
       [](int x, int y) {
         return y < 6 ? T::New(x, y + 6) : y >= 18 ? T::New(x, y - 6) : T::Old(x, y);
       }},
      {"split columns apart", 7, 2, 4, 5, 1,
       [](int x, int y) { return x < 8 ? T::Old(x + 8, y) : x >= 24 ? T::Old(x - 8, y) : T::New(x, y); }},
      // Four-way: quarters 16 x 12; the vertical step 6 drives (2 steps), the
      // horizontal one is 8.
      {"four-way out", 8, 0, 8, 3, 0,
       [](int x, int y) {
         if (x < 8 && y < 6) return T::Old(x + 8, y + 6);
         if (x >= 24 && y >= 18) return T::Old(x - 8, y - 6);
         if (x < 8 && y >= 18) return T::Old(x + 8, y - 6);
         if (x >= 24 && y < 6) return T::Old(x - 8, y + 6);
         return T::New(x, y);
       }},
      {"four-way in", 8, 3, 8, 3, 0,
       [](int x, int y) {
         if (x < 8 && y < 6) return T::New(x + 8, y + 6);
         if (x >= 24 && y >= 18) return T::New(x - 8, y - 6);
         return (x < 8 || x >= 24) && (y < 6 || y >= 18) ? T::New(x < 8 ? x + 8 : x - 8, y < 6 ? y + 6 : y - 6)
                                                         : T::Old(x, y);
       }},
      // Comb push, strips 8 wide, advance 2, 12 steps: odd strips move up.
      {"comb push", 9, 0, 2, 13, 0,
       [](int x, int y) {
         if ((x / 8) & 1) return y < 22 ? T::Old(x, y + 2) : T::New(x, y - 22);
         return y >= 2 ? T::Old(x, y - 2) : T::New(x, y + 22);
       }},
      {"comb slide in", 11, 1, 2, 13, 1,
       [](int x, int y) {
         if ((x / 8) & 1) return y >= 20 ? T::New(x, y - 20) : T::Old(x, y);
         return y < 4 ? T::New(x, y + 20) : T::Old(x, y);
       }},
      // Horizontal strips: the even ones of code 2 are of the second kind.
      {"comb slide out", 13, 2, 2, 17, 0,
       [](int x, int y) {
         if ((y / 8) & 1) return x < 30 ? T::Old(x + 2, y) : T::New(x, y);
         return x >= 2 ? T::Old(x - 2, y) : T::New(x, y);
       }},
  };
  for (const SlideCase& c : cases) {
    Reset();
    EXPECT_TRUE(stage->SlideTransition(Call(c.n, 10), c.effect, c.direction, false, false)) << c.what;
    ASSERT_EQ(shots.size(), c.presents) << c.what;
    std::string where;
    EXPECT_TRUE(Matches(shots[c.step], c.shown, &where)) << c.what << " at " << where;
    EXPECT_EQ(Map(shots.back()), AllNew()) << c.what;
  }
}

TEST_F(TransitionTest, SqueezesScaleWholePictures) {
  // Step 0 of direction 0 with 8 a step: old in rows 0-15, new in rows
  // 16-23, each either scaled whole or shifted; the source row shown at
  // rows 0, 15, 16 and 23.
  struct Case {
    uint32_t effect;
    int top0, top15Min, bottom16, bottom23Min, bottom23Max;
  };
  for (const Case c : {Case{4, 0, 21, 0, 20, 23}, Case{5, 0, 21, 0, 7, 7}, Case{6, 8, 23, 0, 20, 23}}) {
    Reset();
    stage->SlideTransition(Call(8, 10), c.effect, 0, false, false);
    ASSERT_EQ(shots.size(), 4u) << c.effect;
    auto row = [&](int y) { return static_cast<int>(Rgb(shots[0], 5, y) >> 8 & 255); };
    auto isNew = [&](int y) { return (Rgb(shots[0], 5, y) >> 16) == 255; };
    EXPECT_FALSE(isNew(0) || isNew(15)) << c.effect;
    EXPECT_TRUE(isNew(16) && isNew(23)) << c.effect;
    EXPECT_EQ(row(0), c.top0) << c.effect;
    EXPECT_GE(row(15), c.top15Min) << c.effect;
    EXPECT_EQ(row(16), c.bottom16) << c.effect;
    EXPECT_GE(row(23), c.bottom23Min) << c.effect;
    EXPECT_LE(row(23), c.bottom23Max) << c.effect;
  }
}

TEST_F(TransitionTest, SlideTimingCleanLastStepAndSkip) {
  stage->SlideTransition(Call(8, 3), 0, 0, false, false);
  ASSERT_EQ(services.presents.size(), 4u);
  EXPECT_EQ(services.presents[0].time, 1000u + 8);  // at least 8 ms a step
  EXPECT_EQ(services.presents[3].time, services.presents[2].time);  // the closing present does not wait
  Reset();
  SkipAt(1);
  stage->SlideTransition(Call(4, 10), 1, 0, false, false);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(Map(shots[1]), AllNew());
}

TEST_F(TransitionTest, SlidesWithoutADirectionKeepTheOldPicture) {
  for (uint32_t effect : {0u, 7u, 8u}) {
    Reset();
    stage->SlideTransition(Call(8, 10), effect, 5, false, false);
    ASSERT_GE(shots.size(), 2u) << effect;
    EXPECT_EQ(Map(shots[0]), Expect([](int, int) { return false; })) << effect;
    EXPECT_EQ(Map(shots.back()), AllNew()) << effect;
  }
  Reset();
  stage->SlideTransition(Call(8, 10), 9, 4, false, false);  // comb: no steps at all
  EXPECT_EQ(shots.size(), 1u);
}

TEST_F(TransitionTest, ChangedPixelsOnlyNeverWritesEqualPixels) {
  // The right half is the same in both pictures; the stage holds a marker there.
  for (int y = 0; y < kH; ++y)
    for (int x = 16; x < kW; ++x) newPic.SetPixel(x, y, oldPic.GetPixel(x, y));
  for (uint32_t effect : {0u, 7u, 11u}) {
    Reset();
    baseStage.FillRect(TRect{16, 0, kW, kH}, RGBColor(9, 9, 9));
    stage->SlideTransition(Call(4, 10), effect, 0, true, false);
    for (size_t i = 0; i + 1 < shots.size(); ++i) EXPECT_EQ(Rgb(shots[i], 20, 5), 0x090909u) << effect << " " << i;
    EXPECT_EQ(Rgb(shots.back(), 20, 5), Old(20, 5)) << effect;
    EXPECT_EQ(Rgb(shots.back(), 3, 5), New(3, 5)) << effect;
  }
}

TEST_F(TransitionTest, CombPairChangesOnlyWhereTheLayersCover) {
  // Layer A covers (0, 0)-(8, 8) only.
  stage->ResetWorkBuffers(3, 8, 8, std::nullopt, std::nullopt);
  layerAMask.FillRect(layerAMask.BoundsRect(), RGBColor(255, 255, 255));
  stage->ResetWorkBuffers(4, std::nullopt, std::nullopt, 4, 4);  // layer B transparent
  Reset();
  stage->SlideTransition(Call(2, 10), 10, 0, true, true);
  ASSERT_EQ(shots.size(), 13u);
  EXPECT_EQ(Rgb(shots[0], 2, 1), New(2, 23));  // strip 0 moves down: new rows from the bottom
  EXPECT_EQ(Rgb(shots[0], 20, 1), Old(20, 1));
  EXPECT_EQ(Rgb(shots[0], 2, 12), Old(2, 12));
  EXPECT_EQ(Map(shots.back()), AllNew());
}

TEST_F(TransitionTest, LayerSlidesInFromTheBottom) {
  stage->ResetWorkBuffers(3, 8, 8, std::nullopt, std::nullopt);
  layerA.FillRect(layerA.BoundsRect(), RGBColor(0, 0, 255));
  layerAMask.FillRect(layerAMask.BoundsRect(), RGBColor(255, 255, 255));
  stage->rects().layerADest = TRect{8, 8, 16, 16};
  // R reaches to the bottom: 16 rows, 4 a step: 4 steps, the layer 12 rows low first.
  EXPECT_TRUE(stage->LayerSlideInTransition(Call(4, 10), 0, 0));
  ASSERT_EQ(services.presents.size(), 4u);
  EXPECT_EQ(services.presents[0].rect, (TRect{8, 8, 16, 24}));
  EXPECT_EQ(services.presents[0].time, 1000u + 20);  // at least 20 ms
  EXPECT_EQ(Rgb(shots[0], 9, 20), 0x0000FFu);
  EXPECT_EQ(Rgb(shots[0], 9, 19), Old(9, 19));
  EXPECT_EQ(Rgb(shots[3], 9, 8), 0x0000FFu);
  // Afterwards the old picture with the layer in place (no closing present).
  EXPECT_EQ(Rgb(baseStage, 9, 12), 0x0000FFu);
  EXPECT_EQ(Rgb(baseStage, 9, 20), Old(9, 20));
}

}  // namespace
}  // namespace zuk::testing
