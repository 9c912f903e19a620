/*
 * Checks the surface layer on small hand-filled pictures and then on random ones. A control is
 * initialised first, gets its rows by allocation or by attaching a run of bitmap rows, goes
 * through the copy, blend, alpha, fill and shift operations, and is released last. The random case
 * checks memory bounds rather than pixel values. Rectangles exclude their right and bottom edges.
 */
#include "raster/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster/bitmap.h"
#include "raster/blend_weights.h"
#include "raster/surface_ops.h"
#include "raster_test_util.h"

namespace zuk {
namespace {

// A surface with its own buffer that releases itself.
struct OwnSurface {
  DirectBmpControl s;
  // Zeroes whole strides, padding included, because many expectations below count on untouched
  // bytes reading 0.
  OwnSurface(int w, int h, TPixelFormat f) {
    SurfaceInit(s);
    EXPECT_TRUE(SurfaceAllocate(s, w, h, f));
    for (int y = 0; y < h; ++y) std::memset(s.rows[y], 0, static_cast<size_t>(s.stride));
  }
  ~OwnSurface() {
    SurfaceDeleteHandle(s);
    SurfaceRelease(s);
  }
  // Fits whole-byte pixels only: 1-bit and 4-bit surfaces also report one byte per pixel, so their
  // tests index `rows` directly.
  uint8_t* At(int x, int y) { return s.rows[y] + x * s.bytesPerPixel; }
  void Set32(int x, int y, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    uint8_t* p = At(x, y);
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
  }
};

// The cases sit on both sides of a step: 127 stays 127 but 128 becomes 129, so 255 reaches the
// full 256. Weight and inverse add up to 256, and no byte value yields 128.
TEST(BlendWeights, TableValues) {
  struct Case {
    uint8_t v;
    int weight;
    int inverse;
  };
  for (const Case& c : {Case{0, 0, 256}, Case{127, 127, 129}, Case{128, 129, 127}, Case{255, 256, 0}}) {
    EXPECT_EQ(BlendWeight(c.v), c.weight);
    EXPECT_EQ(BlendWeightTable[c.v].lane[0], c.weight);
    EXPECT_EQ(BlendWeightTable[c.v].lane[2], c.weight);
    EXPECT_EQ(BlendWeightTable[c.v].lane[3], 0);
    EXPECT_EQ(InverseBlendWeightTable[c.v].lane[1], c.inverse);
    EXPECT_EQ(InverseBlendWeightTable[c.v].lane[3], 0);
  }
  for (int i = 0; i < 256; ++i) EXPECT_NE(BlendWeight(static_cast<uint8_t>(i)), 128);
}

// Depths 2 and 15 fall back to pf24bit, the latter although a pf15bit exists.
TEST(Surface, BitsToPixelFormat) {
  struct Case {
    int bits;
    TPixelFormat format;
  };
  for (const Case& c : {Case{1, TPixelFormat::pf1bit}, Case{4, TPixelFormat::pf4bit}, Case{8, TPixelFormat::pf8bit},
                        Case{16, TPixelFormat::pf16bit}, Case{24, TPixelFormat::pf24bit}, Case{32, TPixelFormat::pf32bit},
                        Case{2, TPixelFormat::pf24bit}, Case{15, TPixelFormat::pf24bit}}) {
    EXPECT_EQ(BitsToPixelFormat(c.bits), c.format) << c.bits;
  }
}

// Strides round up to a multiple of four: five 24-bit pixels take 15 bytes and get 16. For 1-bit
// and 4-bit pixels the expected shift is the base-2 logarithm of the pixels per byte (3 and 1);
// above 8 bits it equals bytesPerPixel.
TEST(Surface, AllocateSetsStrideAndPalette) {
  struct Case {
    int w, h;
    TPixelFormat f;
    int stride, bytesPerPixel, shift, entries;
  };
  for (const Case& c : {Case{3, 2, TPixelFormat::pf1bit, 4, 1, 3, 2}, Case{3, 2, TPixelFormat::pf4bit, 4, 1, 1, 16},
                        Case{5, 1, TPixelFormat::pf24bit, 16, 3, 3, 0}, Case{5, 1, TPixelFormat::pf15bit, 12, 2, 2, 0},
                        Case{5, 1, TPixelFormat::pf8bit, 8, 1, 0, 256}, Case{5, 3, TPixelFormat::pf32bit, 20, 4, 4, 0}}) {
    OwnSurface o(c.w, c.h, c.f);
    EXPECT_EQ(o.s.stride, c.stride);
    EXPECT_EQ(o.s.bytesPerPixel, c.bytesPerPixel);
    EXPECT_EQ(o.s.pixelShift, c.shift);
    EXPECT_EQ(o.s.paletteEntries, c.entries);
    for (int r = 1; r < c.h; ++r) EXPECT_EQ(o.s.rows[r] - o.s.rows[r - 1], c.stride);
  }
  // The default 4-bit palette is a grey ramp of 16 times the index, except that entry 15 is 255
  // and not 240.
  OwnSurface grey(1, 1, TPixelFormat::pf4bit);
  EXPECT_EQ(grey.s.palette[1].rgbRed, 16);
  EXPECT_EQ(grey.s.palette[14].rgbGreen, 224);
  EXPECT_EQ(grey.s.palette[15].rgbBlue, 255);
}

// After a refused allocation or attach the control can still be released, even twice, and so can
// one that was only initialised.
TEST(Surface, RefusedFormatsAndRepeatedRelease) {
  DirectBmpControl s;
  SurfaceInit(s);
  EXPECT_FALSE(SurfaceAllocate(s, 4, 4, TPixelFormat::pfDevice));
  EXPECT_FALSE(SurfaceUsable(s));
  for (TPixelFormat f : {TPixelFormat::pfDevice, TPixelFormat::pfCustom}) {
    TBitmap b(4, 4, f);
    EXPECT_FALSE(SurfaceAttachBitmap(s, b, 0, 3));
  }
  SurfaceRelease(s);
  SurfaceRelease(s);
  DirectBmpControl never;
  SurfaceInit(never);
  SurfaceRelease(never);
  // Operations on an unusable surface leave everything alone.
  OwnSurface real(4, 4, TPixelFormat::pf32bit);
  SurfaceCopy(real.s, Rect(0, 0, 4, 4), s, Rect(0, 0, 4, 4));
  SurfaceFillBytes(s, 7, Rect(0, 0, 4, 4));
  EXPECT_EQ(*real.At(0, 0), 0);
}

TEST(Surface, PartialAttachClipsEveryOperationToTheAttachedRows) {
  TBitmap bitmap(4, 20, TPixelFormat::pf32bit);
  DirectBmpControl s;
  SurfaceInit(s);
  ASSERT_TRUE(SurfaceAttachBitmap(s, bitmap, 10, 5));  // an empty range succeeds
  EXPECT_FALSE(SurfaceUsable(s));
  ASSERT_TRUE(SurfaceAttachBitmap(s, bitmap, 5, 100));  // clamped to the last row
  EXPECT_EQ(s.firstRow, 5);
  // `lastRow` is one past the end: the requested row 100 is cut to row 19 and kept as 20.
  EXPECT_EQ(s.lastRow, 20);
  EXPECT_EQ(s.rows[19], bitmap.ScanLine(19));
  // `rows` is indexed by the bitmap's own row numbers and is null before firstRow, so an operation
  // that clipped only to the picture would write through a null pointer.
  EXPECT_EQ(s.rows[4], nullptr);
  SurfaceFillBytes(s, 0xAB, Rect(0, 0, 4, 20));
  SurfaceFillRows(s, 0, 19, 0xCD);
  EXPECT_TRUE(SurfaceFillRectColour(s, Rect(-5, -5, 50, 50), MakePixel(1, 2, 3, 4)));
  EXPECT_TRUE(SurfaceRemapAlpha(s, Rect(-5, -5, 50, 50), 0));
  OwnSurface other(4, 20, TPixelFormat::pf32bit);
  SurfaceCopy(s, Rect(0, 0, 4, 20), other.s, Rect(0, 0, 4, 20));
  SurfaceCopy(other.s, Rect(0, 0, 4, 20), s, Rect(0, 0, 4, 20));
  EXPECT_EQ(bitmap.ScanLine(4)[0], 0);
  EXPECT_EQ(bitmap.ScanLine(5)[0], 0);  // copied from `other`
  EXPECT_EQ(*other.At(0, 4), 0);
  SurfaceRelease(s);
}

// The format pair decides the fourth byte: 32 to 8 bits stores the alpha alone, 24 to 32 keeps the
// destination's alpha, and 8 to 32 takes the colour from the source palette and sets alpha to 255.
TEST(SurfaceCopy, ConvertsBetweenFormats) {
  OwnSurface s32(2, 1, TPixelFormat::pf32bit), s24(2, 1, TPixelFormat::pf24bit), s8(2, 1, TPixelFormat::pf8bit);
  s32.Set32(0, 0, 10, 20, 30, 40);
  s32.Set32(1, 0, 50, 60, 70, 80);
  SurfaceCopy(s8.s, Rect(0, 0, 2, 1), s32.s, Rect(0, 0, 2, 1));
  EXPECT_EQ(*s8.At(0, 0), 40);  // alpha, not grey
  EXPECT_EQ(*s8.At(1, 0), 80);
  SurfaceCopy(s24.s, Rect(0, 0, 2, 1), s32.s, Rect(0, 0, 2, 1));
  EXPECT_EQ(s24.At(1, 0)[0], 50);
  EXPECT_EQ(s24.At(1, 0)[2], 70);
  OwnSurface back(2, 1, TPixelFormat::pf32bit);
  back.Set32(0, 0, 0, 0, 0, 99);
  SurfaceCopy(back.s, Rect(0, 0, 2, 1), s24.s, Rect(0, 0, 2, 1));
  EXPECT_EQ(back.At(0, 0)[0], 10);
  EXPECT_EQ(back.At(0, 0)[3], 99);  // destination alpha kept
  SurfaceCopy(back.s, Rect(0, 0, 2, 1), s8.s, Rect(0, 0, 2, 1));
  EXPECT_EQ(back.At(0, 0)[0], 40);  // grey palette entry 40
  EXPECT_EQ(back.At(0, 0)[3], 255);
  OwnSurface s16(2, 1, TPixelFormat::pf16bit);
  SurfaceCopy(s16.s, Rect(0, 0, 2, 1), s32.s, Rect(0, 0, 2, 1));
  EXPECT_EQ(*s16.At(0, 0), 0);  // no such pair: nothing copied
}

// The three columns left of the source are dropped on both sides: source column 0, value 1, lands
// in destination column 3, and five pixels are copied instead of eight.
TEST(SurfaceCopy, NegativeSourceLeftShiftsTheDestination) {
  OwnSurface src(8, 1, TPixelFormat::pf8bit), dst(8, 1, TPixelFormat::pf8bit);
  for (int x = 0; x < 8; ++x) *src.At(x, 0) = static_cast<uint8_t>(x + 1);
  SurfaceCopy(dst.s, Rect(0, 0, 8, 1), src.s, Rect(-3, 0, 5, 1));
  const uint8_t expected[8] = {0, 0, 0, 1, 2, 3, 4, 5};
  EXPECT_EQ(std::memcmp(dst.s.rows[0], expected, 8), 0);
}

// Both left edges must leave the same remainder when divided by the pixels per byte. Columns 5 and
// 3 do not, so nothing is written; 11 and 3 both leave 3, and pixels 3 to 5 counted from the top
// bit are 0001 1100.
TEST(SurfaceCopy, SubBytePixelsNeedTheSamePlaceInTheByte) {
  OwnSurface src(16, 1, TPixelFormat::pf1bit), dst(16, 1, TPixelFormat::pf1bit);
  src.s.rows[0][0] = 0xFF;
  src.s.rows[0][1] = 0xFF;
  SurfaceCopy(dst.s, Rect(5, 0, 16, 1), src.s, Rect(3, 0, 16, 1));
  EXPECT_EQ(dst.s.rows[0][0], 0);
  EXPECT_EQ(dst.s.rows[0][1], 0);
  SurfaceCopy(dst.s, Rect(11, 0, 14, 1), src.s, Rect(3, 0, 6, 1));  // 3 pixels at bit 3 of the second byte
  EXPECT_EQ(dst.s.rows[0][1], 0x1C);
  OwnSurface n4(5, 1, TPixelFormat::pf4bit), m4(5, 1, TPixelFormat::pf4bit);
  n4.s.rows[0][0] = 0xAB;
  n4.s.rows[0][1] = 0xCD;
  m4.s.rows[0][0] = 0x11;
  // Copies pixels 1 and 2, the low half of the first byte and the high half of the second, so 0x11
  // keeps its left nibble and becomes 0x1B.
  SurfaceCopy(m4.s, Rect(1, 0, 3, 1), n4.s, Rect(1, 0, 3, 1));
  EXPECT_EQ(m4.s.rows[0][0], 0x1B);
  EXPECT_EQ(m4.s.rows[0][1], 0xC0);
}

// Rows 0 to 2 move down by one in the same memory. A copy from the top would overwrite row 1
// before reading it and spread the value 1 downwards; the rows must end as 1, 2, 3.
TEST(SurfaceCopy, OverlappingRowsOfOneSurface) {
  OwnSurface s(4, 4, TPixelFormat::pf8bit);
  for (int y = 0; y < 4; ++y) std::memset(s.s.rows[y], y + 1, 4);
  SurfaceCopy(s.s, Rect(0, 1, 4, 4), s.s, Rect(0, 0, 4, 3));
  for (int y = 1; y < 4; ++y) EXPECT_EQ(*s.At(0, y), y) << y;
}

// The source's alpha, 0 here, plays no part: any opacity tried above 0 sets the destination's
// alpha to 255, and opacity 0 leaves the pixel as it was. Opacity 128 weighs 129 to 127, so blue
// is (25800 + 12700) >> 8 = 150.
TEST(SurfaceBlend, OpacityEdges) {
  OwnSurface dst(1, 1, TPixelFormat::pf32bit), src(1, 1, TPixelFormat::pf32bit);
  dst.Set32(0, 0, 100, 100, 100, 7);
  src.Set32(0, 0, 200, 0, 255, 0);
  EXPECT_TRUE(SurfaceBlend(dst.s, Rect(0, 0, 1, 1), src.s, Opacity(0), Rect(0, 0, 1, 1)));
  EXPECT_EQ(dst.At(0, 0)[3], 7);
  EXPECT_TRUE(SurfaceBlend(dst.s, Rect(0, 0, 1, 1), src.s, Opacity(128), Rect(0, 0, 1, 1)));
  EXPECT_EQ(dst.At(0, 0)[0], (200 * 129 + 100 * 127) >> 8);
  EXPECT_EQ(dst.At(0, 0)[3], 255);
  EXPECT_TRUE(SurfaceBlend(dst.s, Rect(0, 0, 1, 1), src.s, Opacity(255), Rect(0, 0, 1, 1)));
  EXPECT_EQ(dst.At(0, 0)[0], 200);
  EXPECT_EQ(dst.At(0, 0)[1], 0);
  EXPECT_EQ(dst.At(0, 0)[2], 255);
  OwnSurface d8(1, 1, TPixelFormat::pf8bit);
  EXPECT_FALSE(SurfaceBlend(d8.s, Rect(0, 0, 1, 1), src.s, Opacity(9), Rect(0, 0, 1, 1)));
}

// Here the alpha of each source pixel is its weight: 128 mixes 200 over 100 to 150, and 255
// copies.
TEST(SurfaceAlphaBlend, WeightsAndSources) {
  OwnSurface dst(3, 1, TPixelFormat::pf32bit), src(3, 1, TPixelFormat::pf32bit);
  dst.Set32(0, 0, 100, 100, 100, 5);
  dst.Set32(1, 0, 100, 100, 100, 5);
  dst.Set32(2, 0, 100, 100, 100, 5);
  src.Set32(0, 0, 200, 200, 200, 0);
  src.Set32(1, 0, 200, 200, 200, 128);
  src.Set32(2, 0, 200, 200, 200, 255);
  SurfaceAlphaBlend(dst.s, Rect(0, 0, 3, 1), src.s, Rect(0, 0, 3, 1), AlphaWeights::Normal, Opacity(255));
  EXPECT_EQ(dst.At(0, 0)[3], 5);  // weight 0: untouched
  EXPECT_EQ(dst.At(1, 0)[0], (200 * 129 + 100 * 127) >> 8);
  EXPECT_EQ(dst.At(1, 0)[3], 255);
  EXPECT_EQ(dst.At(2, 0)[0], 200);
  // Half opacity multiplies the weights; the inverted table turns alpha 0 into a full copy.
  OwnSurface d2(1, 1, TPixelFormat::pf32bit);
  d2.Set32(0, 0, 0, 0, 0, 0);
  SurfaceAlphaBlend(d2.s, Rect(0, 0, 1, 1), src.s, Rect(0, 0, 1, 1), AlphaWeights::Inverted, Opacity(128));
  // Inverted alpha 0 weighs 256, opacity 128 scales that to 129, and 200 * 129 >> 8 is 100; the
  // black destination adds nothing.
  EXPECT_EQ(d2.At(0, 0)[0], (200 * ((256 * 129) >> 8)) >> 8);
  // A source that is not 32-bit is copied, even at opacity 0.
  OwnSurface s24(1, 1, TPixelFormat::pf24bit);
  s24.At(0, 0)[0] = 77;
  SurfaceAlphaBlend(d2.s, Rect(0, 0, 1, 1), s24.s, Rect(0, 0, 1, 1), AlphaWeights::Normal, Opacity(0));
  EXPECT_EQ(d2.At(0, 0)[0], 77);
}

// The asserted remaps fit one rule: a value is mixed with the given level by its own weight. So
// 255 stays 255, 0 becomes the level, and 128 at level 0 gives 64.
TEST(SurfaceAlphaTools, RemapThresholdAndCopy) {
  OwnSurface a(4, 1, TPixelFormat::pf8bit);
  const uint8_t values[4] = {0, 128, 255, 64};
  std::memcpy(a.s.rows[0], values, 4);
  EXPECT_TRUE(SurfaceRemapAlpha(a.s, Rect(0, 0, 3, 1), 0));
  EXPECT_EQ(*a.At(0, 0), 0);
  EXPECT_EQ(*a.At(1, 0), 64);  // 128 * 129 >> 8
  EXPECT_EQ(*a.At(2, 0), 255);
  EXPECT_EQ(*a.At(3, 0), 64);  // outside the rectangle
  // Remapping works in place, so the input is put back before the second level is tried.
  std::memcpy(a.s.rows[0], values, 4);
  EXPECT_TRUE(SurfaceRemapAlpha(a.s, Rect(0, 0, 4, 1), 255));
  EXPECT_EQ(*a.At(0, 0), 255);
  EXPECT_EQ(*a.At(2, 0), 255);
  OwnSurface s24(1, 1, TPixelFormat::pf24bit);
  EXPECT_FALSE(SurfaceRemapAlpha(s24.s, Rect(0, 0, 1, 1), 0));

  OwnSurface src(4, 1, TPixelFormat::pf8bit), dst(4, 1, TPixelFormat::pf32bit);
  std::memcpy(src.s.rows[0], values, 4);
  SurfaceThresholdAlpha(dst.s, Rect(0, 0, 4, 1), src.s, Rect(0, 0, 4, 1), Threshold(1), 255);
  EXPECT_EQ(dst.At(0, 0)[3], 0);
  EXPECT_EQ(dst.At(1, 0)[3], 255);
  EXPECT_EQ(dst.At(3, 0)[3], 255);
  SurfaceCopyAlphaChannel(dst.s, Rect(0, 0, 4, 1), src.s, Rect(0, 0, 4, 1));
  EXPECT_EQ(dst.At(3, 0)[3], 64);
  EXPECT_EQ(dst.At(3, 0)[0], 0);
  OwnSurface big(6, 2, TPixelFormat::pf32bit);
  // The 4 x 1 plane covers only part of the 6 x 2 picture, and column 4 beyond it keeps 0. The
  // opposite direction, 32-bit into 8-bit, is refused.
  EXPECT_TRUE(SurfacePutAlpha(big.s, src.s));
  EXPECT_EQ(big.At(1, 0)[3], 128);
  EXPECT_EQ(big.At(4, 0)[3], 0);
  EXPECT_FALSE(SurfacePutAlpha(src.s, big.s));
}

TEST(SurfaceFills, ClipAndFormats) {
  OwnSurface s(3, 2, TPixelFormat::pf32bit);
  SurfaceFillBytes(s.s, 0x34, Rect(-1, -1, 2, 1));
  EXPECT_EQ(s.At(1, 0)[3], 0x34);
  EXPECT_EQ(s.At(2, 0)[0], 0);
  SurfaceFillBytes(s.s, 9, Rect(2, 2, 1, 1));  // inverted: nothing
  EXPECT_TRUE(SurfaceFillRectColour(s.s, Rect(2, 0, 9, 9), MakePixel(1, 2, 3, 4)));
  EXPECT_EQ(s.At(2, 1)[2], 3);
  EXPECT_EQ(s.At(2, 1)[3], 4);
  EXPECT_FALSE(SurfaceFillRect8(s.s, Rect(0, 0, 1, 1), 1));
  OwnSurface g(3, 2, TPixelFormat::pf8bit);
  EXPECT_TRUE(SurfaceFillRect8(g.s, Rect(1, -4, 99, 1), 5));
  EXPECT_EQ(*g.At(0, 0), 0);
  EXPECT_EQ(*g.At(2, 0), 5);
  EXPECT_EQ(*g.At(2, 1), 0);
  EXPECT_FALSE(SurfaceFillRectColour(g.s, Rect(0, 0, 1, 1), PixelValue{}));
  // Unlike a rectangle's bottom edge, the last row is included here: -3 to 0 fills row 0. Its byte
  // 3 is padding behind the three pixels.
  SurfaceFillRows(g.s, -3, 0, 0xEE);
  EXPECT_EQ(g.s.rows[0][3], 0xEE);  // the whole stride
  EXPECT_EQ(*g.At(0, 1), 0);
}

// Column x receives column (x + dx) mod width, so a positive dx moves the picture left. For -9 and
// width 4 the remainder must be 3, where the % operator gives -1. Extent{0, 0} rotates the whole
// surface.
TEST(SurfaceShiftWrap, RotatesWithATrueModulo) {
  struct Case {
    int dx;
    const char* expected;
  };
  for (const Case& c : {Case{1, "BCDA"}, Case{-1, "DABC"}, Case{5, "BCDA"}, Case{-9, "DABC"}, Case{4, "ABCD"}}) {
    OwnSurface s(4, 1, TPixelFormat::pf8bit);
    std::memcpy(s.s.rows[0], "ABCD", 4);
    EXPECT_TRUE(SurfaceShiftWrap(s.s, c.dx, 0, Extent{0, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.s.rows[0]), 4), c.expected) << c.dx;
  }
  // Sub-byte pixels move to the same places (a shift by 3 one-bit pixels).
  OwnSurface bits(12, 1, TPixelFormat::pf1bit);
  bits.s.rows[0][0] = 0xB4;  // 1011 0100
  bits.s.rows[0][1] = 0x50;  // 0101
  // Twelve pixels rotate, not sixteen: 1011 0100 0101 read from pixel 3 onwards is 1010 0010 1101.
  EXPECT_TRUE(SurfaceShiftWrap(bits.s, 3, 0, Extent{0, 0}));
  EXPECT_EQ(bits.s.rows[0][0], 0xA2);  // 1010 0010
  EXPECT_EQ(bits.s.rows[0][1], 0xD0);  // 1101
  OwnSurface nibbles(3, 1, TPixelFormat::pf4bit);
  nibbles.s.rows[0][0] = 0x12;
  nibbles.s.rows[0][1] = 0x30;
  EXPECT_TRUE(SurfaceShiftWrap(nibbles.s, -1, 0, Extent{0, 0}));
  EXPECT_EQ(nibbles.s.rows[0][0], 0x31);
  EXPECT_EQ(nibbles.s.rows[0][1], 0x20);
  OwnSurface t(2, 3, TPixelFormat::pf8bit);
  for (int y = 0; y < 3; ++y) std::memset(t.s.rows[y], 'a' + y, 2);
  // Rows follow the same rule: row 0 takes row 2, and row 1 takes row (1 + 2) mod 3 = 0.
  EXPECT_TRUE(SurfaceShiftWrap(t.s, 0, 2, Extent{0, 0}));
  EXPECT_EQ(*t.At(0, 0), 'c');
  EXPECT_EQ(*t.At(1, 1), 'a');
}

// The operations' results are ignored, since random formats are often refused; the calls only have
// to keep to their memory.
TEST(SurfaceOps, EveryOperationStaysInsideOverhangingRectangles) {
  // Under AddressSanitizer any access outside the pictures fails this test.
  test::Random rng(11);
  for (int c = 0; c < 400; ++c) {
    const TPixelFormat formats[] = {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit,
                                    TPixelFormat::pf16bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit};
    const TPixelFormat fa = formats[rng.Int(0, 5)], fb = formats[rng.Int(0, 5)];
    TBitmap ba = rng.Picture(rng.Int(1, 19), rng.Int(1, 7), fa), bb = rng.Picture(rng.Int(1, 19), rng.Int(1, 7), fb);
    DirectBmpControl a, b;
    SurfaceInit(a);
    SurfaceInit(b);
    // The row range may start at -2, end past the picture or be empty, and attaching must still
    // succeed.
    ASSERT_TRUE(SurfaceAttachBitmap(a, ba, rng.Int(-2, 3), rng.Int(0, 8)));
    ASSERT_TRUE(SurfaceAttachBitmap(b, bb, 0, bb.Height() - 1));
    const TRect ra = rng.Rect(ba.Width(), ba.Height()), rb = rng.Rect(bb.Width(), bb.Height());
    SurfaceCopy(a, ra, b, rb);
    SurfaceCopy(b, rb, a, ra);
    SurfaceBlend(a, ra, b, Opacity(rng.Byte()), rb);
    SurfaceAlphaBlend(a, ra, b, rb, AlphaWeights::Normal, Opacity(rng.Byte()));
    SurfaceRemapAlpha(a, ra, rng.Byte());
    SurfaceThresholdAlpha(a, ra, b, rb, Threshold(rng.Byte()), rng.Byte());
    SurfaceCopyAlphaChannel(b, rb, a, ra);
    SurfacePutAlpha(a, b);
    SurfaceFillBytes(a, rng.Byte(), ra);
    SurfaceFillRows(a, ra.Top, ra.Bottom, rng.Byte());
    SurfaceFillRect8(a, ra, rng.Byte());
    SurfaceFillRectColour(a, ra, PixelValue{0x11223344});
    // The extent may be negative or exceed the picture, which is at most 19 x 7.
    SurfaceShiftWrap(b, rng.Int(-40, 40), rng.Int(-20, 20), Extent{rng.Int(-1, 25), rng.Int(-1, 9)});
    SurfaceRelease(a);
    SurfaceRelease(b);
  }
}

}  // namespace
}  // namespace zuk
