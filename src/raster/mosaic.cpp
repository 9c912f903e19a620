#include "raster/mosaic.h"

#include <algorithm>
#include <vector>

#include "raster/blend_weights.h"
#include "raster/clip.h"

namespace zuk {

bool MosaicBlocks(TBitmap& target, const TRect& targetRect, int size, const TRect& sourceRect,
                  const TBitmap& source) {
  if (target.PixelFormat() != TPixelFormat::pf32bit || source.PixelFormat() != TPixelFormat::pf32bit || size < 1)
    return false;
  const detail::Run run =
      detail::ClipRun({{targetRect, target.BoundsRect()}, {sourceRect, source.BoundsRect()}});
  if (run.empty()) return true;
  const int w = static_cast<int>(run.w), h = static_cast<int>(run.h);
  const int blocks = (w + size - 1) / size;
  std::vector<uint32_t> sums(static_cast<size_t>(blocks) * 3);
  for (int by = 0; by < h; by += size) {
    const int bh = std::min(size, h - by);
    std::fill(sums.begin(), sums.end(), 0u);
    for (int y = 0; y < bh; ++y) {
      const uint8_t* s = source.ScanLine(run.y[1] + by + y) + 4 * run.x[1];
      for (int b = 0; b < blocks; ++b) {
        const int bw = std::min(size, w - b * size);
        uint32_t sb = 0, sg = 0, sr = 0;
        for (int x = 0; x < bw; ++x, s += 4) {
          sb += s[0];
          sg += s[1];
          sr += s[2];
        }
        sums[3 * b] += sb;
        sums[3 * b + 1] += sg;
        sums[3 * b + 2] += sr;
      }
    }
    for (int b = 0; b < blocks; ++b) {
      const int bw = std::min(size, w - b * size);
      const uint32_t n = static_cast<uint32_t>(bw * bh);
      const uint32_t pixel = sums[3 * b] / n | (sums[3 * b + 1] / n) << 8 | (sums[3 * b + 2] / n) << 16;
      for (int y = 0; y < bh; ++y) {
        auto* t = reinterpret_cast<uint32_t*>(target.ScanLine(run.y[0] + by + y)) + run.x[0] + b * size;
        for (int x = 0; x < bw; ++x) t[x] = pixel;
      }
    }
  }
  return true;
}

bool TintThroughMask(TBitmap& picture, const TRect& rect, TColor colour, const TRect& maskRect,
                     const TBitmap& mask) {
  if (picture.PixelFormat() != TPixelFormat::pf32bit || mask.PixelFormat() != TPixelFormat::pf8bit) return false;
  const detail::Run run = detail::ClipRun({{rect, picture.BoundsRect()}, {maskRect, mask.BoundsRect()}});
  if (run.empty()) return true;
  const int w = static_cast<int>(run.w), h = static_cast<int>(run.h);
  const uint32_t cb = BlueOf(colour), cg = GreenOf(colour), cr = RedOf(colour);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = picture.ScanLine(run.y[0] + y) + 4 * run.x[0];
    const uint8_t* m = mask.ScanLine(run.y[1] + y) + run.x[1];
    for (int x = 0; x < w; ++x, p += 4) {
      const uint32_t wt = static_cast<uint32_t>(BlendWeight(m[x])), keep = 256 - wt;
      p[0] = static_cast<uint8_t>((cb * wt + p[0] * keep) >> 8);
      p[1] = static_cast<uint8_t>((cg * wt + p[1] * keep) >> 8);
      p[2] = static_cast<uint8_t>((cr * wt + p[2] * keep) >> 8);
    }
  }
  return true;
}

}  // namespace zuk
