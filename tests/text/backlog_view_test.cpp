// The backlog view without a window, on fake fonts 8 pixels a single-byte
// character and 16 pixels high: wrapping the entries into the line table,
// the page geometry and the scroll limits, the keys, the wheel and the
// buttons, and the painting of lines, bars and parts inside the rectangle
// asked for.
#include "text/backlog_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_font.h"
#include "platform/input.h"

namespace zuk::text {
namespace {

constexpr uint32_t kTextColour = 0xFF2040E0u;   // red E0, green 40, blue 20
constexpr PixelValue kInk = MakePixel(0x20, 0x40, 0xE0, 0);
constexpr PixelValue kPaper = MakePixel(3, 2, 1, 0);

class BacklogViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogViewState& s = view.state();
    s.logFont.name = "Fake";
    s.logFont.size = 12;  // 16 pixels
    s.logTextRect = Rect(10, 10, 90, 74);  // 80 x 64: ten characters, four lines
    s.logPanelRect = Rect(0, 0, 100, 84);
    s.logLinePitch = 16;
    s.logEntryGap = 8;
    s.logScrollStep = 16;
    s.logTextColour = kTextColour;
    s.logBarColour = 0xFF00FF00u;  // opaque green bars
  }
  LogViewState& st() { return view.state(); }
  std::vector<std::string> Lines(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("entry" + std::to_string(i));
    return out;
  }
  // A base picture of 90 x 60 with all mask bits black (every pixel hits).
  void GiveBase() {
    st().logBaseImage = std::make_unique<TBitmap>(90, 60, TPixelFormat::pf32bit);
    st().logBaseImage->FillRect(Rect(0, 0, 90, 60), RGBColor(9, 9, 9));
    st().logBaseMask = std::make_unique<TBitmap>(90, 60, TPixelFormat::pf1bit);
  }
  // Button `index` with id `id`: cells of 30 x 20 side by side from row y.
  ImageButton& Button(int index, int32_t id, int x, int y, int row) {
    ImageButton& b = st().logButtons[index];
    b = ImageButton{};
    b.id = id;
    b.cellCount = 3;
    b.cellsSideBySide = true;
    b.cellWidth = 30;
    b.cellHeight = 20;
    b.shown = b.enabled = true;
    b.cell = 2;
    b.image = st().logBaseImage.get();
    b.mask = st().logBaseMask.get();
    b.dest = Bounds(x, y, 30, 20);
    b.source = Bounds(60, row, 30, 20);
    b.pressDx = b.pressDy = 1;
    return b;
  }
  int InkInRows(const TBitmap& page, int top, int bottom, int left = 0, int right = 200) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += page.GetPixel(x, y) == kInk;
    return n;
  }

  platform::FakeFonts fonts{8};
  GlyphScratch scratch{fonts, 1280, 960};
  BacklogView view{scratch};
};

TEST_F(BacklogViewTest, EntriesWrapIntoTheLineTable) {
  const std::string kana6 = "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9";  // six 16-pixel characters
  const struct {
    std::string text;
    std::vector<uint16_t> lines;
  } cases[] = {
      {"", {}},
      {"abc", {3}},
      {std::string(25, 'a'), {10, 10, 5}},
      {"ab\n\ncd", {0x8002, 0x8000, 2}},
      {"ab\r\ncd", {0x8003, 2}},
      {"abc\n", {0x8003}},
      {kana6, {10, 2}},  // five characters fit, none is split
      // A lead byte whose trail byte is a newline code: the pair is one
      // character, not a line end.
      {std::string("a\x82\nb"), {4}},
      {std::string(300, '\n'), std::vector<uint16_t>(256, 0x8000)},
  };
  PrepareGlyphFont(scratch, st().logFont);
  for (const auto& c : cases) {
    std::vector<uint16_t> table;
    EXPECT_EQ(WrapLogEntry(scratch.font(), 80, c.text, table), static_cast<int>(c.lines.size())) << c.text;
    EXPECT_EQ(table, c.lines) << c.text;
  }
}

