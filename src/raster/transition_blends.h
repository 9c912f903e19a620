// Whole-picture blends of the transitions: two pictures mixed at per-channel
// weights, mixed by a repeating tile of weights, chosen by a repeating tile
// of selectors, and 8-bit planes laid over each other. All pictures are
// pf32bit (the planes pf8bit); a bitmap of another format gives false and no
// change.
//
// Clipping: the run is as wide and as high as the smallest rectangle; left
// and top edges before their bitmaps move every run along alike, and the
// run ends inside every bitmap.
//
// Each routine with a vector form hands the whole call to it while
// MmxAvailable is set. BlendImagesMmx and BlendByTiledPatternMmx write 0
// into the fourth byte of every pixel of the run; everything else (the
// selection included) equals the plain routine byte for byte.
#pragma once

#include <cstdint>
#include <span>

#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk {

// Per-channel weight bytes laid out like a TColor: byte 0 weighs red, 1
// green, 2 blue, 3 the fourth byte (four-channel blend only).
enum class WeightWord : uint32_t {};
constexpr WeightWord MakeWeightWord(uint8_t red, uint8_t green, uint8_t blue, uint8_t fourth) {
  return static_cast<WeightWord>(uint32_t{red} | (uint32_t{green} << 8) | (uint32_t{blue} << 16) |
                                 (uint32_t{fourth} << 24));
}
// One weight for every channel.
constexpr WeightWord UniformWeightWord(uint8_t w) { return MakeWeightWord(w, w, w, w); }

// dest = (to * w + from * (256 - w)) >> 8 per colour byte, w = w(weight byte
// of the channel); the fourth byte stays.
bool BlendImages(TBitmap& dest, const TRect& destRect, const TBitmap& from, const TRect& fromRect,
                 const TBitmap& to, const TRect& toRect, WeightWord weights);
bool BlendImagesMmx(TBitmap& dest, const TRect& destRect, const TBitmap& from, const TRect& fromRect,
                    const TBitmap& to, const TRect& toRect, WeightWord weights);
// The same for all four bytes, the fourth weighted by byte 3.
bool BlendImagesRgba(TBitmap& dest, const TRect& destRect, const TBitmap& from, const TRect& fromRect,
                     const TBitmap& to, const TRect& toRect, WeightWord weights);
bool BlendImagesRgbaMmx(TBitmap& dest, const TRect& destRect, const TBitmap& from, const TRect& fromRect,
                        const TBitmap& to, const TRect& toRect, WeightWord weights);

// dest = (to * w + from * (256 - w)) >> 8 per colour byte, w = w(pattern
// byte [(row mod tile height) * tile width + (column mod tile width)]),
// counted from the run's first row and column; the fourth byte stays. Any
// tile size of at least 1 x 1 works. False when the pattern holds fewer
// than tile width * tile height bytes.
bool BlendByTiledPattern(TBitmap& dest, const TRect& destRect, const TBitmap& to, const TRect& toRect,
                         const TBitmap& from, const TRect& fromRect, std::span<const uint8_t> pattern, Extent tile);
bool BlendByTiledPatternMmx(TBitmap& dest, const TRect& destRect, const TBitmap& to, const TRect& toRect,
                            const TBitmap& from, const TRect& fromRect, std::span<const uint8_t> pattern,
                            Extent tile);

// Each destination pixel takes the whole pixel of `first` where the tile's
// selector byte is non-zero (the patterns hold 4) and of `second` where it
// is 0. The tile is given in pixels (8 times the byte width of the 1-bit
// pattern it was made from). False for a pattern too short for the tile.
bool SelectByTiledPattern(TBitmap& dest, const TRect& destRect, const TBitmap& first, const TRect& firstRect,
                          const TBitmap& second, const TRect& secondRect, std::span<const uint8_t> selectors,
                          Extent tile);
bool SelectByTiledPatternMmx(TBitmap& dest, const TRect& destRect, const TBitmap& first, const TRect& firstRect,
                             const TBitmap& second, const TRect& secondRect, std::span<const uint8_t> selectors,
                             Extent tile);

// 8-bit planes: d = (s * w(s) + d * (256 - w(s))) >> 8, the source laid over
// the destination with its own value as opacity. False when the clipped
// size is negative.
bool BlendAlphaMask(TBitmap& dest8, const TRect& destRect, const TBitmap& source8, const TRect& sourceRect);
bool BlendAlphaMaskMmx(TBitmap& dest8, const TRect& destRect, const TBitmap& source8, const TRect& sourceRect);

}  // namespace zuk
