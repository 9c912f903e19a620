// Regions of the shape wipe as runs of pixels, row by row: a polygon filled
// by the nonzero winding rule and an ellipse inscribed in a box. A pixel
// belongs to a region when its centre lies inside. Pure functions, so the
// shapes test without a window.
#pragma once

#include <span>
#include <vector>

#include "raster/types.h"

namespace zuk {

struct RegionPoint {
  int x = 0;
  int y = 0;
};

// Pixels [x0, x1) of row y.
struct RegionSpan {
  int y = 0;
  int x0 = 0;
  int x1 = 0;
  friend bool operator==(const RegionSpan&, const RegionSpan&) = default;
};

// The polygon's inside, clipped to `clip`; fewer than three points give
// nothing.
std::vector<RegionSpan> PolygonSpans(std::span<const RegionPoint> points, const TRect& clip);
// The ellipse inscribed in `box`, clipped to `clip`.
std::vector<RegionSpan> EllipseSpans(const TRect& box, const TRect& clip);

}  // namespace zuk
