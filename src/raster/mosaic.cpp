#include "raster/mosaic.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "raster/blend_weights.h"
#include "raster/clip.h"
#include "raster/exact_divide.h"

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
  // A band of blocks at a time: each column's channel sums down the band,
  // then each block's sum over its columns and its colour, laid out as one
  // target row that every row of the band takes whole.
  // Bands of up to 257 rows sum in 16 bits (255 x 257 < 2^16), all four
  // bytes of a pixel alike, which the compiler widens and adds in vector
  // registers; deeper bands in 32 bits.
  const bool narrow = std::min(size, h) <= 257;
  std::vector<uint16_t> columns16(narrow ? static_cast<size_t>(w) * 4 : 0);
  std::vector<uint32_t> columns(static_cast<size_t>(w) * 4);
  std::vector<uint32_t> row(static_cast<size_t>(w));
  const int lastWidth = w - (blocks - 1) * size;
  for (int by = 0; by < h; by += size) {
    const int bh = std::min(size, h - by);
    const size_t n = static_cast<size_t>(w) * 4;
    if (narrow) {
      std::fill(columns16.begin(), columns16.end(), uint16_t{0});
      uint16_t* c = columns16.data();
      for (int y = 0; y < bh; ++y) {
        const uint8_t* s = source.ScanLine(run.y[1] + by + y) + 4 * run.x[1];
        for (size_t i = 0; i < n; ++i) c[i] = static_cast<uint16_t>(c[i] + s[i]);
      }
      for (size_t i = 0; i < n; ++i) columns[i] = c[i];
    } else {
      std::fill(columns.begin(), columns.end(), 0u);
      uint32_t* c = columns.data();
      for (int y = 0; y < bh; ++y) {
        const uint8_t* s = source.ScanLine(run.y[1] + by + y) + 4 * run.x[1];
        for (size_t i = 0; i < n; ++i) c[i] += s[i];
      }
    }
    // Every block of the band but the last has the same pixel count.
    const CountDivider whole(static_cast<uint32_t>(std::min(size, w) * bh)),
        last(static_cast<uint32_t>(lastWidth * bh));
    for (int b = 0; b < blocks; ++b) {
      const int x0 = b * size, bw = std::min(size, w - x0);
      uint32_t sb = 0, sg = 0, sr = 0;
      for (int x = x0; x < x0 + bw; ++x) {
        sb += columns[4 * size_t(x)];
        sg += columns[4 * size_t(x) + 1];
        sr += columns[4 * size_t(x) + 2];
      }
      const CountDivider& divide = b + 1 < blocks ? whole : last;
      const uint32_t pixel = divide(sb) | divide(sg) << 8 | divide(sr) << 16;
      std::fill(row.begin() + x0, row.begin() + x0 + bw, pixel);
    }
    for (int y = 0; y < bh; ++y)
      std::memcpy(target.ScanLine(run.y[0] + by + y) + 4 * run.x[0], row.data(), row.size() * 4);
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
