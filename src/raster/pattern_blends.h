// The pixel steps of the alpha-fade pattern dissolves. Each draws one step
// into a work picture over `area` from the old and the new picture (each at
// its own rectangle); the run is as wide and as high as the smallest of the
// three rectangles, clipped to the pictures. Only the blue, green and red
// bytes are written. All pictures are pf32bit; another format gives false
// and no change.
//
// The weight of new-picture pixel (x, y) is the frame byte at (x >> 1,
// y >> 1), one weight per 2 x 2 block; a picture larger than twice the
// frame takes the frame's last column and row beyond it.
#pragma once

#include <cstdint>

#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk {

// One frame of weights, `width` x `height` bytes row after row.
struct PatternFrame {
  const uint8_t* bytes = nullptr;
  int width = 0, height = 0;
};

// The screen mix of a picture byte with a ramp byte: a + b - (a * b >> 8),
// at most 255.
constexpr uint8_t ScreenByte(int a, int b) {
  const int v = a + b - ((a * b) >> 8);
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// work = (new * w + old * (256 - w)) >> 8 per colour byte, w the blend
// weight of the pixel's frame byte.
bool BlendByPatternFrame(TBitmap& work, const TRect& area, const TBitmap& oldPicture, const TRect& oldRect,
                         const TBitmap& newPicture, const TRect& newRect, const PatternFrame& frame);

// The same with the new picture washed first: each byte screened with the
// rainbow-ramp colour of row (phase + r) mod 128 (r counted from the run's
// top). With `changedOnly` a pixel equal in both pictures (all four bytes)
// is not written. False also when the frame is empty or the effect tables
// cannot be built.
bool BlendWashedByPatternFrame(TBitmap& work, const TRect& area, const TBitmap& oldPicture, const TRect& oldRect,
                               const TBitmap& newPicture, const TRect& newRect, const PatternFrame& frame, int phase,
                               bool changedOnly);

// The wash fading off the new picture: work = (washed * e + new * (256 -
// e)) >> 8, e the blend weight of `level`; the same skip of equal pixels.
bool FadeOutWash(TBitmap& work, const TRect& area, const TBitmap& oldPicture, const TRect& oldRect,
                 const TBitmap& newPicture, const TRect& newRect, uint8_t level, int phase, bool changedOnly);

}  // namespace zuk
