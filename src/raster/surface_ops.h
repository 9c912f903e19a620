// Copy, blend, fill and alpha-channel operations on DirectBmpControl
// surfaces. Two-surface operations clip the destination rectangle and the
// source rectangle against each other and against both surfaces' usable
// rows and columns: a left or top edge before the picture moves both runs
// along, the run is the smaller of the two sizes, cut to end inside both
// pictures. An empty run does nothing (a silent success). A surface that is
// not usable (no format or no rows) is never touched.
#pragma once

#include <cstdint>

#include "raster/surface.h"
#include "raster/types.h"

namespace zuk {

// Copies with format conversion. Same format of 8 bits or more: row moves
// (overlapping rows of one surface are safe). Same 1 or 4 bits: only when
// both columns sit at the same place inside their bytes, bits outside the
// run kept. Other pairs: 32->8 takes the alpha byte; 8->24 and 8->32 the
// source palette colour (alpha 255 for 32); 32->24 drops the alpha; 24->32
// keeps the destination's alpha. Any other pair copies nothing.
void SurfaceCopy(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                 const TRect& sourceRect);

// Blends the source (8, 24 or 32 bits) onto a 24- or 32-bit destination at a
// constant opacity; a 32-bit destination gets alpha 255. Opacity 0: true at
// once. False for other formats.
bool SurfaceBlend(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                  Opacity opacity, const TRect& sourceRect);

// Blends a 32-bit source by its own alpha (or its complement) times the
// opacity. A source that is not 32-bit is copied with SurfaceCopy instead,
// whatever the opacity. Pixels whose weight is 0 stay untouched; blended
// pixels of a 32-bit destination get alpha 255.
void SurfaceAlphaBlend(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                       const TRect& sourceRect, AlphaWeights weights, Opacity opacity);

// Every 8-bit value or 32-bit alpha v in the rectangle becomes
// (value * (256 - w(v)) + v * w(v)) >> 8. False unless 8 or 32 bits.
bool SurfaceRemapAlpha(DirectBmpControl& surface, const TRect& rect, uint8_t value);

// Where the source value (8-bit pixel or 32-bit alpha) is at least the
// threshold, the destination value becomes `value`. Both 8 or 32 bits.
void SurfaceThresholdAlpha(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                           const TRect& sourceRect, Threshold threshold, uint8_t value);

// Destination values (8-bit pixels or 32-bit alpha bytes) take the source
// values; colour bytes stay. Both 8 or 32 bits.
void SurfaceCopyAlphaChannel(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                             const TRect& sourceRect);

// Puts an 8-bit source into the alpha bytes of a 32-bit destination over the
// overlap of their sizes from (0, 0). False for other formats.
bool SurfacePutAlpha(DirectBmpControl& dest, const DirectBmpControl& source);

// Sets every byte of the rectangle's pixels of a 32-bit surface to `value`.
void SurfaceFillBytes(DirectBmpControl& surface, uint8_t value, TRect rect);

// Sets all stride bytes of rows first..last (inclusive, clamped) to `value`.
void SurfaceFillRows(DirectBmpControl& surface, int firstRow, int lastRow, uint8_t value);

// Fills a rectangle of an 8-bit surface. False for other formats.
bool SurfaceFillRect8(DirectBmpControl& surface, const TRect& rect, uint8_t value);

// Fills a rectangle of a 24- or 32-bit surface with a pixel value (blue in
// the low byte; 24 bits take its three low bytes). False for other formats.
bool SurfaceFillRectColour(DirectBmpControl& surface, const TRect& rect, PixelValue colour);

// Moves the picture cyclically so that pixel (dx, dy) comes to the top-left
// corner, keeping a window of `window` pixels (a side <= 0 means the
// surface's own). Shifts beyond the picture's size wrap by a true modulo.
// False when the temporary surface cannot be made.
bool SurfaceShiftWrap(DirectBmpControl& surface, int dx, int dy, Extent window);

}  // namespace zuk
