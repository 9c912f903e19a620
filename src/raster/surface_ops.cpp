/*
 * Moves, blends and fills pixels through the row pointers of one or two surfaces. Two-surface
 * operations get one clipped run from PairRun, return if it is empty, and then walk its rows,
 * mostly through ForRows, which picks an order that suits a surface copied onto itself.
 * Single-surface operations clip their rectangle or rows to the usable range instead. SurfaceCopy
 * does the plain transfers and is the building block for SurfaceAlphaBlend's fallback and for
 * SurfaceShiftWrap, which assembles the moved picture in a temporary surface and copies it back.
 */
#include "raster/surface_ops.h"

#include <algorithm>
#include <cstring>

#include "raster/blend_weights.h"
#include "raster/clip.h"

namespace zuk {
namespace {

using detail::ClipRun;
using detail::Placed;
using detail::Run;


// An unusable surface contributes empty limits, so callers must test the run for emptiness before
// they touch rows, which may be null.
Run PairRun(const DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
            const TRect& sourceRect) {
  // Index 0 is the source, 1 the destination.
  return ClipRun({Placed{sourceRect, SurfaceLimits(source)}, Placed{destRect, SurfaceLimits(dest)}});
}

// Rows in an order that is safe when both runs lie in the same rows.
template <class F>
void ForRows(const DirectBmpControl& dest, const DirectBmpControl& source, const Run& r, F&& f) {
  // When a surface is copied downwards onto itself, the last row goes first, so each source row is
  // read before it is overwritten. Moving rows 0..2 to 1..3 visits k = 2, 1, 0. The test compares
  // the records' addresses, not their pixel memory.
  const bool upward = &dest == &source && r.y[1] > r.y[0];
  for (int64_t j = 0; j < r.h; ++j) {
    const int k = static_cast<int>(upward ? r.h - 1 - j : j);
    f(k);
  }
}

bool IsAlphaCarrier(const DirectBmpControl& s) { return s.bitsPerPixel == 8 || s.bitsPerPixel == 32; }

// The 8-bit value or the alpha byte of a 32-bit pixel.
uint8_t* AlphaAt(const DirectBmpControl& s, int x, int y) {
  // Alpha is the last of a pixel's four bytes, so column 2 of a 32-bit row is at byte 2 * 4 + 3 =
  // 11. Callers check IsAlphaCarrier first, because any other depth would be addressed as if it
  // had 8 bits.
  return s.rows[y] + (s.bitsPerPixel == 32 ? x * 4 + 3 : x);
}

// Copies up to one byte's worth of pixels per step, the leftmost pixel being in the highest bits.
// One position serves both sides, so sx and dx must have the same remainder modulo perByte. With 1
// bit, sx = 3 and w = 7, the first step takes 5 pixels with mask 0x1F and the second takes 2 with
// mask 0xC0; bits outside the masks keep the destination's value.
void CopySubByteRow(uint8_t* d, const uint8_t* s, int dx, int sx, int w, int bits) {
  const int perByte = 8 / bits;
  int pos = sx % perByte;
  int si = sx / perByte, di = dx / perByte;
  while (w > 0) {
    const int n = std::min(perByte - pos, w);
    const int low = (perByte - pos - n) * bits;
    const auto mask = static_cast<uint8_t>(((1u << (n * bits)) - 1u) << low);
    d[di] = static_cast<uint8_t>((d[di] & ~mask) | (s[si] & mask));
    w -= n;
    pos = 0;
    ++si;
    ++di;
  }
}

}  // namespace

void SurfaceCopy(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                 const TRect& sourceRect) {
  const Run r = PairRun(dest, destRect, source, sourceRect);
  if (r.empty()) return;
  const int w = static_cast<int>(r.w);
  const int sx = r.x[0], sy = r.y[0], dx = r.x[1], dy = r.y[1];
  const int db = dest.bitsPerPixel, sb = source.bitsPerPixel;
  if (db == sb && db >= 8) {
    const int bpp = dest.bytesPerPixel;
    ForRows(dest, source, r, [&](int j) {
      // memmove copes with overlap inside a row, while ForRows takes care of overlap between rows.
      // The 15-bit format comes here too, with 2 bytes per pixel.
      std::memmove(dest.rows[dy + j] + dx * bpp, source.rows[sy + j] + sx * bpp, static_cast<size_t>(w) * bpp);
    });
    return;
  }
  if (db == sb) {
    const int perByte = dest.pixelsPerByte;
    // Pixels at different places in their bytes would need shifting, which CopySubByteRow does not
    // do, so nothing is copied.
    if (sx % perByte != dx % perByte) return;
    ForRows(dest, source, r, [&](int j) { CopySubByteRow(dest.rows[dy + j], source.rows[sy + j], dx, sx, w, db); });
    return;
  }
  // Runs a per-pixel function over the run. In the functions below, x is the destination column
  // and y the source column, not a row. Plain top-down order is enough, because the two depths
  // differ here and so the surfaces cannot be the same record.
  auto rows = [&](auto&& pixel) {
    for (int j = 0; j < r.h; ++j) {
      uint8_t* d = dest.rows[dy + j];
      const uint8_t* s = source.rows[sy + j];
      for (int i = 0; i < w; ++i) pixel(d, s, dx + i, sx + i);
    }
  };
  if (db == 8 && sb == 32) {
    rows([](uint8_t* d, const uint8_t* s, int x, int y) { d[x] = s[y * 4 + 3]; });
  } else if (db == 24 && sb == 8) {
    // The palette has 256 entries, so every 8-bit index is in range, also those beyond what the
    // caller filled in.
    rows([&](uint8_t* d, const uint8_t* s, int x, int y) {
      const RGBQuad& q = source.palette[s[y]];
      d[x * 3] = q.rgbBlue;
      d[x * 3 + 1] = q.rgbGreen;
      d[x * 3 + 2] = q.rgbRed;
    });
  } else if (db == 24 && sb == 32) {
    rows([](uint8_t* d, const uint8_t* s, int x, int y) { std::memcpy(d + x * 3, s + y * 4, 3); });
  } else if (db == 32 && sb == 8) {
    rows([&](uint8_t* d, const uint8_t* s, int x, int y) {
      const RGBQuad& q = source.palette[s[y]];
      d[x * 4] = q.rgbBlue;
      d[x * 4 + 1] = q.rgbGreen;
      d[x * 4 + 2] = q.rgbRed;
      d[x * 4 + 3] = 255;
    });
  } else if (db == 32 && sb == 24) {
    rows([](uint8_t* d, const uint8_t* s, int x, int y) { std::memcpy(d + x * 4, s + y * 3, 3); });
  }
}

bool SurfaceBlend(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source, Opacity opacity,
                  const TRect& sourceRect) {
  const int w = BlendWeight(opacity.Value);
  if (w == 0) return true;
  const Run r = PairRun(dest, destRect, source, sourceRect);
  // Comes before the format checks, so a run clipped to nothing is a success at any depth.
  if (r.empty()) return true;
  const int db = dest.bitsPerPixel, sb = source.bitsPerPixel;
  if (db != 24 && db != 32) return false;
  if (sb != 8 && sb != 24 && sb != 32) return false;
  const int dbpp = dest.bytesPerPixel, sbpp = source.bytesPerPixel;
  if (db == 32 && sb == 32 && &dest != &source) {
    // The common case in a loop the compiler vectorises: the same bytes.
    ForRows(dest, source, r, [&](int j) {
      uint8_t* d = dest.rows[r.y[1] + j] + r.x[1] * 4;
      const uint8_t* s = source.rows[r.y[0] + j] + r.x[0] * 4;
      // Here i counts bytes, four to a pixel, and not pixels as in the general loop below.
      for (int64_t i = 0; i < 4 * r.w; i += 4) {
        d[i] = BlendByte(s[i], d[i], w);
        d[i + 1] = BlendByte(s[i + 1], d[i + 1], w);
        d[i + 2] = BlendByte(s[i + 2], d[i + 2], w);
        d[i + 3] = 255;
      }
    });
    return true;
  }
  ForRows(dest, source, r, [&](int j) {
    uint8_t* d = dest.rows[r.y[1] + j] + r.x[1] * dbpp;
    const uint8_t* s = source.rows[r.y[0] + j] + r.x[0] * sbpp;
    for (int64_t i = 0; i < r.w; ++i, d += dbpp, s += sbpp) {
      // 24- and 32-bit pixels both start with blue, green and red, so c can point straight at
      // them; an 8-bit pixel is first turned into the same three bytes through the source palette.
      const uint8_t* c = s;
      uint8_t quad[3];
      if (sb == 8) {
        const RGBQuad& q = source.palette[*s];
        quad[0] = q.rgbBlue;
        quad[1] = q.rgbGreen;
        quad[2] = q.rgbRed;
        c = quad;
      }
      d[0] = BlendByte(c[0], d[0], w);
      d[1] = BlendByte(c[1], d[1], w);
      d[2] = BlendByte(c[2], d[2], w);
      if (db == 32) d[3] = 255;
    }
  });
  return true;
}

void SurfaceAlphaBlend(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                       const TRect& sourceRect, AlphaWeights weights, Opacity opacity) {
  // Stands before the opacity test, so a source without alpha is copied even at opacity 0.
  if (source.bitsPerPixel != 32) {
    SurfaceCopy(dest, destRect, source, sourceRect);
    return;
  }
  if (opacity.Value == 0) return;
  const Run r = PairRun(dest, destRect, source, sourceRect);
  if (r.empty()) return;
  const int db = dest.bitsPerPixel;
  if (db != 24 && db != 32) return;
  // The weight of each pixel is looked up by its alpha byte; the choice of table is all that
  // separates normal from inverted blending.
  const auto& table = weights == AlphaWeights::Inverted ? InverseBlendWeightTable : BlendWeightTable;
  const int dbpp = dest.bytesPerPixel;
  const int ow = BlendWeight(opacity.Value);
  const bool scaled = db == 32 && opacity.Value != 255;
  ForRows(dest, source, r, [&](int j) {
    uint8_t* d = dest.rows[r.y[1] + j] + r.x[1] * dbpp;
    const uint8_t* s = source.rows[r.y[0] + j] + r.x[0] * 4;
    for (int64_t i = 0; i < r.w; ++i, d += dbpp, s += 4) {
      int t = table[s[3]].lane[0];
      // Both factors are fractions of 256, so the shift brings the product back to that scale: 128
      // * 128 >> 8 = 64, a quarter. Small products round down to 0, as 1 * 128 >> 8 does, and the
      // next line then leaves the pixel alone, alpha included.
      if (scaled) t = (t * ow) >> 8;
      if (t == 0) continue;
      d[0] = BlendByte(s[0], d[0], t);
      d[1] = BlendByte(s[1], d[1], t);
      d[2] = BlendByte(s[2], d[2], t);
      if (db == 32) d[3] = 255;
    }
  });
}

// Works out the result for all 256 possible values once, so each pixel costs only a lookup. By the
// formula a weight of 0 gives `value` and a weight of 256 keeps the old number. Colour bytes of a
// 32-bit surface are not touched.
bool SurfaceRemapAlpha(DirectBmpControl& surface, const TRect& rect, uint8_t value) {
  if (!IsAlphaCarrier(surface)) return false;
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) {
    const int w = BlendWeight(static_cast<uint8_t>(i));
    table[i] = static_cast<uint8_t>((value * (256 - w) + i * w) >> 8);
  }
  // The return value reports only the format: a surface of the right depth without usable rows
  // still gives true.
  if (!SurfaceUsable(surface)) return true;
  const TRect c = detail::ClipTo(rect, SurfaceLimits(surface));
  for (int y = c.Top; y < c.Bottom; ++y) {
    for (int x = c.Left; x < c.Right; ++x) {
      uint8_t* v = AlphaAt(surface, x, y);
      *v = table[*v];
    }
  }
  return true;
}

