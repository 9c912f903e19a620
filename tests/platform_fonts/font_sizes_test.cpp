/*
 * Checks the integer conversions between pixel heights and points, at 72 points to the inch and 96
 * pixels unless told otherwise. Both cut toward zero, so the round trip can lose a pixel: 22
 * pixels are 16.5, cut to 16 points, which give 21.33, cut to 21.
 */
#include "platform/font_sizes.h"

#include <gtest/gtest.h>

namespace zuk::platform {
namespace {

TEST(FontSizes, PixelsToPointsAndBackTruncate) {
  struct Case {
    int pixels, points, back;
  } cases[] = {
      {0, 0, 0},     {1, 0, 0},     {12, 9, 12},   {13, 9, 12},   {16, 12, 16},  {20, 15, 20},
      {21, 15, 20},  {22, 16, 21},  {23, 17, 22},  {24, 18, 24},  {25, 18, 24},  {32, 24, 32},
      {48, 36, 48},  {255, 191, 254}, {-16, -12, -16}, {-22, -16, -21},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PointsFromPixels(c.pixels), c.points) << c.pixels;
    EXPECT_EQ(PixelsFromPoints(c.points), c.back) << c.pixels;
    EXPECT_EQ(EffectivePixelHeight(c.pixels), c.back) << c.pixels;
  }
}

TEST(FontSizes, OtherResolutionsAndBadInput) {
  EXPECT_EQ(PointsFromPixels(20, 120), 12);
  EXPECT_EQ(PixelsFromPoints(12, 120), 20);
  // A resolution of zero or less gives 0 and is never divided by.
  EXPECT_EQ(PointsFromPixels(16, 0), 0);
  EXPECT_EQ(PixelsFromPoints(16, -96), 0);
  EXPECT_EQ(PixelsFromPoints(INT32_MAX, 96), INT32_MAX);  // saturates
  static_assert(PointsFromPixels(16) == 12 && PixelsFromPoints(12) == 16);
}

}  // namespace
}  // namespace zuk::platform
