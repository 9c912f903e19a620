#include "raster/filters.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

#include "raster/clip.h"
#include "raster/composite.h"
#include "raster/cpu.h"
#include "raster/kernels_scalar.h"
#include "raster/simd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// One pixel of each filter; the vector forms below give the same bytes.
inline void MonoPixel(uint8_t* p, FilterFactors factors, FilterMix mix) {
  const int B = p[0], G = p[1], R = p[2];
  const int luminance = 30 * R + 59 * G + 11 * B;
  const int64_t grey = mix == FilterMix::Mixed ? (luminance + 100 * ((R + G + B) / 3)) / 200 : luminance / 100;
  p[0] = Clamp255((grey * factors.Blue) >> 8);
  p[1] = Clamp255((grey * factors.Green) >> 8);
  p[2] = Clamp255((grey * factors.Red) >> 8);
}

inline void ColourPixel(uint8_t* p, FilterFactors factors, FilterMix mix) {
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
}

// Factors from 0 to 256 keep every product of a colour byte within 16 bits
// and every result within 255: the vector forms need no clamp then.
bool SixteenBitFactors(FilterFactors f) {
  auto in = [](int v) { return v >= 0 && v <= 256; };
  return in(f.Red) && in(f.Green) && in(f.Blue);
}

#if defined(__SSE2__)
// Eight pixels at a time as three planes of 16-bit lanes. The divisions of
// the formulas become high-half multiplies: for the value ranges here
// (luminance up to 25500, channel sums up to 765, mixed greys up to 51000)
// x / 100 = (x * 41944) >> 22, x / 3 = (x * 43691) >> 17 and
// x / 200 = ((x >> 3) * 41944) >> 20 exactly.
struct Planes {
  __m128i lo, hi;  // the pixels as loaded
  __m128i b, g, r;
};

inline __m128i Lanes16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }

inline Planes Split(const uint8_t* p) {
  Planes s;
  s.lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  s.hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i byte = _mm_set1_epi32(0xFF);
  s.b = _mm_packs_epi32(_mm_and_si128(s.lo, byte), _mm_and_si128(s.hi, byte));
  s.g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(s.lo, 8), byte), _mm_and_si128(_mm_srli_epi32(s.hi, 8), byte));
  s.r = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(s.lo, 16), byte), _mm_and_si128(_mm_srli_epi32(s.hi, 16), byte));
  return s;
}

// Stores the new colour planes (each lane at most 255) with the fourth
// bytes as they were.
inline void Join(uint8_t* p, const Planes& s, __m128i b, __m128i g, __m128i r) {
  const __m128i fourth = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i bg = _mm_or_si128(b, _mm_slli_epi16(g, 8));
  const __m128i lo = _mm_or_si128(_mm_unpacklo_epi16(bg, r), _mm_and_si128(s.lo, fourth));
  const __m128i hi = _mm_or_si128(_mm_unpackhi_epi16(bg, r), _mm_and_si128(s.hi, fourth));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), lo);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), hi);
}

inline __m128i MeanOf(const Planes& s) {
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(s.b, s.g), s.r);
  return _mm_srli_epi16(_mm_mulhi_epu16(sum, Lanes16(43691)), 1);
}

int MonoRowVector(uint8_t* p, int pixels, FilterFactors f, FilterMix mix) {
  const __m128i fb = Lanes16(f.Blue), fg = Lanes16(f.Green), fr = Lanes16(f.Red);
  const __m128i hundredth = Lanes16(41944);
  int i = 0;
  for (; i + 8 <= pixels; i += 8, p += 32) {
    const Planes s = Split(p);
    const __m128i luminance = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s.r, Lanes16(30)), _mm_mullo_epi16(s.g, Lanes16(59))),
                                            _mm_mullo_epi16(s.b, Lanes16(11)));
    __m128i grey;
    if (mix == FilterMix::Mixed) {
      const __m128i x = _mm_add_epi16(luminance, _mm_mullo_epi16(MeanOf(s), Lanes16(100)));
      grey = _mm_srli_epi16(_mm_mulhi_epu16(_mm_srli_epi16(x, 3), hundredth), 4);
    } else {
      grey = _mm_srli_epi16(_mm_mulhi_epu16(luminance, hundredth), 6);
    }
    Join(p, s, _mm_srli_epi16(_mm_mullo_epi16(grey, fb), 8), _mm_srli_epi16(_mm_mullo_epi16(grey, fg), 8),
         _mm_srli_epi16(_mm_mullo_epi16(grey, fr), 8));
  }
  return i;
}

