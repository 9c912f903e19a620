#include "text/typewriter.h"

#include <gtest/gtest.h>

#include "text_fixture.h"

namespace zuk::text::testing {
namespace {

std::vector<std::string> Lines(int n, const std::string& prefix = "L") {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

struct Outcome {
  std::vector<int> waitsAfter;   // lines started when a page wait came
  std::vector<int> dropsBefore;  // 1-based line that follows a scroll
  int32_t end = -1;
  int steps = 0;
};

class TypewriterTest : public WindowTest {
 protected:
  // Steps until the message is done; a page wait is clicked away at once
  // (the form then sets the typing wait again).
  Outcome Drive(int limit = 5000) {
    Outcome o;
    for (; o.steps < limit; ++o.steps) {
      const int16_t before = typewriter_->state().stepState;
      const int32_t code = typewriter_->StepTypewriter();
      if (before == 5) o.dropsBefore.push_back(typewriter_->state().nextLine + 1);
      if (code == kWaitPageEnd) o.waitsAfter.push_back(typewriter_->state().nextLine);
      if (code == 0) {
        o.end = 0;
        break;
      }
    }
    return o;
  }
  void SetIntervals(int charMs, int scrollMs) {
    script_.switches().charInterval = charMs;
    script_.switches().scrollInterval = scrollMs;
  }
};

TEST_F(TypewriterTest, PaginationByLinesPerPage) {
  struct Case {
    int linesPerPage, lines, shown;  // shown: lines already in the window (continued page)
    std::vector<int> waits, drops;
  };
  const Case cases[] = {
      {3, 7, 0, {3, 6}, {4, 5, 6, 7}},
      {3, 3, 0, {}, {}},
      {3, 4, 0, {3}, {4}},
      {1, 3, 0, {1, 2}, {2, 3}},
      {4, 2, 0, {}, {}},
      // A continued page counts the lines already shown.
      {3, 4, 2, {3}, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.linesPerPage << " per page, " << c.lines << " lines, " << c.shown << " shown");
    Build(16 * c.linesPerPage + 5);
    SetIntervals(3, 2);
    window_->currentMemo = Lines(c.shown, "S");
    typewriter_->StartMessageText(Lines(c.lines), c.shown > 0);
    EXPECT_EQ(typewriter_->state().linesPerPage, c.linesPerPage);
    const uint32_t start = host_.now;
    const Outcome o = Drive();
    EXPECT_EQ(o.end, 0);
    EXPECT_EQ(o.waitsAfter, c.waits);
    EXPECT_EQ(o.dropsBefore, c.drops);
    EXPECT_EQ(host_.Count("wait-icon"), static_cast<int>(c.waits.size()));
    // Every scroll presents the text rectangle once per pixel (pitch - 1)
    // and then the shortened text area; each character its rectangle.
    const std::string text = "present " + RectText(window_->textRect);
    int chars = 0;
    for (const auto& l : Lines(c.lines)) chars += static_cast<int>(l.size());
    EXPECT_EQ(host_.Count(text), chars + 15 * static_cast<int>(c.drops.size()));
    TRect dropped = window_->textRect;
    dropped.Bottom = dropped.Top + 16 * (c.linesPerPage - 1) + 4;
    EXPECT_EQ(host_.Count("stage " + RectText(dropped)), static_cast<int>(c.drops.size()));
    // Each character and each scroll pixel waited for its interval.
    EXPECT_GE(host_.now - start, static_cast<uint32_t>(3 * chars + 2 * 15 * static_cast<int>(c.drops.size())));
    std::vector<std::string> last;
    std::vector<std::string> all = Lines(c.shown, "S");
    for (const auto& l : Lines(c.lines)) all.push_back(l);
    last.assign(all.end() - std::min<int>(c.linesPerPage, static_cast<int>(all.size())), all.end());
    EXPECT_EQ(window_->currentMemo, last);
    host_.events.clear();
  }
}

TEST_F(TypewriterTest, ClickMidLineCompletesThePageAndClickOnTheLastPageEnds) {
  SetIntervals(5, 1);
  typewriter_->StartMessageText({"first", "second", "third", "fourth", "fifth"}, false);
  // Type "first" and two characters of "second".
  while (!(typewriter_->state().nextLine == 2 && typewriter_->state().charPos == 3)) typewriter_->StepTypewriter();
  ASSERT_EQ(window_->currentMemo, (std::vector<std::string>{"first", "se"}));
  host_.events.clear();
  typewriter_->AdvanceMessage(false);
  EXPECT_EQ(window_->currentMemo, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(host_.waitState, kWaitPageEnd);
  EXPECT_EQ(host_.Count("wait-icon"), 1);
  EXPECT_EQ(host_.Count("progress off"), 1);
  // The line completed, then "third" added: the text rectangle twice.
  EXPECT_EQ(host_.Count("stage " + RectText(window_->textRect)), 2);

  // The page wait is clicked away; the next page starts scrolling.
  host_.waitState = kWaitTyping;
  while (typewriter_->state().nextLine < 4 || typewriter_->state().stepState != 2) typewriter_->StepTypewriter();
  typewriter_->AdvanceMessage(false);
  EXPECT_EQ(host_.waitState, 0);
  EXPECT_EQ(window_->currentMemo, (std::vector<std::string>{"third", "fourth", "fifth"}));
  EXPECT_EQ(typewriter_->StepTypewriter(), 0);
}

TEST_F(TypewriterTest, SkipModes) {
  for (bool typeWhileSkipping : {false, true}) {
    SCOPED_TRACE(typeWhileSkipping ? "typing while skipping" : "skipping whole lines");
    host_.events.clear();
    SetIntervals(50, 50);
    script_.switches().skipMode = 1;
    script_.switches().typeWhileSkipping = typeWhileSkipping;
    typewriter_->StartMessageText({"abc", "\x82\xA0\x82\xA2", "", "xy", "z"}, false);
    EXPECT_FALSE(typewriter_->state().scrollAnimated);
    const uint32_t start = host_.now;
    const Outcome o = Drive();
    EXPECT_EQ(o.end, 0);
    EXPECT_EQ(host_.now, start);  // nothing waits
    // Without typing each non-empty line is shown in one step; the empty
    // line shows nothing. Typing: one step per character (a double-byte
    // character in one).
    const int presents = host_.Count("present " + RectText(window_->textRect));
    EXPECT_EQ(presents, typeWhileSkipping ? 3 + 2 + 2 + 1 : 4);
    // The top line is dropped at once, not scrolled pixel by pixel.
    EXPECT_EQ(o.dropsBefore, (std::vector<int>{4, 5}));
    EXPECT_EQ(window_->currentMemo, (std::vector<std::string>{"", "xy", "z"}));
  }
}

TEST_F(TypewriterTest, SkipWithoutTypingShowsALineEndingInADoubleByteCharacterWhole) {
  script_.switches().skipMode = 1;
  script_.switches().typeWhileSkipping = 0;
  // The last character's trail byte 0x9F is also a lead byte value.
  const std::string line = "a\x82\x9F";
  typewriter_->StartMessageText({line}, false);
  EXPECT_EQ(Drive().end, 0);
  EXPECT_EQ(window_->currentMemo, (std::vector<std::string>{line}));
}

TEST_F(TypewriterTest, DoubleByteCharactersTypeWholeAndALeadByteAtTheEndAlone) {
  SetIntervals(1, 1);
  typewriter_->StartMessageText({"a\x82\xA0" "b\x82"}, false);
  std::vector<std::string> seen;
  for (int i = 0; i < 20 && typewriter_->StepTypewriter() != 0; ++i)
    if (typewriter_->state().stepState == 2 && !window_->currentMemo.empty()) seen.push_back(window_->currentMemo.back());
  EXPECT_EQ(seen, (std::vector<std::string>{"", "a", "a\x82\xA0", "a\x82\xA0" "b", "a\x82\xA0" "b\x82"}));
}

TEST_F(TypewriterTest, ZeroIntervalsWaitForNothingButStillScrollPixelByPixel) {
  SetIntervals(0, 0);
  typewriter_->StartMessageText(Lines(4), false);
  const uint32_t start = host_.now;
  const Outcome o = Drive();
  EXPECT_EQ(host_.now, start);
  EXPECT_EQ(o.waitsAfter, (std::vector<int>{3}));
  EXPECT_EQ(host_.Count("present " + RectText(window_->textRect)), 4 * 2 + 15);
}

TEST_F(TypewriterTest, HiddenWindowTypesWithoutDrawingOrWaiting) {
  SetIntervals(20, 20);
  host_.hidden = true;
  typewriter_->StartMessageText(Lines(2), false);
  const uint32_t start = host_.now;
  EXPECT_EQ(Drive().end, 0);
  EXPECT_EQ(host_.now, start);
  EXPECT_EQ(host_.Count("present"), 0);
  EXPECT_EQ(window_->currentMemo, Lines(2));
}

TEST_F(TypewriterTest, ShowAtOnceShowsThePageWithOnePresent) {
  SetIntervals(30, 30);
  typewriter_->StartMessageText(Lines(5), false);
  typewriter_->StepTypewriter();
  host_.events.clear();
  typewriter_->AdvanceMessage(true);
  EXPECT_EQ(window_->currentMemo, Lines(3));
  EXPECT_EQ(host_.waitState, kWaitPageEnd);
  EXPECT_EQ(host_.Count("stage " + RectText(window_->textRect)), 2);  // the completed first line, then the page
}

TEST_F(TypewriterTest, PitchAndPageNeverBelowOne) {
  // A text area lower than one line and a font of height 0.
  Build(5);
  window_->messageFont.size = 0;
  typewriter_->StartMessageText(Lines(2), false);
  EXPECT_EQ(typewriter_->state().stepPitch, 1);
  EXPECT_EQ(typewriter_->state().linesPerPage, 5);
  Build(5);
  typewriter_->StartMessageText(Lines(2), false);
  EXPECT_EQ(typewriter_->state().linesPerPage, 1);
  const Outcome o = Drive();
  EXPECT_EQ(o.end, 0);
  EXPECT_EQ(o.waitsAfter, (std::vector<int>{1}));
}

TEST_F(TypewriterTest, WrapTable) {
  struct Case {
    int width;
    std::string line;
    std::vector<std::string> wrapped;
  };
  const Case cases[] = {
      {40, "ABCDEFGHIJ", {"ABCDE", "FGHIJ"}},
      {40, "ABC\x82\xA0", {"ABC\x82\xA0"}},                // exactly the width stays whole
      {40, "ABCD\x82\xA0", {"ABCD", "\x82\xA0"}},          // the double-byte character stays whole
      {40, "AB\x82\xA0" "CD", {"AB\x82\xA0" "C", "D"}},
      {10, "\x82\xA0", {"", "\x82\xA0"}},                  // too wide alone: after an empty line
      {40, "", {""}},
      {40, "ABCDE\x82", {"ABCDE", "\x82"}},                // a lead byte at the end counts alone
  };
  for (const Case& c : cases) {
    window_->plainMemoWidth = c.width;
    EXPECT_EQ(typewriter_->WrapMessageLines({c.line}), c.wrapped) << c.line;
  }
}

}  // namespace
}  // namespace zuk::text::testing
