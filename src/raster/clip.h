// Internal: the clipping shared by the pixel routines. Several rectangles,
// each on its own picture, are turned into one run of w columns and h rows:
// every left (top) edge that lies before its picture's first column (row)
// moves all rectangles along by the same amount, the run takes the smallest
// of the rectangles' widths (heights), and it is cut so that it ends inside
// every picture. Arithmetic is done in 64 bits so that no rectangle from a
// script can overflow it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk::detail {

// True when all three pictures are 32-bit (the blends' only format).
inline bool All32(const TBitmap& a, const TBitmap& b, const TBitmap& c) {
  return a.PixelFormat() == TPixelFormat::pf32bit && b.PixelFormat() == TPixelFormat::pf32bit &&
         c.PixelFormat() == TPixelFormat::pf32bit;
}

struct Placed {
  TRect rect;     // the rectangle on its picture
  TRect limits;   // the picture's usable columns and rows
};

struct Run {
  int64_t w = 0;  // may be negative: nothing overlaps
  int64_t h = 0;
  int x[3] = {0, 0, 0};  // run start per rectangle, in the order given
  int y[3] = {0, 0, 0};
  bool empty() const { return w <= 0 || h <= 0; }
};

inline Run ClipRun(std::initializer_list<Placed> placed) {
  Run run;
  int64_t shiftX = 0, shiftY = 0;
  int64_t w = INT64_MAX, h = INT64_MAX;
  for (const Placed& p : placed) {
    shiftX = std::max(shiftX, int64_t{p.limits.Left} - p.rect.Left);
    shiftY = std::max(shiftY, int64_t{p.limits.Top} - p.rect.Top);
    w = std::min(w, int64_t{p.rect.Right} - p.rect.Left);
    h = std::min(h, int64_t{p.rect.Bottom} - p.rect.Top);
  }
  w -= shiftX;
  h -= shiftY;
  int i = 0;
  for (const Placed& p : placed) {
    const int64_t x = int64_t{p.rect.Left} + shiftX, y = int64_t{p.rect.Top} + shiftY;
    w = std::min(w, int64_t{p.limits.Right} - x);
    h = std::min(h, int64_t{p.limits.Bottom} - y);
    if (i < 3) {
      // Only read when the run is not empty, when they lie inside the picture.
      run.x[i] = static_cast<int>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
      run.y[i] = static_cast<int>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
    }
    ++i;
  }
  run.w = w;
  run.h = h;
  return run;
}

// A rectangle clipped to limits (left/top raised, right/bottom lowered).
inline TRect ClipTo(const TRect& r, const TRect& limits) {
  return TRect{std::max(r.Left, limits.Left), std::max(r.Top, limits.Top), std::min(r.Right, limits.Right),
               std::min(r.Bottom, limits.Bottom)};
}

// A rectangle of the same size as `r` with its top-left at (x, y), its far
// edges held inside the int range.
inline TRect MovedTo(int x, int y, const TRect& r) {
  auto edge = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return TRect{x, y, edge(int64_t{x} + (int64_t{r.Right} - r.Left)), edge(int64_t{y} + (int64_t{r.Bottom} - r.Top))};
}

}  // namespace zuk::detail
