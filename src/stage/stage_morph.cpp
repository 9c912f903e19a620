// The morph transition over the stage's pictures.
#include <algorithm>
#include <memory>
#include <optional>

#include "raster/bitmap_surface.h"
#include "raster/composite.h"
#include "stage/stage.h"

namespace zuk {

bool Stage::MorphTransition(const TransitionCall& c, bool layersOnly) {
  const int32_t w = display_.Width, h = display_.Height;
  const int32_t columns = switches_.morphColumns, rows = switches_.morphRows;
  // Both grids are made before anything else changes: a grid of no columns
  // or rows, or one that cannot be held, leaves the crossfade to run.
  auto draw = std::make_unique<CDrawMorph>();
  if (!draw->SetupMorphGrids(w, h, columns, rows) || !Is32BitDib(c.oldPicture) || !Is32BitDib(c.newPicture) ||
      !Is32BitDib(bm_.work) || !Is32BitDib(c.stage)) {
    return CrossfadeTransition(c);
  }

  // A script that set no points gets a sideways pull of the left quarter
  // point to the right quarter, cleared again at the end.
  const bool defaults = morphPoints_.count == 0;
  if (defaults) {
    const std::array<MorphPoint, 4> corners{MorphPoint{0, 0}, MorphPoint{w, 0}, MorphPoint{0, h}, MorphPoint{w, h}};
    SetMorphCorners(morphPoints_, 0, corners);
    SetMorphCorners(morphPoints_, 1, corners);
    AddMorphPoint(morphPoints_, display_, w / 4, h / 2, 3 * (w / 4), h / 2);
  }
  draw->ClearCalcs();
  if (!c.dest.IsEmpty()) draw->SetClip(c.dest);
  const int count = std::clamp(morphPoints_.count, 0, kMorphPairLimit);
  for (int i = 0; i < count; ++i) {
    const MorphPointList::Pair& p = morphPoints_.pairs[static_cast<size_t>(i)];
    draw->AddMorphPair(p.sx, p.sy, p.dx, p.dy);
  }
  draw->SetStaggered(morphSettings_.staggered != 0);
  draw->SetMorphParameters(morphSettings_.radiusLimit != 0, morphSettings_.falloff != 0, morphSettings_.radius);

  // With a mask in force both pictures carry it in their alpha bytes (the
  // composed stage's own alpha means nothing), and the frames draw them over
  // the still background.
  bool masked = false;
  // Without a mask plane the whole stage morphs.
  if (!BuildTransitionMask(layersOnly, &masked)) masked = false;
  const TBitmap* oldPic = &c.oldPicture;
  const TBitmap* newPic = &c.newPicture;
  // Where the mask plane and both pictures have the display's size the
  // drawer reads the alpha from the plane itself; otherwise both pictures
  // are copied with the plane in their alpha bytes.
  std::optional<BitmapSurface> maskSurface;
  auto displaySized = [&](const TBitmap& b) { return b.Width() == w && b.Height() == h; };
  if (masked && frameWorkMask_->PixelFormat() == TPixelFormat::pf8bit && displaySized(*frameWorkMask_) &&
      displaySized(c.oldPicture) && displaySized(c.newPicture)) {
    maskSurface.emplace(*frameWorkMask_);
    draw->SetPictureMask(&maskSurface->get());
  } else if (masked) {
    const TRect all = displayRect();
    CopyWithGreyAlpha(maskedOld_, c.oldPicture, *frameWorkMask_, all);
    CopyWithGreyAlpha(maskedNew_, c.newPicture, *frameWorkMask_, all);
    oldPic = &maskedOld_;
    newPic = &maskedNew_;
  }
  const BitmapSurface oldSurface(*oldPic), newSurface(*newPic);
  BitmapSurface workSurface(bm_.work);
  BitmapSurface stageSurface(c.stage);
  BitmapSurface backgroundSurface(bm_.background);
  if (masked) draw->SetBackground(&backgroundSurface.get(), rects_.backgroundDest, rects_.backgroundSource, draw->clip());

  const int64_t duration = int64_t{std::max(c.timing.stepValue, 1)} * 1000;
  const uint32_t start = services_.Now();
  uint32_t deadline = start;
  bool last = false;
  while (!last && int64_t{services_.Now() - start} < duration) {
    deadline = StepDeadline(c);
    int64_t t = int64_t{deadline - start};
    if (t >= duration) {
      t = duration;
      last = true;
    }
    const int p = static_cast<int>(std::min<int64_t>(t * 300 / duration, 256));
    if (masked) draw->DrawMorphFrameOverBackground(stageSurface.get(), oldSurface.get(), newSurface.get(), workSurface.get(), p);
    else draw->DrawMorphFrame(stageSurface.get(), oldSurface.get(), newSurface.get(), workSurface.get(), p);
    if (PresentStageWait(false, c.dest, deadline)) break;
  }
  c.stage.CopyRect(c.dest, c.newPicture, c.dest);
  PresentStageWait(true, c.dest, StepDeadline(c));
  if (defaults) ClearMorphPoints(morphPoints_);
  return true;
}

}  // namespace zuk
