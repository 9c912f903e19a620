/*
 * Lays out the message window, draws it, and bakes it with its opacity into a character layer for
 * fades. LayoutMessageWindow turns the area rectangle and margins into stage rectangles, and the
 * draw methods read those stored fields, so a change of area, margins or font needs a layout
 * first. DrawMessageWindow cuts each piece to the clip rectangles and hands fill and lines to
 * DrawMessageText, which shares one scratch bitmap for all glyphs. RebuildMessageWindowImage
 * reuses that drawing for the colours, then writes the matching alpha mask separately. The free
 * functions at the end tell the layout whether a frame picture really covers text.
 */
#include "text/message_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/font_sizes.h"
#include "raster/composite.h"
#include "raster/mask_copy.h"
#include "raster/bitmap_surface.h"
#include "raster/surface.h"
#include "raster/surface_ops.h"
#include "text/choice_window.h"

namespace zuk::text {
namespace {

// Rectangles that don't meet give an inverted result: spans 0-10 and 20-30 yield Left 20, Right
// 10. Callers therefore test IsEmpty or loop from Left to Right, which then runs zero times.
TRect Intersect(const TRect& a, const TRect& b) {
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

TRect Offset(const TRect& r, int dx, int dy) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

bool Overlaps(const TRect& a, const TRect& b) { return !Intersect(a, b).IsEmpty(); }

// The region the window is drawn in: one rectangle, or two. Two that
// overlap are drawn as their bounding box so that nothing is blended twice.
struct ClipSet {
  TRect rects[2];
  int count = 0;
  ClipSet(const TRect& clip, const TRect* clip2) {
    rects[count++] = clip;
    if (clip2) {
      // The bounding box can take in pixels of neither rectangle: (0,0,10,10) and (5,5,20,20)
      // become (0,0,20,20), so the corners between them are redrawn too.
      if (Overlaps(clip, *clip2)) {
        rects[0] = TRect{std::min(clip.Left, clip2->Left), std::min(clip.Top, clip2->Top),
                         std::max(clip.Right, clip2->Right), std::max(clip.Bottom, clip2->Bottom)};
      } else {
        rects[count++] = *clip2;
      }
    }
  }
};

// Drops the top byte, which holds the opacity in windowColour and 0xFF in textColour.
TColor ColourOf(uint32_t windowsColour) { return TColor{windowsColour & 0xFFFFFF}; }

}  // namespace

MessageWindow::MessageWindow(MessageWindowHost& host, ZUKScript& script, platform::Fonts& fonts, Extent stage,
                             TBitmap& messageWork, TBitmap& baseStage, std::array<ImageButton, 11>& systemParts)
    : host_(host),
      script_(script),
      fonts_(fonts),
      messageWork_(messageWork),
      baseStage_(baseStage),
      systemParts_(systemParts),
      scratch_(fonts, 2 * std::max(stage.Width, 1), 2 * std::max(stage.Height, 1)) {
  faceplate_.id = -1;
  infoplate_.id = -2;
}

// Any number gives a valid reference: the two plates are matched first, the rest is clamped, so -1
// yields part 0 and 13 yields part 10.
ImageButton& MessageWindow::part(int n) {
  if (n == kFaceplatePart) return faceplate_;
  if (n == kInfoplatePart) return infoplate_;
  return systemParts_[static_cast<size_t>(std::clamp(n, 0, 10))];
}

int MessageWindow::TextWidthFactor() { return script_.GetSystemVariable(0xE004); }

// Writes the rule's result back into the field. After a 0 has been replaced by the font height, a
// later font change no longer alters the pitch until linePitch is set to 0 again.
int MessageWindow::LinePitch() {
  int pitch;
  if (linePitch != 0) {
    // INT32_MIN has no positive counterpart in 32 bits, so std::abs would overflow on it.
    linePitch = linePitch == INT32_MIN ? INT32_MAX : std::abs(linePitch);
    pitch = linePitch;
  } else {
    pitch = messageFont.PixelHeight();
    linePitch = pitch;
  }
  // A font of height 0 would give a pitch of 0: lines still advance.
  return std::max(pitch, 1);
}

// Truncates, so a partly visible last line doesn't count: height 100 at pitch 24 holds 4 lines.
int MessageWindow::LinesPerPage(int pitch) const {
  const int h = textRect.Height();
  return std::max(pitch > 0 ? h / pitch : h, 1);
}

// Reopens the font when any field of messageFont differs from the cached copy, colour included,
// since the comparison covers it. Don't keep the reference across a font change: the cache drops
// its hold on the old font then.
platform::Font& MessageWindow::MeasuringFont() {
  if (!measuring_ || !(measuringFor_ == messageFont)) {
    measuringFor_ = messageFont;
    measuring_ = fonts_.Open(platform::FontRequest{messageFont.name, std::max(messageFont.PixelHeight(), 1),
                                                   messageFont.style});
  }
  return *measuring_;
}

void MessageWindow::LayoutMessageWindow() {
  if (choiceWindow) {
    // The choice texts take the message font again, at single size.
    choiceWindow->choiceDoubleSize = false;
    choiceWindow->font = CanvasFont{messageFont.name, messageFont.style, messageFont.size, TColor{}};
  }
  windowRect = messageAreaRect;
  const int w = windowRect.Width(), h = windowRect.Height();
  textRelRect = TRect{textMargins.left, textMargins.top, w - textMargins.right, h - textMargins.bottom};
  const TRect backRel{backgroundMargins.left, backgroundMargins.top, w - backgroundMargins.right,
                      h - backgroundMargins.bottom};
  textRect = Offset(textRelRect, windowRect.Left, windowRect.Top);
  backgroundRect = Offset(backRel, windowRect.Left, windowRect.Top);
  plainMemoWidth = textRect.Width();
  // The factor is in ten-thousandths and the control works at double size: factor 9500 and width
  // 400 give 9500 x 400 x 2 / 10000 = 760. The product is formed in 64 bits because a
  // script-supplied factor could overflow an int.
  antiAliasedMemoWidth =
      static_cast<int>(std::clamp<int64_t>(int64_t{TextWidthFactor()} * textRect.Width() * 2 / 10000, INT32_MIN, INT32_MAX));
  for (FramePart* p : {&backPart, &frontPart}) {
    p->x = windowRect.Left + p->rel.Left;
    p->y = windowRect.Top + p->rel.Top;
  }
  if (!textRelRect.IsEmpty()) {
    for (FramePart* p : {&backPart, &frontPart}) {
      if (!p->loaded) continue;
      p->overText = false;
      const TRect meet = Intersect(textRelRect, p->rel);
      if (meet.IsEmpty()) continue;
      // The overlap is found in window coordinates and then moved to the picture's own: text
      // starting at column 20 over a part placed at 15 is tested from picture column 5.
      const TRect own = Offset(meet, -p->rel.Left, -p->rel.Top);
      // Overlapping rectangles alone don't set the flag; the picture must have opaque content
      // there, read from its alpha or its mask depending on how it is drawn.
      p->overText = p->alpha ? RectTouchesAlpha(p->image, own) : RectTouchesMask(p->mask, own);
    }
  }
  // Kept outside the text test above, because drawing needs source and dest even when the margins
  // leave no text area.
  for (FramePart* p : {&backPart, &frontPart}) {
    p->source = TRect{0, 0, p->rel.Width(), p->rel.Height()};
    p->dest = Bounds(p->x, p->y, p->rel.Width(), p->rel.Height());
  }
}

// Places the part by the windowRect of the last layout. It leaves overText alone, so
// LayoutMessageWindow has to run afterwards to bring that flag up to date.
void MessageWindow::SetupFramePartMask(bool front) {
  FramePart& p = front ? frontPart : backPart;
  p.source = TRect{0, 0, p.rel.Width(), p.rel.Height()};
  p.loaded = !p.image.Empty() && CropImageAndMask(p.image, p.mask, p.source);
  p.x = windowRect.Left + p.rel.Left;
  p.y = windowRect.Top + p.rel.Top;
  p.dest = Bounds(p.x, p.y, p.rel.Width(), p.rel.Height());
}

// The order of calls is the stacking order, later pieces covering earlier ones; the front part
// therefore lies over both text and name plate.
void MessageWindow::DrawMessageWindow(TBitmap& target, const TRect& clip, const TRect* clip2, bool back,
                                      bool front) {
  const ClipSet clips(clip, clip2);
  // Each picture is cut to the clip rectangles before it is drawn.
  auto clipped = [&](const TRect& dest, auto&& draw) {
    for (int i = 0; i < clips.count; ++i) {
      const TRect c = Intersect(clips.rects[i], dest);
      if (!c.IsEmpty()) draw(c);
    }
  };
  auto drawPart = [&](const FramePart& p) {
    clipped(p.dest, [&](const TRect& c) {
      // Shifts the clipped area back into the picture: with dest at 100, source at 0 and a clip
      // starting at 130, reading starts at picture column 30.
      const TRect src = Offset(c, p.source.Left - p.dest.Left, p.source.Top - p.dest.Top);
      if (p.alpha) {
        BlendBySourceAlpha(target, c, p.image, src);
      } else {
        CopyThroughMask(target, c.Left, c.Top, p.image, p.mask.Empty() ? nullptr : &p.mask, src);
      }
    });
  };
  auto drawButton = [&](const ImageButton& b) {
    if (!b.shown || !b.image) return;
    // Only the corner of b.dest is used; the size comes from the source rectangle, so a button is
    // never stretched.
    const TRect dest = Bounds(b.dest.Left, b.dest.Top, b.source.Width(), b.source.Height());
    clipped(dest, [&](const TRect& c) {
      const TRect src = Offset(c, b.source.Left - dest.Left, b.source.Top - dest.Top);
      CopyThroughMask(target, c.Left, c.Top, *b.image, b.mask, src);
    });
  };
  if (script_.switches().windowEnabled) {
    if (back && backPart.loaded) drawPart(backPart);
    // Gets the caller's rectangles, from which it builds the same ClipSet; the decorations below
    // get the merged ones, since they'd otherwise draw an overlap twice.
    DrawMessageText(target, clip, clip2, 0);
    if (decorations && decorations->NamePlateEnabled())
      decorations->DrawNamePlate(target, clips.rects[0], clips.count > 1 ? &clips.rects[1] : nullptr);
    if (front && frontPart.loaded) drawPart(frontPart);
    drawButton(faceplate_);
    for (const ImageButton& b : systemParts_) drawButton(b);
  }
  // Stands outside the windowEnabled test, so the Infoplate stays visible while the rest of the
  // window is switched off.
  if (infoplate_.shown && infoplate_.image && decorations)
    decorations->DrawFrameLabels(target, clips.rects[0], clips.count > 1 ? &clips.rects[1] : nullptr);
}

void MessageWindow::DrawMessageText(TBitmap& target, const TRect& clip, const TRect* clip2, int yOffset) {
  const ClipSet clips(clip, clip2);
  const uint8_t alpha = static_cast<uint8_t>(windowColour >> 24);
  // The fill is finished for all clip rectangles before any line is written, so it can't cover
  // text.
  for (int i = 0; i < clips.count; ++i) {
    const TRect fill = Intersect(backgroundRect, clips.rects[i]);
    if (!fill.IsEmpty()) FillAlpha(target, fill, ColourOf(windowColour), Opacity(alpha));
  }
  const int pitch = LinePitch();
  // As many lines as a page holds (one at least, also in a text
  // rectangle lower than a line).
  const int shown = std::min<int>(static_cast<int>(std::min<size_t>(currentMemo.size(), INT32_MAX)),
                                  LinesPerPage(pitch));
  // With no lines the background fill above is still drawn.
  if (shown <= 0) return;
  // The font is selected on each draw because glyphScratch() hands the same scratch to other
  // users, who may have left another font or size in it.
  if (antiAliasedText)
    PrepareGlyphFontDouble(scratch_, messageFont);
  else
    PrepareGlyphFont(scratch_, messageFont);
  const TColor colour = ColourOf(textColour);
  for (int c = 0; c < clips.count; ++c) {
    const TRect area = Intersect(clips.rects[c], textRect);
    if (area.IsEmpty()) continue;
    for (int line = 0; line < shown; ++line) {
      // Computed in 64 bits, since a large pitch times the line number can exceed an int.
      const int64_t y64 = int64_t{textRect.Top} + yOffset + int64_t{line} * pitch;
      // The pitch is at least 1, so every later line lies lower still and the loop can end.
      if (y64 >= area.Bottom) break;
      // At pitch 20 and an area top of 100, a line at 50 is skipped (50 + 40 < 100) while one at
      // 60 is still drawn.
      if (y64 + 2 * int64_t{pitch} < area.Top) continue;  // wholly above (glyphs may overhang one pitch)
      const int y = static_cast<int>(y64);
      const std::string& text = currentMemo[static_cast<size_t>(line)];
      if (antiAliasedText)
        DrawTextAntiAliased(scratch_, target, area, text, y, textRect.Left, colour);
      else
        DrawTextPlain(scratch_, target, area, text, y, textRect.Left, colour);
    }
  }
}

// Returns 1 also when nothing was baked: a hidden window leaves the layers untouched, and a
// missing layer ends the work before the screen update.
int32_t MessageWindow::RebuildMessageWindowImage(bool refresh) {
  if (host_.UserHidden()) return 1;
  host_.MergeOverlayLayers(true);
  TBitmap* layer = host_.LayerABitmap();
  TBitmap* alphaMask = host_.LayerAMask();
  if (!layer || !alphaMask) return 1;
  DrawMessageWindow(*layer, windowRect, nullptr, true, true);
  {
    BitmapSurface dest(*alphaMask);
    for (FramePart* p : {&backPart, &frontPart}) {
      if (!p->loaded) continue;
      if (p->alpha) {
        BitmapSurface src(p->image);
        if (dest.ok() && src.ok())
          SurfaceThresholdAlpha(dest.get(), Bounds(p->x, p->y, alphaMask->Width(), alphaMask->Height()), src.get(),
                                p->source, Threshold(1), 255);
      } else {
        // NOT source OR destination: the part's opaque (black) pixels
        // become 255.
        for (int y = 0; y < p->source.Height(); ++y) {
          const int ty = p->y + y;
          // A part may hang over the stage edge, so rows and columns outside either mask are
          // skipped rather than written.
          if (ty < 0 || ty >= alphaMask->Height() || y >= p->mask.Height()) continue;
          uint8_t* row = alphaMask->ScanLine(ty);
          const uint8_t* m = p->mask.ScanLine(y);
          for (int x = 0; x < p->source.Width() && x < p->mask.Width(); ++x) {
            const int tx = p->x + x;
            if (tx < 0 || tx >= alphaMask->Width()) continue;
            // The leftmost pixel is the highest bit: x = 10 is byte 1, bit 0x80 >> 2 = 0x20. Paper
            // pixels leave the layer's value as it was.
            if ((m[x >> 3] & (0x80 >> (x & 7))) == 0) row[tx] = 255;
          }
        }
      }
    }
    // Comes after both frame parts have written their alpha and before the plates do, so the 255s
    // set by mergeMask below aren't remapped.
    if (dest.ok()) SurfaceRemapAlpha(dest.get(), backgroundRect, static_cast<uint8_t>(windowColour >> 24));
  }
  // Sets alpha to 255 where the button is opaque: its whole rectangle when it has no mask, else
  // only the black pixels, read at the source offset.
  auto mergeMask = [&](const ImageButton& b) {
    const TRect d = Bounds(b.dest.Left, b.dest.Top, b.source.Width(), b.source.Height());
    if (!b.mask) {
      for (int y = std::max(d.Top, 0); y < std::min(d.Bottom, alphaMask->Height()); ++y)
        for (int x = std::max(d.Left, 0); x < std::min(d.Right, alphaMask->Width()); ++x) alphaMask->ScanLine(y)[x] = 255;
      return;
    }
    for (int y = 0; y < d.Height(); ++y) {
      const int ty = d.Top + y, my = b.source.Top + y;
      if (ty < 0 || ty >= alphaMask->Height() || my < 0 || my >= b.mask->Height()) continue;
      const uint8_t* m = b.mask->ScanLine(my);
      for (int x = 0; x < d.Width(); ++x) {
        const int tx = d.Left + x, mx = b.source.Left + x;
        if (tx < 0 || tx >= alphaMask->Width() || mx < 0 || mx >= b.mask->Width()) continue;
        if ((m[mx >> 3] & (0x80 >> (mx & 7))) == 0) alphaMask->ScanLine(ty)[tx] = 255;
      }
    }
  };
  if (faceplate_.shown && faceplate_.image) {
    // Merged when it reaches outside both frame parts (in stage
    // coordinates).
    TRect frames{};
    bool any = false;
    for (const FramePart* p : {&backPart, &frontPart}) {
      if (!p->loaded) continue;
      frames = any ? ExtendRect(frames, p->dest) : p->dest;
      any = true;
    }
    const TRect face = Bounds(faceplate_.dest.Left, faceplate_.dest.Top, faceplate_.source.Width(),
                              faceplate_.source.Height());
    // If the box around the frame parts grows when the face is added, the face sticks out: frames
    // (0,0,100,50) with a face (90,10,120,40) grow to (0,0,120,50), so it is merged. With no part
    // loaded it's merged in any case.
    if (!any || !(ExtendRect(frames, face) == frames)) mergeMask(faceplate_);
  }
  if (infoplate_.shown && infoplate_.image) {
    if (decorations) decorations->DrawFrameLabels(*layer, windowRect, nullptr);
    mergeMask(infoplate_);
  }
  if (refresh) host_.UpdateScreenNow();
  return 1;
}

// Scattered ink doesn't count: 0x0F is no hit, and neither is a run of eight black pixels split
// over two bytes as 0xF0 0x0F. The result thus depends on where the row starts.
bool RowHasInk(const uint8_t* row, int width) {
  const int whole = width / 8;
  for (int i = 0; i < whole; ++i)
    if (row[i] == 0) return true;
  const int rest = width % 8;
  if (rest != 0) {
    // Keeps the used high bits: for width 10 the rest is 2, and 0xFF00 >> 2 cut to a byte is 0xC0.
    const uint8_t used = static_cast<uint8_t>(0xFF00 >> rest);
    if ((row[whole] & used) == 0) return true;
  }
  return false;
}

bool RectTouchesMask(const TBitmap& mask, const TRect& rect) {
  if (mask.PixelFormat() != TPixelFormat::pf1bit || rect.IsEmpty()) return false;
  // The rectangle is copied into a bitmap of its own, so the row test
  // starts at its left edge; what lies outside the mask reads as paper.
  const int w = rect.Width(), h = rect.Height();
  std::vector<uint8_t> row(static_cast<size_t>((w + 7) / 8));
  for (int y = 0; y < h; ++y) {
    // The buffer is reused, so each row must start as paper again or ink from the row above would
    // remain.
    std::fill(row.begin(), row.end(), uint8_t{0xFF});
    const int sy = rect.Top + y;
    if (sy < 0 || sy >= mask.Height()) continue;
    const uint8_t* src = mask.ScanLine(sy);
    for (int x = 0; x < w; ++x) {
      const int sx = rect.Left + x;
      if (sx < 0 || sx >= mask.Width()) continue;
      // Re-aligns the bits to the rectangle: with Left 3, black mask columns 3 to 10 become one
      // zero byte, which RowHasInk finds.
      if ((src[sx >> 3] & (0x80 >> (sx & 7))) == 0) row[static_cast<size_t>(x >> 3)] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
    }
    if (RowHasInk(row.data(), w)) return true;
  }
  return false;
}

bool RectTouchesAlpha(const TBitmap& image, const TRect& rect) {
  const TPixelFormat f = image.PixelFormat();
  if (f != TPixelFormat::pf8bit && f != TPixelFormat::pf32bit) return false;
  // Cutting to the picture first keeps every read below within its rows.
  const TRect r = Intersect(rect, image.BoundsRect());
  const int step = f == TPixelFormat::pf8bit ? 1 : 4;
  // In a 32-bit pixel the alpha is the fourth byte; in an 8-bit picture the single byte is itself
  // the value tested.
  const int at = f == TPixelFormat::pf8bit ? 0 : 3;
  for (int y = r.Top; y < r.Bottom; ++y) {
    const uint8_t* row = image.ScanLine(y);
    for (int x = r.Left; x < r.Right; ++x)
      if (row[x * step + at] != 0) return true;
  }
  return false;
}

}  // namespace zuk::text
