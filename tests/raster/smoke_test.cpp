/*
 * Checks that four 32-bit pixels give a 16-byte row stride.
 */
#include <gtest/gtest.h>
#include "raster/composite.h"
namespace zuk {
TEST(Smoke, Builds) { TBitmap b(4, 4, TPixelFormat::pf32bit); EXPECT_EQ(b.Stride(), 16); }
}
