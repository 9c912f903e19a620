// The sprite blit: a rectangle of a 32-bit picture drawn onto a 32-bit
// bitmap through the picture's 1-bit mask (bit 0 copies the whole pixel,
// fourth byte included; bit 1 leaves the destination). The mask lies over
// the source: mask pixel (x, y) belongs to source pixel (x, y).
#pragma once

#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk {

// Draws `sourceRect` of `source` with its top-left at (x, y). Without a
// mask it is a plain CopyRect (with format conversion). With one the run is
// clipped against the destination, the source and the mask, and all three
// must be pf32bit, pf32bit and pf1bit (else false and nothing is drawn).
// While MmxAvailable is set whole mask bytes go through the vector kernel;
// the result is the same. True otherwise, also when nothing is left.
bool CopyThroughMask(TBitmap& dest, int x, int y, const TBitmap& source, const TBitmap* mask,
                     const TRect& sourceRect);

}  // namespace zuk
