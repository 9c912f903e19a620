// DirectBmpControl: the engine's pixel surface, a small record that gives
// row-pointer access to pixels held in a buffer of its own or in the scan
// lines of a TBitmap. It has explicit init and release functions and no
// constructor: a surface is declared, given a null handle, SurfaceInit-ed,
// filled by SurfaceAllocate or SurfaceAttachBitmap (either may be called
// again and replaces what it held), used, and ended by SurfaceDeleteHandle
// then SurfaceRelease.
//
// A surface over a bitmap does not own the pixels: the bitmap must outlive
// it and must not be resized or re-formatted meanwhile. Only the attached
// rows are filled, and every operation works inside them alone.
#pragma once

#include <array>
#include <cstdint>

#include "raster/types.h"

namespace zuk {

class TBitmap;

// Frees a block of a surface: kind 0 the row table, 1 the pixel buffer.
using SurfaceReleaseCallback = void (*)(void* block, int kind, int32_t userWord);

struct DirectBmpControl {
  int32_t stride = 0;          // bytes per row, a multiple of alignMask + 1
  int32_t alignMask = 3;       // rows are 4-byte aligned
  uint32_t pixelMask = 0;      // mask of one pixel value
  uint8_t bitsPerPixel = 0;    // 1, 4, 8, 15, 16, 24 or 32; 0 when no format is set
  uint8_t pixelShift = 0;      // see SurfaceSetFormat
  uint8_t bytesPerPixel = 0;   // 1 for 1, 4 and 8 bits; 2; 3; 4
  uint8_t pixelsPerByte = 0;   // 8 for 1 bit, 2 for 4 bits, 1 otherwise
  bool ownsRowTable = false;   // the row table is freed and replaced only while set
  bool customRelease = false;  // free through releaseCallback instead of as arrays
  SurfaceReleaseCallback releaseCallback = nullptr;
  int32_t userWord = 0;
  int32_t width = 0;
  int32_t height = 0;
  TRect bounds{};
  int32_t rowTableCapacity = 0;
  uint8_t* pixelBuffer = nullptr;  // own pixels; null over a bitmap
  int32_t paletteEntries = 0;      // 2^bits up to 8 bits, else 0
  TBitmap* attachedBitmap = nullptr;
  void* gdiHandle = nullptr;  // callers set it to null before SurfaceInit
  uint8_t** rows = nullptr;   // row r at rows[r], row 0 on top
  // The rows that hold pixels: firstRow..lastRow - 1 (all rows of an own
  // buffer, the attached range over a bitmap).
  int32_t firstRow = 0;
  int32_t lastRow = 0;
  std::array<RGBQuad, 256> palette{};
};

// The default releaser: frees the block as an array.
void DefaultSurfaceFree(void* block, int kind, int32_t userWord);
inline constexpr SurfaceReleaseCallback DefaultSurfaceReleaser = &DefaultSurfaceFree;

// Empties the record: no row table, buffer or bitmap, owns its row table,
// default releaser, zero palette. Width, height, format and handle stay.
void SurfaceInit(DirectBmpControl& surface);

// Frees the owned row table and the pixel buffer. Harmless when repeated.
void SurfaceRelease(DirectBmpControl& surface);

// Drops the surface's handle (there is no GDI object behind it here).
void SurfaceDeleteHandle(DirectBmpControl& surface);

// Stores size, format and the given row table. pixelShift: below 8 bits the
// shift from a pixel column to a byte column (1 bit 3, 4 bits 1, 8 bits 0);
// 15/16 bits 2, 24 bits 3, 32 bits 4. False for pfDevice and pfCustom.
bool SurfaceSetFormat(DirectBmpControl& surface, int width, int height, TPixelFormat format,
                      int rowTableCapacity, uint8_t** rowTable);

// The default palette (1 bit black/white, 4 bits grey i*16 with 15 white,
// 8 bits grey i) and the stride.
void SurfaceSetDefaultPalette(DirectBmpControl& surface);

// Frees the current pixel buffer and takes `buffer` (may be null).
void SurfaceSetBuffer(DirectBmpControl& surface, uint8_t* buffer);

// Gives the surface an own buffer of height * stride bytes (not cleared)
// and a row table over it. False on an unaccepted format, a size outside
// 0..TBitmap::kMaxSide or when memory runs out; the surface then has no
// buffer and no rows.
bool SurfaceAllocate(DirectBmpControl& surface, int width, int height, TPixelFormat format);

// Lays the surface over scan lines firstRow..lastRow (inclusive, clamped to
// the bitmap) of `bitmap`; other rows stay unset and every operation leaves
// them alone. False when the bitmap's format is not accepted or memory runs
// out. An empty range (first after last) succeeds with no usable rows.
bool SurfaceAttachBitmap(DirectBmpControl& surface, TBitmap& bitmap, int firstRow, int lastRow);

// Format for a bit count: 1, 4, 8, 16, 24, 32; anything else 24 bits.
TPixelFormat BitsToPixelFormat(int bits);

// True when the surface has a format and rows that the operations may use.
bool SurfaceUsable(const DirectBmpControl& surface);

// The pixels the operations may touch: the whole width over the attached
// rows; empty for an unusable surface.
inline TRect SurfaceLimits(const DirectBmpControl& s) {
  if (!SurfaceUsable(s)) return TRect{};
  return TRect{0, s.firstRow, s.width, s.lastRow};
}

}  // namespace zuk
