// The choice window on fake fonts (single-byte characters half the pixel
// height wide): the popup's place and size above the message window, its
// texts and separators in the choice text bitmap, its drawing with the
// highlight bar; the chip layout (one chip, packed blocks, alignment), the
// chip placement's validity and the chip drawing.
#include "scripthost/quiet_script_hosts.h"
#include "text/choice_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fake_font.h"
#include "text/text_fixture.h"

namespace zuk::text::testing {
namespace {

constexpr TRect kMessageWindow{20, 400, 620, 470};

bool Ink(const TBitmap& oneBit, int x, int y) { return (static_cast<uint32_t>(oneBit.GetPixel(x, y)) & 0xFFFFFF) == 0; }

uint32_t Rgb(const TBitmap& b, int x, int y) { return static_cast<uint32_t>(b.GetPixel(x, y)) & 0xFFFFFF; }

class ChoiceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptSwitches& sw = script_.switches();
    sw.choiceSideMargin = 48;
    sw.choiceGap = 8;
    sw.choiceLeftAligned = 1;
    sw.chipMaxGap = 32;
    sw.chipFillAfter = 1;
    window_.font = CanvasFont{"Face", 0, 12, {}};
  }
  void SetChoices(const std::vector<std::string>& texts) {
    state_.entries.clear();
    for (size_t i = 0; i < texts.size(); ++i)
      state_.entries.push_back(ChoiceEntry{texts[i], texts[i] != "-", {}, static_cast<int32_t>(i)});
  }
  // A chip picture of two stacked w x h cells: cell 0 dark red, cell 1 green,
  // the mask's top-left pixel of each cell transparent.
  void LoadChip(int w, int h) {
    MenuPictChipState& c = window_.chip;
    c = MenuPictChipState{};
    c.image = std::make_unique<TBitmap>(w, 2 * h, TPixelFormat::pf32bit);
    c.image->FillRect(Rect(0, 0, w, h), RGBColor(200, 0, 0));
    c.image->FillRect(Rect(0, h, w, 2 * h), RGBColor(0, 255, 0));
    c.mask = std::make_unique<TBitmap>(w, 2 * h, TPixelFormat::pf1bit);
    c.mask->FillRect(c.mask->BoundsRect(), RGBColor(0, 0, 0));
    c.mask->FillRect(Rect(0, 0, 1, 1), RGBColor(255, 255, 255));
    c.mask->FillRect(Rect(0, h, 1, h + 1), RGBColor(255, 255, 255));
    c.chipWidth = w;
    c.chipHeight = h;
    c.cells = {Rect(0, 0, w, h), Rect(0, h, w, 2 * h)};
    c.secondCell = true;
  }

  scripthost::QuietScriptHosts scriptHost_;
  NoScriptData data_;
  ZUKScript script_{scriptHost_.hosts(), data_};
  platform::FakeFonts fonts_{0};
  TBitmap textBitmap_{1280, 960, TPixelFormat::pf1bit};
  ChoiceState state_;
  ChoiceWindow window_{script_, fonts_, textBitmap_, state_};
};

