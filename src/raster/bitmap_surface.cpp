/*
 * Attaches a surface to a clamped row range of a bitmap on construction and deletes and releases
 * it on destruction.
 */
#include "raster/bitmap_surface.h"

#include <algorithm>

namespace zuk {

BitmapSurface::BitmapSurface(TBitmap& bitmap, int first, int last) {
  surface_.gdiHandle = nullptr;
  SurfaceInit(surface_);
  ok_ = SurfaceAttachBitmap(surface_, bitmap, std::max(first, 0), std::min(last, bitmap.Height()) - 1);
}

BitmapSurface::~BitmapSurface() {
  SurfaceDeleteHandle(surface_);
  SurfaceRelease(surface_);
}

}  // namespace zuk
