/*
 * Mixes or selects between two pictures, or lays one 8-bit plane over another, a row at a time.
 * Each call checks the pixel formats (and the tile, where there is one), clips its rectangles to
 * one shared run, and then walks the rows of that run. The plain entry points ask MmxAvailable
 * first and otherwise loop here; the Mmx ones repeat the checks themselves and pass rows or pieces
 * of rows to a routine from Kernels(). Nothing is written before the checks have passed, and
 * nothing is kept between calls.
 */
#include "raster/transition_blends.h"

#include <algorithm>
#include <cstring>

#include "raster/blend_weights.h"
#include "raster/clip.h"
#include "raster/cpu.h"
#include "raster/simd.h"

namespace zuk {
namespace {

using detail::All32;
using detail::ClipRun;
using detail::Placed;
using detail::Run;

// Index 0 the destination, 1 and 2 the two pictures in argument order.
Run Triple(const TBitmap& d, const TRect& dr, const TBitmap& a, const TRect& ar, const TBitmap& b, const TRect& br) {
  return ClipRun({Placed{dr, d.BoundsRect()}, Placed{ar, a.BoundsRect()}, Placed{br, b.BoundsRect()}});
}

struct Rows {
  uint8_t* d;
  const uint8_t* a;
  const uint8_t* b;
};

Rows RowsAt(TBitmap& d, const TBitmap& a, const TBitmap& b, const Run& r, int j) {
  return Rows{d.ScanLine(r.y[0] + j) + r.x[0] * 4, a.ScanLine(r.y[1] + j) + r.x[1] * 4,
              b.ScanLine(r.y[2] + j) + r.x[2] * 4};
}

// Puts the weights into pixel memory order, so red and blue change places: 0x40302010 gives the
// bytes 0x30, 0x20, 0x10, 0x40. Each weighted pair sums to 256, so equal inputs survive the blend:
// 200 * w + 200 * (256 - w) = 51200, and 51200 >> 8 = 200.
void ChannelWeights(WeightWord word, uint16_t to[4], uint16_t from[4], bool fourth) {
  const auto v = static_cast<uint32_t>(word);
  const uint8_t bytes[4] = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
                            static_cast<uint8_t>(v >> 24)};
  for (int c = 0; c < 4; ++c) {
    const auto w = static_cast<uint16_t>(BlendWeight(bytes[c]));
    // Without the fourth channel both multipliers are 0, not 0 and 256, so a kernel that handles
    // all four bytes yields 0 there instead of carrying over the from picture's byte.
    to[c] = (c < 3 || fourth) ? w : 0;
    from[c] = (c < 3 || fourth) ? static_cast<uint16_t>(256 - w) : 0;
  }
}

bool BlendImagesPlain(TBitmap& dest, const TRect& destRect, const TBitmap& from, const TRect& fromRect,
                      const TBitmap& to, const TRect& toRect, WeightWord weights, bool fourth) {
  if (!All32(dest, from, to)) return false;
  const Run r = Triple(dest, destRect, from, fromRect, to, toRect);
  if (r.empty()) return true;
  uint16_t wt[4], wf[4];
  ChannelWeights(weights, wt, wf, fourth);
  // Stopping at three channels keeps the destination's fourth byte; running to four with the zero
  // weights would clear it.
  const int channels = fourth ? 4 : 3;
  for (int j = 0; j < r.h; ++j) {
    const Rows row = RowsAt(dest, from, to, r, j);
    for (int i = 0; i < r.w; ++i) {
      for (int c = 0; c < channels; ++c) {
        // Here row.b is the to picture and row.a the from picture. With a to weight of 64, to 200
        // and from 100, this is (12800 + 19200) >> 8 = 125.
        row.d[4 * i + c] = static_cast<uint8_t>((row.b[4 * i + c] * wt[c] + row.a[4 * i + c] * wf[c]) >> 8);
      }
    }
  }
  return true;
}

bool BlendImagesVector(TBitmap& dest, const TRect& destRect, const TBitmap& from, const TRect& fromRect,
                       const TBitmap& to, const TRect& toRect, WeightWord weights, bool fourth) {
  if (!All32(dest, from, to)) return false;
  const Run r = Triple(dest, destRect, from, fromRect, to, toRect);
  if (r.empty()) return true;
  uint16_t wt[4], wf[4];
  ChannelWeights(weights, wt, wf, fourth);
  const auto blend = Kernels().blendConstant;
  for (int j = 0; j < r.h; ++j) {
    const Rows row = RowsAt(dest, from, to, r, j);
    // The kernel takes the to row before the from row, the reverse of the order in Rows; swapping
    // them would run a fade backwards.
    blend(row.d, row.b, row.a, static_cast<int>(r.w), wt, wf);
  }
  return true;
}

// Must pass before a tile is used: positive sizes keep the modulo defined and let the column
// counters wrap, and the 64-bit product stops 65536 x 65536 from wrapping to 0 and being accepted.
// Pattern bytes beyond the tile are ignored.
bool TileFits(std::span<const uint8_t> pattern, Extent tile) {
  return tile.Width > 0 && tile.Height > 0 &&
         static_cast<uint64_t>(tile.Width) * static_cast<uint64_t>(tile.Height) <= pattern.size();
}

}  // namespace

