/*
 * Fits the stage into an output area with its aspect kept, and maps points both ways through the
 * resulting viewport. LetterboxViewport gives the rectangle that the two point functions take;
 * they round in opposite directions, so a stage point sent out comes back as itself when the
 * viewport is no smaller than the stage.
 */
#include "platform/window.h"

#include <cmath>
#include <cstdint>

namespace zuk::platform {

Rect LetterboxViewport(Size stage, Size output) {
  if (stage.width <= 0 || stage.height <= 0 || output.width <= 0 || output.height <= 0)
    return Rect{0, 0, output.width > 0 ? output.width : 0, output.height > 0 ? output.height : 0};
  // Compare aspects exactly in integers: stage.w / stage.h vs out.w / out.h.
  const int64_t lhs = static_cast<int64_t>(stage.width) * output.height;
  const int64_t rhs = static_cast<int64_t>(output.width) * stage.height;
  if (lhs == rhs) return Rect{0, 0, output.width, output.height};
  if (lhs > rhs) {
    // The stage is wider: full width, bars at top and bottom.
    const int h = static_cast<int>(static_cast<int64_t>(stage.height) * output.width / stage.width);
    const int top = (output.height - h) / 2;
    return Rect{0, top, output.width, top + h};
  }
  // A 640 x 480 stage on 1920 x 1080 gives w = 640 * 1080 / 480 = 1440 and left = 240, so the
  // viewport runs from 240 to 1680.
  const int w = static_cast<int>(static_cast<int64_t>(stage.width) * output.height / stage.height);
  const int left = (output.width - w) / 2;
  return Rect{left, 0, left + w, output.height};
}

namespace {

// Plain division truncates toward zero: a point just left of the viewport would land on stage
// column 0 instead of -1 and count as on the stage.
int FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int>(q);
}

}  // namespace

Point OutputToStage(Point p, Size stage, const Rect& viewport) {
  if (viewport.empty()) return p;
  return Point{FloorDiv(static_cast<int64_t>(p.x - viewport.left) * stage.width, viewport.width()),
               FloorDiv(static_cast<int64_t>(p.y - viewport.top) * stage.height, viewport.height())};
}

Point StageToOutput(Point p, Size stage, const Rect& viewport) {
  if (stage.width <= 0 || stage.height <= 0) return p;
  // The first output pixel whose back-mapping is p: ceil(p * vw / sw).
  auto up = [](int64_t a, int64_t b) { return static_cast<int>(-FloorDiv(-a, b)); };
  return Point{viewport.left + up(static_cast<int64_t>(p.x) * viewport.width(), stage.width),
               viewport.top + up(static_cast<int64_t>(p.y) * viewport.height(), stage.height)};
}

}  // namespace zuk::platform
