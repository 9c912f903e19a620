/*
 * Paints the layout tables onto a target picture, limited to a clip rectangle. DrawObjectLayer
 * copies the background, then sends ranges of each table through DrawRange to LayerPainter, whose
 * overload for the element type tests visibility and clips the object. Captions go on to
 * DrawCaptions, which writes their lines into a 1-bit scratch bitmap and blends that onto the
 * target. The scratch is shared by all captions, so each one has to prepare its font and clear its
 * area before writing.
 */
#include "commands/object_layer.h"

#include <algorithm>
#include <cstring>

#include "platform/font_sizes.h"
#include "raster/composite.h"
#include "raster/mask_copy.h"
#include "stage/stage.h"

namespace zuk {
namespace {


// The view borrows the bitmap's pixels, so it must not outlive the bitmap.
platform::MonoBitmapView ViewOf(TBitmap& bitmap) {
  return platform::MonoBitmapView{bitmap.ScanLine(0), bitmap.Stride(), bitmap.Width(), bitmap.Height()};
}

void DrawPicture(TBitmap& target, const TRect& clip, const TRect& dest, const TRect& source, const TBitmap* image,
                 const TBitmap* mask) {
  TRect c;
  if (!image || !IntersectRects(&c, dest, clip)) return;
  // The source start moves by as much as the clip cuts off, without scaling: with dest.Left 100,
  // clip.Left 130 and source.Left 10, copying starts at source x 40.
  const TRect from = Bounds(source.Left + c.Left - dest.Left, source.Top + c.Top - dest.Top, c.Width(), c.Height());
  CopyThroughMask(target, c.Left, c.Top, *image, mask, from);
}

// One object of the layer, drawn if it meets the clip.
struct LayerPainter {
  TBitmap& target;
  const TRect& clip;
  CaptionDrawing& drawing;

  void operator()(const LayoutPart& p) const {
    if (p.visible) DrawPicture(target, clip, p.destRect, p.srcRect, p.image.get(), p.mask.get());
  }
  void operator()(const LayoutButton& b) const {
    if (b.shown) DrawPicture(target, clip, b.destRect, b.srcRect, b.image.get(), b.mask.get());
  }
  void operator()(const FillArea& f) const {
    TRect c;
    if (IntersectRects(&c, f.rect, clip)) FillAlpha(target, c, f.colour, Opacity(f.alpha));
  }
  void operator()(const LayoutCaption& cap) const {
    TRect c;
    if (cap.visible && IntersectRects(&c, cap.destRect, clip)) DrawCaptions(target, cap, c, drawing);
  }
};

// Both ends are held to the table, so callers may pass kAll for "to the end", and a mark count
// larger than the table does no harm.
template <typename T>
void DrawRange(const std::vector<T>& table, int first, int last, const LayerPainter& paint) {
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(table.size()));
  for (int i = first; i < last; ++i) paint(table[static_cast<size_t>(i)]);
}

}  // namespace

text::CanvasFont CaptionCanvasFont(const CaptionDrawing& drawing, const LayoutCaption& caption) {
  // The mask keeps the index within the four caption fonts.
  text::CanvasFont f = drawing.fonts[caption.fontIndex & 3];
  f.size = platform::PointsFromPixels(caption.sizePx);
  f.style = caption.style & 15;
  f.colour = caption.textColour;
  return f;
}

int AlignedX(int align, int width, int lineWidth) {
  if (align == 0) return 0;
  if (align == 1) return width - lineWidth;
  return (width - lineWidth) >> 1;
}

bool DrawObjectLayer(TBitmap& target, const TRect& clip, const LayoutObjectTables& tables, CaptionDrawing& drawing) {
  if (tables.hasBackground() && tables.background()) {
    TRect c;
    // The background is copied to the same coordinates it is read from, so the clip is first cut
    // to the picture's bounds.
    if (IntersectRects(&c, clip, tables.background()->BoundsRect())) target.CopyRect(c, *tables.background(), c);
  }
  const LayerPainter paint{target, clip, drawing};
  constexpr int kAll = 1 << 30;
  const LayoutLayerMark& mark = tables.mark();
  // Captions, buttons, parts, fill areas at the mark.
  const int marked[4] = {mark.markCounts[0], mark.markCounts[1], mark.markCounts[2], mark.markCounts[3]};
  // Each pass paints parts, buttons, fills and captions in that order. With 2 of 5 parts marked,
  // the first pass paints parts 0 and 1 and the second parts 2 to 4, which can thus cover captions
  // of the first pass.
  auto pass = [&](bool below) {
    auto from = [&](int k) { return below ? 0 : marked[k]; };
    auto to = [&](int k) { return below ? marked[k] : kAll; };
    DrawRange(tables.parts(), from(2), to(2), paint);
    DrawRange(tables.buttons(), from(1), to(1), paint);
    DrawRange(tables.fills(), from(3), to(3), paint);
    DrawRange(tables.captions(), from(0), to(0), paint);
  };
  // At level 0 the mark counts are ignored and one pass covers the whole tables.
  if (mark.layerLevel == 0) {
    DrawRange(tables.parts(), 0, kAll, paint);
    DrawRange(tables.buttons(), 0, kAll, paint);
    DrawRange(tables.fills(), 0, kAll, paint);
    DrawRange(tables.captions(), 0, kAll, paint);
  } else {
    pass(true);
    pass(false);
  }
  return true;
}

