// Plain geometry and pixel records shared by the window services. Kept
// minimal so that the platform layer does not depend on the raster library.
#pragma once

#include <cstdint>

namespace zuk::platform {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Right and bottom are exclusive, as in the engine's rectangles.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The overlap of two rectangles; an empty result is (0, 0, 0, 0).
Rect Intersect(const Rect& a, const Rect& b);

// A read-only view of 32-bit pixels whose bytes in memory are blue, green,
// red, alpha. `stride` is the distance in bytes from one row to the next.
struct PixelView {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  // Every byte is known to be 0 (a picture nobody has drawn on): a reader
  // may write black without reading the pixels, whose memory may be pages
  // never touched.
  bool zero = false;
  const uint8_t* row(int y) const { return pixels + static_cast<intptr_t>(y) * stride; }
};

}  // namespace zuk::platform