int ColourRowVector(uint8_t* p, int pixels, FilterFactors f, FilterMix mix) {
  int i = 0;
  if (mix == FilterMix::Mixed) {
    // ((c + mean) * f) >> 9 = high half of (c + mean) * (f << 7).
    const __m128i fb = Lanes16(f.Blue << 7), fg = Lanes16(f.Green << 7), fr = Lanes16(f.Red << 7);
    for (; i + 8 <= pixels; i += 8, p += 32) {
      const Planes s = Split(p);
      const __m128i mean = MeanOf(s);
      Join(p, s, _mm_mulhi_epu16(_mm_add_epi16(s.b, mean), fb), _mm_mulhi_epu16(_mm_add_epi16(s.g, mean), fg),
           _mm_mulhi_epu16(_mm_add_epi16(s.r, mean), fr));
    }
  } else {
    const __m128i fb = Lanes16(f.Blue), fg = Lanes16(f.Green), fr = Lanes16(f.Red);
    for (; i + 8 <= pixels; i += 8, p += 32) {
      const Planes s = Split(p);
      Join(p, s, _mm_srli_epi16(_mm_mullo_epi16(s.b, fb), 8), _mm_srli_epi16(_mm_mullo_epi16(s.g, fg), 8),
           _mm_srli_epi16(_mm_mullo_epi16(s.r, fr), 8));
    }
  }
  return i;
}
#else
int MonoRowVector(uint8_t*, int, FilterFactors, FilterMix) { return 0; }
int ColourRowVector(uint8_t*, int, FilterFactors, FilterMix) { return 0; }
#endif

// Runs a row filter over the region: the vector form over the leading
// pixels of each row when the factors allow, the pixel form for the rest.
template <class Vector, class Pixel>
void FilterRows(TBitmap& bitmap, const TRect& c, FilterFactors factors, FilterMix mix, Vector vector, Pixel pixel) {
  if (c.IsEmpty()) return;
  const bool fast = SixteenBitFactors(factors);
  const int w = c.Right - c.Left;
  for (int y = c.Top; y < c.Bottom; ++y) {
    uint8_t* p = bitmap.ScanLine(y) + c.Left * 4;
    int x = fast ? vector(p, w, factors, mix) : 0;
    for (p += 4 * x; x < w; ++x, p += 4) pixel(p, factors, mix);
  }
}

}  // namespace

bool ApplyMonoFilter(TBitmap& bitmap, const TRect& rect, FilterFactors factors, FilterMix mix) {
  if (bitmap.PixelFormat() != TPixelFormat::pf32bit) return false;
  FilterRows(bitmap, Region(bitmap, rect), factors, mix, MonoRowVector, MonoPixel);
  return true;
}

bool ApplyColourFilter(TBitmap& bitmap, const TRect& rect, FilterFactors factors, FilterMix mix) {
  if (bitmap.PixelFormat() != TPixelFormat::pf32bit) return false;
  FilterRows(bitmap, Region(bitmap, rect), factors, mix, ColourRowVector, ColourPixel);
  return true;
}

