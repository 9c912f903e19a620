/*
 * Lays out past messages as wrapped lines, scrolls them in a text rectangle and runs the buttons
 * around it. Enter wraps the texts into one shared line table, from which the scroll limits, the
 * search for the first visible line and the drawing all work. Keys and buttons go through KeyDown
 * and from there, like the wheel, to ScrollTo, which clamps the position and refreshes the
 * buttons. The view does not repaint by itself: input methods return an action, a flag or
 * rectangles, and PaintLogRect draws what the caller then asks for.
 */
#include "text/backlog_view.h"

#include <algorithm>
#include <climits>

#include "base/cp932.h"
#include "platform/input.h"
#include "raster/composite.h"
#include "raster/mask_copy.h"

namespace zuk::text {
namespace {

// Rectangles that do not overlap give a right edge at or before the left, or a bottom at or above
// the top, so the result has to be tested with IsEmpty before its size is used.
TRect Intersection(const TRect& a, const TRect& b) {
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

bool Meets(const TRect& a, const TRect& b) { return !Intersection(a, b).IsEmpty(); }

TRect Union(const TRect& a, const TRect& b) {
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

TRect Offset(const TRect& r, int dx, int dy) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

TColor ColourOf(uint32_t v) { return static_cast<TColor>(v & 0xFFFFFFu); }
uint8_t AlphaOf(uint32_t v) { return static_cast<uint8_t>(v >> 24); }

// Saturating sums: the scroll limits come from script-set sizes.
int32_t Add(int64_t a, int64_t b) { return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

// The mask bit at (x, y) is black (0): a hit.
bool MaskHit(const TBitmap& mask, int x, int y) {
  if (x < 0 || y < 0 || x >= mask.Width() || y >= mask.Height()) return false;
  const uint8_t* row = mask.ScanLine(y);
  // One bit per pixel, the leftmost in the byte's top bit: x = 10 reads byte 1 shifted right by 5.
  return row && ((row[x >> 3] >> (7 - (x & 7))) & 1) == 0;
}

}  // namespace

// Steps by whole characters, so a double-byte character is passed over in one go. For "ab\ncd" it
// gives 2 bytes, 3 consumed and the newline flag; a text without a newline is one line up to its
// end.
LogLineMeasure MeasureLogLine(std::string_view text) {
  LogLineMeasure m;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') {
      m.bytes = i;
      m.consumed = i + 1;
      m.newline = true;
      return m;
    }
    i += cp932::CharLength(text, i);
  }
  m.bytes = m.consumed = text.size();
  return m;
}

// Appends one table entry per line: the byte count, with the newline flag in the same 16 bits. A
// reader gets the next line's offset by adding the count, plus 1 if the flag is set. An empty line
// has count 0 and the flag, and a text ending in a newline gets no further line after it. Text
// beyond kLogEntryLineLimit lines gets no entries.
int WrapLogEntry(platform::Font& font, int width, std::string_view text, std::vector<uint16_t>& table) {
  int lines = 0;
  while (!text.empty() && lines < kLogEntryLineLimit) {
    LogLineMeasure m = MeasureLogLine(text);
    if (m.consumed == 0) break;
    if (m.bytes > 0) {
      const size_t fit = font.BytesThatFit(text.substr(0, m.bytes), width);
      if (fit < m.bytes) {
        // Nothing fits at all: one character goes on the line anyway, so
        // a narrow text rectangle cannot stop the wrap from moving on.
        m.bytes = m.consumed = fit > 0 ? fit : cp932::CharLength(text, 0);
        // The newline was not reached, so it stays in the text for a later piece. When the line
        // fits exactly this branch is skipped and the newline goes with it, leaving no blank line
        // behind.
        m.newline = false;
      }
    }
    // A line never holds more bytes than the table's count field.
    if (m.bytes > kLogLineBytes) {
      m.bytes = m.consumed = kLogLineBytes;
      m.newline = false;
    }
    table.push_back(static_cast<uint16_t>(m.bytes | (m.newline ? kLogLineNewline : 0)));
    ++lines;
    text.remove_prefix(m.consumed);
  }
  return lines;
}

uint32_t LogBarColourFor(uint32_t panelColour) {
  const uint32_t a = panelColour >> 24;
  // t is the panel's alpha raised by 128 but held at 224, unless the panel is already above that.
  // The bar gets the difference: panel alpha 64 gives 128, 128 gives 96, and 240 gives 0.
  const uint32_t t = a + 128 <= 224 ? a + 128 : (a <= 224 ? 224 : a);
  return ((t - a) << 24) | (panelColour & 0xFFFFFFu);
}

void BacklogView::Enter(std::vector<std::string> texts) {
  state_.logHoverButton = state_.logPressedButton = -1;
  open_ = true;
  // Has to run before UpdateLogButtons, which compares the scroll position with the limits set
  // here.
  BuildLogPage(std::move(texts));
  UpdateLogButtons();
}

void BacklogView::BuildLogPage(std::vector<std::string> texts) {
  LogViewState& s = state_;
  texts_ = std::move(texts);
  entries_.assign(texts_.size(), {});
  s.logLineTable.clear();
  s.logLineTable.reserve(std::min<size_t>(texts_.size() * 8, 1u << 20));
  s.logLineCount = 0;
  PrepareGlyphFont(scratch_, s.logFont);
  platform::Font& font = scratch_.font();
  const int width = s.logTextRect.Width();
  for (size_t i = 0; i < texts_.size(); ++i) {
    entries_[i].first = s.logLineCount;
    entries_[i].count = WrapLogEntry(font, width, texts_[i], s.logLineTable);
    s.logLineCount += entries_[i].count;
  }
  // The pitch is stored, so a later page keeps it even if the font has changed, unless it is set
  // to 0 again.
  if (s.logLinePitch == 0) s.logLinePitch = s.logFont.PixelHeight();
  const int64_t gaps = texts_.empty() ? 0 : static_cast<int64_t>(texts_.size() - 1) * s.logEntryGap;
  s.logContentHeight = Add(static_cast<int64_t>(s.logLineCount) * s.logLinePitch, gaps);
  const int32_t g = Add(s.logContentHeight, -static_cast<int64_t>(s.logTextRect.Height()));
  // The page opens at its end, on the newest entries. Content 1000 high in a rectangle of 400
  // gives limits 0 and 600; content 300 high gives -100 for both, so the position cannot move. The
  // lower limit is thus at or below the upper one, as ScrollTo's clamp needs.
  s.logScrollPos = s.logScrollMax = g;
  s.logScrollMin = g < 0 ? g : 0;
  s.logWheelStep = s.logScrollStep;
}

void BacklogView::DrawPageBackground(TBitmap& background) const {
  const LogViewState& s = state_;
  FillAlpha(background, s.logPanelRect, ColourOf(s.logPanelColour), Opacity(AlphaOf(s.logPanelColour)));
  const TRect& t = s.logTextRect;
  const TColor bar = ColourOf(s.logBarColour);
  // The side bars lie just outside the text rectangle and do not depend on scrolling, so they
  // belong to the background. PaintLogRect adds the top and bottom bars, which do.
  FillAlpha(background, Rect(t.Left - 2, t.Top, t.Left, t.Bottom), bar, Opacity(AlphaOf(s.logBarColour)));
  FillAlpha(background, Rect(t.Right, t.Top, t.Right + 2, t.Bottom), bar, Opacity(AlphaOf(s.logBarColour)));
}

void BacklogView::UpdateLogButtons() {
  LogViewState& s = state_;
  const bool up = s.logScrollPos > s.logScrollMin;
  const bool down = s.logScrollPos < s.logScrollMax;
  for (ImageButton& b : s.logButtons) {
    if (!b.shown) continue;
    bool on = true;
    if (b.id == kLogTop || b.id == kLogLineUp || b.id == kLogPageUp) on = up;
    else if (b.id == kLogBottom || b.id == kLogLineDown || b.id == kLogPageDown) on = down;
    else if (b.id != kLogLeave) continue;
    b.enabled = on;
    // This also puts a hovered button back to cell 0; the next MouseMove over it shows the hover
    // cell again.
    ShowButtonCell(b, on ? 0 : 2);
  }
}

void BacklogView::ScrollTo(int32_t position) {
  LogViewState& s = state_;
  if (position < s.logScrollMin) position = s.logScrollMin;
  else if (position > s.logScrollMax) position = s.logScrollMax;
  s.logScrollPos = position;
  UpdateLogButtons();
}

LogScrollPosition BacklogView::FindLogScrollPosition(int32_t scrollY) const {
  LogScrollPosition p;
  if (scrollY < 0) return p;
  const LogViewState& s = state_;
  int64_t y = 0;
  for (size_t e = 0; e < entries_.size(); ++e) {
    int32_t offset = 0;
    for (int32_t line = 0; line < entries_[e].count; ++line) {
      if (y >= scrollY) {
        p.y = static_cast<int32_t>(y);
        p.entry = static_cast<int32_t>(e);
        p.line = line;
        p.byteOffset = offset;
        return p;
      }
      const uint16_t v = s.logLineTable[entries_[e].first + line];
      offset += (v & kLogLineBytes) + ((v & kLogLineNewline) ? 1 : 0);
      y += s.logLinePitch;
    }
    y += s.logEntryGap;
  }
  p.y = static_cast<int32_t>(std::min<int64_t>(y, INT32_MAX));
  p.entry = static_cast<int32_t>(entries_.size());
  return p;
}

// Draws with the glyph font that DrawLogText has prepared in scratch_, so it must not be called
// before that. The clip is one line pitch high, which keeps tall glyphs out of the neighbouring
// lines.
void BacklogView::DrawLogLine(TBitmap& page, const TRect& clip, std::string_view text, int y) {
  // The log keeps its lines ended by CR LF; the CR is no character to show.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (text.empty()) return;
  const TColor colour = ColourOf(state_.logTextColour);
  const TRect lineClip = Intersection(clip, Rect(state_.logTextRect.Left, y, state_.logTextRect.Right,
                                                 y + state_.logLinePitch));
  if (lineClip.IsEmpty()) return;
  if (state_.logAntiAliased) DrawTextAntiAliased(scratch_, page, lineClip, text, y, state_.logTextRect.Left, colour);
  else DrawTextPlain(scratch_, page, lineClip, text, y, state_.logTextRect.Left, colour);
}

void BacklogView::DrawLogText(TBitmap& page, const TRect& clip) {
  const LogViewState& s = state_;
  if (s.logLinePitch <= 0 && s.logLineCount > 0) return;  // nothing could be placed
  if (s.logAntiAliased) PrepareGlyphFontDouble(scratch_, s.logFont);
  else PrepareGlyphFont(scratch_, s.logFont);
  const TRect area = Intersection(clip, s.logTextRect);
  if (area.IsEmpty()) return;
  const LogScrollPosition start = FindLogScrollPosition(s.logScrollPos);
  // From page to target coordinates: at scroll position 50 a first line at 70 lands 20 below the
  // top of the rectangle.
  int64_t y = static_cast<int64_t>(start.y) + s.logTextRect.Top - s.logScrollPos;
  int32_t line = start.line;
  int32_t offset = start.byteOffset;
  for (size_t e = static_cast<size_t>(start.entry); e < entries_.size(); ++e) {
    const std::string& text = texts_[e];
    for (; line < entries_[e].count; ++line) {
      // A line that would cross the lower edge is left out whole, and so are the ones after it.
      if (y + s.logLinePitch > s.logTextRect.Bottom) return;
      const uint16_t v = s.logLineTable[entries_[e].first + line];
      const size_t bytes = v & kLogLineBytes;
      // Only lines that meet the rectangle being painted are drawn.
      if (y + s.logLinePitch > area.Top && y < area.Bottom && static_cast<size_t>(offset) < text.size())
        DrawLogLine(page, area, std::string_view(text).substr(offset, bytes), static_cast<int>(y));
      // Advanced for lines that were not drawn too, since the next line's text is found only by
      // this running sum.
      offset += static_cast<int32_t>(bytes) + ((v & kLogLineNewline) ? 1 : 0);
      y += s.logLinePitch;
    }
    y += s.logEntryGap;
    // Only the first entry may begin in the middle; the following ones start at their first line
    // and byte.
    line = 0;
    offset = 0;
  }
}

void BacklogView::DrawLogParts(TBitmap& page, const TRect& clip) const {
  const LogViewState& s = state_;
  auto draw = [&](const TRect& dest, const TRect& source, const TBitmap* image, const TBitmap* mask) {
    if (!image) return;
    const TRect part = Intersection(dest, clip);
    if (part.IsEmpty()) return;
    // The source moves with the clipped corner: if the clip takes 10 pixels off the left of dest,
    // copying starts 10 pixels further right in the image.
    const TRect from = Offset(part, source.Left - dest.Left, source.Top - dest.Top);
    CopyThroughMask(page, part.Left, part.Top, *image, mask, from);
  };
  for (const ImageButton& b : s.logButtons)
    if (b.shown && b.cell >= 0) draw(b.dest, b.source, b.image, b.mask);
  // Drawn after the buttons, so a picture covers a button where they overlap.
  for (const LogPicture& p : s.logPictures)
    if (p.shown) draw(p.dest, p.source, s.logBaseImage.get(), s.logBaseMask.get());
}

// Nothing here clears the rectangle, so the page must already hold the background there; otherwise
// old text stays and the translucent bars add up. The bar above the text appears at the lower
// scroll limit and the one below at the upper limit, and both show when the content fits.
void BacklogView::PaintLogRect(TBitmap& page, const TRect& rect) {
  const LogViewState& s = state_;
  if (Meets(rect, s.logTextRect)) DrawLogText(page, rect);
  const TRect& t = s.logTextRect;
  const TColor bar = ColourOf(s.logBarColour);
  const Opacity alpha(AlphaOf(s.logBarColour));
  if (s.logScrollPos <= s.logScrollMin)
    FillAlpha(page, Intersection(rect, Rect(t.Left, t.Top - 2, t.Right, t.Top)), bar, alpha);
  if (s.logScrollPos >= s.logScrollMax)
    FillAlpha(page, Intersection(rect, Rect(t.Left, t.Bottom, t.Right, t.Bottom + 2)), bar, alpha);
  DrawLogParts(page, rect);
}

LogAction BacklogView::KeyDown(uint16_t key) {
  LogViewState& s = state_;
  // A page is one scroll step less than the rectangle's height, so some of the old lines stay in
  // sight.
  const int64_t page = static_cast<int64_t>(s.logTextRect.Height()) - s.logScrollStep;
  switch (key) {
    case platform::VK_RETURN:
    case platform::VK_ESCAPE:
      return LogAction::Close;
    case platform::VK_UP: ScrollTo(Add(s.logScrollPos, -static_cast<int64_t>(s.logScrollStep))); break;
    case platform::VK_DOWN: ScrollTo(Add(s.logScrollPos, s.logScrollStep)); break;
    case platform::VK_PRIOR: ScrollTo(Add(s.logScrollPos, -page)); break;
    case platform::VK_NEXT: ScrollTo(Add(s.logScrollPos, page)); break;
    case platform::VK_HOME: ScrollTo(s.logScrollMin); break;
    case platform::VK_END: ScrollTo(s.logScrollMax); break;
    default: return LogAction::None;
  }
  // Returned even when the clamp left the position where it was; Wheel, in contrast, reports
  // whether it moved.
  return LogAction::Repaint;
}

bool BacklogView::Wheel(int wheelDelta, bool pageStep) {
  LogViewState& s = state_;
  const int64_t signed_ = static_cast<int64_t>(wheelDelta) * s.logWheelSign;
  // Only the direction counts: a delta of 120 and one of 360 both move one step.
  const int d = signed_ > 0 ? 1 : (signed_ < 0 ? -1 : 0);
  const int64_t step = pageStep ? static_cast<int64_t>(s.logTextRect.Height()) - s.logWheelStep : s.logWheelStep;
  const int32_t before = s.logScrollPos;
  ScrollTo(Add(s.logScrollPos, d * step));
  return s.logScrollPos != before;
}

bool BacklogView::SetLogButtonHover(int n, bool on) {
  LogViewState& s = state_;
  if (n < 0 || n >= kLogButtonCount) return false;
  ImageButton& b = s.logButtons[n];
  int cell;
  // Cell 2 is the disabled look from UpdateLogButtons; hovering must not replace it.
  if (b.shown && b.cell == 2) {
    s.logHoverButton = -1;
    return false;
  }
  if (b.shown) {
    cell = on ? 1 : 0;
    s.logHoverButton = on ? n : -1;
  } else {
    s.logHoverButton = -1;
    cell = -1;
  }
  if (cell == b.cell) return false;
  return ShowButtonCell(b, cell);
}

std::vector<TRect> BacklogView::MouseMove(int hit) {
  std::vector<TRect> changed;
  LogViewState& s = state_;
  const int hovered = s.logHoverButton;
  // The old button is left before the new one is entered, because each call writes logHoverButton
  // and the reverse order would end with -1. Moving within one button changes no cell and returns
  // no rectangle.
  if (hovered >= 0 && hovered != hit && SetLogButtonHover(hovered, false))
    changed.push_back(s.logButtons[hovered].dest);
  if (hit >= 0 && hit < kLogButtonCount && SetLogButtonHover(hit, true)) changed.push_back(s.logButtons[hit].dest);
  return changed;
}

std::optional<BacklogView::Press> BacklogView::MouseDown(int hit) {
  LogViewState& s = state_;
  s.logPressedButton = (hit >= 0 && hit < kLogButtonCount) ? hit : -1;
  if (s.logPressedButton < 0) return std::nullopt;
  ImageButton& b = s.logButtons[hit];
  const TRect before = b.dest;
  // The button itself is moved while held, and MouseUp takes off the same offset. The returned
  // rectangle spans both places, so one repaint removes the old picture and shows the new one.
  b.dest = Offset(b.dest, b.pressDx, b.pressDy);
  return Press{b.clickSound > 0 ? b.clickSound : 0, Union(before, b.dest)};
}

LogAction BacklogView::MouseUp(bool right, int x, int y, bool ignoreMasks, std::optional<TRect>& repaint) {
  LogViewState& s = state_;
  // With no button held, repaint is left as the caller passed it.
  if (s.logPressedButton < 0) return right ? LogAction::Close : LogAction::None;
  ImageButton& b = s.logButtons[s.logPressedButton];
  s.logPressedButton = -1;
  // A button pressed with the right button goes back too before the view
  // closes, so it does not stay moved for the next opening.
  const TRect before = b.dest;
  b.dest = Offset(b.dest, -b.pressDx, -b.pressDy);
  repaint = Union(before, b.dest);
  if (right) return LogAction::Close;
  const TRect& d = b.dest;
  // Tested against the button's resting place, after the move back. Releasing elsewhere therefore
  // cancels the click.
  bool hit = x >= d.Left && x < d.Right && y >= d.Top && y < d.Bottom;
  // The mask is laid out like the source image, so the point is moved from the button's place on
  // the page to its cell in the image.
  if (hit && !ignoreMasks && b.mask) hit = MaskHit(*b.mask, b.source.Left + x - d.Left, b.source.Top + y - d.Top);
  if (!hit) return LogAction::None;
  switch (b.id) {
    case kLogLeave: return LogAction::Close;
    // Buttons share the keys' code, so both scroll by the same amounts and within the same limits.
    case kLogTop: return KeyDown(platform::VK_HOME);
    case kLogBottom: return KeyDown(platform::VK_END);
    case kLogLineUp: return KeyDown(platform::VK_UP);
    case kLogLineDown: return KeyDown(platform::VK_DOWN);
    case kLogPageUp: return KeyDown(platform::VK_PRIOR);
    case kLogPageDown: return KeyDown(platform::VK_NEXT);
    default: return LogAction::None;
  }
}

}  // namespace zuk::text
