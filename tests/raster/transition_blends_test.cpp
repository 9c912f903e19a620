/*
 * Checks the pixel steps of the transitions, the tables behind the effects and the processor
 * switch. The parameterised cases run once with the vector switch off and once with it on; colours
 * must be the same both ways, while some steps may leave a different fourth byte. The tests that
 * read the effect tables build them first, because one of them also frees them.
 */
#include "raster/transition_blends.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster/effects.h"
#include "raster/pattern_blends.h"
#include "raster_test_util.h"

namespace zuk {
namespace {

TBitmap Solid(int w, int h, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  TBitmap bm(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) bm.SetPixel(x, y, MakePixel(b, g, r, a));
  }
  return bm;
}

class TransitionBlendTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { SetMmxAvailable(GetParam()); }
  // Decides the fourth byte expected from BlendImages and BlendByTiledPattern: 0 with vectors, the
  // destination's old value on the plain road.
  bool Vector() const { return GetParam(); }
  // Constructed before SetUp runs, so it saves the switch as it was before the test changed it.
  test::VectorSwitchGuard guard_;
};

// Each channel has its own weight, given as red, green, blue, alpha; 0 keeps `from` and 255 gives
// `to`. The mixed red is (210 * 129 + 10 * 127) >> 8 = 110.
TEST_P(TransitionBlendTest, BlendImagesWeightsPerChannel) {
  const TBitmap from = Solid(3, 1, 10, 10, 10, 20), to = Solid(3, 1, 210, 210, 210, 220);
  struct Case {
    WeightWord weights;
    uint8_t blue, green, red;
  };
  const Case cases[] = {
      {UniformWeightWord(0), 10, 10, 10},
      {UniformWeightWord(255), 210, 210, 210},
      {MakeWeightWord(128, 0, 255, 0), 210, 10, (210 * 129 + 10 * 127) >> 8},  // red 128, blue 255
  };
  for (const Case& c : cases) {
    TBitmap dest = Solid(3, 1, 0, 0, 0, 99);
    EXPECT_TRUE(BlendImages(dest, dest.BoundsRect(), from, from.BoundsRect(), to, to.BoundsRect(), c.weights));
    const uint8_t* p = dest.ScanLine(0);
    EXPECT_EQ(p[0], c.blue);
    EXPECT_EQ(p[1], c.green);
    EXPECT_EQ(p[2], c.red);
    EXPECT_EQ(p[3], Vector() ? 0 : 99);
  }
  TBitmap dest = Solid(3, 1, 0, 0, 0, 99);
  // This form weighs the fourth byte as well: (28380 + 2540) >> 8 = 120, with or without vectors.
  EXPECT_TRUE(BlendImagesRgba(dest, dest.BoundsRect(), from, from.BoundsRect(), to, to.BoundsRect(),
                              MakeWeightWord(0, 0, 0, 128)));
  EXPECT_EQ(dest.ScanLine(0)[3], (220 * 129 + 20 * 127) >> 8);
  TBitmap grey(3, 1, TPixelFormat::pf24bit);
  EXPECT_FALSE(BlendImages(grey, grey.BoundsRect(), from, from.BoundsRect(), to, to.BoundsRect(), UniformWeightWord(1)));
}

TEST_P(TransitionBlendTest, BlendImagesSkipsColumnsLeftOfZeroInEveryPicture) {
  TBitmap from(4, 1, TPixelFormat::pf32bit);
  for (int x = 0; x < 4; ++x) from.SetPixel(x, 0, MakePixel(static_cast<uint8_t>(x + 1), 0, 0, 0));
  const TBitmap to = Solid(4, 1, 0, 0, 0, 0);
  TBitmap dest = Solid(4, 1, 50, 0, 0, 0);
  // Destination column -1 is dropped together with column 0 of both sources, so destination column
  // 0 gets source column 1, value 2. Byte 12 belongs to column 3, past the rectangle, and keeps
  // 50.
  EXPECT_TRUE(BlendImages(dest, Rect(-1, 0, 3, 1), from, Rect(0, 0, 4, 1), to, Rect(0, 0, 4, 1), UniformWeightWord(0)));
  EXPECT_EQ(dest.ScanLine(0)[0], 2);
  EXPECT_EQ(dest.ScanLine(0)[8], 4);
  EXPECT_EQ(dest.ScanLine(0)[12], 50);
}

