/*
 * Checks how text reaches a bitmap: the blend that reduces a double-size 1-bit mask onto 32-bit
 * pixels, the plain and anti-aliased drawing through a glyph scratch, and the splitting of text at
 * line feeds. The blend tests build masks by hand and compute the expected channels. The drawing
 * tests first prepare a font on the scratch, then compare with the font's own ink or with an
 * unclipped drawing. The vector switch outlives a single test, so tests that flip it hold a guard.
 */
#include "text/glyph_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/fake_font.h"
#include "raster/cpu.h"

namespace zuk::text {
namespace {

// Restores the vector switch after a test flips it.
struct VectorGuard {
  // Read at construction, so the guard must be declared before the switch is set.
  bool saved = MmxAvailable();
  // Runs at the end of each loop pass, and also when a failed ASSERT leaves the test early.
  ~VectorGuard() { SetMmxAvailable(saved); }
};

TBitmap Filled(int w, int h, PixelValue v) {
  TBitmap b(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, v);
  return b;
}

// The ink the font itself draws for the text at (x, y) on a w x h canvas.
std::vector<bool> ReferenceInk(platform::Font& font, int w, int h, int x, int y, std::string_view text) {
  TBitmap mono(w, h, TPixelFormat::pf1bit);
  // A clear bit means ink and a new bitmap is all zero, so the canvas must be set to paper before
  // the font draws on it.
  for (int r = 0; r < h; ++r) std::memset(mono.ScanLine(r), 0xFF, static_cast<size_t>(mono.Stride()));
  font.DrawText({mono.ScanLine(0), mono.Stride(), w, h}, {0, 0, w, h}, x, y, text);
  std::vector<bool> ink(static_cast<size_t>(w * h));
  // The leftmost pixel is the highest bit of its byte: column 10 is tested with 0x20 in byte 1.
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) ink[static_cast<size_t>(r * w + c)] = (mono.ScanLine(r)[c / 8] & (0x80 >> (c % 8))) == 0;
  return ink;
}

TEST(AntiAliasedBlend, EveryBlockPatternGivesExactChannels) {
  // One target pixel per 2 x 2 pattern p (bit set = paper; bits: upper-left,
  // upper-right, lower-left, lower-right); 16 pixels from 4 mask bytes a row.
  const int weights[16] = {256, 192, 192, 128, 192, 128, 128, 63, 192, 128, 128, 63, 128, 63, 63, 0};
  TBitmap mask(32, 2, TPixelFormat::pf1bit);
  for (int p = 0; p < 16; ++p) {
    // Four patterns share a mask byte, two bits each from the top down. Pattern 6 (binary 0110)
    // lands in byte 1 at shift 2, with 01 in the upper row and 10 in the lower.
    const int shift = 6 - 2 * (p % 4);
    mask.ScanLine(0)[p / 4] = static_cast<uint8_t>((mask.ScanLine(0)[p / 4] & ~(3 << shift)) | ((p >> 2) & 3) << shift);
    mask.ScanLine(1)[p / 4] = static_cast<uint8_t>((mask.ScanLine(1)[p / 4] & ~(3 << shift)) | (p & 3) << shift);
  }
  const TColor colour = RGBColor(250, 10, 130);  // red, green, blue
  for (bool vector : {false, true}) {
    VectorGuard guard;
    SetMmxAvailable(vector);
    TBitmap target = Filled(16, 1, MakePixel(40, 200, 90, 0x77));
    EXPECT_TRUE(BlendAntiAliasedText(target, Rect(0, 0, 16, 1), colour, Rect(0, 0, 32, 2), mask));
    for (int p = 0; p < 16; ++p) {
      const int w = weights[p];
      const uint8_t* px = target.ScanLine(0) + 4 * p;
      SCOPED_TRACE(testing::Message() << "pattern " << p << (vector ? " vector" : " plain"));
      // Bytes lie blue, green, red. Pattern 6 has two ink pixels, so its weight is 128 and blue
      // becomes (130 x 128 + 40 x 128) >> 8 = 85. A single ink pixel weighs 63, not 64, which
      // gives 62 for pattern 7.
      EXPECT_EQ(px[0], (130 * w + 40 * (256 - w)) >> 8);
      EXPECT_EQ(px[1], (10 * w + 200 * (256 - w)) >> 8);
      EXPECT_EQ(px[2], (250 * w + 90 * (256 - w)) >> 8);
      // The plain worker never writes the alpha byte.
      if (!vector) {
        EXPECT_EQ(px[3], 0x77);
      }
    }
  }
}

TEST(AntiAliasedBlend, PlainWorkerClipsAndSkipsPaper) {
  TBitmap mask(16, 4, TPixelFormat::pf1bit);  // all ink
  TBitmap target = Filled(8, 2, MakePixel(1, 2, 3, 4));
  DirectBmpControl d{}, m{};
  SurfaceInit(d);
  SurfaceInit(m);
  ASSERT_TRUE(SurfaceAttachBitmap(d, target, 0, 1));
  ASSERT_TRUE(SurfaceAttachBitmap(m, mask, 0, 3));
  // A destination left of -3 starts the mask 3 target pixels further right;
  // the run ends at the mask's half width.
  EXPECT_TRUE(DownsampleBlendText(d, Rect(-3, 0, 20, 1), m, Rect(0, 0, 20, 1), RGBColor(9, 9, 9), AntiAliasWeightTable));
  // The mask is 16 / 2 = 8 target pixels wide and 3 of them fall left of the bitmap, so columns 0
  // to 4 are painted. Alpha keeps its 4.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(target.GetPixel(x, 0), x < 5 ? MakePixel(9, 9, 9, 4) : MakePixel(1, 2, 3, 4)) << x;
  EXPECT_EQ(target.GetPixel(0, 1), MakePixel(1, 2, 3, 4));
  // A destination wholly right of the 8-pixel target is reported as not drawn.
  EXPECT_FALSE(DownsampleBlendText(d, Rect(20, 0, 30, 1), m, Rect(0, 0, 20, 1), RGBColor(9, 9, 9), AntiAliasWeightTable));
  // With the surfaces swapped, the 1-bit bitmap would be the target and the 32-bit one the mask;
  // this is refused.
  EXPECT_FALSE(DownsampleBlendText(m, Rect(0, 0, 2, 1), d, Rect(0, 0, 2, 1), RGBColor(9, 9, 9), AntiAliasWeightTable));
  SurfaceRelease(d);
  SurfaceRelease(m);
}

class GlyphOutput : public ::testing::Test {
 protected:
  platform::FakeFonts fonts_{5};
  // Built from fonts_, so it has to stay declared after it.
  GlyphScratch scratch_{fonts_, 200, 80};
  CanvasFont font_{"ＭＳ ゴシック", 0, 9, RGBColor(255, 255, 255)};  // 9 pt = 12 px
};

TEST_F(GlyphOutput, PlainTextPaintsInkOnly) {
  PrepareGlyphFont(scratch_, font_);
  EXPECT_EQ(fonts_.requests().back().pixelHeight, 12);
  const PixelValue paper = MakePixel(10, 20, 30, 0xCC);
  TBitmap target = Filled(60, 20, paper);
  // The position is passed row first: 3, 4 means y 3 and x 4, which ReferenceInk below takes as x,
  // y.
  DrawTextPlain(scratch_, target, target.BoundsRect(), "Ab\x82\xA0", 3, 4, RGBColor(0x11, 0x22, 0x33));
  const std::vector<bool> ink = ReferenceInk(scratch_.font(), 60, 20, 4, 3, "Ab\x82\xA0");
  int inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      const bool i = ink[static_cast<size_t>(y * 60 + x)];
      inked += i;
      // Ink replaces the whole pixel, alpha included (0xCC becomes 0), while paper pixels keep all
      // four bytes.
      EXPECT_EQ(target.GetPixel(x, y), i ? MakePixel(0x33, 0x22, 0x11, 0) : paper) << x << "," << y;
    }
  // Without this, a font that drew nothing would match its own empty reference.
  EXPECT_GT(inked, 40);
}