bool BlendImages(TBitmap& dest, const TRect& destRect, const TBitmap& from, const TRect& fromRect, const TBitmap& to,
                 const TRect& toRect, WeightWord weights) {
  if (MmxAvailable()) return BlendImagesMmx(dest, destRect, from, fromRect, to, toRect, weights);
  return BlendImagesPlain(dest, destRect, from, fromRect, to, toRect, weights, false);
}

bool BlendImagesMmx(TBitmap& dest, const TRect& destRect, const TBitmap& from, const TRect& fromRect,
                    const TBitmap& to, const TRect& toRect, WeightWord weights) {
  return BlendImagesVector(dest, destRect, from, fromRect, to, toRect, weights, false);
}

bool BlendImagesRgba(TBitmap& dest, const TRect& destRect, const TBitmap& from, const TRect& fromRect,
                     const TBitmap& to, const TRect& toRect, WeightWord weights) {
  if (MmxAvailable()) return BlendImagesRgbaMmx(dest, destRect, from, fromRect, to, toRect, weights);
  return BlendImagesPlain(dest, destRect, from, fromRect, to, toRect, weights, true);
}

bool BlendImagesRgbaMmx(TBitmap& dest, const TRect& destRect, const TBitmap& from, const TRect& fromRect,
                        const TBitmap& to, const TRect& toRect, WeightWord weights) {
  return BlendImagesVector(dest, destRect, from, fromRect, to, toRect, weights, true);
}

bool BlendByTiledPattern(TBitmap& dest, const TRect& destRect, const TBitmap& to, const TRect& toRect,
                         const TBitmap& from, const TRect& fromRect, std::span<const uint8_t> pattern, Extent tile) {
  if (MmxAvailable()) return BlendByTiledPatternMmx(dest, destRect, to, toRect, from, fromRect, pattern, tile);
  if (!All32(dest, to, from) || !TileFits(pattern, tile)) return false;
  const Run r = Triple(dest, destRect, to, toRect, from, fromRect);
  if (r.empty()) return true;
  for (int j = 0; j < r.h; ++j) {
    const Rows row = RowsAt(dest, to, from, r, j);
    // Tile rows are counted from the top of the clipped run, not of the destination: in a tile 4
    // high, run row 6 uses tile row 2.
    const uint8_t* weights = pattern.data() + static_cast<size_t>(j % tile.Height) * tile.Width;
    for (int i = 0, t = 0; i < r.w; ++i) {
      const int w = BlendWeight(weights[t]);
      if (++t == tile.Width) t = 0;
      for (int c = 0; c < 3; ++c) row.d[4 * i + c] = BlendByte(row.a[4 * i + c], row.b[4 * i + c], w);
    }
  }
  return true;
}

bool BlendByTiledPatternMmx(TBitmap& dest, const TRect& destRect, const TBitmap& to, const TRect& toRect,
                            const TBitmap& from, const TRect& fromRect, std::span<const uint8_t> pattern,
                            Extent tile) {
  if (!All32(dest, to, from) || !TileFits(pattern, tile)) return false;
  const Run r = Triple(dest, destRect, to, toRect, from, fromRect);
  if (r.empty()) return true;
  const auto blend = Kernels().blendByMask;
  // The tile row repeated into a run-long strip of weights, a chunk at a time.
  constexpr int kChunk = 1024;
  uint8_t strip[kChunk];
  for (int j = 0; j < r.h; ++j) {
    const Rows row = RowsAt(dest, to, from, r, j);
    const uint8_t* weights = pattern.data() + static_cast<size_t>(j % tile.Height) * tile.Width;
    for (int i = 0; i < r.w; i += kChunk) {
      const int n = static_cast<int>(std::min<int64_t>(kChunk, r.w - i));
      // A chunk need not start on a tile edge, so the phase is picked up again: for a tile 3 wide
      // the second chunk starts at 1024 % 3 = 1, copies 2 bytes to finish that tile, then goes on
      // from column 0.
      int t = i % tile.Width;
      for (int k = 0; k < n;) {
        const int m = std::min(n - k, tile.Width - t);
        std::memcpy(strip + k, weights + t, static_cast<size_t>(m));
        k += m;
        t = 0;
      }
      blend(row.d + 4 * i, row.a + 4 * i, row.b + 4 * i, strip, n);
    }
  }
  return true;
}

