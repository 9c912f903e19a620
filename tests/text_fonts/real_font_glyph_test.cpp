/*
 * Draws one Japanese and one Latin character with the system's own fonts through the plain and the
 * anti-aliased path, and counts changed pixels to show that the clip holds. Without the font
 * libraries the test is skipped.
 */
#include <gtest/gtest.h>

#include "platform/fonts/system_fonts.h"
#include "text/glyph_output.h"

namespace zuk::text {
namespace {

int Inked(const TBitmap& b, const TRect& r, PixelValue paper) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += b.GetPixel(x, y) != paper;
  return n;
}

TEST(RealFontGlyphs, JapaneseLineInksOnlyInsideTheClip) {
  platform::SystemFonts fonts;
  if (!fonts.ok()) GTEST_SKIP() << "no fontconfig/FreeType";
  GlyphScratch scratch(fonts, 400, 200);
  const CanvasFont font{"ＭＳ ゴシック", 0, 18, RGBColor(255, 255, 255)};  // 24 px
  const PixelValue paper = MakePixel(0, 0, 0, 0x40);
  const TRect clip = Rect(10, 10, 40, 40);  // cuts through the second character
  for (bool antiAliased : {false, true}) {
    TBitmap target(120, 60, TPixelFormat::pf32bit);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x) target.SetPixel(x, y, paper);
    if (antiAliased) {
      PrepareGlyphFontDouble(scratch, font);
      // The literal is split because a hex escape runs on as far as it can: "\xA0A" would take the
      // A as a third digit.
      DrawTextAntiAliased(scratch, target, clip, "\x82\xA0" "A", 12, 12, font.colour);
    } else {
      PrepareGlyphFont(scratch, font);
      DrawTextPlain(scratch, target, clip, "\x82\xA0" "A", 12, 12, font.colour);
    }
    SCOPED_TRACE(antiAliased ? "anti-aliased" : "plain");
    EXPECT_GT(Inked(target, clip, paper), 30);
    // Equal counts mean that no pixel outside the clip differs from the paper.
    EXPECT_EQ(Inked(target, target.BoundsRect(), paper), Inked(target, clip, paper));
    // "あ" lies wholly in the clip's left part; "A" starts at x 36 and is cut.
    EXPECT_GT(Inked(target, Rect(12, 12, 36, 40), paper), 20);
  }
}

}  // namespace
}  // namespace zuk::text
