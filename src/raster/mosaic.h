// The block mosaic and the colour tint through a grey mask: the pixel work
// of the region mosaic, the mosaic transition and the wave-light wipe.
// Both clip their rectangles against each other and their bitmaps the way
// the composites do (raster/clip.h).
#pragma once

#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk {

// Every `size` x `size` block of `sourceRect` of `source` becomes the
// block's average colour in `targetRect` of `target` (blue | green << 8 |
// red << 16, fourth byte 0). The covered area is the smaller of the two
// rectangles, started at the first column and row inside both pictures;
// blocks are laid from there, the last ones in each direction cut to what
// is left and averaged over their own pixels. False when either picture is
// not 32-bit or `size` is below 1.
bool MosaicBlocks(TBitmap& target, const TRect& targetRect, int size, const TRect& sourceRect,
                  const TBitmap& source);

// Over the overlap of the two rectangles each colour channel of `picture`
// moves toward `colour` (red in the lowest byte) by the blend weight of the
// 8-bit mask value: (colour * w + channel * (256 - w)) >> 8. False when the
// picture is not 32-bit or the mask not 8-bit.
bool TintThroughMask(TBitmap& picture, const TRect& rect, TColor colour, const TRect& maskRect,
                     const TBitmap& mask);

}  // namespace zuk
