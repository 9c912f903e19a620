/*
 * Tests FakeFont, whose metrics follow from its size and whose characters are plain box outlines,
 * so that each pixel can be predicted. Measuring, fitting and drawing all step through CP932 text
 * by the same advances: one half width for a single-byte character, two for a double-byte one.
 * FakeFonts hands out such fonts and logs the requests, and MonoCanvas counts the ink they leave.
 * The last test checks the table from CP932 codes to Unicode.
 */
#include "platform/fake_font.h"

#include <gtest/gtest.h>

#include "platform_fonts/mono_canvas.h"

namespace zuk::platform {
namespace {

// "あ" and "ソ" (whose second byte is a backslash) in CP932.
constexpr const char* kA = "\x82\xA0";
constexpr const char* kSo = "\x83\x5C";

TEST(FakeFont, MetricsAndAdvances) {
  FakeFont font(16, 5, 0);
  const TextMetrics& m = font.metrics();
  EXPECT_EQ(m.height, 16);
  EXPECT_EQ(m.ascent, 12);
  EXPECT_EQ(m.descent, 4);
  EXPECT_EQ(m.internalLeading, 0);
  // Byte offsets: "A" at 0, "あ" at 1, the space at 3 and "ソ" at 4. The advances 5 + 10 + 5 + 10
  // make the width of 30.
  std::string text = std::string("A") + kA + " " + kSo;
  EXPECT_EQ(font.CharAdvance(text, 0), 5);
  EXPECT_EQ(font.CharAdvance(text, 1), 10);
  EXPECT_EQ(font.CharAdvance(text, 3), 5);
  EXPECT_EQ(font.CharAdvance(text, 4), 10);
  // An offset past the end gives 0.
  EXPECT_EQ(font.CharAdvance(text, 99), 0);
  EXPECT_EQ(font.TextWidth(text), 30);
  TextExtent e = font.MeasureText(text);
  EXPECT_EQ(e.width, 30);
  EXPECT_EQ(e.height, 16);
  // Empty text still has the height of a line.
  EXPECT_EQ(font.MeasureText("").height, 16);
  // A lead byte at the end has nothing to pair with and counts alone.
  EXPECT_EQ(font.TextWidth("A\x82"), 10);
}

TEST(FakeFonts, OpenRecordsAndClamps) {
  FakeFonts fonts;
  auto f = fonts.Open({"\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", 20, kFontBold});
  EXPECT_EQ(f->pixelHeight(), 20);
  // Without a given half width it is half the pixel height, here 20 / 2.
  EXPECT_EQ(f->CharAdvance("A", 0), 10);
  // A negative height counts by its magnitude, 0 becomes 1 and a huge one is cut to the maximum.
  EXPECT_EQ(fonts.Open({"x", -24, 0})->pixelHeight(), 24);
  EXPECT_EQ(fonts.Open({"x", 0, 0})->pixelHeight(), 1);
  EXPECT_EQ(fonts.Open({"x", 100000, 0})->pixelHeight(), kMaxFontPixelHeight);
  ASSERT_EQ(fonts.requests().size(), 4u);
  EXPECT_EQ(fonts.requests()[0].style, kFontBold);
  // A half width given to the service holds at any height: 7 for one cell, 14 for two.
  EXPECT_EQ(FakeFonts(7).Open({"x", 30, 0})->CharAdvance(kA, 0), 14);
}

TEST(FakeFont, BytesThatFitNeverSplitACharacter) {
  FakeFont font(16, 5, 0);
  const std::string text = std::string("A") + kA + kSo + "B";  // advances 5, 10, 10, 5
  struct Case {
    int width;
    size_t bytes;
  } cases[] = {
      {-1, 0}, {0, 0},  {4, 0},  {5, 1},  {6, 1},   {14, 1}, {15, 3},
      {24, 3}, {25, 5}, {29, 5}, {30, 6}, {1000, 6},
  };
  // A character counts only when its whole advance fits. At width 14, "A" takes 5 and "あ" would
  // end at 15, so 1 byte fits; at 15 it is 3 bytes.
  for (const auto& c : cases) EXPECT_EQ(font.BytesThatFit(text, c.width), c.bytes) << c.width;
  EXPECT_EQ(font.BytesThatFit("", 100), 0u);
  EXPECT_EQ(font.BytesThatFit("A\x82", 9), 1u);
  EXPECT_EQ(font.BytesThatFit("A\x82", 10), 2u);
}

TEST(FakeFont, DrawsBoxesInsideTheClipAndMovesByTheAdvance) {
  FakeFont font(8, 4, 0);
  MonoCanvas canvas(40, 12);
  // The pen ends at 2 + 4 + 4 + 8 = 18, blank space included.
  EXPECT_EQ(font.DrawText(canvas.view(), canvas.all(), 2, 1, std::string("A ") + kA), 18);
  // "A": outline of columns 2..4, rows 1..7; the space is blank; "あ" starts at 10.
  EXPECT_TRUE(canvas.ink(2, 1));
  // A box is one pixel narrower and lower than its cell, which keeps neighbours apart: "A" leaves
  // column 5 empty, and "あ" covers columns 10 to 16.
  EXPECT_TRUE(canvas.ink(4, 7));
  EXPECT_FALSE(canvas.ink(3, 4));
  EXPECT_FALSE(canvas.ink(5, 1));
  EXPECT_EQ(canvas.count(6, 0, 10, 12), 0);
  EXPECT_TRUE(canvas.ink(10, 1));
  EXPECT_TRUE(canvas.ink(16, 7));
  EXPECT_EQ(canvas.bounds().right, 17);
  EXPECT_EQ(canvas.bounds().bottom, 8);

  MonoCanvas clipped(40, 12);
  // The clip is left, top, right, bottom, with right and bottom excluded.
  font.DrawText(clipped.view(), {3, 2, 12, 6}, 2, 1, std::string("A ") + kA);
  EXPECT_GT(clipped.count(), 0);
  EXPECT_EQ(clipped.count(), clipped.count(3, 2, 12, 6));
  for (int y = 2; y < 6; ++y)
    for (int x = 3; x < 12; ++x) EXPECT_EQ(clipped.ink(x, y), canvas.ink(x, y)) << x << "," << y;
}

// Every placement and clip gives exactly the box pixels inside the clip,
// whatever the bit alignment of glyph and target.
TEST(FakeFont, PlacementAndClipMatchThePixelRule) {
  FakeFont font(9, 5, 0);  // "A": outline of 4 x 8 pixels; "あ": 9 x 8
  const std::string text = std::string("A") + kA;
  const Rect clips[] = {{0, 0, 37, 14}, {3, 2, 20, 9}, {9, 0, 10, 14}, {-4, -4, 50, 50}, {16, 1, 33, 13}};
  for (const Rect& clip : clips) {
    // The range meets every bit alignment several times. At -16 both boxes lie wholly left of the
    // bitmap, and at 35 the first one crosses its right edge at 37.
    for (int x = -16; x < 36; ++x) {
      // The boxes are 8 rows high, so -7 leaves only their bottom edge on the canvas and 13 only
      // their top edge.
      for (int y : {-7, -1, 0, 3, 6, 13}) {
        MonoCanvas c(37, 14);
        font.DrawText(c.view(), clip, x, y, text);
        for (int py = 0; py < c.height; ++py) {
          for (int px = 0; px < c.width; ++px) {
            bool inClip = px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom;
            auto onBox = [&](int left, int w) {
              int cx = px - left, cy = py - y;
              return cx >= 0 && cx < w && cy >= 0 && cy < 8 && (cx == 0 || cx == w - 1 || cy == 0 || cy == 7);
            };
            // The second box starts one advance (5) further on and is 10 - 1 = 9 pixels wide.
            bool expected = inClip && (onBox(x, 4) || onBox(x + 5, 9));
            ASSERT_EQ(c.ink(px, py), expected) << "clip " << clip.left << "," << clip.top << " x " << x
                                               << " y " << y << " at " << px << "," << py << "\n"
                                               << c.dump();
          }
        }
      }
    }
  }
}

TEST(FakeFont, StylesAndOddPlacement) {
  MonoCanvas plain(30, 12), bold(30, 12), lined(30, 12);
  FakeFont(8, 4, 0).DrawText(plain.view(), plain.all(), 0, 0, "AB");
  FakeFont(8, 4, kFontBold).DrawText(bold.view(), bold.all(), 0, 0, "AB");
  FakeFont(8, 4, kFontUnderline | kFontStrikeOut).DrawText(lined.view(), lined.all(), 0, 0, "AB");
  EXPECT_GT(bold.count(), plain.count());
  // Two advances of 4: the line also runs through the gaps between the boxes.
  EXPECT_EQ(lined.row(7), 8);  // underline: the cell's last row
  // With an ascent of three quarters of the height, 6, the row is 6 - 3 = 3.
  EXPECT_EQ(lined.row(3), 8);  // strike-out: ascent / 2 above the baseline
  // Far outside the bitmap, or with no bitmap at all, nothing is touched.
  MonoCanvas far(30, 12);
  FakeFont font(8, 4, kFontUnderline);
  // The pen moves by the full advance even when nothing can be seen.
  EXPECT_EQ(font.DrawText(far.view(), far.all(), -1000000, 5, "AB"), -1000000 + 8);
  // Close to the largest int, so sums of position and size have little room before they overflow.
  font.DrawText(far.view(), far.all(), 2000000000, 2000000000, "AB");
  // The clip reaches beyond the bitmap and has to be cut down to it. The text runs from -3 to -3 +
  // 8 = 5, so ink may only stand in columns 0 to 4.
  font.DrawText(far.view(), {-50, -50, 500, 500}, -3, -5, "AB");
  font.DrawText(MonoBitmapView{}, far.all(), 0, 0, "AB");
  EXPECT_EQ(far.count(), far.count(0, 0, 5, 12));
}

TEST(Cp932CodeToUnicode, ConvertsThroughTheSystemTable) {
  // A double-byte code is the lead byte times 256 plus the second byte. The result is -1 for a
  // byte that is no character, a lead byte with an invalid second byte, and a pair whose first
  // byte is no lead byte.
  struct Case {
    uint16_t code;
    int32_t unicode;
  } cases[] = {
      {0x41, 0x41},     {0x5C, 0x5C},     {0x7E, 0x7E},     {0xB1, 0xFF71},  // half-width ア
      {0x82A0, 0x3042}, {0x835C, 0x30BD}, {0x8740, 0x2460},                  // NEC ①
      {0x815F, 0xFF3C}, {0x80, -1},       {0x8100, -1},     {0x4142, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp932CodeToUnicode(c.code), c.unicode) << std::hex << c.code;
  EXPECT_EQ(Cp932CodeToUnicode(0x82A0), 0x3042);  // a second time from the table
}

}  // namespace
}  // namespace zuk::platform