TEST_F(ChoiceWindowTest, PopupSitsAboveTheMessageWindowAtItsWidestText) {
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    int points;  // 12: 8 pixels a character, 20: 13
    bool leftAligned;
    int margin, gap;
    bool doubleSize;
    TRect popup, frame, textRect;
  };
  const Case cases[] = {
      {"narrow texts are 64 wide", {"abc", "de"}, 12, true, 48, 8, false, Rect(84, 344, 148, 384),
       Rect(68, 336, 164, 392), Rect(0, 0, 64, 40)},
      {"65 pixels become 72", {"abcde"}, 20, true, 48, 8, false, Rect(84, 364, 156, 384), Rect(68, 356, 172, 392),
       Rect(0, 0, 72, 20)},
      {"right side: margin + 16 inside the right edge", {"abcdefghij"}, 12, false, 48, 8, false,
       Rect(476, 364, 556, 384), Rect(460, 356, 572, 392), Rect(0, 0, 80, 20)},
      {"a separator adds height, not width", {"ab", "-", "cd"}, 12, true, 0, -20, false, Rect(36, 352, 100, 412),
       Rect(20, 344, 116, 420), Rect(0, 0, 64, 60)},
      {"double size: drawn at twice, placed at half", {"abcdefghij"}, 24, true, 48, 8, true,
       Rect(84, 364, 164, 384), Rect(68, 356, 180, 392), Rect(0, 0, 160, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptSwitches& sw = script_.switches();
    sw.choiceLeftAligned = c.leftAligned;
    sw.choiceSideMargin = c.margin;
    sw.choiceGap = c.gap;
    SetChoices(c.texts);
    window_.choiceDoubleSize = c.doubleSize;
    window_.PrepareTextBitmap(c.points);
    window_.BuildChoicePopup(kMessageWindow);
    EXPECT_EQ(RectText(window_.choicePopupRect), RectText(c.popup));
    EXPECT_EQ(RectText(window_.choiceFrameRect), RectText(c.frame));
    EXPECT_EQ(RectText(window_.choiceTextRect), RectText(c.textRect));
    // The input handlers hit-test the same geometry.
    EXPECT_EQ(RectText(state_.text), RectText(c.popup));
    EXPECT_EQ(state_.lineHeight, 20);
  }
}

TEST_F(ChoiceWindowTest, PopupTextsAndSeparatorsGoIntoTheTextBitmap) {
  SetChoices({"ab", "-", "cd"});
  window_.PrepareTextBitmap(12);
  window_.BuildChoicePopup(kMessageWindow);
  // Texts at offset + pitch x i (offset 1, pitch 20): the fake glyph's box
  // starts on the cell's top row.
  EXPECT_TRUE(Ink(textBitmap_, 0, 1));
  EXPECT_FALSE(Ink(textBitmap_, 0, 0));
  EXPECT_TRUE(Ink(textBitmap_, 0, 41));
  // The separator: a line across the whole bitmap in the middle of its item.
  for (int x : {0, 300, 1279}) EXPECT_TRUE(Ink(textBitmap_, x, 30)) << x;
  EXPECT_FALSE(Ink(textBitmap_, 300, 29));
  // The next showing starts from a white bitmap.
  window_.PrepareTextBitmap(12);
  EXPECT_FALSE(Ink(textBitmap_, 300, 30));
}

TEST_F(ChoiceWindowTest, PopupDrawsFillOutlineBarAndTexts) {
  auto& colours = script_.presentation().choiceColours;
  colours = {0x00FF00, 0xFF800000, 0xFFFFFF, 0xFF0000FF};  // opaque fill and bar
  SetChoices({"ab", "cd"});
  window_.PrepareTextBitmap(12);
  window_.BuildChoicePopup(kMessageWindow);
  const TRect p = window_.choicePopupRect, f = window_.choiceFrameRect;
  TBitmap target(640, 480, TPixelFormat::pf32bit);
  state_.highlighted = 1;
  EXPECT_TRUE(window_.DrawChoiceWindow(target, target.BoundsRect()));
  EXPECT_EQ(Rgb(target, f.Left + 10, f.Top + 1), 0x00FF00u) << "outline";
  EXPECT_EQ(Rgb(target, f.Right - 2, (f.Top + f.Bottom) / 2), 0x00FF00u) << "outline";
  EXPECT_EQ(Rgb(target, f.Left, f.Top), 0u) << "rounded corner";
  EXPECT_EQ(Rgb(target, p.Right + 4, p.Top + 2), 0x000080u) << "fill";
  EXPECT_EQ(Rgb(target, p.Right + 4, p.Top + 25), 0xFF0000u) << "bar on item 1";
  EXPECT_EQ(Rgb(target, p.Left, p.Top + 1), 0xFFFFFFu) << "text ink";
  EXPECT_EQ(Rgb(target, p.Left + 4, p.Top + 6), 0x000080u) << "inside the glyph box";
  EXPECT_EQ(Rgb(target, f.Right, f.Top + 20), 0u) << "the outline stays inside the frame";
  EXPECT_EQ(Rgb(target, f.Left - 1, f.Top + 10), 0u) << "nothing outside the frame";
  // Clipped: only the clip rectangle changes.
  TBitmap clipped(640, 480, TPixelFormat::pf32bit);
  window_.DrawChoiceWindow(clipped, Rect(0, 0, 640, p.Top + 10));
  EXPECT_EQ(Rgb(clipped, p.Right + 4, p.Top + 2), 0x000080u);
  EXPECT_EQ(Rgb(clipped, p.Right + 4, p.Top + 25), 0u);
}

TEST_F(ChoiceWindowTest, DoubleSizeTextsAreReducedOntoThePopup) {
  auto& colours = script_.presentation().choiceColours;
  colours = {0x00FF00, 0xFF800000, 0xFFFFFF, 0xFF0000FF};
  window_.font.style = platform::kFontBold;  // solid glyph boxes
  SetChoices({"ab"});
  window_.choiceDoubleSize = true;
  window_.PrepareTextBitmap(24);
  window_.BuildChoicePopup(kMessageWindow);
  const TRect p = window_.choicePopupRect;
  TBitmap target(640, 480, TPixelFormat::pf32bit);
  window_.DrawChoiceWindow(target, target.BoundsRect());
  // The box of "a" is 15 x 31 double-size pixels from (0, 2): whole blocks
  // inside it are the text colour, the block on its right edge half; "b"
  // follows 16 double-size pixels on.
  EXPECT_EQ(Rgb(target, p.Left + 2, p.Top + 5), 0xFFFFFFu);
  const uint32_t edge = Rgb(target, p.Left + 7, p.Top + 5);
  EXPECT_NE(edge, 0xFFFFFFu);
  EXPECT_NE(edge, 0x000080u);
  EXPECT_EQ(Rgb(target, p.Left + 16, p.Top + 5), 0x000080u);  // behind the text
}

TEST_F(ChoiceWindowTest, ChipPlacementIsValidOnlyWhenAChipAndItsInsetsFit) {
  struct Case {
    const char* what;
    TRect area;
    Margins textInset, fillInset;
    bool valid;
    TRect item0;
  };
  const Case cases[] = {
      {"centred at the top of the area", Rect(100, 50, 301, 200), {4, 2, 4, 2}, {1, 1, 1, 1}, true,
       Rect(150, 50, 250, 80)},
      {"area lower than two chips", Rect(100, 50, 300, 109), {}, {}, false, {}},
      {"text inset leaves nothing", Rect(100, 50, 300, 200), {50, 0, 50, 0}, {}, false, {}},
      {"empty area", Rect(100, 50, 100, 200), {}, {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadChip(100, 30);
    script_.switches().chipChoiceMode = 1;
    window_.choiceAreaRect = c.area;
    window_.textInset = c.textInset;
    window_.fillInset = c.fillInset;
    window_.PlaceChoiceWindow();
    EXPECT_EQ(window_.chip.valid, c.valid);
    EXPECT_EQ(script_.switches().chipChoiceMode, 0);
    if (c.valid) {
      EXPECT_EQ(RectText(window_.chip.itemRects[0]), RectText(c.item0));
      EXPECT_EQ(window_.chip.textWidth, 92);
      EXPECT_EQ(window_.chip.textHeight, 26);
    }
  }
}

TEST_F(ChoiceWindowTest, ChipsAreSpreadOrPackedAndAligned) {
  struct Case {
    const char* what;
    int count;
    int align;  // 2 top, 0 centred, -2 bottom
    int maxGap;
    std::vector<int> tops;
    TRect frame;
  };
  // Area (100, 100)-(300, 400), chips 100 x 30 at x 150.
  const Case cases[] = {
      {"one chip, top", 1, 2, 32, {100}, Rect(150, 100, 250, 130)},
      {"one chip, centred", 1, 0, 32, {235}, Rect(150, 235, 250, 265)},
      {"one chip, bottom", 1, -2, 32, {370}, Rect(150, 370, 250, 400)},
      {"four chips packed at the top", 4, 2, 10, {100, 140, 180, 220}, Rect(100, 100, 300, 250)},
      {"four chips packed, centred", 4, 0, 10, {175, 215, 255, 295}, Rect(100, 175, 300, 325)},
      {"four chips packed at the bottom", 4, -2, 10, {250, 290, 330, 370}, Rect(100, 250, 300, 400)},
      {"gaps below the largest: spread over the area", 4, 0, 100, {100, 190, 280, 370}, Rect(100, 100, 300, 400)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadChip(100, 30);
    window_.choiceAreaRect = Rect(100, 100, 300, 400);
    window_.textInset = window_.fillInset = Margins{};
    window_.PlaceChoiceWindow();
    ASSERT_TRUE(window_.chip.valid);
    script_.switches().chipChoiceMode = 1;
    script_.switches().chipVerticalAlign = c.align;
    script_.switches().chipMaxGap = c.maxGap;
    SetChoices(std::vector<std::string>(static_cast<size_t>(c.count), "x"));
    window_.PrepareTextBitmap(12);
    window_.LayoutChoices();
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(window_.chip.itemRects[static_cast<size_t>(i)].Top, c.tops[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(RectText(state_.entries[static_cast<size_t>(i)].item),
                RectText(Rect(150, c.tops[static_cast<size_t>(i)], 250, c.tops[static_cast<size_t>(i)] + 30)));
    }
    EXPECT_EQ(RectText(window_.choiceFrameRect), RectText(c.frame));
    EXPECT_EQ(RectText(state_.window), RectText(c.frame));
    EXPECT_EQ(state_.itemPitch, c.count == 1 ? 30 : c.tops[1] - c.tops[0]);
  }
}

TEST_F(ChoiceWindowTest, ChipTextsAreAlignedInTheirSourceRectangles) {
  LoadChip(100, 30);
  window_.choiceAreaRect = Rect(100, 100, 300, 400);
  window_.textInset = Margins{10, 2, 10, 2};  // text 80 x 26
  window_.PlaceChoiceWindow();
  script_.switches().chipChoiceMode = 1;
  SetChoices({"ab", "-", "cd"});  // 16 pixels wide each
  struct Case {
    int align;
    int x;
  };
  for (const Case& c : {Case{1, 0}, Case{0, 32}, Case{-1, 64}}) {
    SCOPED_TRACE(c.align);
    script_.switches().chipTextAlign = c.align;
    window_.PrepareTextBitmap(12);
    window_.LayoutChoices();
    const TRect s0 = window_.chip.textSource[0], s2 = window_.chip.textSource[2];
    EXPECT_EQ(RectText(s0), "0,0,80,26");
    EXPECT_EQ(RectText(s2), "0,56,80,82");  // the gap of 2 between sources
    // Line height 16 centred in 26: the glyph boxes start 5 rows down.
    EXPECT_TRUE(Ink(textBitmap_, c.x, 5));
    EXPECT_FALSE(Ink(textBitmap_, c.x, 4));
    if (c.x > 0) {
      EXPECT_FALSE(Ink(textBitmap_, c.x - 1, 5));
    }
    EXPECT_TRUE(Ink(textBitmap_, c.x, s2.Top + 5));
    EXPECT_FALSE(window_.chip.drawn[1]);  // the separator is not drawn at all
    EXPECT_TRUE(window_.chip.drawn[0] && window_.chip.drawn[2]);
  }
}

TEST_F(ChoiceWindowTest, ChipWindowDrawsCellsFillsAndTexts) {
  auto& colours = script_.presentation().choiceColours;
  colours = {0x00FF00, 0xFF800000, 0xFFFFFF, 0xFF0000FF};
  LoadChip(100, 30);
  window_.choiceAreaRect = Rect(100, 100, 300, 400);
  window_.textInset = Margins{10, 2, 10, 2};
  window_.fillInset = Margins{0, 0, 0, 20};  // the chip's top 10 rows
  window_.PlaceChoiceWindow();
  script_.switches().chipChoiceMode = 1;
  script_.switches().chipVerticalAlign = 2;
  SetChoices({"ab", "-", "cd"});
  window_.PrepareTextBitmap(12);
  window_.LayoutChoices();
  const TRect i0 = window_.chip.itemRects[0], i1 = window_.chip.itemRects[1], i2 = window_.chip.itemRects[2];
  for (bool fillAfter : {true, false}) {
    SCOPED_TRACE(fillAfter);
    script_.switches().chipFillAfter = fillAfter;
    state_.highlighted = 2;
    TBitmap target(640, 480, TPixelFormat::pf32bit);
    EXPECT_TRUE(window_.DrawChoiceWindow(target, target.BoundsRect()));
    // Item 0: its red cell, the fill over (or under) its top rows.
    EXPECT_EQ(Rgb(target, i0.Left + 50, i0.Top + 25), 0xC80000u);
    EXPECT_EQ(Rgb(target, i0.Left + 50, i0.Top + 1), fillAfter ? 0x000080u : 0xC80000u);
    EXPECT_EQ(Rgb(target, i0.Left, i0.Top + 25), 0xC80000u);
    EXPECT_EQ(Rgb(target, i0.Left, i0.Top), 0x000080u) << "the mask's hole shows the fill";
    // The separator's place stays empty; the highlighted item shows cell 1
    // and the bar colour.
    EXPECT_EQ(Rgb(target, i1.Left + 50, i1.Top + 25), 0u);
    EXPECT_EQ(Rgb(target, i2.Left + 50, i2.Top + 25), 0x00FF00u);
    EXPECT_EQ(Rgb(target, i2.Left + 50, i2.Top + 1), fillAfter ? 0xFF0000u : 0x00FF00u);
    // The text: the box of "c" starts at the text rectangle's corner plus
    // the centring (32 across, 5 down).
    EXPECT_EQ(Rgb(target, i2.Left + 10 + 32, i2.Top + 2 + 5), 0xFFFFFFu);
  }
}

}  // namespace
}  // namespace zuk::text::testing
