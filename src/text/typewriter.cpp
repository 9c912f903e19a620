/*
 * Shows message text one character at a time, driven by a small state machine. StartMessageText
 * wraps the text into pendingLines, and each StepTypewriter call does one step: state 1 takes the
 * next line, 2 types a character, 3 prepares a scroll, 4 moves it by a pixel, 5 drops the top line
 * and returns to 1; 0 means finished. currentMemo holds the lines on the page, and nextLine counts
 * through pendingLines. AdvanceMessage fills the page at once and can run while a step waits,
 * which the steps detect through advances_.
 */
#include "text/typewriter.h"

#include <algorithm>
#include <climits>

#include "base/cp932.h"
#include "platform/clock.h"
#include "raster/composite.h"
#include "raster/mask_copy.h"

namespace zuk::text {
namespace {

int32_t Size32(size_t n) { return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)); }

// The lower bound of 1 matters: linesPerPage is used as a divisor in NextLineStep.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, 1, int{INT16_MAX})); }

}  // namespace

// Breaks by measured width with the font and limit of the current text mode, between characters
// and not at words. Empty lines are kept as lines. With a limit of 100 and characters 24 wide,
// four fit (96) and the fifth starts a new line.
std::vector<std::string> Typewriter::WrapMessageLines(const std::vector<std::string>& lines) {
  platform::Font* font;
  int limit;
  if (w_.antiAliasedText) {
    PrepareGlyphFont(w_.glyphScratch(), w_.antiAliasedFont);
    font = &w_.glyphScratch().font();
    limit = w_.antiAliasedMemoWidth;
  } else {
    font = &w_.MeasuringFont();
    limit = w_.plainMemoWidth;
  }
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (line.empty() || font->TextWidth(line) <= limit) {
      out.push_back(line);
      continue;
    }
    std::string current;
    int64_t running = 0;
    for (size_t i = 0; i < line.size();) {
      // A lead byte takes its trail byte with it; one at the very end
      // stands alone.
      const size_t n = cp932::CharLength(line, i);
      const int width = font->CharAdvance(line, i);
      if (running + width > limit) {
        out.push_back(std::move(current));
        current.clear();
        running = 0;
      }
      current.append(line, i, n);
      running += width;
      i += n;
    }
    out.push_back(std::move(current));
  }
  return out;
}

bool Typewriter::StartMessageText(const std::vector<std::string>& lines, bool continued) {
  std::vector<std::string> wrapped = WrapMessageLines(lines);
  if (continued) {
    s_.nextLine = Size32(w_.currentMemo.size());
    // The lines already shown go in front, so that nextLine keeps counting from the top of the
    // page: with 2 lines shown and 4 per page, the page still ends after 2 new ones.
    s_.pendingLines = w_.currentMemo;
    s_.pendingLines.insert(s_.pendingLines.end(), wrapped.begin(), wrapped.end());
  } else {
    s_.nextLine = 0;
    s_.pendingLines = std::move(wrapped);
    w_.currentMemo.clear();
  }
  s_.scrollAnimated = !w_.script().switches().skipMode;
  const int pitch = w_.LinePitch();
  s_.stepPitch = Clamp16(pitch);
  s_.linesPerPage = Clamp16(w_.LinesPerPage(s_.stepPitch));
  // A full page scrolls straight away. Going through state 1 could stop for a page-end wait first,
  // as nextLine may be a multiple of linesPerPage here.
  if (continued && Size32(w_.currentMemo.size()) >= s_.linesPerPage) {
    s_.stepState = 3;
  } else {
    w_.host().ShowProgressIcon(true);
    s_.stepState = 1;
  }
  return true;
}

// Spins until the deadline and keeps the sound fades going. Messages are handled only while more
// than 100 ms remain, so a short wait is not overrun by them.
void Typewriter::BusyWait() {
  MessageWindowHost& h = w_.host();
  if (w_.script().switches().skipMode) return;
  uint32_t now = h.Now();
  if (now >= s_.deadline) return;
  while (!platform::TickReached(now, s_.deadline)) {
    if (s_.deadline - now > 100) h.ProcessMessages();
    h.ServiceSoundFades();
    h.SpinPause();
    now = h.Now();
  }
}