namespace {

// The blur's kernels are sums of square boxes of ones: 6 is the 3 x 3 box
// plus the centre once more (10), the default the 5 x 5 box plus the centre
// (26), 7 the 7 x 7 box, the 5 x 5 box and the centre twice more (76). Each
// box is a running sum: per column over the rows of the window, kept as the
// window moves down, then per row across the columns. Every sum stays below
// 76 * 255, so 16-bit lanes hold it, and being the same integer as the
// direct sum of the taps it divides to the same byte.
constexpr int kMargin = 3;  // zero pixels on each side of the copied rows

struct BlurColumns {
  std::vector<uint16_t> outer, inner;  // column sums of the big and (kernel 7) the 5-row window
};

inline void AddRow(std::vector<uint16_t>& sums, const uint8_t* row, size_t lanes) {
  uint16_t* s = sums.data();
  for (size_t i = 0; i < lanes; ++i) s[i] = static_cast<uint16_t>(s[i] + row[i]);
}

inline void SubtractRow(std::vector<uint16_t>& sums, const uint8_t* row, size_t lanes) {
  uint16_t* s = sums.data();
  for (size_t i = 0; i < lanes; ++i) s[i] = static_cast<uint16_t>(s[i] - row[i]);
}

// One output row from the column sums and the unfiltered centre row.
template <int kRadius, int kDivisor, bool kInner>
void BlurOutputRow(uint8_t* out, const BlurColumns& columns, const uint8_t* centre, int w, uint16_t* scratch) {
  const size_t lanes = static_cast<size_t>(w) * 4;
  const uint16_t* o = columns.outer.data() + kMargin * 4;
  const uint16_t* n = kInner ? columns.inner.data() + kMargin * 4 : nullptr;
  const uint8_t* m = centre + kMargin * 4;
  constexpr int kCentre = kInner ? 2 : 1;
  for (size_t i = 0; i < lanes; ++i) {
    uint16_t sum = static_cast<uint16_t>(kCentre * m[i]);
    for (int d = -kRadius; d <= kRadius; ++d) sum = static_cast<uint16_t>(sum + o[static_cast<ptrdiff_t>(i) + 4 * d]);
    if constexpr (kInner) {
      for (int d = -2; d <= 2; ++d) sum = static_cast<uint16_t>(sum + n[static_cast<ptrdiff_t>(i) + 4 * d]);
    }
    scratch[i] = static_cast<uint16_t>(sum / kDivisor);
  }
  for (int x = 0; x < w; ++x) {
    out[4 * x] = static_cast<uint8_t>(scratch[4 * x]);
    out[4 * x + 1] = static_cast<uint8_t>(scratch[4 * x + 1]);
    out[4 * x + 2] = static_cast<uint8_t>(scratch[4 * x + 2]);
  }
}

template <int kRadius, int kDivisor, bool kInner>
bool BlurWith(TBitmap& bitmap, const TRect& c) {
  const int w = c.Right - c.Left, h = c.Bottom - c.Top;
  const size_t lanes = (static_cast<size_t>(w) + 2 * kMargin) * 4;
  std::vector<uint8_t> copy;
  BlurColumns columns;
  std::vector<uint16_t> scratch;
  try {
    copy.assign(lanes * static_cast<size_t>(h), 0);
    columns.outer.assign(lanes, 0);
    if (kInner) columns.inner.assign(lanes, 0);
    scratch.assign(static_cast<size_t>(w) * 4, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto row = [&](int y) { return copy.data() + static_cast<size_t>(y) * lanes; };
  for (int y = 0; y < h; ++y)
    std::memcpy(row(y) + kMargin * 4, bitmap.ScanLine(c.Top + y) + c.Left * 4, static_cast<size_t>(w) * 4);
  // Rows above the first and below the last count as zero.
  for (int y = 0; y < kRadius && y < h; ++y) AddRow(columns.outer, row(y), lanes);
  if (kInner) {
    for (int y = 0; y < 2 && y < h; ++y) AddRow(columns.inner, row(y), lanes);
  }
  for (int y = 0; y < h; ++y) {
    if (y + kRadius < h) AddRow(columns.outer, row(y + kRadius), lanes);
    if (kInner && y + 2 < h) AddRow(columns.inner, row(y + 2), lanes);
    BlurOutputRow<kRadius, kDivisor, kInner>(bitmap.ScanLine(c.Top + y) + c.Left * 4, columns, row(y), w,
                                             scratch.data());
    if (y - kRadius >= 0) SubtractRow(columns.outer, row(y - kRadius), lanes);
    if (kInner && y - 2 >= 0) SubtractRow(columns.inner, row(y - 2), lanes);
  }
  return true;
}

}  // namespace

bool BlurRegion(TBitmap& bitmap, const TRect& rect, int kernel) {
  if (bitmap.PixelFormat() != TPixelFormat::pf32bit) return false;
  const TRect c = Region(bitmap, rect);
  if (c.IsEmpty()) return true;
  if (kernel == 6) return BlurWith<1, 10, false>(bitmap, c);
  if (kernel == 7) return BlurWith<3, 76, true>(bitmap, c);
  return BlurWith<2, 26, false>(bitmap, c);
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

// True when the ripple's tables allow the 32-bit branch-free road: every
// term within +-2^30 (so a row and a column term add up inside 32 bits)
// and every shift smaller than the size it wraps in (so one add or
// subtract of the size wraps it).
bool RippleRunsWrapOnce(const std::vector<int64_t>& tables, int64_t W, int64_t H) {
  constexpr int64_t kLimit = int64_t{1} << 30;
  if (!std::all_of(tables.begin(), tables.end(), [](int64_t v) { return v > -kLimit && v < kLimit; })) return false;
  auto largest = [](const int64_t* v, int64_t n) {
    int64_t m = 0;
    for (int64_t k = 0; k < n; ++k) m = std::max(m, v[k] < 0 ? -v[k] : v[k]);
    return m;
  };
  const int64_t* rowX = tables.data();
  const int64_t* rowY = rowX + H;
  const int64_t* colX = rowY + H;
  const int64_t* colY = colX + W;
  // |(a + b) >> 16| is at most (|a| + |b|) / 65536 + 1.
  const int64_t shiftX = ((largest(rowX, H) + largest(colX, W)) >> 16) + 1;
  const int64_t shiftY = ((largest(rowY, H) + largest(colY, W)) >> 16) + 1;
  return shiftX < W && shiftY < H;
}

}  // namespace

namespace {

// What a ripple call works on: the rectangles cut to both surfaces, the
// 16.16 terms of every row and column, and the source's rows by wrapped
// index (null where the source surface holds none).
struct RipplePlan {
  int64_t W = 0, H = 0, dl = 0, dt = 0;
  // The destination rows i0..i1 - 1 of the rectangle hold pixels.
  int64_t i0 = 0, i1 = 0;
  std::vector<int64_t> tables;  // rowX[H], rowY[H], colX[W], colY[W]
  std::vector<const uint8_t*> sourceRows;
  const int64_t* rowX() const { return tables.data(); }
  const int64_t* rowY() const { return tables.data() + H; }
  const int64_t* colX() const { return tables.data() + 2 * H; }
  const int64_t* colY() const { return tables.data() + 2 * H + W; }
};

enum class PlanResult { kNothing, kFailed, kReady };

PlanResult MakeRipplePlan(const DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                          const TRect& sourceRect, const RippleTerms& t, RipplePlan& p) {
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
  if (W <= 0 || H <= 0) return PlanResult::kNothing;
  p.W = W;
  p.H = H;
  const int64_t sl = sourceRect.Left + cutX, st = sourceRect.Top + cutY;
  p.dl = destRect.Left + cutX;
  p.dt = destRect.Top + cutY;
  const int direction = RippleDirection();
  try {
    p.tables.resize(static_cast<size_t>(W + H) * 2);
    p.sourceRows.resize(static_cast<size_t>(H));
  } catch (const std::bad_alloc&) {
    return PlanResult::kFailed;
  }
  int64_t* rowX = p.tables.data();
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
  p.i0 = std::max<int64_t>(0, int64_t{dest.firstRow} - p.dt);
  p.i1 = std::min<int64_t>(H, int64_t{dest.lastRow} - p.dt);
  for (int64_t k = 0; k < H; ++k) {
    const int64_t row = st + k;
    p.sourceRows[static_cast<size_t>(k)] =
        row >= source.firstRow && row < source.lastRow ? source.rows[row] + sl * 4 : nullptr;
  }
  return PlanResult::kReady;
}

// Shifts of at most 2^30 pixels (every real ripple) take the 32-bit roads.
bool RippleIsNarrow(const RipplePlan& p) {
  constexpr int64_t kNarrow = int64_t{1} << 45;
  return std::all_of(p.tables.begin(), p.tables.end(), [](int64_t v) { return v > -kNarrow && v < kNarrow; });
}

// The branch-free road: every sum of a row and a column term fits in 32
// bits, no shift reaches past one size and every source row is there. It
// gives whole rows of the ripple into any buffer.
class FastRipple {
 public:
  // False when the plan does not allow it (or memory runs out).
  bool Prepare(const RipplePlan& p) {
    if (!RippleIsNarrow(p) || !RippleRunsWrapOnce(p.tables, p.W, p.H) ||
        !std::all_of(p.sourceRows.begin(), p.sourceRows.end(), [](const uint8_t* r) { return r != nullptr; }))
      return false;
    p_ = &p;
    const int64_t W = p.W, H = p.H;
    try {
      narrowTables_.resize(static_cast<size_t>(4 * W));
    } catch (const std::bad_alloc&) {
      return false;
    }
    cx_ = narrowTables_.data();
    cy_ = cx_ + W;
    fromX_ = cy_ + W;
    fromY_ = fromX_ + W;
    for (int64_t j = 0; j < W; ++j) {
      cx_[j] = static_cast<int32_t>(p.colX()[j]);
      cy_[j] = static_cast<int32_t>(p.colY()[j]);
    }
    auto span = [](const int64_t* v, int64_t n) {
      const auto [lo, hi] = std::minmax_element(v, v + n);
      return std::pair<int64_t, int64_t>{*lo, *hi};
    };
    const auto [rowXLo, rowXHi] = span(p.rowX(), H);
    const auto [rowYLo, rowYHi] = span(p.rowY(), H);
    const auto [colXLo, colXHi] = span(p.colX(), W);
    const auto [colYLo, colYHi] = span(p.colY(), W);
    // No shift reaches a whole pixel: each row is the source row as it is.
    calm_ = rowXLo + colXLo >= 0 && rowXHi + colXHi < 65536 && rowYLo + colYLo >= 0 && rowYHi + colYHi < 65536;
    // The vector kernels read each source pixel at its offset from the
    // first row, so the rows must lie one stride apart and every offset fit
    // in 32 bits.
    const std::vector<const uint8_t*>& rows = p.sourceRows;
    stride_ = H > 1 ? rows[1] - rows[0] : 0;
    evenRows_ = MmxAvailable() && (H - 1) * stride_ + W * 4 <= INT32_MAX && stride_ >= W * 4;
    for (int64_t k = 1; evenRows_ && k < H; ++k) evenRows_ = rows[static_cast<size_t>(k)] - rows[0] == k * stride_;
    return true;
  }

  // Row i of the rectangle, W pixels into `out`.
  void Row(int64_t i, uint8_t* out) {
    const RipplePlan& p = *p_;
    const size_t bytes = static_cast<size_t>(p.W) * 4;
    if (calm_) {
      std::memmove(out, p.sourceRows[static_cast<size_t>(i)], bytes);
      return;
    }
    const int32_t w = static_cast<int32_t>(p.W), h = static_cast<int32_t>(p.H), row = static_cast<int32_t>(i);
    const int32_t rx = static_cast<int32_t>(p.rowX()[i]), ry = static_cast<int32_t>(p.rowY()[i]);
    if (evenRows_) {
      Kernels().rippleRow(out, p.sourceRows[0], static_cast<int32_t>(stride_), row, rx, ry, cx_, cy_, w, h);
      return;
    }
    // Each row's source columns and rows for the whole row at once (without
    // branches, so the compiler runs them in vector registers), then a
    // plain gather.
    for (int32_t j = 0; j < w; ++j) {
      int32_t sx, sy;
      detail::RipplePlace(j, row, rx, ry, cx_, cy_, w, h, sx, sy);
      fromX_[j] = sx * 4;
      fromY_[j] = sy;
    }
    for (int32_t j = 0; j < w; ++j)
      std::memcpy(out + j * 4, p.sourceRows[static_cast<size_t>(fromY_[j])] + fromX_[j], 4);
  }

 private:
  const RipplePlan* p_ = nullptr;
  std::vector<int32_t> narrowTables_;
  int32_t *cx_ = nullptr, *cy_ = nullptr, *fromX_ = nullptr, *fromY_ = nullptr;
  int64_t stride_ = 0;
  bool calm_ = false, evenRows_ = false;
};

}  // namespace

bool RippleImage(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                 const TRect& sourceRect, const RippleTerms& t) {
  if (dest.bitsPerPixel != 32 || source.bitsPerPixel != 32) return false;
  if (!SurfaceUsable(dest) || !SurfaceUsable(source)) return true;
  RipplePlan p;
  const PlanResult planned = MakeRipplePlan(dest, destRect, source, sourceRect, t, p);
  if (planned != PlanResult::kReady) return planned == PlanResult::kNothing;
  const int64_t W = p.W, H = p.H, dl = p.dl, dt = p.dt, i0 = p.i0, i1 = p.i1;
  const int64_t* rowX = p.rowX();
  const int64_t* rowY = p.rowY();
  const int64_t* colX = p.colX();
  const int64_t* colY = p.colY();
  const std::vector<const uint8_t*>& sourceRows = p.sourceRows;
  FastRipple fast;
  if (fast.Prepare(p)) {
    for (int64_t i = i0; i < i1; ++i) fast.Row(i, dest.rows[dt + i] + dl * 4);
    return true;
  }
  if (RippleIsNarrow(p)) {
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

bool RippleImageOver(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& source,
                     const TRect& sourceRect, const RippleTerms& t) {
  if (dest.bitsPerPixel != 32 || source.bitsPerPixel != 32) return false;
  if (!SurfaceUsable(dest) || !SurfaceUsable(source)) return false;
  RipplePlan p;
  if (MakeRipplePlan(dest, destRect, source, sourceRect, t, p) != PlanResult::kReady) return false;
  // Only the whole destination rectangle, every row of it held.
  if (p.dl != destRect.Left || p.dt != destRect.Top || p.W != destRect.Width() || p.H != destRect.Height() ||
      p.i0 != 0 || p.i1 != p.H)
    return false;
  FastRipple fast;
  if (!fast.Prepare(p)) return false;
  std::vector<uint8_t> row;
  try {
    row.resize(static_cast<size_t>(p.W) * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int pixels = static_cast<int>(p.W);
  for (int64_t i = 0; i < p.H; ++i) {
    fast.Row(i, row.data());
    BlendRowBySourceAlpha(dest.rows[p.dt + i] + p.dl * 4, row.data(), pixels);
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