TEST_F(GlyphOutput, ClipCutsExactlyAndEmptyOrOutsideChangesNothing) {
  PrepareGlyphFont(scratch_, font_);
  const PixelValue paper = MakePixel(0, 0, 0, 0);
  TBitmap whole = Filled(60, 20, paper);
  DrawTextPlain(scratch_, whole, whole.BoundsRect(), "WWWW", 2, 1, RGBColor(255, 0, 0));
  struct Case {
    TRect clip;
    std::string text;
  };
  // The clips lie inside the text, reach past the bitmap's edges, start at column 30 where the
  // text has already ended, and have Left beyond Right, which counts as empty.
  for (const Case& c : {Case{Rect(7, 4, 13, 9), "WWWW"}, Case{Rect(-5, -5, 9, 30), "WWWW"}, Case{Rect(30, 0, 60, 20), "WWWW"},
                        Case{Rect(0, 0, 60, 20), ""}, Case{Rect(12, 12, 5, 30), "WWWW"}}) {
    TBitmap target = Filled(60, 20, paper);
    DrawTextPlain(scratch_, target, c.clip, c.text, 2, 1, RGBColor(255, 0, 0));
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 60; ++x) {
        const bool inside = x >= c.clip.Left && x < c.clip.Right && y >= c.clip.Top && y < c.clip.Bottom;
        const PixelValue expected = inside && !c.text.empty() ? whole.GetPixel(x, y) : paper;
        ASSERT_EQ(target.GetPixel(x, y), expected) << x << "," << y;
      }
  }
}

