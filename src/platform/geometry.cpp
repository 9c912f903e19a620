/*
 * Clips one rectangle against another.
 */
#include "platform/geometry.h"

#include <algorithm>

namespace zuk::platform {

Rect Intersect(const Rect& a, const Rect& b) {
  const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  // Rectangles that merely touch, such as right 10 against left 10, also give all zeros.
  return r.empty() ? Rect{} : r;
}

}  // namespace zuk::platform