void SurfaceThresholdAlpha(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                           const TRect& sourceRect, Threshold threshold, uint8_t value) {
  if (!IsAlphaCarrier(dest) || !IsAlphaCarrier(source)) return;
  const Run r = PairRun(dest, destRect, source, sourceRect);
  if (r.empty()) return;
  for (int64_t j = 0; j < r.h; ++j) {
    for (int64_t i = 0; i < r.w; ++i) {
      const int ix = static_cast<int>(i), jy = static_cast<int>(j);
      // The comparison includes equality, so a threshold of 0 selects every pixel of the run.
      // Pixels below the threshold keep their destination value.
      if (*AlphaAt(source, r.x[0] + ix, r.y[0] + jy) >= threshold.Value) *AlphaAt(dest, r.x[1] + ix, r.y[1] + jy) = value;
    }
  }
}

void SurfaceCopyAlphaChannel(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                             const TRect& sourceRect) {
  if (!IsAlphaCarrier(dest) || !IsAlphaCarrier(source)) return;
  const Run r = PairRun(dest, destRect, source, sourceRect);
  if (r.empty()) return;
  // With 8 bits on both sides the values lie next to each other and whole rows can be moved. In a
  // 32-bit surface they are four bytes apart, so the loop below goes value by value.
  if (dest.bitsPerPixel == 8 && source.bitsPerPixel == 8) {
    ForRows(dest, source, r, [&](int j) {
      std::memmove(dest.rows[r.y[1] + j] + r.x[1], source.rows[r.y[0] + j] + r.x[0], static_cast<size_t>(r.w));
    });
    return;
  }
  ForRows(dest, source, r, [&](int j) {
    for (int i = 0; i < r.w; ++i) *AlphaAt(dest, r.x[1] + i, r.y[1] + j) = *AlphaAt(source, r.x[0] + i, r.y[0] + j);
  });
}

