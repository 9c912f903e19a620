#include "raster/mosaic.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "raster/blend_weights.h"
#include "raster/clip.h"
#include "raster/exact_divide.h"

namespace zuk {

namespace {

// The band's blocks from its column sums (four lanes a pixel): each block's
// sum over its columns, its average colour, laid out along `row`. The
// finest blocks get their own loops of a fixed width.
template <int kSize, typename Lane>
void LayBlocksOf(const Lane* columns, int size, int blocks, int w, const CountDivider& whole,
                 const CountDivider& last, uint32_t* row) {
  const int step = kSize ? kSize : size;
  for (int b = 0; b < blocks; ++b) {
    const int x0 = b * step;
    const bool full = b + 1 < blocks;
    const int bw = full ? step : w - x0;
    uint32_t sb = 0, sg = 0, sr = 0;
    auto add = [&](int x) {
      sb += columns[4 * size_t(x)];
      sg += columns[4 * size_t(x) + 1];
      sr += columns[4 * size_t(x) + 2];
    };
    if (kSize && full) {
      for (int k = 0; k < kSize; ++k) add(x0 + k);
    } else {
      for (int x = x0; x < x0 + bw; ++x) add(x);
    }
    const CountDivider& divide = full ? whole : last;
    const uint32_t pixel = divide(sb) | divide(sg) << 8 | divide(sr) << 16;
    if (kSize && full) {
      for (int k = 0; k < kSize; ++k) row[x0 + k] = pixel;
    } else {
      std::fill(row + x0, row + x0 + bw, pixel);
    }
  }
}

template <typename Lane>
void LayBlocks(const Lane* columns, int size, int blocks, int w, const CountDivider& whole, const CountDivider& last,
               uint32_t* row) {
  switch (size) {
    case 2: LayBlocksOf<2>(columns, size, blocks, w, whole, last, row); break;
    case 4: LayBlocksOf<4>(columns, size, blocks, w, whole, last, row); break;
    default: LayBlocksOf<0>(columns, size, blocks, w, whole, last, row); break;
  }
}

}  // namespace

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
  std::vector<uint32_t> columns32(narrow ? 0 : static_cast<size_t>(w) * 4);
  std::vector<uint32_t> row(static_cast<size_t>(w));
  const int lastWidth = w - (blocks - 1) * size;
  for (int by = 0; by < h; by += size) {
    const int bh = std::min(size, h - by);
    const size_t n = static_cast<size_t>(w) * 4;
    // Every block of the band but the last has the same pixel count.
    const CountDivider whole(static_cast<uint32_t>(std::min(size, w) * bh)),
        last(static_cast<uint32_t>(lastWidth * bh));
    auto sumDown = [&](auto* c) {
      std::fill(c, c + n, 0);
      for (int y = 0; y < bh; ++y) {
        const uint8_t* s = source.ScanLine(run.y[1] + by + y) + 4 * run.x[1];
        for (size_t i = 0; i < n; ++i) c[i] = static_cast<std::remove_pointer_t<decltype(c)>>(c[i] + s[i]);
      }
      LayBlocks(c, size, blocks, w, whole, last, row.data());
    };
    if (narrow) sumDown(columns16.data());
    else sumDown(columns32.data());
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
