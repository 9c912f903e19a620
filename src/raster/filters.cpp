#include "raster/filters.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

#include "raster/clip.h"

namespace zuk {
namespace {

uint8_t Clamp255(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

// The rectangle on the picture, or an empty one for a picture of another format.
TRect Region(const TBitmap& bitmap, const TRect& rect) {
  if (bitmap.PixelFormat() != TPixelFormat::pf32bit) return TRect{};
  return detail::ClipTo(rect, bitmap.BoundsRect());
}

template <class F>
void ForPixels(TBitmap& bitmap, const TRect& c, F&& f) {
  if (c.IsEmpty()) return;
  for (int y = c.Top; y < c.Bottom; ++y) {
    uint8_t* p = bitmap.ScanLine(y) + c.Left * 4;
    for (int x = c.Left; x < c.Right; ++x, p += 4) f(p);
  }
}

std::atomic<int> g_rippleDirection{0};

}  // namespace

bool ApplyMonoFilter(TBitmap& bitmap, const TRect& rect, FilterFactors factors, FilterMix mix) {
  if (bitmap.PixelFormat() != TPixelFormat::pf32bit) return false;
  ForPixels(bitmap, Region(bitmap, rect), [&](uint8_t* p) {
    const int B = p[0], G = p[1], R = p[2];
    const int luminance = 30 * R + 59 * G + 11 * B;
    const int64_t grey = mix == FilterMix::Mixed ? (luminance + 100 * ((R + G + B) / 3)) / 200 : luminance / 100;
    p[0] = Clamp255((grey * factors.Blue) >> 8);
    p[1] = Clamp255((grey * factors.Green) >> 8);
    p[2] = Clamp255((grey * factors.Red) >> 8);
  });
  return true;
}

bool ApplyColourFilter(TBitmap& bitmap, const TRect& rect, FilterFactors factors, FilterMix mix) {
  if (bitmap.PixelFormat() != TPixelFormat::pf32bit) return false;
  ForPixels(bitmap, Region(bitmap, rect), [&](uint8_t* p) {
    if (mix == FilterMix::Mixed) {
      const int64_t mean = (p[0] + p[1] + p[2]) / 3;
      p[0] = Clamp255(((p[0] + mean) * factors.Blue) >> 9);
      p[1] = Clamp255(((p[1] + mean) * factors.Green) >> 9);
      p[2] = Clamp255(((p[2] + mean) * factors.Red) >> 9);
    } else {
      p[0] = Clamp255((int64_t{p[0]} * factors.Blue) >> 8);
      p[1] = Clamp255((int64_t{p[1]} * factors.Green) >> 8);
      p[2] = Clamp255((int64_t{p[2]} * factors.Red) >> 8);
    }
  });
  return true;
}

bool BlurRegion(TBitmap& bitmap, const TRect& rect, int kernel) {
  if (bitmap.PixelFormat() != TPixelFormat::pf32bit) return false;
  const TRect c = Region(bitmap, rect);
  if (c.IsEmpty()) return true;
  // Taps of a 7 x 7 grid; the smaller kernels use its middle.
  int taps[7][7] = {};
  int radius = 2, divisor = 26;
  if (kernel == 6) {
    radius = 1;
    divisor = 10;
  } else if (kernel == 7) {
    radius = 3;
    divisor = 76;
  }
  for (int y = 3 - radius; y <= 3 + radius; ++y) {
    for (int x = 3 - radius; x <= 3 + radius; ++x) taps[y][x] = 1;
  }
  if (kernel == 7) {
    for (int y = 1; y <= 5; ++y) {
      for (int x = 1; x <= 5; ++x) taps[y][x] = 2;
    }
    taps[3][3] = 4;
  } else {
    taps[3][3] = 2;
  }
  // The unfiltered rectangle with a zero margin, so every tap reads as it was.
  const int w = c.Right - c.Left, h = c.Bottom - c.Top, pw = w + 6;
  std::vector<uint8_t> copy;
  try {
    copy.assign(static_cast<size_t>(pw) * (h + 6) * 4, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int y = 0; y < h; ++y) {
    std::memcpy(copy.data() + (static_cast<size_t>(y + 3) * pw + 3) * 4, bitmap.ScanLine(c.Top + y) + c.Left * 4,
                static_cast<size_t>(w) * 4);
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* out = bitmap.ScanLine(c.Top + y) + c.Left * 4;
    for (int x = 0; x < w; ++x, out += 4) {
      int sum[3] = {0, 0, 0};
      for (int ky = 3 - radius; ky <= 3 + radius; ++ky) {
        const uint8_t* row = copy.data() + (static_cast<size_t>(y + ky) * pw + x) * 4;
        for (int kx = 3 - radius; kx <= 3 + radius; ++kx) {
          const int t = taps[ky][kx];
          sum[0] += row[kx * 4] * t;
          sum[1] += row[kx * 4 + 1] * t;
          sum[2] += row[kx * 4 + 2] * t;
        }
      }
      out[0] = static_cast<uint8_t>(sum[0] / divisor);
      out[1] = static_cast<uint8_t>(sum[1] / divisor);
      out[2] = static_cast<uint8_t>(sum[2] / divisor);
    }
  }
  return true;
}

uint8_t ContrastCurve(uint8_t v) {
  if (v < 24) return 0;
  if (v > 231) return 255;
  return static_cast<uint8_t>(((v - 24) * 315) >> 8);
}

bool StretchContrast(TBitmap& bitmap, const TRect& rect) {
  const TRect c = Region(bitmap, rect);
  if (c.IsEmpty()) return false;
  ForPixels(bitmap, c, [](uint8_t* p) {
    for (int k = 0; k < 3; ++k) p[k] = ContrastCurve(p[k]);
  });
  return true;
}

bool InvertImage(TBitmap& bitmap, const TRect& rect, InvertMode mode) {
  const TRect c = Region(bitmap, rect);
  if (c.IsEmpty()) return false;
  ForPixels(bitmap, c, [&](uint8_t* p) {
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(255 - (mode == InvertMode::Stretched ? ContrastCurve(p[k]) : p[k]));
  });
  return true;
}

void SetRippleDirection(int bits) { g_rippleDirection.store(bits & 3, std::memory_order_relaxed); }
int RippleDirection() { return g_rippleDirection.load(std::memory_order_relaxed); }

namespace {

// real * 65536 truncated toward zero, held well inside 64 bits.
int64_t Fixed16(double v) {
  const double x = v * 65536.0;
  if (!std::isfinite(x)) return 0;
  return static_cast<int64_t>(std::clamp(x, -1e15, 1e15));
}

int64_t Wrap(int64_t v, int64_t n) {
  v %= n;
  return v < 0 ? v + n : v;
}

// The same without a division for the shifts of at most one size, the
// usual case.
inline int64_t WrapNear(int64_t v, int64_t n) {
  if (v >= n) {
    v -= n;
    return v < n ? v : Wrap(v, n);
  }
  if (v < 0) {
    v += n;
    return v >= 0 ? v : Wrap(v, n);
  }
  return v;
}

}  // namespace

bool RippleImage(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                 const TRect& sourceRect, const RippleTerms& t) {
  if (dest.bitsPerPixel != 32 || source.bitsPerPixel != 32) return false;
  if (!SurfaceUsable(dest) || !SurfaceUsable(source)) return true;
  // The ripple wraps inside the source rectangle as far as both surfaces
  // hold it (on every side), and writes only inside the destination
  // rectangle.
  const int64_t cutX = std::max<int64_t>({0, -int64_t{sourceRect.Left}, -int64_t{destRect.Left}});
  const int64_t cutY = std::max<int64_t>({0, -int64_t{sourceRect.Top}, -int64_t{destRect.Top}});
  const int64_t W = std::min<int64_t>({int64_t{sourceRect.Right} - sourceRect.Left,
                                       int64_t{source.width} - sourceRect.Left, int64_t{dest.width} - destRect.Left,
                                       int64_t{destRect.Right} - destRect.Left}) - cutX;
  const int64_t H = std::min<int64_t>({int64_t{sourceRect.Bottom} - sourceRect.Top,
                                       int64_t{source.height} - sourceRect.Top, int64_t{dest.height} - destRect.Top,
                                       int64_t{destRect.Bottom} - destRect.Top}) - cutY;
  if (W <= 0 || H <= 0) return true;
  const int64_t sl = sourceRect.Left + cutX, st = sourceRect.Top + cutY;
  const int64_t dl = destRect.Left + cutX, dt = destRect.Top + cutY;
  const int direction = RippleDirection();
  std::vector<int64_t> tables;
  try {
    tables.resize(static_cast<size_t>(W + H) * 2);
  } catch (const std::bad_alloc&) {
    return false;
  }
  int64_t* rowX = tables.data();
  int64_t* rowY = rowX + H;
  int64_t* colX = rowY + H;
  int64_t* colY = colX + W;
  const double pi = std::numbers::pi;
  const double dh = static_cast<double>(H), dw = static_cast<double>(W);
  for (int64_t i = 0; i < H; ++i) {
    const double tr = (direction & 2) ? pi * static_cast<double>(H - i) / dh : pi * static_cast<double>(i) / dh;
    rowX[i] = Fixed16(t.a * std::cos(t.c * (t.e + tr)));
    rowY[i] = Fixed16(t.f * std::cos(t.h * (t.m + tr)));
  }
  for (int64_t j = 0; j < W; ++j) {
    const double tc = (direction & 1) ? pi * static_cast<double>(W - j) / dw : pi * static_cast<double>(j) / dw;
    colX[j] = Fixed16(t.g * std::cos(t.l * (t.m + tc)));
    colY[j] = Fixed16(t.b * std::cos(t.d * (t.e + tc)));
  }
  // Only the rows that hold pixels in both surfaces. The source's rows
  // by wrapped index, null where the source surface holds none.
  const int64_t i0 = std::max<int64_t>(0, int64_t{dest.firstRow} - dt);
  const int64_t i1 = std::min<int64_t>(H, int64_t{dest.lastRow} - dt);
  std::vector<const uint8_t*> sourceRows;
  try {
    sourceRows.resize(static_cast<size_t>(H));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int64_t k = 0; k < H; ++k) {
    const int64_t row = st + k;
    sourceRows[static_cast<size_t>(k)] =
        row >= source.firstRow && row < source.lastRow ? source.rows[row] + sl * 4 : nullptr;
  }
  // Shifts of at most 2^30 pixels (every real ripple) take the 32-bit road.
  constexpr int64_t kNarrow = int64_t{1} << 45;
  const bool narrow = std::all_of(tables.begin(), tables.end(), [](int64_t v) { return v > -kNarrow && v < kNarrow; });
  if (narrow) {
    std::vector<int32_t> whole(static_cast<size_t>(2 * W));
    int32_t* shiftX = whole.data();
    int32_t* shiftY = shiftX + W;
    for (int64_t i = i0; i < i1; ++i) {
      uint8_t* d = dest.rows[dt + i] + dl * 4;
      const int64_t rx = rowX[i], ry = rowY[i];
      // Each column's shifts in whole pixels for this row, then the copy.
      for (int64_t j = 0; j < W; ++j) {
        shiftX[j] = static_cast<int32_t>((rx + colX[j]) >> 16);
        shiftY[j] = static_cast<int32_t>((colY[j] + ry) >> 16);
      }
      const int32_t w = static_cast<int32_t>(W), h = static_cast<int32_t>(H), row = static_cast<int32_t>(i);
      for (int32_t j = 0; j < w; ++j) {
        int32_t sx = j + shiftX[j], sy = row + shiftY[j];
        if (static_cast<uint32_t>(sx) >= static_cast<uint32_t>(w)) sx = static_cast<int32_t>(WrapNear(sx, w));
        if (static_cast<uint32_t>(sy) >= static_cast<uint32_t>(h)) sy = static_cast<int32_t>(WrapNear(sy, h));
        const uint8_t* from = sourceRows[static_cast<size_t>(sy)];
        if (from) std::memcpy(d + j * 4, from + sx * 4, 4);
      }
    }
    return true;
  }
  for (int64_t i = i0; i < i1; ++i) {
    uint8_t* d = dest.rows[dt + i] + dl * 4;
    const int64_t rx = rowX[i], ry = rowY[i];
    for (int64_t j = 0; j < W; ++j) {
      const int64_t sx = WrapNear(j + ((rx + colX[j]) >> 16), W);
      const int64_t sy = WrapNear(i + ((colY[j] + ry) >> 16), H);
      const uint8_t* from = sourceRows[static_cast<size_t>(sy)];
      if (from) std::memcpy(d + j * 4, from + sx * 4, 4);
    }
  }
  return true;
}

bool ScaleAreaAverage(const TBitmap& source, TBitmap& dest, double xScale, double yScale, Extent sourceSize,
                      Extent destSize) {
  if (source.PixelFormat() != TPixelFormat::pf32bit || dest.PixelFormat() != TPixelFormat::pf32bit) return false;
  const int sw = sourceSize.Width == -1 ? source.Width() : sourceSize.Width;
  const int sh = sourceSize.Height == -1 ? source.Height() : sourceSize.Height;
  if (sw <= 0 || sh <= 0) return false;
  double xs = xScale, ys = yScale;
  int64_t dw = destSize.Width, dh = destSize.Height;
  if (dw == -1) {
    if (!(xs > 0) || !std::isfinite(xs)) return false;
    dw = static_cast<int64_t>(std::min(sw * xs, 1e9));
  } else {
    xs = static_cast<double>(dw) / sw;
  }
  if (dh == -1) {
    if (!(ys > 0) || !std::isfinite(ys)) return false;
    dh = static_cast<int64_t>(std::min(sh * ys, 1e9));
  } else {
    ys = static_cast<double>(dh) / sh;
  }
  if (dw <= 0 || dh <= 0 || !(xs > 0) || !(ys > 0)) return false;
  auto whole = [](double v) { return static_cast<int64_t>(std::min(v, 1e12)); };
  const int64_t ex = whole(xs * 100), ey = whole(ys * 100);
  const int64_t gx = whole(100 / xs), gy = whole(100 / ys);
  dw = std::min<int64_t>({dw, 1024, dest.Width()});
  dh = std::min<int64_t>({dh, 1024, dest.Height()});
  const int64_t limitX = std::min(sw, source.Width()), limitY = std::min(sh, source.Height());
  for (int64_t y = 0; y < dh; ++y) {
    const int64_t sy0 = y * gy / 100, sy1 = ((y + 1) * gy + 99) / 100 - 1;
    uint8_t* out = dest.ScanLine(static_cast<int>(y));
    for (int64_t x = 0; x < dw; ++x) {
      const int64_t sx0 = x * gx / 100, sx1 = ((x + 1) * gx + 99) / 100 - 1;
      int64_t sum[3] = {0, 0, 0}, total = 0;
      for (int64_t sy = sy0; sy <= sy1 && sy < limitY; ++sy) {
        const int64_t wy = sy == sy1 ? 100 * (y + 1) - sy1 * ey : ey;
        const uint8_t* row = source.ScanLine(static_cast<int>(sy));
        for (int64_t sx = sx0; sx <= sx1 && sx < limitX; ++sx) {
          const int64_t wxy = (sx == sx1 ? 100 * (x + 1) - sx1 * ex : ex) * wy;
          sum[0] += wxy * row[sx * 4];
          sum[1] += wxy * row[sx * 4 + 1];
          sum[2] += wxy * row[sx * 4 + 2];
          total += wxy;
        }
      }
      if (total <= 0) continue;
      for (int k = 0; k < 3; ++k) out[x * 4 + k] = Clamp255(sum[k] / total);
    }
  }
  return true;
}

ColourFilterPreset GetColourFilterPreset(uint32_t number) {
  ColourFilterPreset p;
  switch (number) {
    case 1:
      p.mono = 1, p.mix = 1, p.red = 255, p.green = 240, p.blue = 215;
      break;
    case 2:
      p.mono = 0, p.mix = 1, p.red = 245, p.green = 235, p.blue = 212;
      break;
    default:
      p.mono = 1, p.mix = 0, p.red = 255, p.green = 255, p.blue = 255;
      break;
  }
  return p;
}

bool ApplyColourFilterPreset(TBitmap& bitmap, const TRect& rect, const ColourFilterPreset& preset) {
  if (bitmap.PixelFormat() != TPixelFormat::pf32bit) return false;
  if (preset.invert) {
    InvertImage(bitmap, rect, preset.contrast ? InvertMode::Stretched : InvertMode::Plain);
  } else if (preset.contrast) {
    StretchContrast(bitmap, rect);
  }
  const FilterFactors f{preset.red, preset.green, preset.blue};
  const FilterMix mix = preset.mix ? FilterMix::Mixed : FilterMix::Plain;
  return preset.mono ? ApplyMonoFilter(bitmap, rect, f, mix) : ApplyColourFilter(bitmap, rect, f, mix);
}

}  // namespace zuk