bool SelectByTiledPattern(TBitmap& dest, const TRect& destRect, const TBitmap& first, const TRect& firstRect,
                          const TBitmap& second, const TRect& secondRect, std::span<const uint8_t> selectors,
                          Extent tile) {
  if (MmxAvailable()) return SelectByTiledPatternMmx(dest, destRect, first, firstRect, second, secondRect, selectors, tile);
  if (!All32(dest, first, second) || !TileFits(selectors, tile)) return false;
  const Run r = Triple(dest, destRect, first, firstRect, second, secondRect);
  if (r.empty()) return true;
  for (int j = 0; j < r.h; ++j) {
    const Rows row = RowsAt(dest, first, second, r, j);
    const uint8_t* sel = selectors.data() + static_cast<size_t>(j % tile.Height) * tile.Width;
    for (int i = 0, t = 0; i < r.w; ++i) {
      // A mask instead of a branch: the selectors of a dissolve are noise.
      uint32_t a, b;
      std::memcpy(&a, row.a + 4 * i, 4);
      std::memcpy(&b, row.b + 4 * i, 4);
      // Non-zero gives 0 - 1 = 0xFFFFFFFF, which keeps all of a; zero gives 0, whose complement
      // keeps all of b. The fourth byte travels with its pixel.
      const uint32_t takeFirst = 0u - static_cast<uint32_t>(sel[t] != 0);
      const uint32_t v = (a & takeFirst) | (b & ~takeFirst);
      std::memcpy(row.d + 4 * i, &v, 4);
      if (++t == tile.Width) t = 0;
    }
  }
  return true;
}

bool SelectByTiledPatternMmx(TBitmap& dest, const TRect& destRect, const TBitmap& first, const TRect& firstRect,
                             const TBitmap& second, const TRect& secondRect, std::span<const uint8_t> selectors,
                             Extent tile) {
  if (!All32(dest, first, second) || !TileFits(selectors, tile)) return false;
  const Run r = Triple(dest, destRect, first, firstRect, second, secondRect);
  if (r.empty()) return true;
  const auto select = Kernels().selectBySelectors;
  for (int j = 0; j < r.h; ++j) {
    const Rows row = RowsAt(dest, first, second, r, j);
    const uint8_t* sel = selectors.data() + static_cast<size_t>(j % tile.Height) * tile.Width;
    // The tile row a whole tile at a time; the last one cut short.
    for (int64_t i = 0; i < r.w; i += tile.Width) {
      // Each piece starts at tile column 0, so the selector row is passed as it is and no strip is
      // needed as in the pattern blend. A run of 20 over a tile 8 wide goes out as 8, 8 and 4.
      const int n = static_cast<int>(std::min<int64_t>(tile.Width, r.w - i));
      select(row.d + 4 * i, row.a + 4 * i, row.b + 4 * i, sel, n);
    }
  }
  return true;
}

namespace {

bool Planes(const TBitmap& d, const TBitmap& s) {
  return d.PixelFormat() == TPixelFormat::pf8bit && s.PixelFormat() == TPixelFormat::pf8bit;
}

// Index 0 the source, 1 the destination.
Run PlaneRun(const TBitmap& d, const TRect& dr, const TBitmap& s, const TRect& sr) {
  return ClipRun({Placed{sr, s.BoundsRect()}, Placed{dr, d.BoundsRect()}});
}

}  // namespace

bool BlendAlphaMask(TBitmap& dest8, const TRect& destRect, const TBitmap& source8, const TRect& sourceRect) {
  if (MmxAvailable()) return BlendAlphaMaskMmx(dest8, destRect, source8, sourceRect);
  if (!Planes(dest8, source8)) return false;
  const Run r = PlaneRun(dest8, destRect, source8, sourceRect);
  // A size of zero is not a failure: the loops do nothing and the result is true.
  if (r.w < 0 || r.h < 0) return false;
  for (int j = 0; j < r.h; ++j) {
    const uint8_t* s = source8.ScanLine(r.y[0] + j) + r.x[0];
    uint8_t* d = dest8.ScanLine(r.y[1] + j) + r.x[1];
    for (int i = 0; i < r.w; ++i) d[i] = BlendByte(s[i], d[i], BlendWeight(s[i]));
  }
  return true;
}

bool BlendAlphaMaskMmx(TBitmap& dest8, const TRect& destRect, const TBitmap& source8, const TRect& sourceRect) {
  if (!Planes(dest8, source8)) return false;
  const Run r = PlaneRun(dest8, destRect, source8, sourceRect);
  if (r.w < 0 || r.h < 0) return false;
  // Tested after the signs, so that a negative size gives false here as in the plain form.
  if (r.empty()) return true;
  const auto blend = Kernels().blendAlphaPlane;
  for (int j = 0; j < r.h; ++j) {
    blend(dest8.ScanLine(r.y[1] + j) + r.x[1], source8.ScanLine(r.y[0] + j) + r.x[0], static_cast<int>(r.w));
  }
  return true;
}

}  // namespace zuk