TEST_F(GlyphOutput, AntiAliasedClipAtAnOddColumnMapsBlocksAtTwiceTheOffset) {
  PrepareGlyphFontDouble(scratch_, font_);
  EXPECT_EQ(fonts_.requests().back().pixelHeight, 24);  // 18 pt
  for (bool vector : {false, true}) {
    VectorGuard guard;
    SetMmxAvailable(vector);
    const PixelValue paper = MakePixel(50, 60, 70, 0x80);
    TBitmap whole = Filled(40, 16, paper);
    DrawTextAntiAliased(scratch_, whole, whole.BoundsRect(), "Hg", 1, 2, RGBColor(200, 100, 0));
    TBitmap clipped = Filled(40, 16, paper);
    // The left edge 5 corresponds to column 10 of the double-size text. An offset not doubled
    // exactly would pair pixels of neighbouring 2 x 2 blocks and change the blended edges.
    const TRect clip = Rect(5, 3, 17, 11);
    DrawTextAntiAliased(scratch_, clipped, clip, "Hg", 1, 2, RGBColor(200, 100, 0));
    int changed = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
        const PixelValue got = clipped.GetPixel(x, y);
        changed += got != paper;
        // Outside the clip the alpha byte must survive too, with either worker.
        if (!inside) {
          ASSERT_EQ(got, paper) << x << "," << y;
        } else {
          // Same colour bytes as the unclipped drawing.
          ASSERT_EQ(static_cast<uint32_t>(got) & 0xFFFFFF, static_cast<uint32_t>(whole.GetPixel(x, y)) & 0xFFFFFF)
              << x << "," << y;
          if (!vector) {
            ASSERT_EQ(static_cast<uint32_t>(got) >> 24, 0x80u);
          }
        }
      }
    EXPECT_GT(changed, 4);
  }
}

TEST_F(GlyphOutput, OtherTargetFormatsGetTheScratchCopied) {
  PrepareGlyphFont(scratch_, font_);
  TBitmap target(30, 14, TPixelFormat::pf24bit);
  target.FillRect(target.BoundsRect(), RGBColor(255, 0, 0));
  DrawTextPlain(scratch_, target, Rect(0, 0, 30, 14), "A", 0, 0, RGBColor(0, 255, 0));
  const std::vector<bool> ink = ReferenceInk(scratch_.font(), 30, 14, 0, 0, "A");
  // On a 24-bit target neither the requested green nor the red background shows: the rectangle
  // becomes black ink on white paper.
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 30; ++x)
      EXPECT_EQ(target.GetPixel(x, y), ink[static_cast<size_t>(y * 30 + x)] ? MakePixel(0, 0, 0, 0) : MakePixel(255, 255, 255, 0));
}

TEST(NextTextLine, SplitsAtLineFeeds) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A final line feed adds no empty line after it, leading ones each give an empty line, and a
  // carriage return stays in the text.
  for (const Case& c : {Case{"", {}}, Case{"abc", {"abc"}}, Case{"a\nb", {"a", "b"}}, Case{"a\n", {"a"}},
                        Case{"\n\nx", {"", "", "x"}}, Case{"a\r\nb", {"a\r", "b"}}}) {
    std::vector<std::string> got;
    std::string line = "untouched";
    size_t pos = 0;
    // The returned position is where the next line starts: "\n\nx" gives 1, then 2, then the line
    // "x". No value ends the loop, and for empty text the line is left unwritten.
    while (auto next = NextTextLine(c.text, line, pos)) {
      got.push_back(line);
      pos = *next;
    }
    EXPECT_EQ(got, c.lines) << c.text;
    if (c.text.empty()) {
      EXPECT_EQ(line, "untouched");
    }
  }
}

}  // namespace
}  // namespace zuk::text
