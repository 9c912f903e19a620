// The glow-band and wave-light wipes: band positions and timing on a tall
// stage, the edge colour, changed pixels only, and the generated textures.
#include "stage/stage_fixture.h"

namespace zuk::testing {
namespace {

using BandWipe = bool (Stage::*)(const TransitionCall&, int, bool);
// Both wipes share one signature, so a test can loop over them. The int is the sub-kind: 0 runs
// up, 1 down, 2 in from the right edge, and 4 to 7 draw no band. The bool limits drawing to
// changed pixels.
constexpr BandWipe kWipes[] = {&Stage::GlowBandWipe, &Stage::WaveLightBandWipe};

class BandGlowTest : public StageFixture {
 protected:
  TBitmap oldPic, newPic;
  // Rebuilds the stage and makes both pictures black at the same size, so any lit pixel comes from
  // the band unless a test repaints a picture. It has to run before Call, which reads the stage's
  // rectangle.
  void Tall(int w, int h) {
    Make(w, h);
    oldPic = Solid(w, h, 0, 0, 0);
    newPic = Solid(w, h, 0, 0, 0);
  }
  TransitionCall Call(int n, int t) {
    return TransitionCall{baseStage, stage->displayRect(), newPic, oldPic, TransitionTiming{n, t}};
  }
};

TEST_F(BandGlowTest, BandPositionsAndTiming) {
  Tall(16, 480);
  for (BandWipe wipe : kWipes) {
    // Upward, 8 steps of 50 ms: the band advances 8 rows a step, its top
    // from 472 to -112, 74 positions, then the new picture.
    services.presents.clear();
    const uint32_t start = services.now;
    ASSERT_TRUE(((*stage).*wipe)(Call(8, 50), 0, false));
    ASSERT_EQ(services.presents.size(), 75u);
    EXPECT_EQ(services.presents[0].rect, (TRect{0, 472, 16, 480}));
    EXPECT_EQ(services.presents[1].rect, (TRect{0, 464, 16, 480}));
    // After 20 steps of 8 rows the top is 472 - 160 = 312. This is an unclipped position, so it
    // gives the band's full height: 440 - 312 = 128 rows.
    EXPECT_EQ(services.presents[20].rect, (TRect{0, 312, 16, 440}));
    EXPECT_EQ(services.presents[73].rect, (TRect{0, 0, 16, 16}));  // top -112
    // The 74 band positions take 74 waits of 50 ms, so the first position is counted with a wait
    // of its own.
    EXPECT_EQ(services.presents[73].time - start, 74u * 50u);
    EXPECT_EQ(services.presents[74].rect, stage->displayRect());
    // Downward the band starts above the stage and ends at its foot.
    services.presents.clear();
    ASSERT_TRUE(((*stage).*wipe)(Call(8, 50), 1, false));
    ASSERT_EQ(services.presents.size(), 75u);
    // The top is at -120 here, so only the last 8 of the 128 rows reach the stage. 73 steps later
    // it is at -120 + 584 = 464.
    EXPECT_EQ(services.presents[0].rect, (TRect{0, 0, 16, 8}));
    EXPECT_EQ(services.presents[73].rect, (TRect{0, 464, 16, 480}));  // top 464
  }
}

TEST_F(BandGlowTest, StepCountsAreClamped) {
  Tall(16, 480);
  struct Case {
    int steps;
    size_t presents;
  };
  // 3 acts as 4 (16 rows a step), 40 as 32 (2 rows).
  for (const Case c : {Case{3, 37}, Case{4, 37}, Case{40, 303}, Case{32, 303}}) {
    services.presents.clear();
    ASSERT_TRUE(stage->GlowBandWipe(Call(c.steps, 1), 0, false));
    // The total is (480 + 128) / rows a step, less 1, with the closing present included: 608 / 16
    // - 1 = 37 and 608 / 2 - 1 = 303.
    EXPECT_EQ(services.presents.size(), c.presents) << c.steps;
  }
  // Across the stage's width the same.
  Tall(480, 16);
  services.presents.clear();
  ASSERT_TRUE(stage->WaveLightBandWipe(Call(8, 1), 2, false));
  ASSERT_EQ(services.presents.size(), 75u);
  EXPECT_EQ(services.presents[0].rect, (TRect{472, 0, 480, 16}));
}

TEST_F(BandGlowTest, OtherSubKindsShowTheNewPictureAtOnce) {
  Tall(16, 200);
  // Coloured, so that the single present can't be mistaken for the black old picture.
  newPic = Solid(16, 200, 10, 20, 30);
  for (BandWipe wipe : kWipes)
    for (int sub : {4, 5, 6, 7}) {
      services.presents.clear();
      ASSERT_TRUE(((*stage).*wipe)(Call(8, 50), sub, false));
      ASSERT_EQ(services.presents.size(), 1u);
      EXPECT_TRUE(SameColours(services.presents[0].pixels, newPic));
    }
}

TEST_F(BandGlowTest, ThroughAColourThenTheStageWithoutABand) {
  Tall(16, 200);
  SetBackground(10, 20, 30);
  for (uint32_t effect : {5u, 6u}) {
    services.presents.clear();
    ASSERT_TRUE(stage->UpdateScreen(20, effect, 0, RGBColor(255, 255, 255), false));
    ASSERT_EQ(services.presents.size(), 2u) << effect;
    EXPECT_TRUE(SameColours(services.presents[0].pixels, Solid(16, 200, 255, 255, 255)));
    EXPECT_TRUE(SameColours(services.presents[1].pixels, Solid(16, 200, 10, 20, 30)));
  }
}

TEST_F(BandGlowTest, TheEdgeTakesTheWipeEdgeColour) {
  Tall(8, 300);
  for (BandWipe wipe : kWipes) {
    // The low byte of the colour is red, while Rgb returns red in bits 16 to 23. So 0x0000FF must
    // light r alone, and white must give pure greys at whatever strength the glow has.
    for (const int32_t colour : {0x0000FF, 0xFFFFFF}) {
      switches.wipeEdgeColour = colour;
      services.presents.clear();
      ASSERT_TRUE(((*stage).*wipe)(Call(8, 1), 1, false));
      // Both pictures black: whatever shows is the edge.
      int lit = 0;
      for (const Presented& p : services.presents)
        for (int y = 0; y < p.pixels.Height(); ++y)
          for (int x = 0; x < p.pixels.Width(); ++x) {
            const uint32_t v = Rgb(p.pixels, x, y);
            if (v == 0) continue;
            ++lit;
            const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
            if (colour == 0x0000FF) ASSERT_TRUE(g == 0 && b == 0 && r > 0) << std::hex << v;
            else ASSERT_TRUE(r == g && g == b) << std::hex << v;
          }
      // Without this floor a wipe that drew no edge at all would pass the colour checks above.
      EXPECT_GT(lit, 100) << colour;
      EXPECT_TRUE(SameColours(services.presents.back().pixels, newPic));
    }
  }
}

TEST_F(BandGlowTest, ChangedPixelsOnlyNeverWritesAnEqualPixel) {
  Tall(16, 200);
  // Equal in the left half (grey), changed in the right half.
  oldPic = Solid(16, 200, 50, 50, 50);
  newPic = Solid(16, 200, 50, 50, 50);
  newPic.FillRect(TRect{8, 0, 16, 200}, RGBColor(200, 0, 0));
  for (BandWipe wipe : kWipes) {
    // The previous wipe left the new picture on the stage, so the old one is put back before each
    // run.
    baseStage.CopyRect(stage->displayRect(), oldPic, stage->displayRect());
    services.presents.clear();
    ASSERT_TRUE(((*stage).*wipe)(Call(8, 1), 0, true));
    bool glowRight = false;
    for (const Presented& p : services.presents)
      for (int y = 0; y < p.pixels.Height(); ++y) {
        // 0x323232 is the grey 50 of both pictures. Every present is checked, since a glow written
        // here and later removed would still be wrong.
        for (int x = 0; x < 8; ++x) ASSERT_EQ(Rgb(p.pixels, x, y), 0x323232u);
        for (int x = 8; x < 16; ++x) {
          const uint32_t v = Rgb(p.pixels, x, y);
          if ((v & 0xFF) > 0x32) glowRight = true;  // blue only comes from the white edge
        }
      }
    // Shows that the band was drawn at all; otherwise an untouched left half would prove nothing.
    EXPECT_TRUE(glowRight);
    // Without the flag the glow shows over the equal half too.
    baseStage.CopyRect(stage->displayRect(), oldPic, stage->displayRect());
    services.presents.clear();
    // The control run: column 0 is equal in both pictures, so any other colour there can only be
    // the glow.
    ASSERT_TRUE(((*stage).*wipe)(Call(8, 1), 0, false));
    bool glowLeft = false;
    for (const Presented& p : services.presents)
      for (int y = 0; y < p.pixels.Height(); ++y)
        if (Rgb(p.pixels, 0, y) != 0x323232u) glowLeft = true;
    EXPECT_TRUE(glowLeft);
  }
}

TEST(WaveLightTexture, RowProfileAndItsTurns) {
  const TBitmap t0 = WaveLightTexture(0);
  ASSERT_EQ(t0.Width(), 64);
  ASSERT_EQ(t0.Height(), 64);
  ASSERT_EQ(t0.PixelFormat(), TPixelFormat::pf8bit);
  // Averaging the 64 bytes of a row evens out the streaks, leaving the brightness profile across
  // the band.
  auto rowAverage = [&](int r) {
    int s = 0;
    for (int x = 0; x < 64; ++x) s += t0.ScanLine(r)[x];
    return s / 64.0;
  };
  EXPECT_NEAR(rowAverage(0), 4, 1.5);
  EXPECT_NEAR(rowAverage(19), 187, 2);
  EXPECT_NEAR(rowAverage(20), 187, 2);
  // Bytes can't be negative, so an average of exactly 0 means the whole last row is dark.
  EXPECT_EQ(rowAverage(63), 0);
  // Rows 19 and 20 form the peak with nearly the same average, so row 20 is compared with neither
  // rule. From row 56 on the fall may level out, and only a rise is refused.
  for (int r = 1; r < 64; ++r) {
    if (r <= 19) {
      EXPECT_GT(rowAverage(r), rowAverage(r - 1)) << r;
    } else if (r > 20) {
      EXPECT_LE(rowAverage(r), rowAverage(r - 1)) << r;
      if (r < 56) {
        EXPECT_LT(rowAverage(r), rowAverage(r - 1)) << r;
      }
    }
  }
  // Streaks: the peak row varies strongly along itself.
  int lo = 255, hi = 0;
  for (int x = 0; x < 64; ++x) {
    lo = std::min<int>(lo, t0.ScanLine(20)[x]);
    hi = std::max<int>(hi, t0.ScanLine(20)[x]);
  }
  EXPECT_GT(hi - lo, 80);
  const TBitmap t1 = WaveLightTexture(1), t2 = WaveLightTexture(2), t3 = WaveLightTexture(3);
  // Turn 1 flips the rows, turn 2 swaps rows and columns, and turn 3 mirrors turn 2. The peak at
  // row 20 thus moves to row 43, column 20 and column 43.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      ASSERT_EQ(t1.ScanLine(y)[x], t0.ScanLine(63 - y)[x]);
      ASSERT_EQ(t2.ScanLine(y)[x], t0.ScanLine(x)[y]);
      ASSERT_EQ(t3.ScanLine(y)[x], t2.ScanLine(y)[63 - x]);
    }
  // Always the same pixels.
  EXPECT_TRUE(SameColours(WaveLightTexture(0), t0));
}

}  // namespace
}  // namespace zuk::testing
