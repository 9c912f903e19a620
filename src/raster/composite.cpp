/*
 * Moves 8-bit grey planes into and out of the fourth bytes of 32-bit pictures, blends pictures by
 * a mask, by their own alpha or by a constant opacity, and prepares or crops mask pictures. The
 * copies and blends check formats, clip their rectangles to one shared run and then work row by
 * row. Blends go to the row kernels when MmxAvailable says so, otherwise to plain loops using the
 * same weights. A run of negative size is reported as false, while one of exactly zero size is a
 * success that changes nothing.
 */
#include "raster/composite.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "raster/blend_weights.h"
#include "raster/clip.h"
#include "raster/cpu.h"
#include "raster/simd.h"

namespace zuk {
namespace {

using detail::ClipRun;
using detail::Placed;
using detail::Run;

bool Is(const TBitmap& b, TPixelFormat f) { return b.PixelFormat() == f; }

// Index 0 the source, 1 the destination.
Run Pair(const TBitmap& dest, const TRect& destRect, const TBitmap& source, const TRect& sourceRect) {
  // A cut on one picture moves the start on the other: with destination Left -5 and source Left 0,
  // the run starts at source column 5 and destination column 0. Callers must keep to this index
  // order when reading x and y.
  return ClipRun({Placed{sourceRect, source.BoundsRect()}, Placed{destRect, dest.BoundsRect()}});
}

// Index 0 the mask, 1 the source, 2 the destination.
Run Triple(const TBitmap& dest, const TRect& destRect, const TBitmap& source, const TRect& sourceRect,
           const TBitmap& mask, const TRect& maskRect) {
  return ClipRun({Placed{maskRect, mask.BoundsRect()}, Placed{sourceRect, source.BoundsRect()},
                  Placed{destRect, dest.BoundsRect()}});
}

// Copies one byte per pixel between pictures of different pixel sizes: step is the bytes per
// pixel, offset the byte within it. The run must already be clipped to both pictures, since
// nothing is checked again here.
bool CopyPlane(TBitmap& dest, int dx, int dy, const TBitmap& source, int sx, int sy, const Run& r, int destStep,
               int destOffset, int sourceStep, int sourceOffset) {
  // Negative means a rectangle lies wholly past an edge: on a picture 90 wide, Left 100 gives w =
  // -10 and false, while Left 90 gives 0 and true.
  if (r.w < 0 || r.h < 0) return false;
  if (r.empty()) return true;
  // The grey plane into the fourth bytes and back, a pixel word at a time
  // (loops the compiler runs in vector registers).
  if constexpr (std::endian::native == std::endian::little) {
    if (destStep == 4 && destOffset == 3 && sourceStep == 1 && sourceOffset == 0) {
      for (int j = 0; j < r.h; ++j) {
        uint8_t* d = dest.ScanLine(dy + j) + dx * 4;
        const uint8_t* s = source.ScanLine(sy + j) + sx;
        for (int i = 0; i < r.w; ++i) {
          uint32_t word;
          std::memcpy(&word, d + 4 * i, 4);
          // On a little-endian machine the byte at offset 3 is the top byte of the word, so the
          // colour bytes survive: 0x00112233 with grey 0x80 becomes 0x80112233.
          word = (word & 0x00FFFFFFu) | uint32_t{s[i]} << 24;
          std::memcpy(d + 4 * i, &word, 4);
        }
      }
      return true;
    }
    if (destStep == 1 && destOffset == 0 && sourceStep == 4 && sourceOffset == 3) {
      for (int j = 0; j < r.h; ++j) {
        uint8_t* d = dest.ScanLine(dy + j) + dx;
        const uint8_t* s = source.ScanLine(sy + j) + sx * 4;
        for (int i = 0; i < r.w; ++i) {
          uint32_t word;
          std::memcpy(&word, s + 4 * i, 4);
          d[i] = static_cast<uint8_t>(word >> 24);
        }
      }
      return true;
    }
  }
  // The general form, which gives the same result on any byte order because it addresses single
  // bytes.
  for (int j = 0; j < r.h; ++j) {
    uint8_t* d = dest.ScanLine(dy + j) + dx * destStep + destOffset;
    const uint8_t* s = source.ScanLine(sy + j) + sx * sourceStep + sourceOffset;
    for (int i = 0; i < r.w; ++i) d[i * destStep] = s[i * sourceStep];
  }
  return true;
}

bool GreyMaskFormats(const TBitmap& d, const TBitmap& s, const TBitmap& m) {
  return Is(d, TPixelFormat::pf32bit) && Is(s, TPixelFormat::pf32bit) && Is(m, TPixelFormat::pf8bit);
}

}  // namespace

bool CopyGreyToAlpha(TBitmap& dest32, const TRect& destRect, const TBitmap& source8, const TRect& sourceRect) {
  if (!Is(dest32, TPixelFormat::pf32bit) || !Is(source8, TPixelFormat::pf8bit)) return false;
  const Run r = Pair(dest32, destRect, source8, sourceRect);
  return CopyPlane(dest32, r.x[1], r.y[1], source8, r.x[0], r.y[0], r, 4, 3, 1, 0);
}

// Makes the destination a copy of the source whose fourth bytes inside rect come from the mask at
// the same coordinates. The single pass needs two distinct 32-bit pictures of equal size, because
// it writes into the destination's existing rows; anything else takes the two-step route.
bool CopyWithGreyAlpha(TBitmap& dest32, const TBitmap& source32, const TBitmap& mask8, const TRect& rect) {
  if (&dest32 == &source32 || dest32.Width() != source32.Width() || dest32.Height() != source32.Height() ||
      dest32.PixelFormat() != source32.PixelFormat() || !Is(source32, TPixelFormat::pf32bit) ||
      !Is(mask8, TPixelFormat::pf8bit) || source32.Empty()) {
    // The assignment gives the destination the source's size and format, and it stays even if the
    // mask copy then returns false. When both are one picture, only the fourth bytes need
    // replacing.
    if (&dest32 != &source32) dest32 = source32;
    return CopyGreyToAlpha(dest32, rect, mask8, rect);
  }
  // The same in one pass: each row copied, the run's words taking the
  // mask's values as their fourth bytes on the way.
  dest32.Palette() = source32.Palette();
  const Run r = Pair(dest32, rect, mask8, rect);
  const size_t rowBytes = static_cast<size_t>(source32.Stride());
  // An empty run gets the row range 0..0, so every row below is copied whole and the run's clamped
  // start is never used.
  const int64_t y0 = r.empty() ? 0 : r.y[1], y1 = r.empty() ? 0 : r.y[1] + r.h;
  for (int y = 0; y < source32.Height(); ++y) {
    const uint8_t* s = source32.ScanLine(y);
    uint8_t* d = dest32.ScanLine(y);
    if (y < y0 || y >= y1) {
      std::memcpy(d, s, rowBytes);
      continue;
    }
    const size_t x0 = static_cast<size_t>(r.x[1]) * 4, x1 = x0 + static_cast<size_t>(r.w) * 4;
    // A row inside the run is written in three parts: bytes before x0, the merged words, and bytes
    // from x1 to the end of the row. With a run start of 2 and w = 3, these parts meet at bytes 8
    // and 20.
    std::memcpy(d, s, x0);
    const uint8_t* m = mask8.ScanLine(r.y[0] + static_cast<int>(y - y0)) + r.x[0];
    for (int64_t i = 0; i < r.w; ++i) {
      uint32_t word;
      std::memcpy(&word, s + x0 + 4 * i, 4);
      word = (word & 0x00FFFFFFu) | uint32_t{m[i]} << 24;
      std::memcpy(d + x0 + 4 * i, &word, 4);
    }
    std::memcpy(d + x1, s + x1, rowBytes - x1);
  }
  return r.w >= 0 && r.h >= 0;
}

bool CopyAlphaToGrey(const TBitmap& source32, const TRect& sourceRect, TBitmap& dest8, const TRect& destRect) {
  if (!Is(source32, TPixelFormat::pf32bit) || !Is(dest8, TPixelFormat::pf8bit)) return false;
  const Run r = Pair(dest8, destRect, source32, sourceRect);
  return CopyPlane(dest8, r.x[1], r.y[1], source32, r.x[0], r.y[0], r, 1, 0, 4, 3);
}

// Each colour byte moves from destination to source by the mask's weight. For mask 128 the weight
// is 129, so source 200 over destination 100 gives (25800 + 12700) >> 8 = 150.
bool BlendByGreyMask(TBitmap& dest32, const TRect& destRect, const TBitmap& source32, const TRect& sourceRect,
                     const TBitmap& mask8, const TRect& maskRect) {
  if (MmxAvailable()) return BlendByGreyMaskMmx(dest32, destRect, source32, sourceRect, mask8, maskRect);
  if (!GreyMaskFormats(dest32, source32, mask8)) return false;
  const Run r = Triple(dest32, destRect, source32, sourceRect, mask8, maskRect);
  if (r.w < 0 || r.h < 0) return false;
  for (int j = 0; j < r.h; ++j) {
    const uint8_t* m = mask8.ScanLine(r.y[0] + j) + r.x[0];
    const uint8_t* s = source32.ScanLine(r.y[1] + j) + r.x[1] * 4;
    uint8_t* d = dest32.ScanLine(r.y[2] + j) + r.x[2] * 4;
    for (int i = 0; i < r.w; ++i, s += 4, d += 4) {
      // Clear and solid mask values (most of any mask) need no multiply.
      if (m[i] == 0) continue;
      if (m[i] == 255) {
        // Weight 256 would give exactly the source byte, so the shortcut changes no result. Three
        // bytes are copied, not four, so that this loop leaves the destination's fourth byte
        // alone.
        std::memcpy(d, s, 3);
        continue;
      }
      const int w = BlendWeight(m[i]);
      d[0] = BlendByte(s[0], d[0], w);
      d[1] = BlendByte(s[1], d[1], w);
      d[2] = BlendByte(s[2], d[2], w);
    }
  }
  return true;
}

bool BlendByGreyMaskMmx(TBitmap& dest32, const TRect& destRect, const TBitmap& source32, const TRect& sourceRect,
                        const TBitmap& mask8, const TRect& maskRect) {
  if (!GreyMaskFormats(dest32, source32, mask8)) return false;
  const Run r = Triple(dest32, destRect, source32, sourceRect, mask8, maskRect);
  if (r.w < 0 || r.h < 0) return false;
  if (r.empty()) return true;
  const auto blend = Kernels().blendByMask;
  for (int j = 0; j < r.h; ++j) {
    uint8_t* d = dest32.ScanLine(r.y[2] + j) + r.x[2] * 4;
    // The destination row is passed twice, as the output and as the picture blended against, so
    // the blend happens in place.
    blend(d, source32.ScanLine(r.y[1] + j) + r.x[1] * 4, d, mask8.ScanLine(r.y[0] + j) + r.x[0],
          static_cast<int>(r.w));
  }
  return true;
}

namespace {

void BlendRowBySourceAlphaPlain(uint8_t* d, const uint8_t* s, int pixels) {
  for (int i = 0; i < pixels; ++i, s += 4, d += 4) {
    if (s[3] == 0) continue;
    if (s[3] == 255) {
      std::memcpy(d, s, 3);
      continue;
    }
    const int w = BlendWeight(s[3]);
    d[0] = BlendByte(s[0], d[0], w);
    d[1] = BlendByte(s[1], d[1], w);
    d[2] = BlendByte(s[2], d[2], w);
  }
}

}  // namespace

// Works on bare pointers without clipping or format checks: both rows must hold at least that many
// 32-bit pixels.
void BlendRowBySourceAlpha(uint8_t* d, const uint8_t* s, int pixels) {
  if (MmxAvailable()) Kernels().blendBySourceAlpha(d, s, pixels);
  else BlendRowBySourceAlphaPlain(d, s, pixels);
}

bool BlendBySourceAlpha(TBitmap& dest32, const TRect& destRect, const TBitmap& source32, const TRect& sourceRect) {
  if (MmxAvailable()) return BlendBySourceAlphaMmx(dest32, destRect, source32, sourceRect);
  if (!Is(dest32, TPixelFormat::pf32bit) || !Is(source32, TPixelFormat::pf32bit)) return false;
  const Run r = Pair(dest32, destRect, source32, sourceRect);
  if (r.w < 0 || r.h < 0) return false;
  for (int j = 0; j < r.h; ++j)
    BlendRowBySourceAlphaPlain(dest32.ScanLine(r.y[1] + j) + r.x[1] * 4, source32.ScanLine(r.y[0] + j) + r.x[0] * 4,
                               static_cast<int>(r.w));
  return true;
}

bool BlendBySourceAlphaMmx(TBitmap& dest32, const TRect& destRect, const TBitmap& source32,
                           const TRect& sourceRect) {
  if (!Is(dest32, TPixelFormat::pf32bit) || !Is(source32, TPixelFormat::pf32bit)) return false;
  const Run r = Pair(dest32, destRect, source32, sourceRect);
  if (r.w < 0 || r.h < 0) return false;
  if (r.empty()) return true;
  const auto blend = Kernels().blendBySourceAlpha;
  for (int j = 0; j < r.h; ++j) {
    blend(dest32.ScanLine(r.y[1] + j) + r.x[1] * 4, source32.ScanLine(r.y[0] + j) + r.x[0] * 4,
          static_cast<int>(r.w));
  }
  return true;
}

// Opacity 0 changes nothing. Full opacity is a solid fill in any format but 8 bits, and so follows
// FillRect in clearing the fourth byte of 32-bit pixels; partial opacity blends only 32-bit
// pictures. An 8-bit picture is treated as a plane of alpha values, and the colour is ignored.
void FillAlpha(TBitmap& bitmap, const TRect& rect, TColor colour, Opacity opacity) {
  if (opacity.Value == 0) return;
  const bool plane = Is(bitmap, TPixelFormat::pf8bit);
  if (opacity.Value == 255 && !plane) {
    bitmap.FillRect(rect, colour);
    return;
  }
  if (bitmap.HandleType() != TBitmapHandleType::bmDIB) return;
  if (!plane && MmxAvailable()) {
    FillAlphaMmx(bitmap, rect, colour, opacity);
    return;
  }
  const TRect c = detail::ClipTo(rect, bitmap.BoundsRect());
  if (c.IsEmpty()) return;
  const int w = BlendWeight(opacity.Value);
  if (plane) {
    for (int y = c.Top; y < c.Bottom; ++y) {
      uint8_t* d = bitmap.ScanLine(y);
      // Raises the stored value towards 255: opacity 128 over 100 gives 128 + ((100 * 127) >> 8) =
      // 177. The sum cannot pass 255, as the truncated second term is at most 255 - opacity.
      for (int x = c.Left; x < c.Right; ++x) d[x] = static_cast<uint8_t>(opacity.Value + ((d[x] * (256 - w)) >> 8));
    }
    return;
  }
  if (!Is(bitmap, TPixelFormat::pf32bit)) return;
  const int b = BlueOf(colour), g = GreenOf(colour), r = RedOf(colour);
  for (int y = c.Top; y < c.Bottom; ++y) {
    uint8_t* d = bitmap.ScanLine(y) + c.Left * 4;
    for (int x = c.Left; x < c.Right; ++x, d += 4) {
      d[0] = BlendByte(b, d[0], w);
      d[1] = BlendByte(g, d[1], w);
      d[2] = BlendByte(r, d[2], w);
    }
  }
}

void FillAlphaMmx(TBitmap& bitmap, const TRect& rect, TColor colour, Opacity opacity) {
  if (!Is(bitmap, TPixelFormat::pf32bit) || opacity.Value == 0) return;
  const TRect c = detail::ClipTo(rect, bitmap.BoundsRect());
  if (c.IsEmpty()) return;
  const auto w = static_cast<uint16_t>(BlendWeight(opacity.Value));
  // The colour's share is the same for every pixel, so it is multiplied once here. The largest
  // product, 255 * 256 = 65280, still fits an unsigned 16-bit lane, and so does its sum with the
  // destination's share, because the two weights add up to 256.
  const uint16_t lanes[4] = {static_cast<uint16_t>(BlueOf(colour) * w), static_cast<uint16_t>(GreenOf(colour) * w),
                             static_cast<uint16_t>(RedOf(colour) * w), 0};
  const uint16_t inverse[4] = {static_cast<uint16_t>(256 - w), static_cast<uint16_t>(256 - w),
                               static_cast<uint16_t>(256 - w), 0};
  const auto fill = Kernels().fillConstant;
  for (int y = c.Top; y < c.Bottom; ++y) fill(bitmap.ScanLine(y) + c.Left * 4, c.Right - c.Left, lanes, inverse);
}

namespace {

// Rounds up to a multiple of 8, so that a 1-bit row ends on a whole byte: 13 becomes 16, and 16
// stays 16.
int PaddedWidth(int width, MaskPad pad) { return pad == MaskPad::ToByte ? (width + 7) & ~7 : width; }

}  // namespace

void MakeMaskBitmap(TBitmap& bitmap, MaskPad pad) {
  const int oldWidth = bitmap.Width();
  const int width = PaddedWidth(oldWidth, pad);
  if (!Is(bitmap, TPixelFormat::pf1bit)) bitmap.SetPixelFormat(TPixelFormat::pf1bit);
  // Widening fills the new columns with 0, which is black in a mask, so they are painted white
  // afterwards. If the resize fails, the old width stays and there is nothing to paint.
  if (width != oldWidth && bitmap.SetWidth(width)) {
    bitmap.FillRect(Rect(oldWidth, 0, width, bitmap.Height()), RGBColor(255, 255, 255));
  }
}

// A picture in another format is converted by colour, but one already in 8 bits keeps its bytes
// and only has its palette replaced, so each byte then reads as its own grey level. Columns added
// by padding stay 0.
void MakeGreyPaletteBitmap(TBitmap& bitmap, MaskPad pad) {
  const int width = PaddedWidth(bitmap.Width(), pad);
  if (!Is(bitmap, TPixelFormat::pf8bit)) bitmap.SetPixelFormat(TPixelFormat::pf8bit);
  if (width != bitmap.Width()) bitmap.SetWidth(width);
  for (int i = 0; i < 256; ++i) {
    const auto g = static_cast<uint8_t>(i);
    bitmap.Palette()[i] = RGBQuad{g, g, g, 0};
  }
}

// Cuts both pictures to rect, with the width rounded up to a multiple of 8. Both results are built
// before either argument is replaced, so a return of false leaves the two as they were. An empty
// mask is allowed and stays empty.
bool CropImageAndMask(TBitmap& image32, TBitmap& mask1, const TRect& rect) {
  if (image32.Empty()) return false;
  const int64_t rw = int64_t{rect.Right} - rect.Left, rh = int64_t{rect.Bottom} - rect.Top;
  if (rw <= 0 || rh <= 0 || rw > TBitmap::kMaxSide || rh > TBitmap::kMaxSide) return false;
  // Rounding cannot push the width past kMaxSide, since 16384 is itself a multiple of 8.
  const int W = static_cast<int>((rw + 7) & ~int64_t{7}), H = static_cast<int>(rh);
  TBitmap image(W, H, TPixelFormat::pf32bit);
  // The constructor returns no status, so a refused size or failed allocation is recognised by the
  // dimensions.
  if (image.Width() != W || image.Height() != H) return false;
  image.CopyRect(Rect(0, 0, static_cast<int>(rw), H), image32, rect);
  if (!mask1.Empty()) {
    TBitmap mask(W, H, TPixelFormat::pf1bit);
    if (mask.Width() != W || mask.Height() != H) return false;
    // White goes in first because the copy skips pixels outside the old mask and the padding
    // columns. For a rect 13 wide, columns 13 to 15 end up white here and 0 in the image.
    mask.FillRect(mask.BoundsRect(), RGBColor(255, 255, 255));
    mask.CopyRect(Rect(0, 0, static_cast<int>(rw), H), mask1, rect);
    mask1 = std::move(mask);
  }
  image32 = std::move(image);
  return true;
}

}  // namespace zuk