int DrawCaptions(TBitmap& target, const LayoutCaption& caption, const TRect& clip, CaptionDrawing& drawing) {
  const TRect& dest = caption.destRect;
  // `local` is the clip in the box's own coordinates, held to the caption's size; the scratch
  // bitmap uses the same origin.
  TRect local{clip.Left - dest.Left, clip.Top - dest.Top, 0, 0};
  local.Right = local.Left + std::min(clip.Width(), static_cast<int>(caption.width));
  local.Bottom = local.Top + std::min(clip.Height(), static_cast<int>(caption.height));
  // Equal text and back colours mean that no ground is painted behind the text.
  if (caption.textColour != caption.backColour) FillAlpha(target, clip, caption.backColour, Opacity(255));
  if (!drawing.scratch) return 1;
  text::GlyphScratch& scratch = *drawing.scratch;
  const text::CanvasFont font = CaptionCanvasFont(drawing, caption);

  if (caption.binding != 0) {
    const int kind = caption.binding & 15, line = caption.binding >> 4;
    std::string shown;
    if (kind >= 1 && kind <= 5 && drawing.typingText) shown = drawing.typingText(kind, line);
    if (shown.empty()) return 1;
    // Measured at the single size, as the box's own canvas would.
    text::PrepareGlyphFont(scratch, font);
    const int textWidth = scratch.font().TextWidth(shown);
    const int xOffset = caption.align == 0 ? caption.leftOffset : AlignedX(caption.align, caption.width, textWidth);
    if (drawing.typingTextDoubleSize) {
      text::PrepareGlyphFontDouble(scratch, font);
      text::DrawTextAntiAliased(scratch, target, clip, shown, dest.Top, dest.Left + xOffset, caption.textColour);
    } else {
      text::DrawTextPlain(scratch, target, clip, shown, dest.Top, dest.Left + xOffset, caption.textColour);
    }
    return 1;
  }
  if (!caption.hasText || local.IsEmpty()) return 1;

  const int scale = drawing.captionDoubleSize ? 2 : 1;
  if (scale == 2) text::PrepareGlyphFontDouble(scratch, font);
  else text::PrepareGlyphFont(scratch, font);
  TBitmap& bits = scratch.bitmap();
  // Without a usable 1-bit scratch the caption keeps its ground but shows no text.
  if (bits.PixelFormat() != TPixelFormat::pf1bit || bits.Empty()) return 1;
  const int boxWidth = scale * caption.width, boxHeight = scale * caption.height;
  const TRect scaled{scale * local.Left, scale * local.Top, scale * local.Right, scale * local.Bottom};
  // Clears what an earlier caption left in the shared scratch, which would otherwise be blended in
  // with this text.
  text::WhitenMonoArea(bits, boxWidth, boxHeight);
  const platform::Rect within{0, 0, std::min(boxWidth, bits.Width()), std::min(boxHeight, bits.Height())};
  std::string line;
  size_t pos = 0;
  int y = 0;
  // Lines are laid out from the top of the box even when the clip starts lower, so their positions
  // don't depend on the clip; the loop stops at the clip's bottom.
  while (y < scaled.Bottom) {
    const std::optional<size_t> next = text::NextTextLine(caption.text, line, pos);
    if (!next) break;
    pos = *next;
    // Drops the carriage return of a CR LF line end so that it is neither measured nor drawn.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      const int x = AlignedX(caption.align, boxWidth, scratch.font().TextWidth(line));
      scratch.font().DrawText(ViewOf(bits), within, x, y, line);
    }
    y += scale * caption.linePitch;
    // With a pitch of 0, y would never advance, so only the first line is drawn.
    if (caption.linePitch == 0) break;
  }
  // The double-size path takes its area in scratch pixels, twice the stage size; the plain path
  // takes `local` as it is.
  if (scale == 2) text::BlendAntiAliasedText(target, clip, caption.textColour, scaled, bits);
  else text::BlendText(target, bits, caption.textColour, local, clip);
  return 1;
}

}  // namespace zuk
