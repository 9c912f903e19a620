// The block mosaic and the tint through a grey mask on small pictures.
#include <gtest/gtest.h>

#include "raster/mosaic.h"

#include <algorithm>
#include <vector>

#include "raster/exact_divide.h"

namespace zuk {
namespace {

uint32_t Px(const TBitmap& b, int x, int y) { return static_cast<uint32_t>(b.GetPixel(x, y)); }

// Pixel (x, y): blue x, green y, red 7, alpha 0x80.
TBitmap Ramp(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, MakePixel(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 0x80));
  return b;
}

TEST(MosaicBlocks, BlocksAverageTheirPixels) {
  const TBitmap src = Ramp(10, 6);
  TBitmap dst(10, 6, TPixelFormat::pf32bit);
  ASSERT_TRUE(MosaicBlocks(dst, dst.BoundsRect(), 4, src.BoundsRect(), src));
  // Block (0, 0): x 0-3, y 0-3 average 1.5, 1.5 -> 1; fourth byte 0.
  EXPECT_EQ(Px(dst, 0, 0), 0x070101u);
  EXPECT_EQ(Px(dst, 3, 3), 0x070101u);
  // Partial blocks: x 8-9 (8.5), y 4-5 (4.5).
  EXPECT_EQ(Px(dst, 9, 0), 0x070108u);
  EXPECT_EQ(Px(dst, 9, 5), 0x070408u);
  EXPECT_EQ(Px(dst, 4, 4), 0x070405u);
}

TEST(MosaicBlocks, ClipsToBothPicturesAndStartsInsideThem) {
  const TBitmap src = Ramp(16, 8);
  // A target smaller than the source: only what fits is drawn.
  TBitmap small(6, 4, TPixelFormat::pf32bit);
  ASSERT_TRUE(MosaicBlocks(small, TRect{0, 0, 16, 8}, 4, TRect{0, 0, 16, 8}, src));
  EXPECT_EQ(Px(small, 5, 3), 0x070104u);  // the cut block x 4-5 (4.5), y 0-3
  // A negative left starts the blocks at the first column inside both.
  TBitmap dst(16, 8, TPixelFormat::pf32bit);
  dst.FillRect(dst.BoundsRect(), RGBColor(1, 1, 1));
  ASSERT_TRUE(MosaicBlocks(dst, TRect{-2, 0, 14, 8}, 4, TRect{0, 0, 16, 8}, src));
  // Target column 0 is source column 2: blocks from there, x 2-5.
  EXPECT_EQ(Px(dst, 0, 0), 0x070103u);
  EXPECT_EQ(Px(dst, 13, 0), 0x07010Eu);  // x 14-15
  EXPECT_EQ(Px(dst, 14, 0), 0x010101u);  // outside the rectangle
  // Other formats, a size below 1: false, nothing drawn.
  TBitmap grey(16, 8, TPixelFormat::pf8bit);
  EXPECT_FALSE(MosaicBlocks(grey, grey.BoundsRect(), 4, src.BoundsRect(), src));
  EXPECT_FALSE(MosaicBlocks(dst, dst.BoundsRect(), 4, grey.BoundsRect(), grey));
  EXPECT_FALSE(MosaicBlocks(dst, dst.BoundsRect(), 0, src.BoundsRect(), src));
  EXPECT_TRUE(MosaicBlocks(dst, TRect{50, 50, 60, 60}, 4, src.BoundsRect(), src));
}

// The quotient grows with the dividend, so a quotient right at both ends
// of every run of equal quotients (k n - 1 and k n) makes it right for
// every sum a block of n pixels can have.
TEST(CountDivider, DividesEverySumOfABlockExactly) {
  for (uint32_t n = 1; n <= CountDivider::kMaxCount + 2; ++n) {
    const CountDivider divide(n);
    for (uint32_t k = 0; k <= 255; ++k) {
      ASSERT_EQ(divide(k * n), k) << n;
      if (k > 0) {
        ASSERT_EQ(divide(k * n - 1), k - 1) << n;
      }
    }
  }
}

// Blocks of every size on noisy pictures with ragged edges (bands up to 257
// rows deep sum in 16 bits, deeper ones in 32), against the average by
// plain division.
TEST(MosaicBlocks, EveryBlockIsItsPlainAverage) {
  struct Case {
    int w, h;
    uint32_t bits;  // set in every pixel
    std::vector<int> sizes;
  };
  // The tall picture is nearly white, so that a column's sum down 258 rows
  // passes 16 bits.
  const Case cases[] = {{203, 157, 0, {1, 2, 3, 4, 6, 8, 16, 17, 32, 64, 65, 100, 300}},
                        {37, 530, 0xFEFEFE, {256, 257, 258, 300, 600}}};
  uint32_t seed = 12345;
  for (const Case& c : cases) {
    const int w = c.w, h = c.h;
    TBitmap src(w, h, TPixelFormat::pf32bit);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        seed = seed * 1103515245u + 12345u;
        src.SetPixel(x, y, static_cast<PixelValue>((seed >> 3) | c.bits));
      }
    for (int size : c.sizes) {
      TBitmap dst(w, h, TPixelFormat::pf32bit);
      ASSERT_TRUE(MosaicBlocks(dst, dst.BoundsRect(), size, src.BoundsRect(), src));
      for (int by = 0; by < h; by += size)
        for (int bx = 0; bx < w; bx += size) {
          const int bw = std::min(size, w - bx), bh = std::min(size, h - by);
          uint32_t sum[3] = {};
          for (int y = by; y < by + bh; ++y)
            for (int x = bx; x < bx + bw; ++x)
              for (int k = 0; k < 3; ++k) sum[k] += (Px(src, x, y) >> (8 * k)) & 0xFF;
          const uint32_t n = static_cast<uint32_t>(bw * bh);
          const uint32_t want = sum[0] / n | (sum[1] / n) << 8 | (sum[2] / n) << 16;
          ASSERT_EQ(Px(dst, bx, by), want) << size << " " << bx << "," << by;
          ASSERT_EQ(Px(dst, bx + bw - 1, by + bh - 1), want) << size << " " << bx << "," << by;
        }
    }
  }
}