TEST_P(TransitionBlendTest, TiledPatternRepeatsWithATrueModulo) {
  // Tile 3 x 2 (not a power of two): weights 255 where the tile byte is odd-placed.
  const std::vector<uint8_t> pattern = {255, 0, 0, 0, 255, 0};
  const TBitmap to = Solid(7, 4, 200, 200, 200, 0), from = Solid(7, 4, 0, 0, 0, 0);
  TBitmap dest = Solid(7, 4, 1, 1, 1, 5);
  EXPECT_TRUE(BlendByTiledPattern(dest, dest.BoundsRect(), to, to.BoundsRect(), from, from.BoundsRect(), pattern,
                                  Extent{3, 2}));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 7; ++x) {
      // Pixel (x, y) reads tile byte (y mod 2) * 3 + x mod 3, and the 255s are bytes 0 and 4.
      const bool lit = (y % 2 == 0) ? (x % 3 == 0) : (x % 3 == 1);
      EXPECT_EQ(dest.ScanLine(y)[4 * x], lit ? 200 : 0) << x << "," << y;
      EXPECT_EQ(dest.ScanLine(y)[4 * x + 3], Vector() ? 0 : 5);
    }
  }
  // A 4 x 2 tile needs 8 bytes and the pattern has 6, so it is refused, as is the tile without
  // width below.
  EXPECT_FALSE(BlendByTiledPattern(dest, dest.BoundsRect(), to, to.BoundsRect(), from, from.BoundsRect(), pattern,
                                   Extent{4, 2}));
  EXPECT_FALSE(BlendByTiledPattern(dest, dest.BoundsRect(), to, to.BoundsRect(), from, from.BoundsRect(), pattern,
                                   Extent{0, 2}));
}

// Selector 4 takes the first picture's pixel and 0 the second's, with the fourth byte unchanged on
// both roads.
TEST_P(TransitionBlendTest, SelectByTiledPatternTakesWholePixels) {
  const TBitmap first = Solid(9, 2, 1, 2, 3, 4), second = Solid(9, 2, 5, 6, 7, 8);
  std::vector<uint8_t> selectors(8 * 2, 0);
  selectors[1] = 4;
  selectors[8 + 0] = 4;
  TBitmap dest(9, 2, TPixelFormat::pf32bit);
  EXPECT_TRUE(SelectByTiledPattern(dest, dest.BoundsRect(), first, first.BoundsRect(), second, second.BoundsRect(),
                                   selectors, Extent{8, 2}));
  EXPECT_EQ(static_cast<uint32_t>(dest.GetPixel(1, 0)), static_cast<uint32_t>(MakePixel(1, 2, 3, 4)));
  EXPECT_EQ(static_cast<uint32_t>(dest.GetPixel(0, 0)), static_cast<uint32_t>(MakePixel(5, 6, 7, 8)));
  EXPECT_EQ(static_cast<uint32_t>(dest.GetPixel(8, 1)), static_cast<uint32_t>(MakePixel(1, 2, 3, 4)));  // column 8 wraps
  std::vector<uint8_t> all(8, 4);
  EXPECT_TRUE(SelectByTiledPattern(dest, dest.BoundsRect(), first, first.BoundsRect(), second, second.BoundsRect(), all,
                                   Extent{8, 1}));
  EXPECT_TRUE(test::SameBytes(dest, first));
}

// The source value is also its own weight: 128 over 0 gives 128 * 129 >> 8 = 64, and over 100 it
// gives 114.
TEST_P(TransitionBlendTest, AlphaMaskLaysPlanesOver) {
  struct Case {
    uint8_t source, dest, expected;
  };
  // 255 over anything stays 255; 0 over d keeps d.
  for (const Case& c : {Case{255, 0, 255}, Case{255, 255, 255}, Case{0, 200, 200}, Case{128, 0, 64},
                        Case{128, 100, (128 * 129 + 100 * 127) >> 8}}) {
    // Seventeen pixels leave one over after blocks of 8 or 16; column 16 must match column 0.
    TBitmap d(17, 1, TPixelFormat::pf8bit), s(17, 1, TPixelFormat::pf8bit);
    for (int x = 0; x < 17; ++x) {
      d.ScanLine(0)[x] = c.dest;
      s.ScanLine(0)[x] = c.source;
    }
    EXPECT_TRUE(BlendAlphaMask(d, d.BoundsRect(), s, s.BoundsRect()));
    EXPECT_EQ(d.ScanLine(0)[0], c.expected);
    EXPECT_EQ(d.ScanLine(0)[16], c.expected);
  }
  TBitmap d(4, 1, TPixelFormat::pf8bit), s(4, 1, TPixelFormat::pf8bit);
  // The rectangle starts right of the 4-pixel plane, so nothing is left to blend and the call
  // returns false.
  EXPECT_FALSE(BlendAlphaMask(d, Rect(6, 0, 9, 1), s, s.BoundsRect()));
}