bool SurfacePutAlpha(DirectBmpControl& dest, const DirectBmpControl& source) {
  if (dest.bitsPerPixel != 32 || source.bitsPerPixel != 8) return false;
  const int w = std::min(dest.width, source.width);
  const int h = std::min(dest.height, source.height);
  // The rectangles cover the common size only; rows that are not attached are cut off by the
  // clipping in the call. True therefore means that the formats fit, not that pixels were written.
  SurfaceCopyAlphaChannel(dest, Rect(0, 0, w, h), source, Rect(0, 0, w, h));
  return true;
}

void SurfaceFillBytes(DirectBmpControl& surface, uint8_t value, TRect rect) {
  if (surface.bitsPerPixel != 32) return;
  const TRect c = detail::ClipTo(rect, SurfaceLimits(surface));
  if (c.IsEmpty()) return;
  for (int y = c.Top; y < c.Bottom; ++y) {
    std::memset(surface.rows[y] + c.Left * 4, value, static_cast<size_t>(c.Right - c.Left) * 4);
  }
}

void SurfaceFillRows(DirectBmpControl& surface, int firstRow, int lastRow, uint8_t value) {
  if (!SurfaceUsable(surface)) return;
  firstRow = std::max(firstRow, surface.firstRow);
  // lastRow is inclusive here but exclusive in the surface, hence the minus one: with rows 2..5
  // attached the surface holds 2 and 6, and a request for 0..100 fills 2..5.
  lastRow = std::min(lastRow, surface.lastRow - 1);
  for (int y = firstRow; y <= lastRow; ++y) std::memset(surface.rows[y], value, static_cast<size_t>(surface.stride));
}