TEST_F(BacklogViewTest, ANarrowTextRectangleStillMovesOnCharacterByCharacter) {
  PrepareGlyphFont(scratch, st().logFont);
  std::vector<uint16_t> table;
  EXPECT_EQ(WrapLogEntry(scratch.font(), 4, "ab\x82\xA0", table), 3);
  EXPECT_EQ(table, (std::vector<uint16_t>{1, 1, 2}));
}

TEST_F(BacklogViewTest, ThePageOpensAtTheEndOfTheLog) {
  const struct {
    std::vector<std::string> texts;
    int32_t lines, content, pos, min;
  } cases[] = {
      {{}, 0, 0, -64, -64},                       // empty: stands at the bottom, cannot scroll
      {{"abc"}, 1, 16, -48, -48},                 // shorter than the rectangle
      {{std::string(25, 'a'), "x\ny", ""}, 5, 96, 32, 0},
      {std::vector<std::string>(20, "line"), 20, 20 * 16 + 19 * 8, 408, 0},
  };
  for (const auto& c : cases) {
    view.Enter(c.texts);
    EXPECT_EQ(st().logLineCount, c.lines);
    EXPECT_EQ(st().logContentHeight, c.content);
    EXPECT_EQ(st().logScrollPos, c.pos);
    EXPECT_EQ(st().logScrollMax, c.pos);
    EXPECT_EQ(st().logScrollMin, c.min);
    EXPECT_EQ(st().logWheelStep, 16);
  }
  // The entries' first lines and counts follow the table.
  view.Enter({std::string(25, 'a'), "", "x\ny"});
  ASSERT_EQ(view.entryLines().size(), 3u);
  EXPECT_EQ(view.entryLines()[0].count, 3);
  EXPECT_EQ(view.entryLines()[1].first, 3);
  EXPECT_EQ(view.entryLines()[1].count, 0);
  EXPECT_EQ(view.entryLines()[2].first, 3);
  EXPECT_EQ(view.entryLines()[2].count, 2);
}

TEST_F(BacklogViewTest, ALinePitchOfZeroTakesTheFontHeight) {
  st().logLinePitch = 0;
  view.Enter({"a", "b"});
  EXPECT_EQ(st().logLinePitch, 16);
  EXPECT_EQ(st().logContentHeight, 40);
}

TEST_F(BacklogViewTest, ScrollPositionsFindTheFirstLineAtOrBelow) {
  view.Enter({std::string(25, 'a'), "x\ny"});  // lines at 0, 16, 32; gap; 56, 72
  const struct {
    int32_t scroll, y, entry, line, offset;
  } cases[] = {{-5, 0, 0, 0, 0}, {0, 0, 0, 0, 0},  {1, 16, 0, 1, 10},  {32, 32, 0, 2, 20},
               {33, 56, 1, 0, 0}, {57, 72, 1, 1, 2}, {73, 96, 2, 0, 0}};
  for (const auto& c : cases) {
    const LogScrollPosition p = view.FindLogScrollPosition(c.scroll);
    EXPECT_EQ(p.y, c.y) << c.scroll;
    EXPECT_EQ(p.entry, c.entry) << c.scroll;
    EXPECT_EQ(p.line, c.line) << c.scroll;
    EXPECT_EQ(p.byteOffset, c.offset) << c.scroll;
  }
}

TEST_F(BacklogViewTest, KeysScrollBetweenTheLimits) {
  view.Enter(Lines(20));  // limits 0 and 408, page step 64 - 16
  const struct {
    uint16_t key;
    LogAction action;
    int32_t pos;
  } steps[] = {
      {platform::VK_DOWN, LogAction::Repaint, 408},  {platform::VK_HOME, LogAction::Repaint, 0},
      {platform::VK_UP, LogAction::Repaint, 0},      {platform::VK_DOWN, LogAction::Repaint, 16},
      {platform::VK_NEXT, LogAction::Repaint, 64},   {platform::VK_PRIOR, LogAction::Repaint, 16},
      {platform::VK_PRIOR, LogAction::Repaint, 0},   {platform::VK_END, LogAction::Repaint, 408},
      {'A', LogAction::None, 408},                   {platform::VK_RETURN, LogAction::Close, 408},
      {platform::VK_ESCAPE, LogAction::Close, 408},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(view.KeyDown(s.key), s.action) << s.key;
    EXPECT_EQ(st().logScrollPos, s.pos) << s.key;
  }
  // A step of 0: the arrows repaint in place, the page keys move a whole
  // rectangle.
  st().logScrollStep = 0;
  EXPECT_EQ(view.KeyDown(platform::VK_UP), LogAction::Repaint);
  EXPECT_EQ(st().logScrollPos, 408);
  view.KeyDown(platform::VK_PRIOR);
  EXPECT_EQ(st().logScrollPos, 344);
}

