/*
 * Turns a polygon or an ellipse into horizontal pixel runs by cutting the shape at y + 0.5, the
 * height of each row's pixel centres. Both shapes pass their fractional limits to one helper that
 * rounds them to pixels and clips left and right, while the range of rows is clipped before the
 * scan starts. Runs come out top to bottom and, within a row, left to right.
 */
#include "stage/shape_region.h"

#include <algorithm>
#include <cmath>

namespace zuk {
namespace {

// Pixels whose centres lie in [a, b), clipped.
void AddSpan(std::vector<RegionSpan>& out, int y, double a, double b, const TRect& clip) {
  // Rounding both ends the same way makes the run half-open: 2.5 to 4.5 gives ceil(2.0) = 2 and
  // ceil(4.0) = 4, so pixels 2 and 3, and a run starting at 4.5 continues with pixel 4.
  const int x0 = std::max(static_cast<int>(std::ceil(a - 0.5)), clip.Left);
  const int x1 = std::min(static_cast<int>(std::ceil(b - 0.5)), clip.Right);
  if (x0 < x1) out.push_back(RegionSpan{y, x0, x1});
}

}  // namespace

std::vector<RegionSpan> PolygonSpans(std::span<const RegionPoint> points, const TRect& clip) {
  std::vector<RegionSpan> out;
  if (points.size() < 3 || clip.IsEmpty()) return out;
  int top = points[0].y, bottom = points[0].y;
  for (const RegionPoint& p : points) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  top = std::max(top, clip.Top);
  bottom = std::min(bottom, clip.Bottom);
  struct Crossing {
    double x;
    int winding;
  };
  std::vector<Crossing> crossings;
  for (int y = top; y < bottom; ++y) {
    const double yc = y + 0.5;
    crossings.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      const RegionPoint& p = points[i];
      const RegionPoint& q = points[(i + 1) % points.size()];
      // A level edge is never crossed by a scan line and would divide by zero below. Corners have
      // whole coordinates and yc ends in .5, so no line passes exactly through a corner.
      if (p.y == q.y) continue;
      const bool down = q.y > p.y;
      const double y0 = down ? p.y : q.y, y1 = down ? q.y : p.y;
      if (yc < y0 || yc >= y1) continue;
      const double x = p.x + (yc - p.y) * (q.x - p.x) / static_cast<double>(q.y - p.y);
      crossings.push_back(Crossing{x, down ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += crossings[i].winding;
      // Two nested squares drawn in the same direction give windings 1, 2, 1, so the inner one
      // stays filled; drawn in opposite directions they give 1, 0, 1 and leave a hole.
      if (winding != 0) AddSpan(out, y, crossings[i].x, crossings[i + 1].x, clip);
    }
  }
  // Neighbouring runs of one row (between crossings inside) become one.
  std::vector<RegionSpan> merged;
  for (const RegionSpan& s : out) {
    if (!merged.empty() && merged.back().y == s.y && merged.back().x1 >= s.x0)
      merged.back().x1 = std::max(merged.back().x1, s.x1);
    else merged.push_back(s);
  }
  return merged;
}

std::vector<RegionSpan> EllipseSpans(const TRect& box, const TRect& clip) {
  std::vector<RegionSpan> out;
  if (box.IsEmpty()) return out;
  const double cx = (box.Left + box.Right) / 2.0, cy = (box.Top + box.Bottom) / 2.0;
  const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
  for (int y = std::max(box.Top, clip.Top); y < std::min(box.Bottom, clip.Bottom); ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    if (dy * dy >= 1) continue;
    // In a 4 x 4 box row 0 has dy = -0.75, so half is about 1.32 and the run from 0.68 to 3.32
    // covers pixels 1 and 2.
    const double half = rx * std::sqrt(1 - dy * dy);
    AddSpan(out, y, cx - half, cx + half, clip);
  }
  return out;
}

}  // namespace zuk
