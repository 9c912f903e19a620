// Font sizes as the engine computes them: scripts give heights in pixels,
// fonts are set in whole points, and the height actually used comes back from
// those points. Both steps truncate, so a layout keeps the sizes it was made
// with (22 px is 16 pt, which is 21 px again).
#pragma once

#include <cstdint>

namespace zuk::platform {

namespace font_sizes_detail {
constexpr int Saturate(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}
}  // namespace font_sizes_detail

// The screen resolution the engine's conversions assume.
inline constexpr int kPixelsPerInch = 96;

// Whole points for a height in pixels: pixels x 72 / ppi, truncated toward
// zero (so a negative height stays negative), saturated to int. `ppi` must
// be positive; any other value gives 0.
constexpr int PointsFromPixels(int pixels, int ppi = kPixelsPerInch) {
  if (ppi <= 0) return 0;
  return font_sizes_detail::Saturate(static_cast<int64_t>(pixels) * 72 / ppi);
}

// Pixels for a size in points: points x ppi / 72, truncated toward zero.
constexpr int PixelsFromPoints(int points, int ppi = kPixelsPerInch) {
  if (ppi <= 0) return 0;
  return font_sizes_detail::Saturate(static_cast<int64_t>(points) * ppi / 72);
}

// The pixel height a font really gets when a script asks for `pixels`:
// the round trip through whole points.
constexpr int EffectivePixelHeight(int pixels, int ppi = kPixelsPerInch) {
  return PixelsFromPoints(PointsFromPixels(pixels, ppi), ppi);
}

}  // namespace zuk::platform
