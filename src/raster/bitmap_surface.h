// A surface laid over the rows of a bitmap for the life of one object, so a
// routine that works on surfaces never forgets to release the row table.
#pragma once

#include "raster/bitmap.h"
#include "raster/surface.h"

namespace zuk {

class BitmapSurface {
 public:
  // Rows first..last - 1 of `bitmap` (clamped to it).
  BitmapSurface(TBitmap& bitmap, int first, int last);
  // Every row of `bitmap`.
  explicit BitmapSurface(TBitmap& bitmap) : BitmapSurface(bitmap, 0, bitmap.Height()) {}
  // Every row of a picture the caller only reads through the surface.
  explicit BitmapSurface(const TBitmap& bitmap) : BitmapSurface(const_cast<TBitmap&>(bitmap)) {}
  ~BitmapSurface();
  BitmapSurface(const BitmapSurface&) = delete;
  BitmapSurface& operator=(const BitmapSurface&) = delete;

  // False when the bitmap's format is not one surfaces take or the row
  // table could not be made. An empty range is a success with no usable
  // rows (every operation then leaves the surface alone).
  bool ok() const { return ok_; }
  DirectBmpControl& get() { return surface_; }
  const DirectBmpControl& get() const { return surface_; }

 private:
  DirectBmpControl surface_{};
  bool ok_ = false;
};

}  // namespace zuk