bool SurfaceFillRect8(DirectBmpControl& surface, const TRect& rect, uint8_t value) {
  if (surface.bitsPerPixel != 8) return false;
  const TRect c = detail::ClipTo(rect, SurfaceLimits(surface));
  // The column test keeps an empty or reversed width away from memset, where a negative difference
  // would turn into a huge size_t.
  for (int y = c.Top; y < c.Bottom && c.Left < c.Right; ++y) {
    std::memset(surface.rows[y] + c.Left, value, static_cast<size_t>(c.Right - c.Left));
  }
  return true;
}

bool SurfaceFillRectColour(DirectBmpControl& surface, const TRect& rect, PixelValue colour) {
  const int bits = surface.bitsPerPixel;
  if (bits != 24 && bits != 32) return false;
  const TRect c = detail::ClipTo(rect, SurfaceLimits(surface));
  const auto v = static_cast<uint32_t>(colour);
  const int bpp = bits / 8;
  if (c.IsEmpty()) return true;
  for (int y = c.Top; y < c.Bottom; ++y) {
    uint8_t* d = surface.rows[y] + c.Left * bpp;
    // Copies the low bytes of the value as they lie in little-endian memory: 0x00112233 at 24 bits
    // writes 33, 22, 11, that is blue, green, red.
    for (int x = c.Left; x < c.Right; ++x, d += bpp) std::memcpy(d, &v, static_cast<size_t>(bpp));
  }
  return true;
}

