/*
 * Lays the choices out either as a popup above a given rectangle or as a column of picture chips,
 * renders their texts once into a shared 1-bit bitmap, and blends that ink into the frame whenever
 * it is drawn. PlaceChoiceWindow comes first for chips, because the layout copies its first chip
 * and text size to the other slots. PrepareTextBitmap has to precede either layout, which draw
 * over what the bitmap holds. Drawing only reads the stored rectangles and the bitmap, so both
 * must stay untouched while the window is shown. The chipChoiceMode switch selects what is
 * published and drawn.
 */
#include "text/choice_window.h"

#include <algorithm>

#include "platform/font_sizes.h"
#include "raster/composite.h"
#include "raster/mask_copy.h"

namespace zuk::text {
namespace {

// Rectangles that do not meet give an edge pair in reverse or equal order, so callers test IsEmpty
// or let their loops run zero times.
TRect Intersect(const TRect& a, const TRect& b) {
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

// Margins larger than the rectangle turn its edges round instead of stopping at zero;
// PlaceChoiceWindow checks the result for that.
TRect Inset(const TRect& r, const Margins& m) {
  return TRect{r.Left + m.left, r.Top + m.top, r.Right - m.right, r.Bottom - m.bottom};
}

// Negative amounts shrink the rectangle, which the outline and the panel fill use.
TRect Inflate(const TRect& r, int dx, int dy) { return TRect{r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy}; }

// `dest` cut to `clip`, and the part of `source` (`scale` times the size)
// that lands there. False when nothing is left.
bool ClipPair(const TRect& dest, const TRect& source, const TRect& clip, int scale, TRect& d, TRect& s) {
  // With scale 2, a destination starting at 100 and a clip starting at 110 skip 10 stage pixels,
  // so the source starts 20 pixels further in. On false `d` has been overwritten but `s` has not.
  d = Intersect(dest, clip);
  if (d.IsEmpty()) return false;
  const int left = source.Left + (d.Left - dest.Left) * scale, top = source.Top + (d.Top - dest.Top) * scale;
  s = TRect{left, top, left + d.Width() * scale, top + d.Height() * scale};
  return true;
}

// Drops the top byte, which in the choice colours carries the alpha.
TColor ColourOf(uint32_t value) { return TColor{value & 0xFFFFFF}; }

// Takes the opacity from bits 24-31 of `colour`: 0x80FF0000 fills with colour 0xFF0000 at opacity
// 128. Clipping to the target too lets callers pass rectangles that reach past the frame.
void FillWithAlpha(TBitmap& target, const TRect& rect, const TRect& clip, uint32_t colour) {
  const TRect c = Intersect(Intersect(rect, clip), target.BoundsRect());
  if (!c.IsEmpty()) FillAlpha(target, c, ColourOf(colour), Opacity(static_cast<uint8_t>(colour >> 24)));
}

// Whether the pixel centre (x + 0.5, y + 0.5) lies inside `r` with corner
// radius `radius` (doubled coordinates keep it exact).
bool InsideRounded(const TRect& r, int radius, int x, int y) {
  if (x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) return false;
  // Limits the radius to half the shorter side, so that the centres of opposite corners cannot
  // cross.
  radius = std::min({radius, r.Width() / 2, r.Height() / 2});
  if (radius <= 0) return true;
  // The nearest corner centre when the pixel lies in a corner's columns, otherwise x itself; cy
  // does the same for the rows.
  const int cx = x < r.Left + radius ? r.Left + radius : (x >= r.Right - radius ? r.Right - radius : x);
  const int cy = y < r.Top + radius ? r.Top + radius : (y >= r.Bottom - radius ? r.Bottom - radius : y);
  // Outside the corner squares the straight edges tested above decide alone.
  if (cx == x || cy == y) return true;
  // With radius 4 and the corner at (0, 0), pixel (0, 0) gives 49 + 49 = 98 against 64 and is
  // outside; pixel (1, 1) gives 25 + 25 = 50 and is inside.
  const int64_t dx = 2 * int64_t{x} + 1 - 2 * int64_t{cx}, dy = 2 * int64_t{y} + 1 - 2 * int64_t{cy};
  return dx * dx + dy * dy <= 4 * int64_t{radius} * radius;
}

}  // namespace

// Ink is whatever lies inside the outer rounded shape but not inside the inner one; each row is
// painted in horizontal runs.
void DrawRoundedOutline(TBitmap& target, const TRect& clip, const TRect& path, int corner, int pen, TColor colour) {
  // An odd pen puts its extra pixel inside the path: pen 3 grows the outer shape by 1 and shrinks
  // the inner one by 2. For corner 12 and pen 4 the radii become 8 outside and 4 inside.
  const int half = pen / 2;
  const TRect outer = Inflate(path, half, half);
  const TRect inner = Inflate(path, half - pen, half - pen);
  const int radius = corner / 2;
  const TRect area = Intersect(Intersect(outer, clip), target.BoundsRect());
  for (int y = area.Top; y < area.Bottom; ++y) {
    int run = -1;
    // Goes one step past the right edge, where `ink` is false, so that a run touching the edge is
    // still painted.
    for (int x = area.Left; x <= area.Right; ++x) {
      const bool ink = x < area.Right && InsideRounded(outer, radius + half, x, y) &&
                       !InsideRounded(inner, std::max(radius - (pen - half), 0), x, y);
      if (ink && run < 0) run = x;
      if (!ink && run >= 0) {
        target.FillRect(TRect{run, y, x, y + 1}, colour);
        run = -1;
      }
    }
  }
}

ChoiceWindow::ChoiceWindow(ZUKScript& script, platform::Fonts& fonts, TBitmap& textBitmap, ChoiceState& state)
    : script_(script), fonts_(fonts), textBitmap_(textBitmap), state_(state) {}

// Opens the font only when `font` differs from the one last opened, so callers just assign the
// field. The reference is held by `font_` and should not be kept across such a change.
platform::Font& ChoiceWindow::TextFont() {
  if (!font_ || !(fontFor_ == font)) {
    fontFor_ = font;
    font_ = fonts_.Open(platform::FontRequest{font.name, std::max(font.PixelHeight(), 1), font.style});
  }
  return *font_;
}

// White counts as paper when the texts are blended, so ink left from earlier choices would show up
// again without this clearing. The font itself is opened later, by TextFont.
void ChoiceWindow::PrepareTextBitmap(int points) {
  font.size = points;
  font.colour = TColor{};
  if (!textBitmap_.Empty()) textBitmap_.FillRect(textBitmap_.BoundsRect(), RGBColor(255, 255, 255));
}

void ChoiceWindow::PlaceChoiceWindow() {
  // Cleared ahead of the check, so a failed placement leaves popup mode too. Chip mode has to be
  // switched on again before LayoutChoices for the chip rectangles to be published.
  script_.switches().chipChoiceMode = 0;
  const TRect& area = choiceAreaRect;
  if (area.IsEmpty() || chip.cells[0].IsEmpty() || area.Height() < 2 * chip.chipHeight) {
    // No chip fits: the state is not usable until a placement succeeds.
    chip.valid = false;
    return;
  }
  // Only slot 0 is placed, centred across the area: a chip 300 wide in an area from 120 to 520
  // starts at 170. LayoutChoiceItems takes its left and right edges for the whole column.
  chip.itemRects[0] = Bounds(area.Left + ((area.Width() - chip.chipWidth) >> 1), area.Top, chip.chipWidth,
                             chip.chipHeight);
  chip.textDest[0] = Inset(chip.itemRects[0], textInset);
  chip.fillRects[0] = Inset(chip.itemRects[0], fillInset);
  chip.textWidth = chip.textDest[0].Width();
  chip.textHeight = chip.textDest[0].Height();
  chip.valid = !chip.textDest[0].IsEmpty() && !chip.fillRects[0].IsEmpty();
}

// Without entries the rectangles of the previous layout stay as they were; entries past the eighth
// get no slot.
void ChoiceWindow::LayoutChoiceItems() {
  const int n = static_cast<int>(std::min<size_t>(state_.entries.size(), kChoiceLimit));
  if (n == 0) return;
  const ScriptSwitches& sw = script_.switches();
  const TRect& area = choiceAreaRect;
  const int h = chip.chipHeight;
  const int align = sw.chipVerticalAlign;  // 2 top, 0 centred, -2 bottom
  auto topFor = [&](int height) {
    if (align == -2) return area.Bottom - height;
    if (align == 0) return area.Top + ((area.Height() - height) >> 1);
    return area.Top;
  };
  choiceFrameRect = area;
  TRect& first = chip.itemRects[0];
  int pitch = h;
  if (n == 1) {
    first.Top = topFor(h);
    first.Bottom = first.Top + h;
    choiceFrameRect = first;
  } else {
    // Spreads the chips from the area's top to its bottom. With 8 chips of height 40 in 240 rows
    // the pitch is 200 / 7 = 28, so they overlap rather than leave the area.
    pitch = (area.Height() - h) / (n - 1);
    const int gap = sw.chipMaxGap;
    // Chips further apart than the largest gap are drawn together, and only then does the
    // alignment matter. Three chips of 40 in 240 rows have pitch 100; a gap of 10 makes it 50 and
    // the block 150 - 10 = 140 high.
    if (gap < pitch - h) {
      pitch = h + gap;
      const int block = pitch * n - gap;
      choiceFrameRect.Top = topFor(block);
      choiceFrameRect.Bottom = choiceFrameRect.Top + block;
    }
    for (int i = 0; i < n; ++i) {
      TRect& r = chip.itemRects[static_cast<size_t>(i)];
      r.Left = first.Left;
      r.Right = first.Right;
      r.Top = choiceFrameRect.Top + pitch * i;
      r.Bottom = r.Top + h;
    }
  }
  chip.itemPitch = pitch;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<size_t>(i);
    chip.textDest[k] = Inset(chip.itemRects[k], textInset);
    chip.fillRects[k] = Inset(chip.itemRects[k], fillInset);
  }
  const int w = choiceDoubleSize ? 2 * chip.textWidth : chip.textWidth;
  const int th = choiceDoubleSize ? 2 * chip.textHeight : chip.textHeight;
  // Stacks the text slots with two blank rows between them: a text height of 30 in double size
  // puts them at 0, 62 and 124. The doubled step is even, so each slot begins on a whole 2 x 2
  // block for the downsampling.
  for (int i = 0; i < kChoiceLimit; ++i) chip.textSource[static_cast<size_t>(i)] = TRect{0, i * (th + 2), w, i * (th + 2) + th};
}

void ChoiceWindow::LayoutChoices() {
  LayoutChoiceItems();
  const int n = static_cast<int>(std::min<size_t>(state_.entries.size(), kChoiceLimit));
  platform::Font& f = TextFont();
  const int lineHeight = f.MeasureText("|").height;
  const platform::MonoBitmapView view{textBitmap_.ScanLine(0), textBitmap_.Stride(), textBitmap_.Width(),
                                      textBitmap_.Height()};
  int x = 0;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<size_t>(i);
    const ChoiceEntry& e = state_.entries[k];
    // A separator keeps its place in the column but gets neither chip nor text, which leaves a
    // hole there.
    if (!e.selectable) {
      chip.drawn[k] = false;
      continue;
    }
    const TRect& src = chip.textSource[k];
    const int width = f.TextWidth(e.text);
    // A text wider than its slot gets a negative x when centred or right-aligned; other switch
    // values leave x at 0, the left edge.
    switch (script_.switches().chipTextAlign) {
      case -1: x = src.Width() - width; break;  // right
      case 0: x = (src.Width() - width) / 2; break;
      case 1: x = 0; break;
      default: break;
    }
    if (!textBitmap_.Empty())
      f.DrawText(view, platform::Rect{src.Left, src.Top, src.Right, src.Bottom}, src.Left + x,
                 src.Top + (src.Height() - lineHeight) / 2, e.text);
    chip.drawn[k] = true;
  }
  for (int i = n; i < kChoiceLimit; ++i) chip.drawn[static_cast<size_t>(i)] = false;
  Publish();
}

