// Composites on TBitmap scan lines: grey planes into and out of the alpha
// bytes, the blend through an 8-bit grey mask, the blend by the source's own
// alpha, the fill of a rectangle at an opacity, and the preparation of 1-bit
// mask and 8-bit grey bitmaps.
//
// Clipping: the rectangles are clipped against each other and against their
// bitmaps. A left or top edge before its bitmap moves every run along by the
// same amount; the run is as wide (high) as the smallest rectangle and ends
// inside every bitmap. A negative clipped size gives false, an empty one
// does nothing and gives true. Bitmaps of the wrong format give false.
//
// The routines with a vector form (BlendByGreyMask, BlendBySourceAlpha,
// FillAlpha on a 32-bit bitmap) hand the whole call to it while MmxAvailable
// is set. The vector form gives the same colour bytes and writes 0 into the
// fourth byte of every pixel it processes; the plain one leaves that byte.
#pragma once

#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk {

// The 8-bit source values become the alpha bytes of the 32-bit destination.
bool CopyGreyToAlpha(TBitmap& dest32, const TRect& destRect, const TBitmap& source8, const TRect& sourceRect);
// `dest32` becomes a copy of `source32` with the mask's values as its alpha
// bytes over `rect` (the same rectangle on the mask): the copy, then
// CopyGreyToAlpha, in one pass where the pictures have the same size.
bool CopyWithGreyAlpha(TBitmap& dest32, const TBitmap& source32, const TBitmap& mask8, const TRect& rect);
// The alpha bytes of the 32-bit source become the 8-bit destination values.
bool CopyAlphaToGrey(const TBitmap& source32, const TRect& sourceRect, TBitmap& dest8, const TRect& destRect);

// dest = (source * w(mask) + dest * (256 - w)) >> 8 for blue, green, red;
// mask 0 keeps the destination, 255 copies the source colour.
bool BlendByGreyMask(TBitmap& dest32, const TRect& destRect, const TBitmap& source32, const TRect& sourceRect,
                     const TBitmap& mask8, const TRect& maskRect);
bool BlendByGreyMaskMmx(TBitmap& dest32, const TRect& destRect, const TBitmap& source32, const TRect& sourceRect,
                        const TBitmap& mask8, const TRect& maskRect);

// The same blend weighted by each source pixel's alpha byte.
bool BlendBySourceAlpha(TBitmap& dest32, const TRect& destRect, const TBitmap& source32, const TRect& sourceRect);
bool BlendBySourceAlphaMmx(TBitmap& dest32, const TRect& destRect, const TBitmap& source32,
                           const TRect& sourceRect);
// One row of that blend over `pixels` 32-bit pixels, by the vector kernel
// while MmxAvailable is set.
void BlendRowBySourceAlpha(uint8_t* d, const uint8_t* s, int pixels);

// Fills the rectangle (clipped to the bitmap) toward the colour at an
// opacity: 0 nothing; 255 a solid fill (fourth byte 0 on 32 bits); otherwise
// each 32-bit pixel's colour bytes blend by w(opacity). On an 8-bit alpha
// plane each value v becomes alpha + (v * (256 - w(alpha))) >> 8: the alpha
// laid over what is there, so a 0 becomes exactly the alpha and nothing
// ever decreases. Other formats, and device bitmaps, are left alone.
void FillAlpha(TBitmap& bitmap, const TRect& rect, TColor colour, Opacity opacity);
void FillAlphaMmx(TBitmap& bitmap, const TRect& rect, TColor colour, Opacity opacity);

// Makes the bitmap 1-bit; with MaskPad::ToByte its width grows to a multiple
// of 8 and the added columns are white (transparent).
void MakeMaskBitmap(TBitmap& bitmap, MaskPad pad);
// Makes the bitmap 8-bit with the grey palette i -> (i, i, i); the same
// width rule, added columns 0.
void MakeGreyPaletteBitmap(TBitmap& bitmap, MaskPad pad);

// Crops a picture (made 32-bit) and, when it is not empty, its mask (made
// 1-bit) to the rectangle, both widths rounded up to a multiple of 8; the
// added mask columns are white. False for an empty picture or rectangle or
// when memory runs out.
bool CropImageAndMask(TBitmap& image32, TBitmap& mask1, const TRect& rect);

}  // namespace zuk
