// Whole-region filters of 32-bit pictures: tints, blur, contrast stretch,
// negative, the cosine ripple and the area-average resampler. Every filter
// writes only blue, green and red and leaves the fourth byte. Rectangles are
// clipped to the pictures; a picture that is not pf32bit gives false.
#pragma once

#include "raster/bitmap.h"
#include "raster/surface.h"
#include "raster/types.h"

namespace zuk {

// grey = (30 R + 59 G + 11 B) / 100, or with FilterMix::Mixed
// (30 R + 59 G + 11 B + 100 * ((R + G + B) / 3)) / 200; each channel then
// becomes grey * factor >> 8.
bool ApplyMonoFilter(TBitmap& bitmap, const TRect& rect, FilterFactors factors, FilterMix mix);

// Each channel c becomes c * factor >> 8, or with FilterMix::Mixed
// (c + (R + G + B) / 3) * factor >> 9.
bool ApplyColourFilter(TBitmap& bitmap, const TRect& rect, FilterFactors factors, FilterMix mix);

// Blurs the rectangle in place. Kernel 6: 3 x 3, centre 2, divisor 10;
// kernel 7: 7 x 7 (divisor 76); any other: 5 x 5, centre 2, divisor 26.
// Pixels outside the rectangle count as 0, so its edges darken.
bool BlurRegion(TBitmap& bitmap, const TRect& rect, int kernel);

// The contrast curve: v < 24 -> 0, v > 231 -> 255, else ((v - 24) * 315) >> 8.
uint8_t ContrastCurve(uint8_t v);

// Applies the contrast curve to the rectangle. False when nothing of it
// lies on the picture.
bool StretchContrast(TBitmap& bitmap, const TRect& rect);

enum class InvertMode : uint8_t { Plain, Stretched };
// Each colour byte c becomes 255 - c (Stretched: 255 - ContrastCurve(c)).
// False when nothing of the rectangle lies on the picture.
bool InvertImage(TBitmap& bitmap, const TRect& rect, InvertMode mode);

// A colour-filter recipe: optional negative or contrast curve, then the
// grey filter (mono) or the colour filter, with the mix flag and factors.
struct ColourFilterPreset {
  uint8_t mono = 0;
  uint8_t mix = 0;
  uint8_t invert = 0;
  uint8_t contrast = 0;
  int32_t red = 0, green = 0, blue = 0;
};

// Preset 1 sepia, 2 a warm tint over the kept colours, any other plain grey.
ColourFilterPreset GetColourFilterPreset(uint32_t number);

// Applies `preset` over `rect`: with `invert` the negative (through the
// contrast curve when `contrast`), else with `contrast` the curve alone;
// then the grey or the colour filter. False for a picture that is not 32-bit.
bool ApplyColourFilterPreset(TBitmap& bitmap, const TRect& rect, const ColourFilterPreset& preset);

// The ten terms of the ripple, in the order the transitions give them.
struct RippleTerms {
  double a = 0;  // row amplitude X
  double b = 0;  // column amplitude Y
  double c = 0;  // row frequency X
  double d = 0;  // column frequency Y
  double e = 0;  // first phase
  double f = 0;  // row amplitude Y
  double g = 0;  // column amplitude X
  double h = 0;  // row frequency Y
  double l = 0;  // column frequency X
  double m = 0;  // second phase
};

// The ripple's direction, set by the ripple transitions before each call:
// bit 0 runs the column phase from the right, bit 1 the row phase from the
// bottom.
void SetRippleDirection(int bits);
int RippleDirection();

// W and H are the source rectangle's size, cut on every side where either
// surface or the destination rectangle ends (the cut moves both
// rectangles' corners alike).
// Destination pixel (destRect.Left + j, destRect.Top + i) takes the whole
// source pixel at (sourceRect.Left + sx, sourceRect.Top + sy), where sx and
// sy are j and i displaced by the 16.16 cosine terms and wrapped into
// 0..W-1 and 0..H-1, so the picture wraps inside its rectangle and nothing
// outside the destination rectangle is written. Pixels that fall outside
// either surface are skipped. Both surfaces must be 32-bit (else false).
bool RippleImage(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                 const TRect& sourceRect, const RippleTerms& terms);

// The same ripple laid over `dest` by each rippled pixel's own alpha (the
// blend of BlendBySourceAlpha) instead of copied: the pixels of RippleImage
// into a scratch picture blended onto `dest` over the destination rectangle.
// Only where the ripple takes the whole destination rectangle inside both
// surfaces, every source row is held and no shift reaches past a size (the
// transitions' case); false, with nothing drawn, otherwise.
bool RippleImageOver(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                     const TRect& sourceRect, const RippleTerms& terms);

// Reads the rows of `rect` (clipped to the 32-bit picture; nothing of another
// format) in order, one load per cache line, and gives a value made of what
// it read so that the reads stay.
// A scattered read such as the ripple's runs at the speed of memory's
// latency on a picture no longer in the caches, about twice its time on a
// cached one; this in-order pass runs at memory's full speed and leaves the
// rows in the caches first.
uint32_t TouchRows(const TBitmap& picture, const TRect& rect);

// Resamples the top-left `sourceSize` of `source` into `dest` by area
// averaging (coverage in hundredths). A source side of -1 means the whole
// bitmap; a destination side of -1 is derived from the scale, otherwise the
// scale is derived from the sides. The result is at most 1024 x 1024 and is
// clipped to `dest`. False for a scale or a source side of 0 or below (other
// than -1), for a result of no pixels, and for pictures that are not 32-bit.
// A destination pixel that no source pixel covers keeps its value.
bool ScaleAreaAverage(const TBitmap& source, TBitmap& dest, double xScale, double yScale, Extent sourceSize,
                      Extent destSize);

}  // namespace zuk