TEST_P(TransitionBlendTest, StayInsideOverhangingRectangles) {
  test::Random rng(61);
  // Holds the largest tile drawn below, 8 x 8; smaller tiles need only part of it.
  std::vector<uint8_t> pattern(64);
  for (uint8_t& p : pattern) p = rng.Byte();
  for (int c = 0; c < 300; ++c) {
    TBitmap d = rng.Picture(rng.Int(1, 30), rng.Int(1, 5), TPixelFormat::pf32bit);
    TBitmap a = rng.Picture(rng.Int(1, 30), rng.Int(1, 5), TPixelFormat::pf32bit);
    TBitmap b = rng.Picture(rng.Int(1, 30), rng.Int(1, 5), TPixelFormat::pf32bit);
    TBitmap p = rng.Picture(rng.Int(1, 30), rng.Int(1, 5), TPixelFormat::pf8bit);
    TBitmap q = rng.Picture(rng.Int(1, 30), rng.Int(1, 5), TPixelFormat::pf8bit);
    const TRect dr = rng.Rect(d.Width(), d.Height()), ar = rng.Rect(a.Width(), a.Height()), br = rng.Rect(b.Width(), b.Height());
    const Extent tile{rng.Int(1, 8), rng.Int(1, 8)};
    BlendImages(d, dr, a, ar, b, br, UniformWeightWord(rng.Byte()));
    BlendImagesRgba(d, dr, a, ar, b, br, UniformWeightWord(rng.Byte()));
    BlendByTiledPattern(d, dr, a, ar, b, br, pattern, tile);
    SelectByTiledPattern(d, dr, a, ar, b, br, pattern, tile);
    BlendAlphaMask(p, rng.Rect(p.Width(), p.Height()), q, rng.Rect(q.Width(), q.Height()));
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndVector, TransitionBlendTest, ::testing::Bool());

TEST(EffectTables, SaturatingTablesAndRamp) {
  ASSERT_TRUE(BuildEffectTables());
  const uint8_t* add = SaturatingAddTable();
  const uint8_t* sub = SaturatingSubtractTable();
  ASSERT_NE(add, nullptr);
  // Both tables are indexed by first operand * 256 + second and clamp to a byte: 200 + 100 gives
  // 255, 100 - 200 gives 0.
  EXPECT_EQ(add[200 * 256 + 100], 255);
  EXPECT_EQ(add[100 * 256 + 100], 200);
  EXPECT_EQ(sub[100 * 256 + 200], 0);
  EXPECT_EQ(sub[200 * 256 + 100], 100);
  // The two tables lie in one block, the second right after the 256 * 256 entries of the first.
  EXPECT_EQ(sub, add + 65536);
  const RainbowEntry* ramp = RainbowRamp();
  EXPECT_EQ(ramp[0], (RainbowEntry{207, 16, 255}));
  EXPECT_EQ(ramp[17], (RainbowEntry{64, 64, 255}));
  EXPECT_EQ(ramp[19], (RainbowEntry{16, 28, 255}));
  EXPECT_EQ(ramp[90], (RainbowEntry{255, 207, 16}));
  EXPECT_EQ(ramp[126], (RainbowEntry{255, 64, 255}));
  EXPECT_EQ(ramp[127], (RainbowEntry{64, 16, 255}));
  // `add` and `sub` must not be read after this call; the getter returns null from here on.
  FreeEffectTables();
  EXPECT_EQ(SaturatingAddTable(), nullptr);
}

// The soft dissolve's screen mix, computed directly, gives what the
// saturating tables give: add[b][subtract[a][(a * b) >> 8]].
TEST(EffectTables, ScreenByteMatchesTheTables) {
  ASSERT_TRUE(BuildEffectTables());
  const uint8_t* add = SaturatingAddTable();
  const uint8_t* sub = SaturatingSubtractTable();
  int mismatches = 0;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      mismatches += ScreenByte(a, b) != add[b * 256 + sub[a * 256 + ((a * b) >> 8)]];
  EXPECT_EQ(mismatches, 0);
  // Here (a * b) >> 8 is 254, the subtraction leaves 1, and 1 + 255 is clamped to 255.
  EXPECT_EQ(ScreenByte(255, 255), 255);
  EXPECT_EQ(ScreenByte(0, 200), 200);
}

TEST(ProcessorTest, SwitchFollowsTheProcessor) {
  test::VectorSwitchGuard guard;
  // Switching on is only a request: the switch ends up on if the processor has the instructions.
  // Switching off takes effect regardless.
  SetMmxAvailable(true);
  EXPECT_EQ(MmxAvailable(), HasMmx());
  SetMmxAvailable(false);
  EXPECT_FALSE(MmxAvailable());
#if defined(__x86_64__)
  EXPECT_TRUE(HasMmx());  // every x86-64 processor has SSE2
#endif
}

}  // namespace
}  // namespace zuk
