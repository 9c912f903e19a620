// The shape wipe: a rectangle, an ellipse, a star or one of the script's
// figures grows over the old picture or shrinks over the new one, the star
// and the figures optionally turning about the centre.
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "stage/shape_region.h"
#include "raster/clip.h"
#include "stage/stage.h"

namespace zuk {
namespace {

// Entry i: the angle ((i + 30) mod 60) x 6 degrees, so entry 0 is 180
// degrees; the quarter turns are exact.
struct AngleTables {
  std::array<double, 60> sine{}, cosine{};
  AngleTables() {
    for (int i = 0; i < 60; ++i) {
      const double a = ((i + 30) % 60) * 6 * std::numbers::pi / 180;
      sine[i] = std::sin(a);
      cosine[i] = std::cos(a);
    }
    sine[0] = 0, cosine[0] = -1;
    sine[15] = -1, cosine[15] = 0;
    sine[30] = 0, cosine[30] = 1;
    sine[45] = 1, cosine[45] = 0;
  }
};

const AngleTables& Angles() {
  static const AngleTables tables;
  return tables;
}

enum class Shape { None, Rectangle, Circle, Ellipse, Star, Figure };

}  // namespace

bool Stage::ShapeWipeTransition(const TransitionCall& c, uint32_t e) {
  if (!Is32BitDib(c.oldPicture) || !Is32BitDib(c.newPicture) || !Is32BitDib(bm_.work)) return false;
  const int w = c.dest.Width(), h = c.dest.Height();
  const TRect local{0, 0, w, h};
  const int n = std::max(c.timing.stepValue, 2);
  const int cx = w / 2, cy = h / 2;
  const int s = static_cast<int>(1.5 * std::max(w, h));
  Shape shape = Shape::None;
  int turn = 0;
  const WipeFigure* figure = nullptr;
  if (e == 18 || e == 19) shape = Shape::Rectangle;
  else if (e == 20 || e == 21) shape = Shape::Circle;
  else if (e == 22 || e == 23) shape = Shape::Ellipse;
  else if (e >= 24 && e <= 29) {
    shape = Shape::Star;
    turn = e <= 25 ? 0 : e <= 27 ? 3 : -3;
  } else if (e >= 30 && e <= 77) {
    shape = Shape::Figure;
    const uint32_t m = (e - 30) % 6;
    turn = m <= 1 ? 0 : m <= 3 ? 3 : -3;
    if (figures_) figure = &(*figures_)[(e - 30) / 6];
  }
  const bool grow = (e & 1) == 0;
  // Numbers that name no shape, and figures without points, show only the
  // closing step.
  const bool closingOnly = shape == Shape::None || (shape == Shape::Figure && (!figure || figure->count == 0));
  const bool wholeArea = shape == Shape::Rectangle || shape == Shape::Ellipse;
  const int dx = wholeArea ? w / n : s / n, dy = wholeArea ? h / n : s / n;
  const TRect full = wholeArea ? local : TRect{cx - s / 2, cy - s / 2, cx + s / 2 + s % 2, cy + s / 2 + s % 2};
  TRect box = full;
  if (grow) {
    const int bw = full.Width() - dx * (n - 1), bh = full.Height() - dy * (n - 1);
    box = TRect{cx - bw / 2, cy - bh / 2, cx + (bw + 1) / 2, cy + (bh + 1) / 2};
  }
  const TBitmap& background = grow ? c.oldPicture : c.newPicture;
  const TBitmap& inside = grow ? c.newPicture : c.oldPicture;
  int angle = 0;
  const int ox = cx >> 2, oy = cy >> 2;
  std::vector<RegionPoint> points;
  // The rectangle holding the last step's shape: between two steps only
  // the pixels inside the last or the new shape change.
  TRect lastBounds{};
  bool first = true;
  for (int k = closingOnly ? 0 : n; k >= 0; --k) {
    bm_.work.CopyRect(local, background, c.dest);
    const uint32_t deadline = StepDeadline(c, 0);
    std::vector<RegionSpan> spans;
    if (k == 0) {
      if (grow)
        for (int y = 0; y < h; ++y) spans.push_back(RegionSpan{y, 0, w});
    } else {
      const TRect clip = detail::ClipTo(box, local);
      points.clear();
      const int bl = box.Left, bt = box.Top, br = box.Right, bb = box.Bottom;
      switch (shape) {
        case Shape::Rectangle:
          for (int y = clip.Top; y < clip.Bottom; ++y)
            if (clip.Left < clip.Right) spans.push_back(RegionSpan{y, clip.Left, clip.Right});
          break;
        case Shape::Circle:
        case Shape::Ellipse: spans = EllipseSpans(box, local); break;
        case Shape::Star:
          points = {{cx, bt},
                    {bl + 5 * ((br - bl) / 6), bb},
                    {bl, bt + (bb - bt) / 3},
                    {br, bt + (bb - bt) / 3},
                    {bl + (br - bl) / 6, bb}};
          break;
        default:
          for (int i = 0; i < figure->count; ++i) {
            const int bx = figure->points[2 * size_t(i)], by = figure->points[2 * size_t(i) + 1];
            points.push_back({bl + static_cast<int>((int64_t{bx} * (br - bl)) >> 8),
                              bt + static_cast<int>((int64_t{by} * (bb - bt)) >> 8)});
          }
          break;
      }
      if (shape == Shape::Star || shape == Shape::Figure) {
        if (turn != 0) {
          const double sn = Angles().sine[size_t(angle % 60)], cs = Angles().cosine[size_t(angle % 60)];
          for (RegionPoint& p : points) {
            const double u = p.x - cx + ox, v = p.y - cy + oy;
            p = RegionPoint{static_cast<int>(std::trunc(cx + u * cs - v * sn)),
                            static_cast<int>(std::trunc(cy + u * sn + v * cs))};
          }
          angle += turn;
          if (angle < 0) angle = 57;
        }
        // A turning shape may leave its box; it is cut only by the area.
        spans = PolygonSpans(points, turn != 0 ? local : clip);
      }
    }
    for (const RegionSpan& r : spans) {
      const TRect run{r.x0, r.y, r.x1, r.y + 1};
      bm_.work.CopyRect(run, inside, TRect{c.dest.Left + r.x0, c.dest.Top + r.y, c.dest.Left + r.x1,
                                           c.dest.Top + r.y + 1});
    }
    const int gx = grow ? 1 : -1;
    box = TRect{box.Left - gx * (dx / 2), box.Top - gx * (dy / 2), box.Right + gx * ((dx + 1) / 2),
                box.Bottom + gx * ((dy + 1) / 2)};
    TRect bounds{};
    bool any = false;
    for (const RegionSpan& r : spans) {
      if (r.x1 <= r.x0) continue;
      bounds = any ? TRect{std::min(bounds.Left, r.x0), std::min(bounds.Top, r.y), std::max(bounds.Right, r.x1),
                           std::max(bounds.Bottom, r.y + 1)}
                   : TRect{r.x0, r.y, r.x1, r.y + 1};
      any = true;
    }
    // After the first step, and before the last (shown whole and clean),
    // only the rectangle holding the last and the new shape changes.
    bool skip;
    if (!first && k > 0 && StepsShowChangedRects()) {
      const std::array<TRect, 2> changed{lastBounds, bounds};
      skip = PresentChangedRects(c, changed, deadline);
    } else {
      c.stage.CopyRect(c.dest, bm_.work, local);
      skip = PresentStageWait(k == 0, c.dest, deadline);
    }
    lastBounds = any ? bounds : TRect{};
    first = false;
    if (skip) {
      PresentFinal(c);
      return true;
    }
  }
  return true;
}

}  // namespace zuk
