// A white 1-bit bitmap for the font tests, with ink counting.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/font_service.h"

namespace zuk::platform {

struct MonoCanvas {
  int width, height;
  ptrdiff_t stride;
  std::vector<uint8_t> bits;

  MonoCanvas(int w, int h) : width(w), height(h), stride((w + 31) / 32 * 4), bits(stride * h, 0xFF) {}

  MonoBitmapView view() { return {bits.data(), stride, width, height}; }
  Rect all() const { return {0, 0, width, height}; }
  bool ink(int x, int y) const { return !(bits[y * stride + x / 8] & (0x80 >> (x % 8))); }

  // Ink pixels inside [x0, x1) x [y0, y1).
  int count(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += ink(x, y);
    return n;
  }
  int count() const { return count(0, 0, width, height); }
  // Ink pixels in row y.
  int row(int y) const { return count(0, y, width, y + 1); }
  // Bounding box of the ink; all -1 when there is none.
  Rect bounds() const {
    Rect b{-1, -1, -1, -1};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (ink(x, y)) {
          if (b.left < 0 || x < b.left) b.left = x;
          if (b.top < 0) b.top = y;
          b.right = std::max(b.right, x + 1);
          b.bottom = y + 1;
        }
    return b;
  }
  // The canvas drawn as text, for failure messages.
  std::string dump() const {
    std::string s;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) s += ink(x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

}  // namespace zuk::platform