bool SurfaceShiftWrap(DirectBmpControl& surface, int dx, int dy, Extent window) {
  if (dx == 0 && dy == 0) return true;
  // Also guards the modulo below: a usable surface has a width above 0 and at least one row, so
  // neither W nor H is zero.
  if (!SurfaceUsable(surface)) return false;
  const int W = surface.width, H = surface.height;
  const int width = window.Width <= 0 ? W : window.Width;
  const int height = window.Height <= 0 ? H : window.Height;
  DirectBmpControl temp;
  temp.gdiHandle = nullptr;
  SurfaceInit(temp);
  // A 15-bit surface keeps its own format: through BitsToPixelFormat it
  // would get a 24-bit temporary that SurfaceCopy cannot fill, and the
  // picture would be lost.
  const TPixelFormat format =
      surface.bitsPerPixel == 15 ? TPixelFormat::pf15bit : BitsToPixelFormat(surface.bitsPerPixel);
  // A failure here leaves the picture as it was, because the surface itself is first written after
  // the temporary is complete. The temporary has only the default palette, which does no harm:
  // pixels travel between equal depths as raw values, without a palette lookup.
  if (!SurfaceAllocate(temp, width, height, format)) {
    SurfaceRelease(temp);
    return false;
  }
  // Parts of the window that no block fills (rows that are not attached, a
  // window wider than the picture) come out 0, not as stale memory.
  SurfaceFillRows(temp, 0, height - 1, 0);
  // % keeps the sign of dx in C++, so W is added and the remainder taken again: with W = 10, dx =
  // -3 gives -3, then 7, and dx = 23 gives 3.
  const int x0 = ((dx % W) + W) % W;
  const int y0 = ((dy % H) + H) % H;
  // a and b are the columns and rows available before the source wraps to 0. With W = 10, x0 = 7
  // and a window 10 wide, a = 3 columns come from 7..9 and the other 7 from column 0 on.
  const int a = std::min(width, W - x0);
  const int b = std::min(height, H - y0);
  if (surface.bitsPerPixel < 8) {
    // SurfaceCopy moves sub-byte pixels only between equal places in a byte,
    // which would drop every block of a shift that is not a whole byte:
    // these formats are moved pixel by pixel, to the same places.
    const int bits = surface.bitsPerPixel, perByte = surface.pixelsPerByte;
    const unsigned mask = (1u << bits) - 1u;
    for (int j = 0; j < height; ++j) {
      const int sy = j < b ? y0 + j : j - b;
      // Rows that are not attached may have null pointers. The test also drops rows past the
      // bottom when the window is taller than the picture.
      if (sy < surface.firstRow || sy >= surface.lastRow) continue;
      for (int i = 0; i < width; ++i) {
        const int sx = i < a ? x0 + i : i - a;
        // Reached when the window is wider than the picture; those columns keep the 0 they were
        // filled with.
        if (sx >= W) continue;
        // Shifts that bring a pixel down to bit 0 and up to its new place. At 4 bits, sx = 5 is
        // the low half of its byte (from = 0) and i = 0 the high half (to = 4).
        const int from = (perByte - 1 - sx % perByte) * bits, to = (perByte - 1 - i % perByte) * bits;
        const unsigned v = (surface.rows[sy][sx / perByte] >> from) & mask;
        uint8_t& t = temp.rows[j][i / perByte];
        t = static_cast<uint8_t>((t & ~(mask << to)) | (v << to));
      }
    }
  } else {
    // Up to four blocks make the window. For a 10 by 8 picture shifted by (7, 2), a = 3 and b = 6:
    // 3 by 6 pixels from (7, 2) go to (0, 0), 7 by 6 from (0, 2) to (3, 0), 3 by 2 from (7, 0) to
    // (0, 6), and 7 by 2 from (0, 0) to (3, 6).
    SurfaceCopy(temp, Bounds(0, 0, a, b), surface, Bounds(x0, y0, a, b));
    if (width != a) SurfaceCopy(temp, Bounds(a, 0, width - a, b), surface, Bounds(0, y0, width - a, b));
    if (height != b) SurfaceCopy(temp, Bounds(0, b, a, height - b), surface, Bounds(x0, 0, a, height - b));
    if (width != a || height != b) {
      SurfaceCopy(temp, Bounds(a, b, width - a, height - b), surface, Bounds(0, 0, width - a, height - b));
    }
  }
  // Clears the attached rows first, so that with a window smaller than the picture the pixels
  // outside it become 0 instead of keeping the old image.
  SurfaceFillRows(surface, 0, H - 1, 0);
  // Both sides start at column 0, so the equal-place rule for 1- and 4-bit rows is met and this
  // copy works at those depths too.
  SurfaceCopy(surface, Bounds(0, 0, width, height), temp, Bounds(0, 0, width, height));
  SurfaceDeleteHandle(temp);
  SurfaceRelease(temp);
  return true;
}

}  // namespace zuk