// Returns 0 when no lines are left, kWaitPageEnd when the reader has to go on, else kWaitTyping.
int32_t Typewriter::NextLineStep() {
  MessageWindowHost& h = w_.host();
  const ScriptSwitches& sw = w_.script().switches();
  if (s_.nextLine >= Size32(s_.pendingLines.size())) {
    h.HideProgressIcon(true);
    s_.stepState = 0;
    return 0;
  }
  s_.lineText = s_.pendingLines[static_cast<size_t>(s_.nextLine)];
  if (Size32(w_.currentMemo.size()) >= s_.linesPerPage) {
    s_.stepState = 3;
    if (s_.nextLine % s_.linesPerPage == 0) {
      h.ShowWaitIcon(true);
      if (sw.autoModeWait != 0) h.StartAutoModeTimer(static_cast<uint32_t>(sw.autoModeWait));
      return kWaitPageEnd;
    }
    return kWaitTyping;
  }
  ++s_.nextLine;
  s_.lineLength = Size32(s_.lineText.size());
  w_.currentMemo.emplace_back();
  s_.memoLine = Size32(w_.currentMemo.size()) - 1;
  if (!sw.skipMode || sw.typeWhileSkipping) {
    s_.shownText.clear();
    // charPos is a byte position counted from 1; 0 marks an empty line, which goes straight on to
    // the next line.
    s_.charPos = s_.lineLength == 0 ? 0 : 1;
  } else {
    // Skipping without typing: all but the last character now, so that the
    // next step shows the whole line (a double-byte last character stays
    // whole).
    size_t last = 0;
    // Finds where the last character starts by walking from the front, since a trail byte cannot
    // be told from a single byte by itself. Two double-byte characters give last = 2 and charPos =
    // 3.
    for (size_t i = 0; i < s_.lineText.size(); i += cp932::CharLength(s_.lineText, i)) last = i;
    s_.shownText = s_.lineText.substr(0, last);
    s_.charPos = s_.lineLength == 0 ? 0 : static_cast<int32_t>(last) + 1;
  }
  s_.stepState = s_.charPos != 0 ? 2 : 1;
  s_.deadline = h.Now() + static_cast<uint32_t>(sw.charInterval);
  return kWaitTyping;
}

void Typewriter::TypeStep() {
  MessageWindowHost& h = w_.host();
  if (s_.charPos > s_.lineLength) {
    s_.stepState = 1;
    return;
  }
  const size_t at = static_cast<size_t>(s_.charPos - 1);
  const size_t n = cp932::CharLength(s_.lineText, at);
  s_.shownText.append(s_.lineText, at, n);
  // Together with the increment at the end, charPos moves on by the n bytes of the character.
  s_.charPos += static_cast<int32_t>(n) - 1;
  if (s_.memoLine >= 0 && static_cast<size_t>(s_.memoLine) < w_.currentMemo.size())
    w_.currentMemo[static_cast<size_t>(s_.memoLine)] = s_.shownText;
  // With the window hidden by the user the text still moves on, but nothing is drawn or waited
  // for.
  if (!h.UserHidden()) {
    const TRect r = w_.textRect;
    w_.messageWork().CopyRect(r, w_.baseStage(), r);
    w_.DrawMessageWindow(w_.messageWork(), r, nullptr, w_.backPart.overText, w_.frontPart.overText);
    // If AdvanceMessage ran during the wait, the picture prepared here is older than the one it
    // presented, so it is dropped.
    const uint32_t before = advances_;
    BusyWait();
    if (advances_ == before) h.Present(w_.messageWork(), r);
    // Counted from the moment of showing, so the work on the next character falls within the
    // interval and does not add to it.
    s_.deadline = h.Now() + static_cast<uint32_t>(w_.script().switches().charInterval);
  }
  ++s_.charPos;
}

// Draws the text scrollStep pixels higher each time. With a pitch of 30 it shows offsets 1 to 29;
// the 30th is reached by state 5 removing the top line.
void Typewriter::ScrollStep() {
  MessageWindowHost& h = w_.host();
  if (s_.scrollStep >= s_.stepPitch) {
    s_.stepState = 5;
    return;
  }
  if (!h.UserHidden()) {
    const TRect r = s_.scrollRect;
    TBitmap& work = w_.messageWork();
    work.CopyRect(r, w_.baseStage(), r);
    const bool back = s_.scrollBackPart, front = s_.scrollFrontPart;
    if (back || front) {
      // Only the parts that cover the text are drawn again.
      FramePart& b = w_.backPart;
      FramePart& f = w_.frontPart;
      auto draw = [&](FramePart& p) {
        TRect c{std::max(r.Left, p.dest.Left), std::max(r.Top, p.dest.Top), std::min(r.Right, p.dest.Right),
                std::min(r.Bottom, p.dest.Bottom)};
        if (c.IsEmpty()) return;
        const TRect src{c.Left - p.dest.Left + p.source.Left, c.Top - p.dest.Top + p.source.Top,
                        c.Right - p.dest.Left + p.source.Left, c.Bottom - p.dest.Top + p.source.Top};
        if (p.alpha)
          BlendBySourceAlpha(work, c, p.image, src);
        else
          CopyThroughMask(work, c.Left, c.Top, p.image, p.mask.Empty() ? nullptr : &p.mask, src);
      };
      // The order sets the layers: back part, text, front part.
      if (back) draw(b);
      w_.DrawMessageText(work, r, nullptr, -s_.scrollStep);
      if (front) draw(f);
    } else {
      w_.DrawMessageText(work, r, nullptr, -s_.scrollStep);
    }
    const uint32_t before = advances_;
    BusyWait();
    if (advances_ == before) h.Present(work, r);
    s_.deadline = h.Now() + static_cast<uint32_t>(w_.script().switches().scrollInterval);
  }
  ++s_.scrollStep;
}

