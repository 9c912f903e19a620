// TBitmap: a device-independent picture in memory, the engine's stand-in for
// a bitmap with a canvas. Rows are top-down, each padded to 4 bytes; formats
// of 1, 4, 8, 15, 16, 24 and 32 bits per pixel, the paletted ones with a
// 256-entry palette. Pixel memory order: 32 bits blue, green, red, alpha;
// 24 bits blue, green, red; 16 bits 5-6-5 and 15 bits 5-5-5 little-endian
// words with blue in the low bits; 1 and 4 bits most significant bits first.
//
// A bitmap in pfDevice or pfCustom has a size but no reachable pixels
// (ScanLine gives null); it stands for a device-dependent bitmap and every
// pixel routine refuses it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "raster/types.h"
#include "base/zeroed_buffer.h"

namespace zuk {

enum class TBitmapHandleType : uint8_t { bmDIB, bmDDB };

class TBitmap {
 public:
  // The largest width or height accepted; larger sizes are refused.
  static constexpr int kMaxSide = 16384;

  // An empty 32-bit picture (the format of the screen).
  TBitmap() = default;
  // An empty picture of that size and format, all pixel bytes 0 (black).
  TBitmap(int width, int height, TPixelFormat format);

  int Width() const { return width_; }
  int Height() const { return height_; }
  TPixelFormat PixelFormat() const { return format_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  TBitmapHandleType HandleType() const;
  // Bytes per row (row bytes rounded up to 4); 0 without reachable pixels.
  int Stride() const { return stride_; }
  TRect BoundsRect() const { return TRect{0, 0, width_, height_}; }

  // Row `row` from the top; null outside 0..Height()-1 or without pixels.
  uint8_t* ScanLine(int row);
  const uint8_t* ScanLine(int row) const;

  // Resizes keeping the content at the top-left; new pixels are 0. Sizes
  // below 0 count as 0. False (and no change) when a side passes kMaxSide
  // or memory runs out.
  bool SetSize(int width, int height);
  bool SetWidth(int width) { return SetSize(width, height_); }
  bool SetHeight(int height) { return SetSize(width_, height); }

  // Changes the format, converting every pixel: to a paletted format each
  // colour becomes the nearest palette entry of the new default palette; to
  // 32 bits the fourth byte is 0 unless the old format had one. False when
  // memory runs out.
  bool SetPixelFormat(TPixelFormat format);

  // The palette (meaningful for 1, 4 and 8 bits: 2, 16 and 256 entries).
  // New paletted bitmaps get black/white, the 16 standard colours, or a grey
  // ramp for 8 bits.
  std::array<RGBQuad, 256>& Palette() { return palette_; }
  const std::array<RGBQuad, 256>& Palette() const { return palette_; }
  int PaletteSize() const;

  // The colour of pixel (x, y) as a 32-bit pixel value (alpha 0 unless the
  // format has one); 0 outside the picture.
  PixelValue GetPixel(int x, int y) const;
  // Stores a 32-bit pixel value in the bitmap's format (nearest palette
  // entry for paletted formats); outside the picture nothing happens.
  void SetPixel(int x, int y, PixelValue value);

  // Fills the rectangle, clipped to the picture, with the colour: its fourth
  // byte is 0 in 32-bit pictures, as a solid brush leaves it.
  void FillRect(const TRect& rect, TColor colour);

  // Copies `sourceRect` of `source` onto `destRect` with format conversion;
  // when the sizes differ the copy is stretched by nearest pixel. Both
  // rectangles are clipped: pixels that map outside either picture are not
  // touched. A 32-bit to 32-bit copy moves whole pixels, fourth byte
  // included. `source` may be this bitmap (the rows are then copied through
  // a temporary when they overlap).
  void CopyRect(const TRect& destRect, const TBitmap& source, const TRect& sourceRect);

  // Draws the whole of `source` with its top-left at (x, y), clipped.
  void Draw(int x, int y, const TBitmap& source);

  // A 1-bit picture of the same size: 1 (white) where the colour equals
  // `transparent`, 0 (black) elsewhere.
  TBitmap MaskFromColor(TColor transparent) const;

  // True when every pixel byte is known to be 0: fresh memory that nobody
  // has written since (a writable row was never handed out).
  bool KnownZero() const { return zeroed_; }

  // Releases nothing: the pixels always stay in memory. Kept for callers
  // that give the picture up between uses.
  void Dormant() {}

 private:
  bool Reallocate(int width, int height, TPixelFormat format, ZeroedBuffer& pixels, int& stride) const;
  void SetDefaultPalette();
  uint8_t NearestIndex(PixelValue value) const;

  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = TPixelFormat::pf32bit;
  int stride_ = 0;
  ZeroedBuffer pixels_;
  // Every pixel byte is known to be 0 (fresh memory nobody has written
  // since): fills of 0 and copies of 0 onto it are skipped, so large work
  // pictures that are never drawn cost no memory. Cleared whenever a
  // writable row is handed out.
  bool zeroed_ = true;
  std::array<RGBQuad, 256> palette_{};
};

// Row bytes of a picture in that format, rounded up to 4; 0 without pixels.
int StrideFor(int width, TPixelFormat format);

// A 32-bit picture with pixels the routines can reach (device-independent,
// not empty): what the stage's pixel routines work on.
inline bool Is32BitDib(const TBitmap& b) {
  return b.PixelFormat() == TPixelFormat::pf32bit && b.HandleType() == TBitmapHandleType::bmDIB && !b.Empty();
}

}  // namespace zuk