void ChoiceWindow::BuildChoicePopup(const TRect& windowRect) {
  const ScriptPresentation& p = script_.presentation();
  const ScriptSwitches& sw = script_.switches();
  // Everything measured in the text bitmap is multiplied by this, while the stage rectangles below
  // are divided by it again.
  const int scale = choiceDoubleSize ? 2 : 1;
  const int pitch = p.choicePitch * scale, offset = p.choiceTextOffset * scale;
  int width = kChoiceMinimumWidth * scale;
  const int n = static_cast<int>(std::min<size_t>(state_.entries.size(), kChoiceLimit));
  platform::Font& f = TextFont();
  const platform::MonoBitmapView view{textBitmap_.ScanLine(0), textBitmap_.Stride(), textBitmap_.Width(),
                                      textBitmap_.Height()};
  const platform::Rect all{0, 0, textBitmap_.Width(), textBitmap_.Height()};
  for (int i = 0; i < n; ++i) {
    const ChoiceEntry& e = state_.entries[static_cast<size_t>(i)];
    if (e.selectable) {
      if (!textBitmap_.Empty()) f.DrawText(view, all, 0, offset + pitch * i, e.text);
      // Rounds the width up to a multiple of 8, so 101 becomes 104; the bitmap's width caps it,
      // and the minimum width applies first.
      const int64_t w = (int64_t{f.TextWidth(e.text)} + 7) / 8 * 8;
      width = static_cast<int>(std::max<int64_t>(width, std::min<int64_t>(w, textBitmap_.Width())));
    } else if (!textBitmap_.Empty()) {
      const int y = pitch * i + pitch / 2;
      textBitmap_.FillRect(TRect{0, y, textBitmap_.Width(), y + 1}, RGBColor(0, 0, 0));
      // The second row keeps the separator from fading when halved: with choicePitch 20, item 1
      // fills rows 60 and 61, which become row 30.
      if (choiceDoubleSize) textBitmap_.FillRect(TRect{0, y + 1, textBitmap_.Width(), y + 2}, RGBColor(0, 0, 0));
    }
  }
  const int height = pitch * n;
  choiceTextRect = TRect{0, 0, width, height};
  const int stageWidth = width / scale, stageHeight = height / scale;
  // This is the frame's bottom edge: the popup ends 8 above it and the frame grows by 8 again. The
  // 16 at the sides cancels out likewise, leaving choiceSideMargin between frame edge and window
  // edge.
  const int y = windowRect.Top - sw.choiceGap;
  const int x = sw.choiceLeftAligned ? windowRect.Left + sw.choiceSideMargin + 16
                                     : windowRect.Right - sw.choiceSideMargin - stageWidth - 16;
  choicePopupRect = TRect{x, y - 8 - stageHeight, x + stageWidth, y - 8};
  choiceFrameRect = Inflate(choicePopupRect, 16, 8);
  Publish();
}

