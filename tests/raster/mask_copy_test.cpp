/*
 * Checks copying 32-bit pixels through a 1-bit mask, where a clear bit copies the source pixel and
 * a set bit leaves the destination alone. Mask builds the mask row, Numbered gives a source whose
 * pixels are all non-zero and tell their column, and Copied turns row 0 of the destination into a
 * string to compare. The suite runs once with the vector switch off and once with it on, and both
 * must give the same results.
 */
#include "raster/mask_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "raster_test_util.h"

namespace zuk {
namespace {

// Source pixel x of row 0 holds x + 1 in every byte; the destination starts 0.
TBitmap Numbered(int w) {
  // Counting from x + 1 keeps column 0 from looking like an untouched pixel. The value repeats in
  // all four bytes only up to a width of 255.
  TBitmap b(w, 1, TPixelFormat::pf32bit);
  for (int x = 0; x < w; ++x) b.SetPixel(x, 0, static_cast<PixelValue>(0x01010101u * static_cast<uint32_t>(x + 1)));
  return b;
}

// Which destination pixels hold a copy: '.' for 0, 'x' otherwise.
std::string Copied(const TBitmap& d) {
  std::string s;
  for (int x = 0; x < d.Width(); ++x) s += d.GetPixel(x, 0) == PixelValue{} ? '.' : 'x';
  return s;
}

TBitmap Mask(std::initializer_list<uint8_t> bytes) {
  // One byte covers eight pixels with the leftmost in the top bit, so the mask width is a multiple
  // of 8.
  TBitmap m(static_cast<int>(bytes.size()) * 8, 1, TPixelFormat::pf1bit);
  int i = 0;
  for (uint8_t b : bytes) m.ScanLine(0)[i++] = b;
  return m;
}

class CopyThroughMaskTest : public ::testing::TestWithParam<bool> {
 protected:
  // The guard is a member, so it is constructed before this changes the switch.
  void SetUp() override { SetMmxAvailable(GetParam()); }
  test::VectorSwitchGuard guard_;
};

TEST_P(CopyThroughMaskTest, MaskBytesAndOddStarts) {
  struct Case {
    std::initializer_list<uint8_t> mask;
    TRect source;
    int x;
    std::string expected;
  };
  // In the lead-and-tail case, 0xE5 is 11100101; skipping three columns leaves 00101, or "xx.x.".
  // The tail takes the top seven bits of 0x81, and the last four destination pixels lie beyond the
  // run and stay 0.
  const Case cases[] = {
      {{0x00, 0x00}, Rect(0, 0, 16, 1), 0, "xxxxxxxxxxxxxxxx"},
      {{0xFF, 0xFF}, Rect(0, 0, 16, 1), 0, "................"},
      {{0x0F, 0xF0}, Rect(0, 0, 16, 1), 0, "xxxx........xxxx"},
      // sx = 5, w = 2: bits 2 and 1 of the byte.
      {{0xFD, 0x00}, Rect(5, 0, 7, 1), 0, ".x" + std::string(14, '.')},
      // sx = 3, w = 20: lead 5, one whole byte, tail 7.
      {{0xE5, 0x0F, 0x81}, Rect(3, 0, 23, 1), 0, std::string("xx.x.") + "xxxx...." + ".xxxxxx" + "...."},
      // A run inside one byte that starts at bit 0 and one that ends at bit 7.
      {{0x5A, 0x00}, Rect(0, 0, 6, 1), 1, ".x.x..x."},
      {{0x5A, 0x00}, Rect(4, 0, 8, 1), 0, ".x.x...."},
  };
  for (const Case& c : cases) {
    const TBitmap mask = Mask(c.mask);
    const TBitmap source = Numbered(mask.Width());
    TBitmap dest(static_cast<int>(c.expected.size()), 1, TPixelFormat::pf32bit);
    EXPECT_TRUE(CopyThroughMask(dest, c.x, 0, source, &mask, c.source));
    EXPECT_EQ(Copied(dest), c.expected);
  }
}

TEST_P(CopyThroughMaskTest, CopiesWholePixelsFromTheRightColumns) {
  const TBitmap mask = Mask({0x00, 0x00});
  const TBitmap source = Numbered(16);
  TBitmap dest(8, 1, TPixelFormat::pf32bit);
  // Four columns fall left of the destination, so column 0 takes source column 2 + 4 = 6, which
  // holds 7. Ten source columns minus four leave six pixels, so column 6 stays untouched.
  EXPECT_TRUE(CopyThroughMask(dest, -4, 0, source, &mask, Rect(2, 0, 12, 1)));
  EXPECT_EQ(static_cast<uint32_t>(dest.GetPixel(0, 0)), 0x07070707u);  // source column 6
  EXPECT_EQ(static_cast<uint32_t>(dest.GetPixel(5, 0)), 0x0C0C0C0Cu);  // source column 11, fourth byte too
  EXPECT_EQ(static_cast<uint32_t>(dest.GetPixel(6, 0)), 0u);
}

TEST_P(CopyThroughMaskTest, RowsFollowTheSourceRows) {
  TBitmap mask(8, 3, TPixelFormat::pf1bit);
  mask.ScanLine(0)[0] = 0xFF;
  mask.ScanLine(1)[0] = 0x00;
  mask.ScanLine(2)[0] = 0xFF;
  TBitmap source(8, 3, TPixelFormat::pf32bit);
  source.FillRect(source.BoundsRect(), RGBColor(1, 1, 1));
  TBitmap dest(8, 2, TPixelFormat::pf32bit);
  // Source row 2 lands on destination row 0, and its mask row is 0xFF, so nothing is copied
  // although the call returns true. Had the mask not advanced with the clipped row, mask row 1
  // would have let the pixels through.
  EXPECT_TRUE(CopyThroughMask(dest, 0, -1, source, &mask, Rect(0, 1, 8, 3)));  // row 1 clipped away
  EXPECT_EQ(Copied(dest), "........");
  EXPECT_TRUE(CopyThroughMask(dest, 0, 0, source, &mask, Rect(0, 1, 8, 3)));
  EXPECT_EQ(Copied(dest), "xxxxxxxx");
}

TEST_P(CopyThroughMaskTest, WithoutAMaskItIsAPlainConvertingCopy) {
  TBitmap source(4, 1, TPixelFormat::pf24bit);
  source.FillRect(source.BoundsRect(), RGBColor(5, 6, 7));
  TBitmap dest(4, 1, TPixelFormat::pf32bit);
  EXPECT_TRUE(CopyThroughMask(dest, 2, 0, source, nullptr, Rect(0, 0, 4, 1)));
  EXPECT_EQ(Copied(dest), "..xx");
  // Byte 8 is the blue byte of pixel 2, the first one copied.
  EXPECT_EQ(dest.ScanLine(0)[8], 7);
  TBitmap wrong(8, 1, TPixelFormat::pf8bit);
  EXPECT_FALSE(CopyThroughMask(dest, 0, 0, source, &wrong, Rect(0, 0, 4, 1)));
}

TEST_P(CopyThroughMaskTest, StaysInsideSourceMaskAndDestination) {
  test::Random rng(31);
  for (int c = 0; c < 500; ++c) {
    TBitmap dest = rng.Picture(rng.Int(1, 40), rng.Int(1, 5), TPixelFormat::pf32bit);
    TBitmap source = rng.Picture(rng.Int(1, 40), rng.Int(1, 5), TPixelFormat::pf32bit);
    // The mask's size is drawn apart from the source's, so the source rectangle can reach beyond
    // the mask. Offsets up to 45 also exceed the widest picture, 40, so some copies miss the
    // destination entirely.
    TBitmap mask = rng.Picture(rng.Int(1, 40), rng.Int(1, 5), TPixelFormat::pf1bit);
    CopyThroughMask(dest, rng.Int(-45, 45), rng.Int(-6, 6), source, &mask, rng.Rect(source.Width(), source.Height()));
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndVector, CopyThroughMaskTest, ::testing::Bool());

}  // namespace
}  // namespace zuk
