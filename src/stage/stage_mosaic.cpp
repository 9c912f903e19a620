// The region mosaic of a picture layer and the mosaic transition.
#include <algorithm>

#include "raster/clip.h"
#include "raster/composite.h"
#include "raster/mosaic.h"
#include "stage/shape_region.h"
#include "stage/stage.h"

namespace zuk {
namespace {

TRect Moved(const TRect& r, int dx, int dy) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

}  // namespace

// Bits 2 and 3 of steps pick the ladder: 4 to 7 give two sizes, 8 to 11 four, 12 to 15 six. With
// both bits clear, 0 to 3 fall back to two and 16 to 19 to six. The sizes rise, so a caller walks
// forward to coarsen and backward to sharpen.
std::vector<int> MosaicLadder(int steps) {
  int levels = (steps >> 1) & 6;
  if (levels == 0) levels = steps >= 16 ? 6 : 2;
  switch (levels) {
    case 2: return {8, 64};
    case 4: return {4, 8, 32, 64};
    default: return {2, 4, 8, 16, 32, 64};
  }
}

// Fifteen ellipses, each one pixel further in and 17 brighter, overwrite one another from the
// outside in, which leaves a soft rim. A mask of another pixel format is left untouched.
void DrawSoftEllipseMask(TBitmap& mask, const TRect& shown, const TRect& region) {
  if (mask.PixelFormat() != TPixelFormat::pf8bit) return;
  const TRect clip = detail::ClipTo(shown, mask.BoundsRect());
  mask.FillRect(clip, RGBColor(0, 0, 0));
  for (int k = 0; k < 15; ++k) {
    const TRect box{region.Left + k, region.Top + k, region.Right - k, region.Bottom - k};
    // A small region ends the ramp early: 20 pixels wide, it is empty at k = 10, so its centre
    // gets at most 170 instead of 255.
    if (box.IsEmpty()) break;
    const auto grey = static_cast<uint8_t>((k + 1) * 0x11);
    for (const RegionSpan& s : EllipseSpans(box, clip)) std::fill(mask.ScanLine(s.y) + s.x0, mask.ScanLine(s.y) + s.x1, grey);
  }
}

// Replaces part of one picture layer, in place, by its own mosaic. An unknown mode or an empty
// region counts as done and returns true; a failure of the block or blend step returns false.
bool Stage::ApplyMosaicRegion(const MosaicRegion& record, int mode) {
  TBitmap* layer = nullptr;
  TRect shown, place;
  switch (mode) {
    case 1: layer = &bm_.background; shown = rects_.backgroundSource; place = rects_.backgroundDest; break;
    case 5: layer = &bm_.layerA; shown = rects_.layerASource; place = rects_.layerADest; break;
    case 6: layer = &bm_.layerB; shown = rects_.layerBSource; place = rects_.layerBDest; break;
    default: return true;
  }
  const TBitmap* compose = overlays_->ComposePicture();
  TRect rect{record.left, record.top, record.right, record.bottom};
  if (compose) {
    // The rectangle is cut to the compose picture's size.
    if (rect.Width() > compose->Width()) rect.Right = rect.Left + compose->Width();
    if (rect.Height() > compose->Height()) rect.Bottom = rect.Top + compose->Height();
  }
  // Taking off the layer's place turns stage positions into layer positions: left 100 on a layer
  // placed at 40 becomes column 60. Shape 0 without a compose picture ignores the rectangle and
  // takes the whole shown part.
  const TRect region = !compose && record.shape == 0 ? shown : Moved(rect, -place.Left, -place.Top);
  if (region.IsEmpty() || shown.IsEmpty()) return true;
  TBitmap& work = bm_.work;
  // The blocks are built at the layer's own coordinates in the work bitmap, so the layer keeps its
  // sharp pixels until a copy or blend below replaces them.
  if (!MosaicBlocks(work, shown, record.blockSize, shown, *layer)) return false;
  // Only the shown part holds blocks: every copy below stays inside it.
  const TRect inside = detail::ClipTo(region, shown);
  auto copy = [&](const TRect& r) {
    const TRect c = detail::ClipTo(r, shown);
    if (!c.IsEmpty()) layer->CopyRect(c, work, c);
  };
  if (compose) {
    // The compose picture, centred on the display, is the mask: read as
    // grey from its blue bytes over the covered part of the region.
    if (inside.IsEmpty()) return true;
    const TRect d = displayRect();
    // Taking off the centring margin gives compose coordinates: on a display 800 wide, a compose
    // picture 400 wide starts at 200, so left 250 reads its column 50.
    const TRect maskRect = Moved(rect, -(d.Width() - compose->Width()) / 2, -(d.Height() - compose->Height()) / 2);
    TBitmap grey(inside.Width(), inside.Height(), TPixelFormat::pf8bit);
    // Clipping may have moved the start of inside away from the region's corner; the mask start
    // moves by the same amount to stay aligned.
    const int ox = maskRect.Left + (inside.Left - region.Left), oy = maskRect.Top + (inside.Top - region.Top);
    if (compose->PixelFormat() == TPixelFormat::pf32bit) {
      for (int y = 0; y < grey.Height(); ++y) {
        const int cy = oy + y;
        if (cy < 0 || cy >= compose->Height()) continue;
        const uint8_t* from = compose->ScanLine(cy);
        uint8_t* to = grey.ScanLine(y);
        for (int x = 0; x < grey.Width(); ++x) {
          const int cx = ox + x;
          if (cx >= 0 && cx < compose->Width()) to[x] = from[4 * cx];
        }
      }
    }
    return BlendByGreyMask(*layer, inside, work, inside, grey, grey.BoundsRect());
  }
  switch (record.shape) {
    case 0: copy(shown); break;
    case 1: copy(region); break;
    case 2:
      for (const RegionSpan& s : EllipseSpans(region, shown)) copy(TRect{s.x0, s.y, s.x1, s.y + 1});
      break;
    case 5: {
      // The shown part outside the ellipse, row by row.
      std::vector<RegionSpan> spans = EllipseSpans(region, shown);
      // One cursor serves all rows, which relies on the spans being sorted by row. With shown 0 to
      // 100 and a span 30 to 70, the row copies 0 to 30 and 70 to 100; a row without spans is
      // copied whole.
      size_t i = 0;
      for (int y = shown.Top; y < shown.Bottom; ++y) {
        int x = shown.Left;
        while (i < spans.size() && spans[i].y < y) ++i;
        for (; i < spans.size() && spans[i].y == y; ++i) {
          copy(TRect{x, y, spans[i].x0, y + 1});
          x = std::max(x, spans[i].x1);
        }
        copy(TRect{x, y, shown.Right, y + 1});
      }
      break;
    }
    case 3:
    case 6: {
      if (!frameWorkMask_) return true;
      TBitmap& mask = *frameWorkMask_;
      DrawSoftEllipseMask(mask, shown, region);
      // Shape 6 turns the same mask round: the centre keeps the sharp layer and everything outside
      // the ellipse takes the blocks.
      if (record.shape == 6) {
        const TRect c = detail::ClipTo(shown, mask.BoundsRect());
        for (int y = c.Top; y < c.Bottom; ++y) {
          uint8_t* m = mask.ScanLine(y);
          for (int x = c.Left; x < c.Right; ++x) m[x] = static_cast<uint8_t>(255 - m[x]);
        }
      }
      return BlendByGreyMask(*layer, shown, work, shown, mask, shown);
    }
    // A region that reaches past an edge of the shown part turns that band empty or inside out,
    // and copy drops it.
    case 4:
      // The frame: the bands of the shown part above, beside and below.
      copy(TRect{shown.Left, shown.Top, shown.Right, region.Top});
      copy(TRect{shown.Left, region.Top, region.Left, region.Bottom});
      copy(TRect{region.Right, region.Top, shown.Right, region.Bottom});
      copy(TRect{shown.Left, region.Bottom, shown.Right, shown.Bottom});
      break;
    default: break;
  }
  return true;
}

// A direction above 0 coarsens the old picture, one below 0 sharpens the new one, and 0 does both
// in turn. Each way ends with the plain new picture.
bool Stage::MosaicTransition(const TransitionCall& c, bool layersOnly, int direction) {
  const TBitmap* compose = overlays_->ComposePicture();
  const bool masked = layersOnly || compose;
  if (masked && !frameWorkMask_) return false;
  // The character layers first: a compose picture limits only the
  // transitions of the whole stage.
  if (layersOnly) BuildOverlayMask(*frameWorkMask_);
  else if (compose) DrawComposeMask(*frameWorkMask_, *compose);
  const int w = c.dest.Width(), h = c.dest.Height();
  const TRect local{0, 0, w, h};
  const std::vector<int> ladder = MosaicLadder(c.timing.stepValue);
  // A negative time is raised to 0 first, since the cast would turn it into a huge wait.
  const uint32_t stepTime = static_cast<uint32_t>(std::max(c.timing.stepTime, 0));
  auto step = [&](const TBitmap& picture, int size) {
    // Taking the deadline before the drawing makes the drawing time part of the step.
    const uint32_t deadline = services_.Now() + stepTime;
    MosaicBlocks(bm_.work, local, size, c.dest, picture);
    // The mask is read at stage coordinates but the work bitmap from its corner. Where the mask is
    // 0 the stage keeps its pixels.
    if (masked) BlendByGreyMask(c.stage, c.dest, bm_.work, local, *frameWorkMask_, c.dest);
    else c.stage.CopyRect(c.dest, bm_.work, local);
    return PresentStageWait(false, c.dest, deadline);
  };
  bool skipped = false;
  if (direction >= 0) {
    for (size_t i = 0; i < ladder.size() && !skipped; ++i) skipped = step(c.oldPicture, ladder[i]);
    // The coarsest picture is held for 4 step times before the new one sharpens, or 8 when nothing
    // follows: 200 or 400 ms at 50 ms a step.
    if (!skipped) WaitUntil(services_.Now() + stepTime * (direction == 0 ? 4 : 8));
  }
  if (direction <= 0)
    for (size_t i = ladder.size(); i > 0 && !skipped; --i) skipped = step(c.newPicture, ladder[i - 1]);
  const uint32_t deadline = skipped ? 0 : services_.Now() + stepTime;
  c.stage.CopyRect(c.dest, c.newPicture, c.dest);
  PresentStageWait(true, c.dest, deadline);
  return true;
}

}  // namespace zuk