TEST(TintThroughMask, WeightsByTheMask) {
  TBitmap pic(4, 1, TPixelFormat::pf32bit);
  pic.FillRect(pic.BoundsRect(), RGBColor(0, 100, 200));
  TBitmap mask(8, 2, TPixelFormat::pf8bit);
  const uint8_t row[4] = {0, 64, 128, 255};
  for (int x = 0; x < 4; ++x) mask.ScanLine(1)[x + 4] = row[x];
  // Red (red in the lowest byte of the colour) through mask row 1 from x 4.
  ASSERT_TRUE(TintThroughMask(pic, pic.BoundsRect(), RGBColor(255, 0, 0), TRect{4, 1, 8, 2}, mask));
  EXPECT_EQ(Px(pic, 0, 0) & 0xFFFFFF, 0x0064C8u);  // mask 0 keeps the pixel
  // w(64) = 64: red (255 * 64) >> 8 = 63, green 100 * 192 >> 8 = 75, blue 150.
  EXPECT_EQ(Px(pic, 1, 0) & 0xFFFFFF, 0x3F4B96u);
  // w(128) = 129: red 128, green 49, blue 99.
  EXPECT_EQ(Px(pic, 2, 0) & 0xFFFFFF, 0x803163u);
  // w(255) = 256: the colour itself.
  EXPECT_EQ(Px(pic, 3, 0) & 0xFFFFFF, 0xFF0000u);
  TBitmap grey(4, 1, TPixelFormat::pf8bit);
  EXPECT_FALSE(TintThroughMask(grey, grey.BoundsRect(), RGBColor(1, 2, 3), mask.BoundsRect(), mask));
  EXPECT_FALSE(TintThroughMask(pic, pic.BoundsRect(), RGBColor(1, 2, 3), pic.BoundsRect(), pic));
}

}  // namespace
}  // namespace zuk