TEST_F(BacklogViewTest, TheWheelFollowsItsSignAndStep) {
  const struct {
    int32_t sign;
    int delta;
    bool page;
    int32_t pos;
    bool moved;
  } cases[] = {
      {1, -120, false, 184, true},  // towards the user: back in the log
      {1, 120, false, 216, true},   // away: on to the end
      {-1, 120, false, 184, true},
      {0, 120, false, 200, false},
      {1, -120, true, 152, true},   // Ctrl or the middle button: a page
      {1, 1, false, 216, true},     // any turn is one step
  };
  for (const auto& c : cases) {
    view.Enter(Lines(20));
    st().logWheelSign = c.sign;
    view.ScrollTo(200);
    EXPECT_EQ(view.Wheel(c.delta, c.page), c.moved);
    EXPECT_EQ(st().logScrollPos, c.pos);
  }
  view.Enter(Lines(20));
  EXPECT_FALSE(view.Wheel(120, false));  // already at the end
}

TEST_F(BacklogViewTest, ButtonsShowWhetherThePageCanMove) {
  GiveBase();
  const int32_t ids[] = {kLogLeave, kLogTop, kLogBottom, kLogLineUp, kLogLineDown, kLogPageUp, kLogPageDown, 8};
  for (int i = 0; i < 8; ++i) Button(i, ids[i], 100, i * 20, 0);
  const struct {
    std::vector<std::string> texts;
    bool toEnd;
    bool up, down;
  } cases[] = {{{}, true, false, false}, {Lines(20), true, true, false}, {Lines(20), false, false, true}};
  for (const auto& c : cases) {
    view.Enter(c.texts);
    if (!c.toEnd) view.ScrollTo(st().logScrollMin);
    for (int i = 0; i < 8; ++i) {
      const ImageButton& b = st().logButtons[i];
      const bool upward = b.id == kLogTop || b.id == kLogLineUp || b.id == kLogPageUp;
      const bool downward = b.id == kLogBottom || b.id == kLogLineDown || b.id == kLogPageDown;
      const bool on = upward ? c.up : downward ? c.down : true;
      if (b.id == 8) {
        EXPECT_EQ(b.cell, 2);  // does nothing and is left as it is
        continue;
      }
      EXPECT_EQ(b.enabled, on) << b.id;
      EXPECT_EQ(b.cell, on ? 0 : 2) << b.id;
      EXPECT_EQ(b.source.Left, on ? 0 : 60) << b.id;
    }
  }
}