int32_t Typewriter::StepTypewriter() {
  MessageWindowHost& h = w_.host();
  switch (s_.stepState) {
    case 1:
      return NextLineStep();
    case 2:
      TypeStep();
      return kWaitTyping;
    case 3:
      // scrollAnimated was fixed when the message started; without it state 4 is skipped and the
      // text jumps up by a line.
      if (s_.scrollAnimated) {
        s_.scrollBackPart = w_.backPart.loaded && w_.backPart.overText;
        s_.scrollFrontPart = w_.frontPart.loaded && w_.frontPart.overText;
        s_.stepState = 4;
        s_.deadline = h.Now() + static_cast<uint32_t>(w_.script().switches().scrollInterval);
        s_.scrollStep = 1;
      } else {
        s_.stepState = 5;
      }
      s_.scrollRect = w_.textRect;
      return kWaitTyping;
    case 4:
      ScrollStep();
      return kWaitTyping;
    case 5: {
      // Covers only the lines that stay: 4 per page at a pitch of 30 gives 30 x 3 + 4 = 94 pixels.
      s_.scrollRect.Bottom = s_.scrollRect.Top + s_.stepPitch * (s_.linesPerPage - 1) + 4;
      if (!w_.currentMemo.empty()) w_.currentMemo.erase(w_.currentMemo.begin());
      if (!h.UserHidden()) h.PresentStage(s_.scrollRect);
      s_.stepState = 1;
      return kWaitTyping;
    }
    default:
      return kWaitTyping;
  }
}

// Completes a half-typed line, adds the lines up to the page's end, then sets the wait state: 0
// when the text is used up, else the page-end wait.
void Typewriter::AdvanceMessage(bool deferPresent) {
  MessageWindowHost& h = w_.host();
  ++advances_;
  if (s_.stepState == 2 && s_.charPos <= s_.lineLength) {
    if (s_.memoLine >= 0 && static_cast<size_t>(s_.memoLine) < w_.currentMemo.size())
      w_.currentMemo[static_cast<size_t>(s_.memoLine)] = s_.lineText;
    h.PresentStage(w_.textRect);
  }
  const int32_t pending = Size32(s_.pendingLines.size());
  const int32_t perPage = std::max<int32_t>(s_.linesPerPage, 1);
  // The next multiple of perPage above nextLine, but not past the last line: with 4 per page, 5
  // gives 8, and 4 also gives 8, a whole new page.
  const int32_t pageEnd = std::min<int64_t>(int64_t{s_.nextLine} + perPage - (s_.nextLine % perPage), pending);
  while (s_.nextLine < pageEnd) {
    AddMessageLine(s_.pendingLines[static_cast<size_t>(s_.nextLine)], deferPresent);
    ++s_.nextLine;
  }
  h.HideProgressIcon(true);
  s_.stepState = 1;
  if (pageEnd >= pending) {
    h.SetWaitState(0);
  } else {
    h.ShowWaitIcon(true);
    h.SetWaitState(kWaitPageEnd);
    const int32_t autoWait = w_.script().switches().autoModeWait;
    if (autoWait != 0) h.StartAutoModeTimer(static_cast<uint32_t>(autoWait));
  }
  // With deferPresent the added lines are shown together here and not one by one.
  if (deferPresent) h.PresentStage(w_.textRect);
}

void Typewriter::AddMessageLine(const std::string& line, bool deferPresent) {
  const int pitch = w_.LinePitch();
  // Room is made before the line is added, so the new line lands on the last row. That scroll
  // presents the stage even when deferPresent is set.
  if (static_cast<int64_t>(w_.currentMemo.size()) >= std::max(w_.textRect.Height() / pitch, 1)) ScrollMessageLines();
  w_.currentMemo.push_back(line);
  if (!deferPresent) w_.host().PresentStage(w_.textRect);
}

void Typewriter::ScrollMessageLines() {
  const int pitch = w_.LinePitch();
  TRect r = w_.textRect;
  r.Bottom = r.Top + pitch * (w_.LinesPerPage(pitch) - 1) + 4;
  if (!w_.currentMemo.empty()) w_.currentMemo.erase(w_.currentMemo.begin());
  w_.host().PresentStage(r);
}

// Empties the page and the name plate only; pendingLines and the step state stay as they are.
void Typewriter::ClearMessageWindow() {
  w_.currentMemo.clear();
  if (w_.decorations) w_.decorations->SetNamePlate("", false, nullptr);
  w_.host().PresentStage(w_.textRect);
}

}  // namespace zuk::text
