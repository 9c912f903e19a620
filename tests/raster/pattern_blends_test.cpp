// The alpha-fade dissolve's pixel steps against their definitions, pixel by
// pixel, on noisy pictures whose rectangles lie at different places.
#include "raster/pattern_blends.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster/blend_weights.h"
#include "raster/effects.h"
#include "raster_test_util.h"

namespace zuk {
namespace {

struct Pictures {
  static constexpr int kW = 75, kH = 43;
  test::Random rng{5};
  TBitmap work = rng.Picture(kW + 6, kH + 4, TPixelFormat::pf32bit);
  TBitmap oldPicture = rng.Picture(kW + 2, kH + 3, TPixelFormat::pf32bit);
  TBitmap newPicture = rng.Picture(kW + 5, kH + 1, TPixelFormat::pf32bit);
  // The run: work at (3, 2), old at (1, 3), new at (5, 0); every fifth
  // pixel of the new picture equal to the old one's.
  TRect area = Bounds(3, 2, kW, kH), oldRect = Bounds(1, 3, kW, kH), newRect = Bounds(5, 0, kW, kH);
  std::vector<uint8_t> frameBytes;
  PatternFrame frame;
  Pictures() {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; x += 5)
        std::memcpy(newPicture.ScanLine(newRect.Top + y) + 4 * (newRect.Left + x),
                    oldPicture.ScanLine(oldRect.Top + y) + 4 * (oldRect.Left + x), 4);
    // A frame smaller than half the new picture: its last column and row
    // serve beyond it.
    frame = PatternFrame{nullptr, 30, 20};
    frameBytes.resize(30 * 20);
    for (uint8_t& b : frameBytes) b = rng.MaskByte();
    frame.bytes = frameBytes.data();
  }
  const uint8_t* Old(int x, int y) const { return oldPicture.ScanLine(oldRect.Top + y) + 4 * (oldRect.Left + x); }
  const uint8_t* New(int x, int y) const { return newPicture.ScanLine(newRect.Top + y) + 4 * (newRect.Left + x); }
  int Weight(int x, int y) const {
    const int fx = std::min((newRect.Left + x) >> 1, frame.width - 1), fy = std::min((newRect.Top + y) >> 1, frame.height - 1);
    return BlendWeight(frame.bytes[fy * frame.width + fx]);
  }
};

// The rainbow colour byte k (blue, green, red) of run row y at `phase`.
uint8_t RampByte(int phase, int y, int k) {
  const RainbowEntry& e = RainbowRamp()[((phase + y % 128) % 128 + 128) % 128];
  return static_cast<uint8_t>((k == 0 ? e.blue : k == 1 ? e.green : e.red) & 255);
}

// Runs `draw` on the pictures' work picture and compares every pixel with
// `want(x, y, k)` (colour byte k of run pixel (x, y)); the fourth bytes and
// everything outside the run keep their value, and so do pixels `skipped`.
template <typename Draw, typename Want, typename Skipped>
void Check(Pictures& p, Draw draw, Want want, Skipped skipped) {
  const TBitmap before = p.work;
  ASSERT_TRUE(draw());
  for (int y = 0; y < p.work.Height(); ++y)
    for (int x = 0; x < p.work.Width(); ++x) {
      const int rx = x - p.area.Left, ry = y - p.area.Top;
      const bool inside = rx >= 0 && ry >= 0 && rx < Pictures::kW && ry < Pictures::kH;
      for (int k = 0; k < 4; ++k) {
        const uint8_t got = p.work.ScanLine(y)[4 * x + k], was = before.ScanLine(y)[4 * x + k];
        const uint8_t expected = inside && k < 3 && !skipped(rx, ry) ? want(rx, ry, k) : was;
        ASSERT_EQ(got, expected) << x << "," << y << " byte " << k;
      }
    }
}

// On the plain road and with each level's kernels.
TEST(PatternBlends, EveryStepGivesThePixelsOfItsDefinition) {
  BuildEffectTables();
  auto never = [](int, int) { return false; };
  test::VectorSwitchGuard guard;
  std::vector<std::pair<bool, SimdLevel>> roads{{false, SimdLevel::Sse2}};
  for (SimdLevel l : test::Levels()) roads.push_back({true, l});
  for (const auto& [vector, simd] : roads) {
    for (bool changedOnly : {false, true}) {
      SetMmxAvailable(vector);
      UseSimdLevel(simd);
      SCOPED_TRACE(testing::Message() << (vector ? test::LevelName(simd) : "plain") << ", changed only " << changedOnly);
      {
        Pictures p;
        Check(
            p, [&] { return BlendByPatternFrame(p.work, p.area, p.oldPicture, p.oldRect, p.newPicture, p.newRect, p.frame); },
            [&](int x, int y, int k) {
              const int w = p.Weight(x, y);
              return static_cast<uint8_t>((p.New(x, y)[k] * w + p.Old(x, y)[k] * (256 - w)) >> 8);
            },
            never);
      }
      auto equal = [&](const Pictures& p, int x, int y) { return changedOnly && std::memcmp(p.New(x, y), p.Old(x, y), 4) == 0; };
      for (int phase : {0, 77, -5, 300}) {
        SCOPED_TRACE(phase);
        Pictures p;
        Check(
            p,
            [&] {
              return BlendWashedByPatternFrame(p.work, p.area, p.oldPicture, p.oldRect, p.newPicture, p.newRect, p.frame,
                                               phase, changedOnly);
            },
            [&](int x, int y, int k) {
              const int w = p.Weight(x, y);
              const int washed = ScreenByte(p.New(x, y)[k], RampByte(phase, y, k));
              return static_cast<uint8_t>((washed * w + p.Old(x, y)[k] * (256 - w)) >> 8);
            },
            [&](int x, int y) { return equal(p, x, y); });
      }
      for (uint8_t level : {uint8_t{0}, uint8_t{127}, uint8_t{128}, uint8_t{255}}) {
        SCOPED_TRACE(int{level});
        Pictures p;
        Check(
            p,
            [&] {
              return FadeOutWash(p.work, p.area, p.oldPicture, p.oldRect, p.newPicture, p.newRect, level, 9, changedOnly);
            },
            [&](int x, int y, int k) {
              const int e = BlendWeight(level);
              const int washed = ScreenByte(p.New(x, y)[k], RampByte(9, y, k));
              return static_cast<uint8_t>((washed * e + p.New(x, y)[k] * (256 - e)) >> 8);
            },
            [&](int x, int y) { return equal(p, x, y); });
      }
    }
  }
}

}  // namespace
}  // namespace zuk