TEST_F(BacklogViewTest, HoverPressAndReleaseOfAButton) {
  GiveBase();
  Button(0, kLogLeave, 100, 0, 0);
  Button(1, kLogLineUp, 100, 20, 20).clickSound = 3;
  Button(2, kLogLineDown, 100, 40, 40);
  view.Enter(Lines(20));
  // Hovering an enabled button shows cell 1; a disabled one never changes.
  EXPECT_EQ(view.MouseMove(1), (std::vector<TRect>{Bounds(100, 20, 30, 20)}));
  EXPECT_EQ(st().logButtons[1].cell, 1);
  EXPECT_EQ(st().logHoverButton, 1);
  EXPECT_TRUE(view.MouseMove(1).empty());
  EXPECT_EQ(view.MouseMove(2), (std::vector<TRect>{Bounds(100, 20, 30, 20)}));
  EXPECT_EQ(st().logButtons[1].cell, 0);
  EXPECT_EQ(st().logButtons[2].cell, 2);
  EXPECT_EQ(st().logHoverButton, -1);

  // A press moves the button by its offset and gives its sound.
  const auto press = view.MouseDown(1);
  ASSERT_TRUE(press.has_value());
  EXPECT_EQ(press->sound, 3);
  EXPECT_EQ(press->repaint, Rect(100, 20, 131, 41));
  EXPECT_EQ(st().logButtons[1].dest, Bounds(101, 21, 30, 20));
  // Released over it: back in place, and the page moves a line up.
  std::optional<TRect> repaint;
  EXPECT_EQ(view.MouseUp(false, 105, 25, false, repaint), LogAction::Repaint);
  EXPECT_EQ(repaint, Rect(100, 20, 131, 41));
  EXPECT_EQ(st().logButtons[1].dest, Bounds(100, 20, 30, 20));
  EXPECT_EQ(st().logScrollPos, 392);
  EXPECT_EQ(st().logButtons[2].cell, 0);  // now the page can move down again
  // Released outside: only the picture comes back.
  view.MouseDown(1);
  repaint.reset();
  EXPECT_EQ(view.MouseUp(false, 10, 10, false, repaint), LogAction::None);
  EXPECT_TRUE(repaint.has_value());
  EXPECT_EQ(st().logScrollPos, 392);
  // Over a white mask pixel: no hit unless masks are ignored.
  st().logBaseMask->ScanLine(25)[3] = 0xFF;  // source x 24-31 of row 25
  view.MouseDown(1);
  EXPECT_EQ(view.MouseUp(false, 126, 25, false, repaint), LogAction::None);  // source x 26
  view.MouseDown(1);
  EXPECT_EQ(view.MouseUp(false, 126, 25, true, repaint), LogAction::Repaint);
  EXPECT_EQ(st().logScrollPos, 376);
  // The leave button and the right button close.
  view.MouseDown(0);
  EXPECT_EQ(view.MouseUp(false, 100, 0, false, repaint), LogAction::Close);
  EXPECT_EQ(view.MouseUp(true, 0, 0, false, repaint), LogAction::Close);
  // A button pressed with the right button is back in place when it closes.
  view.MouseDown(1);
  EXPECT_EQ(view.MouseUp(true, 105, 25, false, repaint), LogAction::Close);
  EXPECT_EQ(st().logButtons[1].dest, Bounds(100, 20, 30, 20));
  EXPECT_EQ(st().logScrollPos, 376);
  // No button under a press: nothing.
  EXPECT_FALSE(view.MouseDown(-1).has_value());
  EXPECT_EQ(view.MouseUp(false, 105, 25, false, repaint), LogAction::None);
}

TEST_F(BacklogViewTest, OnlyWholeLinesInsideTheClipAreDrawn) {
  TBitmap page(200, 100, TPixelFormat::pf32bit);
  view.Enter(Lines(20));
  // Lines stand at content y 0, 24, 48, 72 (one line an entry, gap 8).
  // With content y 8 at the top the first drawn is the one at 24, at stage
  // y 26; the one at 48 follows at 50, and the one at 72 would pass the
  // bottom (74).
  view.ScrollTo(8);
  page.FillRect(page.BoundsRect(), static_cast<TColor>(0x030201));
  view.PaintLogRect(page, page.BoundsRect());
  EXPECT_EQ(InkInRows(page, 0, 26), 0);
  EXPECT_GT(InkInRows(page, 26, 27), 0);
  EXPECT_GT(InkInRows(page, 50, 51), 0);
  EXPECT_EQ(InkInRows(page, 66, 100), 0);
  EXPECT_EQ(InkInRows(page, 0, 100, 0, 10), 0);
  EXPECT_EQ(InkInRows(page, 0, 100, 90, 200), 0);
  // Neither end is reached: no bars above or below.
  EXPECT_EQ(page.GetPixel(20, 8), kPaper);
  EXPECT_EQ(page.GetPixel(20, 75), kPaper);

  // A clip over the second line only draws inside it.
  page.FillRect(page.BoundsRect(), static_cast<TColor>(0x030201));
  view.PaintLogRect(page, Rect(0, 48, 200, 58));
  EXPECT_EQ(InkInRows(page, 0, 48), 0);
  EXPECT_GT(InkInRows(page, 50, 51), 0);
  EXPECT_EQ(InkInRows(page, 58, 100), 0);
}

