/*
 * Separates the life of the thumbnail bitmap from the capture held in it: switching on allocates,
 * capturing draws into the bitmap, and filtering changes it in place. Each step checks the one
 * before, so a capture without a bitmap fails and a filter without a capture does nothing.
 */
#include "stage/snapshot.h"

#include <algorithm>

#include "raster/filters.h"
#include "stage/stage.h"

namespace zuk {

Extent CutThumbnailSize(Extent t, Extent display) {
  if (t.Width <= 0 || t.Height <= 0) return t;
  return Extent{std::min(t.Width, display.Width), std::min(t.Height, display.Height)};
}

bool SetSnapshotBuffer(ScreenSnapshot& s, bool on, Extent thumbnail, Extent display) {
  ClearSnapshotCapture(s);
  if (!on) {
    s.bitmap.reset();
    return true;
  }
  // A bitmap that already exists keeps its size, rectangle and scaled mark, even when other sizes
  // are passed; switch off first to change them.
  if (s.bitmap) return true;
  const Extent size = CutThumbnailSize(thumbnail, display);
  if (size.Width > 0 && size.Height > 0) {
    auto bitmap = std::make_unique<TBitmap>(size.Width, size.Height, TPixelFormat::pf32bit);
    // Only a bitmap of exactly the requested size is kept; otherwise none is held and the result
    // is false.
    if (bitmap->Width() == size.Width && bitmap->Height() == size.Height) {
      s.bitmap = std::move(bitmap);
      s.rect = TRect{0, 0, size.Width, size.Height};
    }
  }
  s.scaled = size.Width != display.Width || size.Height != display.Height;
  return s.bitmap != nullptr;
}

void FilterSnapshot(ScreenSnapshot& s) {
  if (!s.taken || !s.bitmap) return;
  const bool grey = (s.filterFlags & kSnapshotGrey) != 0, tint = (s.filterFlags & kSnapshotTint) != 0;
  if (grey && tint) ApplyMonoFilter(*s.bitmap, s.rect, FilterFactors{255, 240, 215}, FilterMix::Mixed);
  else if (grey) ApplyMonoFilter(*s.bitmap, s.rect, FilterFactors{255, 255, 255}, FilterMix::Plain);
  else if (tint) ApplyMonoFilter(*s.bitmap, s.rect, FilterFactors{245, 235, 212}, FilterMix::Mixed);
  s.filtered = true;
}

bool Stage::CaptureSnapshot(ScreenSnapshot& s, bool take) {
  if (!s.bitmap) return false;
  ClearSnapshotCapture(s);
  if (!take) return true;
  // A fresh composition of the stage in the frame scratch, with the object
  // layer when it is part of the stage.
  const TRect dest = displayRect();
  // Composing into the scratch leaves the stage picture and the picture on screen untouched.
  ComposeStage(bm_.work);
  if (overlays_->ObjectLayerVisible() && switches_.objectLayerStageMode > 0) overlays_->DrawObjectLayer(bm_.work, dest);
  // Mode 0 leaves any size change to the copy between the two unequal rectangles.
  if (!s.scaled || switches_.snapshotScaleMode == 0) {
    s.bitmap->CopyRect(s.rect, bm_.work, dest);
  } else {
    // The factors are thumbnail over display, so 160 of 640 columns gives 0.25.
    ScaleAreaAverage(bm_.work, *s.bitmap, static_cast<double>(s.rect.Right) / display_.Width,
                     static_cast<double>(s.rect.Bottom) / display_.Height, display_, Extent{s.rect.Right, s.rect.Bottom});
  }
  s.taken = true;
  return true;
}

}  // namespace zuk