// Copies the layout to where the input handlers read it, so it must follow each layout. In popup
// mode the item rectangles are emptied, and hit-testing has the text area and line height instead.
void ChoiceWindow::Publish() {
  state_.window = choiceFrameRect;
  state_.text = choicePopupRect;
  state_.itemPitch = chip.itemPitch;
  state_.lineHeight = script_.presentation().choicePitch;
  const bool chips = script_.switches().chipChoiceMode != 0;
  for (size_t i = 0; i < state_.entries.size() && i < kChoiceLimit; ++i)
    state_.entries[i].item = chips ? chip.itemRects[i] : TRect{};
}

bool ChoiceWindow::DrawChoiceWindow(TBitmap& target, const TRect& clip) {
  if (script_.switches().chipChoiceMode) return DrawImageChoiceWindow(target, clip);
  const auto& colours = script_.presentation().choiceColours;
  // Three pixels inside the frame, the fill's square corners end up under the rounded outline
  // painted afterwards.
  FillWithAlpha(target, Inflate(choiceFrameRect, -3, -3), clip, colours[1]);
  const int index = state_.highlighted;
  // The bar is in stage pixels, hence the undoubled pitch: with the popup at 100 and pitch 20,
  // item 2 covers rows 140 to 159.
  if (index >= 0) {
    const int pitch = script_.presentation().choicePitch;
    FillWithAlpha(target,
                  TRect{choicePopupRect.Left - 8, choicePopupRect.Top + pitch * index, choicePopupRect.Right + 8,
                        choicePopupRect.Top + pitch * (index + 1)},
                  clip, colours[3]);
  }
  // The outline stays inside the frame, which is what closing redraws.
  DrawRoundedOutline(target, Intersect(clip, choiceFrameRect),
                     TRect{choiceFrameRect.Left + 2, choiceFrameRect.Top + 2, choiceFrameRect.Right - 1,
                           choiceFrameRect.Bottom - 1},
                     12, 4, ColourOf(colours[0]));
  // The texts come last so that neither the bar nor the outline tints them.
  TRect d, s;
  if (ClipPair(choicePopupRect, choiceTextRect, clip, choiceDoubleSize ? 2 : 1, d, s)) {
    if (choiceDoubleSize) BlendAntiAliasedText(target, d, ColourOf(colours[2]), s, textBitmap_);
    else BlendText(target, textBitmap_, ColourOf(colours[2]), s, d);
  }
  return true;
}