TEST_F(BacklogViewTest, AShortLogStandsAtTheBottomWithBothBars) {
  TBitmap page(200, 100, TPixelFormat::pf32bit);
  page.FillRect(page.BoundsRect(), static_cast<TColor>(0x030201));
  view.Enter({"one"});
  view.PaintLogRect(page, page.BoundsRect());
  // One line, at the bottom: content y 0 at stage y 10 + 0 - (-48) = 58.
  EXPECT_EQ(InkInRows(page, 0, 58), 0);
  EXPECT_GT(InkInRows(page, 58, 59), 0);
  const PixelValue green = MakePixel(0, 0xFF, 0, 0);
  EXPECT_EQ(page.GetPixel(10, 8), green);
  EXPECT_EQ(page.GetPixel(89, 9), green);
  EXPECT_EQ(page.GetPixel(10, 74), green);
  EXPECT_EQ(page.GetPixel(89, 75), green);
  EXPECT_EQ(page.GetPixel(9, 8), kPaper);
  EXPECT_EQ(page.GetPixel(10, 76), kPaper);
}

TEST_F(BacklogViewTest, AntiAliasedLinesLandInTheSamePlace) {
  TBitmap page(200, 100, TPixelFormat::pf32bit);
  page.FillRect(page.BoundsRect(), static_cast<TColor>(0x030201));
  st().logAntiAliased = true;
  view.Enter({"one"});
  view.PaintLogRect(page, page.BoundsRect());
  int changed = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      if (page.GetPixel(x, y) == kPaper) continue;
      const bool bar = (y >= 8 && y < 10) || (y >= 74 && y < 76);
      if (bar) continue;
      ++changed;
      outside += y < 58 || y >= 74 || x < 10 || x >= 90;
    }
  EXPECT_GT(changed, 0);
  EXPECT_EQ(outside, 0);
}

TEST_F(BacklogViewTest, PartsAreDrawnThroughTheirMasksInsideTheClip) {
  GiveBase();
  Button(0, kLogLeave, 100, 0, 0);
  st().logPictures[0] = LogPicture{1, true, Bounds(0, 40, 20, 10), Bounds(150, 50, 20, 10)};
  view.Enter({});
  st().logBaseMask->ScanLine(40)[0] = 0x80;  // picture source (0, 40) is see-through
  TBitmap page(200, 100, TPixelFormat::pf32bit);
  page.FillRect(page.BoundsRect(), static_cast<TColor>(0x030201));
  view.DrawLogParts(page, Rect(0, 0, 160, 100));
  const PixelValue part = MakePixel(9, 9, 9, 0);
  EXPECT_EQ(page.GetPixel(100, 0), part);
  EXPECT_EQ(page.GetPixel(129, 19), part);
  EXPECT_EQ(page.GetPixel(130, 0), kPaper);
  EXPECT_EQ(page.GetPixel(150, 50), kPaper);  // white mask pixel
  EXPECT_EQ(page.GetPixel(151, 50), part);
  EXPECT_EQ(page.GetPixel(160, 50), kPaper);  // outside the clip
}

TEST(BacklogBarColour, BarsReachAtMost224TogetherWithThePanel) {
  const struct {
    uint32_t panelAlpha, barAlpha;
  } cases[] = {{0, 128}, {96, 128}, {97, 127}, {200, 24}, {224, 0}, {225, 0}, {255, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(LogBarColourFor((c.panelAlpha << 24) | 0x123456u), (c.barAlpha << 24) | 0x123456u) << c.panelAlpha;
}

}  // namespace
}  // namespace zuk::text