bool ChoiceWindow::DrawImageChoiceWindow(TBitmap& target, const TRect& clip) {
  const auto& colours = script_.presentation().choiceColours;
  // Decides whether the colour lies beneath the picture or tints it from above; the text follows
  // both either way.
  const bool fillAfter = script_.switches().chipFillAfter != 0;
  const int n = static_cast<int>(std::min<size_t>(state_.entries.size(), kChoiceLimit));
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<size_t>(i);
    if (!chip.drawn[k]) continue;
    const bool lit = i == state_.highlighted;
    const uint32_t fill = lit ? colours[3] : colours[1];
    if (!fillAfter) FillWithAlpha(target, chip.fillRects[k], clip, fill);
    // Without a picture the fill and the text are still drawn.
    if (chip.image) {
      const TRect& cell = chip.cells[lit ? 1 : 0];
      // Sized by the cell rather than by the item rectangle, so the picture is copied unscaled.
      const TRect dest = Bounds(chip.itemRects[k].Left, chip.itemRects[k].Top, cell.Width(), cell.Height());
      TRect d, s;
      if (ClipPair(dest, cell, Intersect(clip, target.BoundsRect()), 1, d, s))
        CopyThroughMask(target, d.Left, d.Top, *chip.image, chip.mask.get(), s);
    }
    if (fillAfter) FillWithAlpha(target, chip.fillRects[k], clip, fill);
    TRect d, s;
    if (ClipPair(chip.textDest[k], chip.textSource[k], clip, choiceDoubleSize ? 2 : 1, d, s)) {
      if (choiceDoubleSize) BlendAntiAliasedText(target, d, ColourOf(colours[2]), s, textBitmap_);
      else BlendText(target, textBitmap_, ColourOf(colours[2]), s, d);
    }
  }
  return true;
}

}  // namespace zuk::text
