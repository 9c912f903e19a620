#include "stage/morph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

#include "raster/blend_weights.h"
#include "raster/simd.h"
#include "raster/surface_ops.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "raster/sse2_over.h"
#endif

namespace zuk {
namespace {

using Wide = __int128;

// The most grid points one direction may hold: more than one point per
// pixel of the largest stage buys nothing and would make the mesh build
// take seconds; such a grid is refused like one that cannot be allocated.
constexpr int64_t kGridPointLimit = int64_t{1} << 20;

// Fraction bits along the quad scanner's edges and spans: the sampling
// kernels' places.
constexpr int kFix = kSamplePlaceBits;

std::array<uint8_t, 256> BuildCurve() {
  std::array<uint8_t, 256> c{};
  for (int p = 0; p < 128; ++p) {
    int v;
    if (p < 32) v = 255;
    else if (p < 80) v = 255 - (p - 31);
    else if (p < 119) v = 207 - 2 * (p - 79);
    else v = 128;
    c[static_cast<size_t>(p)] = static_cast<uint8_t>(v);
  }
  for (int p = 128; p < 256; ++p) c[static_cast<size_t>(p)] = static_cast<uint8_t>(255 - c[static_cast<size_t>(255 - p)]);
  return c;
}

int32_t ClampToInt(Wide v) {
  constexpr Wide lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(v, lo, hi));
}

int32_t TruncReal(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(v, lo, hi));
}

// trunc(base + numerator / det) exactly, as one division.
int32_t Affine(int64_t base, Wide numerator, Wide det) { return ClampToInt((Wide{base} * det + numerator) / det); }

bool Usable32(const DirectBmpControl& s) { return s.bitsPerPixel == 32 && SurfaceUsable(s); }

// One edge of a quad with the coordinates of N source quads, valid for
// rows y0 <= y < y1; everything in fixed point.
template <size_t N>
struct Edge {
  int64_t y0 = 0, y1 = 0;
  int64_t x0 = 0, x1 = 0;
  std::array<int64_t, N> u0{}, u1{}, v0{}, v1{};
  bool Spans(int64_t top, int64_t bottom) const { return y0 <= top && y1 >= bottom && y0 < y1; }
};

// An edge walked down row by row: each coordinate's trunc(d * k / dy) is
// kept as a quotient and remainder and stepped by additions: the values of
// the row, exactly, without a division per row.
template <size_t N>
struct EdgeWalker {
  struct Lane {
    int64_t base = 0, q = 0, r = 0, qs = 0, rs = 0;
    bool negative = false;
    void Start(int64_t from, int64_t to, int64_t k, int64_t dy) {
      base = from;
      const int64_t d = to - from;
      negative = d < 0;
      const int64_t a = negative ? -d : d;
      qs = a / dy;
      rs = a % dy;
      const Wide n = Wide{a} * k;
      q = static_cast<int64_t>(n / dy);
      r = static_cast<int64_t>(n % dy);
    }
    int64_t Value() const { return negative ? base - q : base + q; }
    void Step(int64_t dy) {
      q += qs;
      r += rs;
      if (r >= dy) {
        r -= dy;
        ++q;
      }
    }
  };
  int64_t dy;
  Lane x;
  std::array<Lane, N> u, v;
  EdgeWalker(const Edge<N>& e, int64_t y) : dy(e.y1 - e.y0) {
    const int64_t k = y - e.y0;
    x.Start(e.x0, e.x1, k, dy);
    for (size_t i = 0; i < N; ++i) {
      u[i].Start(e.u0[i], e.u1[i], k, dy);
      v[i].Start(e.v0[i], e.v1[i], k, dy);
    }
  }
  void Get(int64_t& xv, std::array<int64_t, N>& uv, std::array<int64_t, N>& vv) const {
    xv = x.Value();
    for (size_t i = 0; i < N; ++i) {
      uv[i] = u[i].Value();
      vv[i] = v[i].Value();
    }
  }
  void Step() {
    x.Step(dy);
    for (size_t i = 0; i < N; ++i) {
      u[i].Step(dy);
      v[i].Step(dy);
    }
  }
};

template <size_t N>
Edge<N> MakeEdge(const std::array<MorphPoint, 4>& tc, const std::array<std::array<MorphPoint, 4>, N>& sc, size_t a,
                 size_t b) {
  if (tc[a].y > tc[b].y) std::swap(a, b);
  Edge<N> e;
  e.y0 = tc[a].y;
  e.y1 = tc[b].y;
  e.x0 = int64_t{tc[a].x} << kFix;
  e.x1 = int64_t{tc[b].x} << kFix;
  for (size_t i = 0; i < N; ++i) {
    e.u0[i] = int64_t{sc[i][a].x} << kFix;
    e.u1[i] = int64_t{sc[i][b].x} << kFix;
    e.v0[i] = int64_t{sc[i][a].y} << kFix;
    e.v1[i] = int64_t{sc[i][b].y} << kFix;
  }
  return e;
}

bool Neighbours(int a, int b) { return a != b && a + b != 3; }

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The run of i in [0, n) for which lo <= start + step * i < hi.
struct IndexRun {
  int64_t first = 0, end = 0;
};
IndexRun LinearRun(int64_t start, int64_t step, int64_t lo, int64_t hi, int64_t n) {
  if (step == 0) return start >= lo && start < hi ? IndexRun{0, n} : IndexRun{};
  // Both ends inside (the usual case): the whole span, without a division.
  if (n > 0 && start >= lo && start < hi) {
    int64_t last;
    if (!__builtin_mul_overflow(step, n - 1, &last) && !__builtin_add_overflow(last, start, &last) && last >= lo &&
        last < hi)
      return IndexRun{0, n};
  }
  int64_t first, end;
  if (step > 0) {
    first = -FloorDiv(start - lo, step);         // ceil((lo - start) / step)
    end = -FloorDiv(start - hi, step);           // ceil((hi - start) / step)
  } else {
    first = FloorDiv(start - hi, -step) + 1;
    end = FloorDiv(start - lo, -step) + 1;
  }
  return IndexRun{std::clamp<int64_t>(first, 0, n), std::clamp<int64_t>(end, 0, n)};
}

// A source picture seen by the quad scanner: the run of a span's pixels whose
// source coordinates lie inside it, and those pixels. With an alpha plane
// the pixels take their fourth byte from it, and only the part of the
// picture the plane covers is inside.
struct SourceView {
  const DirectBmpControl* s;
  const DirectBmpControl* mask = nullptr;
  const MaskRowEnds* ends = nullptr;  // by row of the plane
  int64_t width, top, bottom;
  explicit SourceView(const DirectBmpControl& surface)
      : s(&surface), width(surface.width), top(surface.firstRow), bottom(surface.lastRow) {}
  SourceView(const DirectBmpControl& surface, const DirectBmpControl* alpha, const std::vector<MaskRowEnds>& rowEnds)
      : SourceView(surface) {
    if (!alpha) return;
    mask = alpha;
    ends = rowEnds.data();
    // The ends hold a row for every row the plane holds (none for a plane
    // that is not a usable 8-bit one).
    width = std::min<int64_t>(width, rowEnds.empty() ? 0 : alpha->width);
    top = std::max<int64_t>(top, alpha->firstRow);
    bottom = std::min<int64_t>(bottom, std::min<int64_t>(alpha->lastRow, static_cast<int64_t>(rowEnds.size())));
  }
  IndexRun Inside(int64_t u, int64_t du, int64_t v, int64_t dv, int64_t n) const {
    const IndexRun a = LinearRun(u, du, 0, width << kFix, n);
    const IndexRun b = LinearRun(v, dv, top << kFix, bottom << kFix, n);
    const IndexRun r{std::max(a.first, b.first), std::min(a.end, b.end)};
    return r.first < r.end ? r : IndexRun{};
  }
};

// The number of pixels from the one at vv on (at most `left`) whose source
// row is the row of vv: vv + dv * k stays in [row << kFix, (row + 1) <<
// kFix) for k below it.
int64_t PixelsOnRow(int64_t vv, int64_t dv, int64_t left) {
  const int64_t row = vv >> kFix;
  if (dv > 0) return std::min(left, (((row + 1) << kFix) - vv + dv - 1) / dv);
  if (dv < 0) return std::min(left, (vv - (row << kFix)) / -dv + 1);
  return left;
}

// Pixel x of a picture row with the alpha byte of its plane row.
inline uint32_t WithAlpha(const uint8_t* line, const uint8_t* alpha, int64_t x) {
  uint32_t px;
  std::memcpy(&px, line + x * 4, 4);
  return (px & 0xFFFFFFu) | uint32_t{alpha[x]} << 24;
}

// Fills out[i] for i in the run with the source pixels the span samples.
// The run is cut where the source row changes (rarely: a span runs along a
// row of the target, and a morph bends rows only a little), so each piece
// reads one row with a single step.
void SampleRun(const SourceView& in, int64_t u, int64_t du, int64_t v, int64_t dv, const IndexRun& run, uint32_t* out) {
  int64_t uu = u + du * run.first, vv = v + dv * run.first;
  const DirectBmpControl& s = *in.s;
  int64_t i = run.first;
  while (i < run.end) {
    const int64_t row = vv >> kFix;
    const int64_t count = PixelsOnRow(vv, dv, run.end - i);
    const uint8_t* line = s.rows[row];
    const int64_t end = i + count;
    if (in.mask) {
      const uint8_t* alpha = in.mask->rows[row];
      for (; i < end; ++i, uu += du) out[i] = WithAlpha(line, alpha, uu >> kFix);
    } else {
      for (; i < end; ++i, uu += du) std::memcpy(out + i, line + (uu >> kFix) * 4, 4);
    }
    vv += dv * count;
  }
}

// (a * w + b * (256 - w)) >> 8 for blue, green and red at once, the fourth
// byte 255: blue and red in the lanes of 0xFF00FF, green in 0xFF00, no lane
// reaching the next (each sum is at most 255 * 256).
inline uint32_t BlendPixel(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t rb = (((a & 0xFF00FFu) * w + (b & 0xFF00FFu) * (256 - w)) >> 8) & 0xFF00FFu;
  const uint32_t g = (((a & 0xFF00u) * w + (b & 0xFF00u) * (256 - w)) >> 8) & 0xFF00u;
  return rb | g | 0xFF000000u;
}

// d := the blend of s over d at the weight w for n pixels, the fourth byte
// 255, as SurfaceBlend does it.
// Four pixels at a time with SSE2: each byte widened to a 16-bit lane, where
// s * w + d * (256 - w) stays at most 255 * 256, so the 16-bit multiplies and
// the logical shift give the same bytes as BlendPixel.
void BlendRun(uint32_t* __restrict d, const uint32_t* __restrict s, int64_t n, int w) {
  const auto uw = static_cast<uint32_t>(w);
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i ws = _mm_set1_epi16(static_cast<short>(w)), wd = _mm_set1_epi16(static_cast<short>(256 - w));
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(S, zero), ws),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(D, zero), wd)), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(S, zero), ws),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(D, zero), wd)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
#endif
  for (; i < n; ++i) d[i] = BlendPixel(s[i], d[i], uw);
}

// s laid over d by its own alpha times the weight `opacityWeight` for n
// pixels, as SurfaceAlphaBlend does it: a pixel whose weight comes to 0 is
// left alone, a blended one gets the fourth byte 255.
//
// With SSE2, four pixels at a time: each pixel's weight t goes to its four
// 16-bit lanes. A pixel whose t is 0 comes out of the blend formula as it
// went in, so only the fourth byte needs the choice; four clear pixels are
// not stored at all.
void OverRun(uint32_t* __restrict d, const uint32_t* __restrict s, int64_t n, int opacityWeight) {
  const auto ow = static_cast<uint32_t>(opacityWeight);
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i owLanes = _mm_set1_epi32(opacityWeight);  // in the low half of each pixel
  for (; i + 4 <= n; i += 4) {
    const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i a = _mm_srli_epi32(S, 24);
    detail::OverFour(reinterpret_cast<uint8_t*>(d + i), S,
                     _mm_srli_epi32(_mm_madd_epi16(_mm_add_epi32(a, _mm_srli_epi32(a, 7)), owLanes), 8));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t a = s[i] >> 24;
    const uint32_t t = ((a + (a >> 7)) * ow) >> 8;  // w(alpha) * w(opacity) / 256
    if (t != 0) d[i] = BlendPixel(s[i], d[i], t);
  }
}

// The run's samples of a picture with an alpha plane laid over d by that
// alpha at the weight `w`, as SampleRun into a scratch row and OverRun of
// it would: on each source row only the pixels whose source lies between
// the plane row's clear ends are sampled (the others are clear and leave d
// as it is).
void OverMaskedRun(const SourceView& in, int64_t u, int64_t du, int64_t v, int64_t dv, const IndexRun& run,
                   uint32_t* d, int w) {
  const auto sampleOver = Kernels().sampleOverRow;
  int64_t uu = u + du * run.first, vv = v + dv * run.first;
  const DirectBmpControl& s = *in.s;
  const int width = static_cast<int>(in.width);
  int64_t i = run.first;
  while (i < run.end) {
    const int64_t row = vv >> kFix;
    const int64_t count = PixelsOnRow(vv, dv, run.end - i);
    const MaskRowEnds& e = in.ends[row];
    if (e.first < e.end) {
      const IndexRun part = LinearRun(uu, du, int64_t{e.first} << kFix, int64_t{e.end} << kFix, count);
      if (part.first < part.end)
        sampleOver(reinterpret_cast<uint8_t*>(d + i + part.first), s.rows[row], in.mask->rows[row], width,
                   uu + du * part.first, du, static_cast<int>(part.end - part.first), w);
    }
    i += count;
    uu += du * count;
    vv += dv * count;
  }
}

// Scans the target quad `tc` (corners 0 top left, 1 top right, 2 bottom
// left, 3 bottom right of a mesh cell) row by row in up to three bands,
// split at the second and third corners' rows, and calls
// span(y, from, n, u, du, v, dv) for each row's run of n target pixels from
// `from` inside `limits` (the target's usable rows), with the fixed-point
// coordinates of each of the N source quads at its first pixel and their
// steps per pixel. A quad folded so that its second-highest corner is not an
// edge neighbour of the highest is left out.
template <size_t N, typename Span>
void ScanQuad(const std::array<MorphPoint, 4>& tc, const std::array<std::array<MorphPoint, 4>, N>& sc,
              const TRect& limits, Span&& span) {
  std::array<int, 4> order{0, 1, 2, 3};
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const MorphPoint& pa = tc[static_cast<size_t>(a)];
    const MorphPoint& pb = tc[static_cast<size_t>(b)];
    return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
  });
  if (!Neighbours(order[0], order[1])) return;
  // The outline 0-1-3-2.
  const std::array<Edge<N>, 4> edges{MakeEdge<N>(tc, sc, 0, 1), MakeEdge<N>(tc, sc, 1, 3), MakeEdge<N>(tc, sc, 3, 2),
                                     MakeEdge<N>(tc, sc, 2, 0)};
  for (size_t band = 0; band < 3; ++band) {
    const int64_t top = tc[static_cast<size_t>(order[band])].y;
    const int64_t bottom = tc[static_cast<size_t>(order[band + 1])].y;
    if (top >= bottom) continue;
    const Edge<N>* pair[2] = {nullptr, nullptr};
    int found = 0;
    for (const Edge<N>& e : edges)
      if (e.Spans(top, bottom) && found < 2) pair[found++] = &e;
    if (found != 2) continue;
    const int64_t y0 = std::max<int64_t>(top, limits.Top), y1 = std::min<int64_t>(bottom, limits.Bottom);
    if (y0 >= y1) continue;
    EdgeWalker<N> wa(*pair[0], y0), wb(*pair[1], y0);
    for (int64_t y = y0; y < y1; ++y, wa.Step(), wb.Step()) {
      int64_t xa, xb;
      std::array<int64_t, N> ua, va, ub, vb;
      wa.Get(xa, ua, va);
      wb.Get(xb, ub, vb);
      if (xb < xa) {
        std::swap(xa, xb);
        std::swap(ua, ub);
        std::swap(va, vb);
      }
      const int64_t left = xa >> kFix, width = (xb >> kFix) - left;
      if (width <= 0) continue;
      const int64_t from = std::max<int64_t>(left, limits.Left), to = std::min<int64_t>(left + width, limits.Right);
      if (from >= to) continue;
      std::array<int64_t, N> du, dv, u, v;
      for (size_t i = 0; i < N; ++i) {
        du[i] = (ub[i] - ua[i]) / width;
        dv[i] = (vb[i] - va[i]) / width;
        u[i] = ua[i] + du[i] * (from - left);
        v[i] = va[i] + dv[i] * (from - left);
      }
      span(y, from, to - from, u, du, v, dv);
    }
  }
}

// The target pixels a quad may write: inside the clip and the target.
TRect TargetLimits(const DirectBmpControl& target, const TRect& clip) {
  return TRect{std::max(clip.Left, 0), std::max(clip.Top, target.firstRow), std::min(clip.Right, target.width),
               std::min(clip.Bottom, target.lastRow)};
}

}  // namespace

const std::array<uint8_t, 256>& MorphEasingCurve() {
  static const std::array<uint8_t, 256> curve = BuildCurve();
  return curve;
}

// --- WarpPoint ----------------------------------------------------------------

MorphPoint WarpPoint(const CMorpherCalc& c, int32_t x, int32_t y) {
  const MorphPoint self{x, y};
  const int64_t r2 = int64_t{c.radius} * c.radius;
  const uint32_t count = std::min<uint32_t>(c.pairCount, kMorphPairLimit);
  // The five nearest keys, nearest first; a later pair passes an earlier
  // one only when strictly nearer.
  std::array<int, 5> near{};
  std::array<int64_t, 5> dist{};
  int n = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const int64_t dx = int64_t{c.keyX[i]} - x, dy = int64_t{c.keyY[i]} - y;
    const int64_t d = dx * dx + dy * dy;
    if (c.radiusLimit && d > 2 * r2) continue;
    int pos = n;
    while (pos > 0 && d < dist[static_cast<size_t>(pos - 1)]) --pos;
    if (pos >= 5) continue;
    for (int j = std::min(n, 4); j > pos; --j) {
      near[static_cast<size_t>(j)] = near[static_cast<size_t>(j - 1)];
      dist[static_cast<size_t>(j)] = dist[static_cast<size_t>(j - 1)];
    }
    near[static_cast<size_t>(pos)] = static_cast<int>(i);
    dist[static_cast<size_t>(pos)] = d;
    n = std::min(n + 1, 5);
  }
  if (n < 3) return self;
  if (c.radiusLimit && dist[0] > r2) return self;

  const size_t p0 = static_cast<size_t>(near[0]), p1 = static_cast<size_t>(near[1]);
  int64_t dx1 = int64_t{c.keyX[p1]} - c.keyX[p0], dy1 = int64_t{c.keyY[p1]} - c.keyY[p0];
  size_t p2 = 0;
  int64_t dx2 = 0, dy2 = 0;
  Wide det = 0;
  for (int k = 2; k < n && det == 0; ++k) {
    p2 = static_cast<size_t>(near[static_cast<size_t>(k)]);
    dx2 = int64_t{c.keyX[p2]} - c.keyX[p0];
    dy2 = int64_t{c.keyY[p2]} - c.keyY[p0];
    det = Wide{dx1} * dy2 - Wide{dx2} * dy1;
  }
  if (det == 0) return self;

  const int64_t u = int64_t{x} - c.keyX[p0], v = int64_t{y} - c.keyY[p0];
  const int64_t m0x = c.mappedX[p0], m0y = c.mappedY[p0];
  int64_t m1x = c.mappedX[p1], m1y = c.mappedY[p1], m2x = c.mappedX[p2], m2y = c.mappedY[p2];
  if (c.falloff) {
    // Edges longer than the radius are shortened toward P0, their mapped
    // ends pulled in by the same factor; the determinant stays.
    auto shorten = [&](int64_t& dx, int64_t& dy, int64_t& mx, int64_t& my) {
      const int64_t len2 = dx * dx + dy * dy;
      if (len2 <= r2) return;
      const double f = static_cast<double>(r2) / static_cast<double>(len2);
      mx = TruncReal(static_cast<double>(m0x) + static_cast<double>(mx - m0x) * f);
      my = TruncReal(static_cast<double>(m0y) + static_cast<double>(my - m0y) * f);
      dx = TruncReal(static_cast<double>(dx) * f);
      dy = TruncReal(static_cast<double>(dy) * f);
    };
    shorten(dx1, dy1, m1x, m1y);
    shorten(dx2, dy2, m2x, m2y);
  }
  // alpha = (dy2 u - dx2 v) / det, beta = (dx1 v - dy1 u) / det.
  const Wide na = Wide{dy2} * u - Wide{dx2} * v;
  const Wide nb = Wide{dx1} * v - Wide{dy1} * u;
  return MorphPoint{Affine(m0x, Wide{m1x - m0x} * na + Wide{m2x - m0x} * nb, det),
                    Affine(m0y, Wide{m1y - m0y} * na + Wide{m2y - m0y} * nb, det)};
}

// --- CMorpher -------------------------------------------------------------------

bool CMorpher::SetupGrid(int32_t width, int32_t height, int32_t columns, int32_t rows) {
  FreeGrid();
  if (columns < 1 || rows < 1 || width < 1 || height < 1) return false;
  // A grid finer than the pixels only repeats points: on the regular mesh
  // its quads between equal points are empty and the others are those of
  // the one-pixel grid, so that grid is built instead.
  columns = std::min(columns, std::max(width - 1, 1));
  rows = std::min(rows, std::max(height - 1, 1));
  const int64_t points = (int64_t{columns} + 2) * (int64_t{rows} + 1);
  if (points > kGridPointLimit) return false;
  try {
    grid_.assign(static_cast<size_t>(points), MorphPoint{});
    warped_.assign(static_cast<size_t>(points), MorphPoint{});
  } catch (const std::bad_alloc&) {
    FreeGrid();
    return false;
  }
  columns_ = calc_.columns = columns;
  rows_ = calc_.rows = rows;
  width_ = calc_.width = width;
  height_ = calc_.height = height;
  calc_.cellWidth = width / columns;
  calc_.cellHeight = height / rows;
  calc_.radius = static_cast<int32_t>(
      std::sqrt(static_cast<double>(calc_.cellWidth) * calc_.cellWidth + static_cast<double>(calc_.cellHeight) * calc_.cellHeight));
  return true;
}

void CMorpher::FreeGrid() {
  std::vector<MorphPoint>().swap(grid_);
  std::vector<MorphPoint>().swap(warped_);
  columns_ = rows_ = 0;
}

bool CMorpher::AddPair(int32_t keyX, int32_t keyY, int32_t mappedX, int32_t mappedY) {
  if (calc_.pairCount >= kMorphPairLimit) return false;
  const size_t i = calc_.pairCount++;
  calc_.keyX[i] = keyX;
  calc_.keyY[i] = keyY;
  calc_.mappedX[i] = mappedX;
  calc_.mappedY[i] = mappedY;
  return true;
}

bool CMorpher::AddPairForward(int32_t sx, int32_t sy, int32_t dx, int32_t dy) { return AddPair(dx, dy, sx, sy); }
bool CMorpher::AddPairBackward(int32_t sx, int32_t sy, int32_t dx, int32_t dy) { return AddPair(sx, sy, dx, dy); }

void CMorpher::ClearCalc() {
  calc_.pairCount = 0;
  calc_.keyX.fill(0);
  calc_.keyY.fill(0);
  calc_.mappedX.fill(0);
  calc_.mappedY.fill(0);
}

void CMorpher::BuildWarpedGrid(bool staggered, bool radiusLimit, bool falloff) {
  calc_.radiusLimit = radiusLimit ? 1 : 0;
  calc_.falloff = falloff ? 1 : 0;
  staggered_ = staggered;
  if (!HasGrid()) return;
  const int64_t w1 = width_ - 1, h1 = height_ - 1;
  const int32_t stride = rowStride();
  const double b = static_cast<double>(w1 / columns_);
  for (int32_t r = 0; r <= rows_; ++r) {
    const auto gy = static_cast<int32_t>(h1 * r / rows_);
    for (int32_t k = 0; k < stride; ++k) {
      int32_t gx;
      if (!staggered) {
        gx = static_cast<int32_t>(w1 * k / columns_);
      } else if (k == 0) {
        gx = 0;
      } else if (k == stride - 1) {
        gx = static_cast<int32_t>(w1);
      } else {
        const double shift = (r + k) % 2 != 0 ? 2.0 : 1.0;
        gx = TruncReal(k * b - b / 3.0 * shift);
      }
      const size_t i = static_cast<size_t>(r) * static_cast<size_t>(stride) + static_cast<size_t>(k);
      grid_[i] = MorphPoint{gx, gy};
      warped_[i] = WarpPoint(calc_, gx, gy);
    }
  }
}

// --- The quad scanner -------------------------------------------------------------

namespace {

void MapQuad(DirectBmpControl& target, const SourceView& in, const std::array<MorphPoint, 4>& sc, const TRect& clip,
             const std::array<MorphPoint, 4>& tc) {
  const TRect limits = TargetLimits(target, clip);
  if (limits.IsEmpty()) return;
  using Lanes = std::array<int64_t, 1>;
  ScanQuad<1>(tc, {sc}, limits,
              [&](int64_t y, int64_t from, int64_t n, const Lanes& u, const Lanes& du, const Lanes& v, const Lanes& dv) {
                const IndexRun run = in.Inside(u[0], du[0], v[0], dv[0], n);
                SampleRun(in, u[0], du[0], v[0], dv[0], run, reinterpret_cast<uint32_t*>(target.rows[y]) + from);
              });
}

// Mesh point i's source corner at a (0 warped .. 256 the grid point).
MorphPoint MeshCorner(const CMorpher& m, size_t i, int a) {
  const int64_t wa = 256 - a;
  const MorphPoint& w = m.warped()[i];
  const MorphPoint& g = m.grid()[i];
  return MorphPoint{static_cast<int32_t>((wa * w.x + int64_t{a} * g.x) >> 8),
                    static_cast<int32_t>((wa * w.y + int64_t{a} * g.y) >> 8)};
}

void WarpMesh(DirectBmpControl& target, const SourceView& in, const CMorpher& m, int a, const TRect& clip) {
  if (!m.HasGrid() || !Usable32(target) || !Usable32(*in.s)) return;
  a = std::clamp(a, 0, 256);
  const auto& grid = m.grid();
  const size_t stride = static_cast<size_t>(m.rowStride());
  const size_t quads = stride - 1;
  auto corner = [&](size_t i) { return MeshCorner(m, i, a); };
  for (size_t r = 0; r < static_cast<size_t>(m.rows()); ++r) {
    for (size_t c = 0; c < quads; ++c) {
      const size_t i0 = r * stride + c, i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
      MapQuad(target, in, {corner(i0), corner(i1), corner(i2), corner(i3)}, clip, {grid[i0], grid[i1], grid[i2], grid[i3]});
    }
  }
}

// The columns of a row of an 8-bit plane outside which it is clear.
MaskRowEnds SetEnds(const uint8_t* r, int64_t n) {
  int64_t first = 0;
  uint64_t word;
#if defined(__SSE2__)
  // Sixteen bytes at a time from each end first.
  const __m128i zero = _mm_setzero_si128();
  auto clear16 = [&](int64_t at) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + at)), zero)) == 0xFFFF;
  };
  while (first + 16 <= n && clear16(first)) first += 16;
#endif
  for (; first + 8 <= n; first += 8) {
    std::memcpy(&word, r + first, 8);
    if (word != 0) break;
  }
  while (first < n && r[first] == 0) ++first;
  int64_t end = n;
#if defined(__SSE2__)
  while (end - 16 >= first && clear16(end - 16)) end -= 16;
#endif
  for (; end - 8 >= first; end -= 8) {
    std::memcpy(&word, r + end - 8, 8);
    if (word != 0) break;
  }
  while (end > first && r[end - 1] == 0) --end;
  return first < end ? MaskRowEnds{static_cast<int32_t>(first), static_cast<int32_t>(end)} : MaskRowEnds{};
}

}  // namespace

void MapTexturedQuad(DirectBmpControl& target, const DirectBmpControl& source, const std::array<MorphPoint, 4>& sc,
                     const TRect& clip, const std::array<MorphPoint, 4>& tc) {
  if (!Usable32(target) || !Usable32(source)) return;
  MapQuad(target, SourceView(source), sc, clip, tc);
}

// --- CDrawMorph -------------------------------------------------------------------

void CDrawMorph::AddMorphPair(int32_t sx, int32_t sy, int32_t dx, int32_t dy) {
  forward_.AddPairForward(sx, sy, dx, dy);
  backward_.AddPairBackward(sx, sy, dx, dy);
}

bool CDrawMorph::SetupMorphGrids(int32_t width, int32_t height, int32_t columns, int32_t rows) {
  const bool ok = forward_.SetupGrid(width, height, columns, rows) && backward_.SetupGrid(width, height, columns, rows);
  if (!ok) {
    forward_.FreeGrid();
    backward_.FreeGrid();
  }
  if (!clipSet_) SetClip(TRect{0, 0, width, height});
  return ok;
}

void CDrawMorph::SetMorphParameters(bool radiusLimit, bool falloff, int32_t radius) {
  for (CMorpher* m : {&forward_, &backward_}) {
    if (radius != 0) m->calc().radius = radius;
    m->BuildWarpedGrid(staggered_, radiusLimit, falloff);
  }
}

void CDrawMorph::ClearCalcs() {
  forward_.ClearCalc();
  backward_.ClearCalc();
}

void CDrawMorph::SetBackground(DirectBmpControl* background, const TRect& dest, const TRect& source,
                               const TRect& blend) {
  background_ = background;
  backgroundDest_ = dest;
  backgroundSource_ = source;
  blendRect_ = blend;
}

void CDrawMorph::SetPictureMask(const DirectBmpControl* mask) {
  pictureMask_ = mask;
  maskEnds_.clear();
  if (!mask || mask->bitsPerPixel != 8 || !SurfaceUsable(*mask)) return;
  maskEnds_.assign(static_cast<size_t>(mask->lastRow), MaskRowEnds{});
  for (int32_t y = mask->firstRow; y < mask->lastRow; ++y)
    maskEnds_[static_cast<size_t>(y)] = SetEnds(mask->rows[y], mask->width);
}

void CDrawMorph::DrawWarpedMesh(DirectBmpControl& target, const DirectBmpControl& source, const CMorpher& m, int a) {
  WarpMesh(target, SourceView(source), m, a, clip_);
}

void CDrawMorph::LayPictureByMask(DirectBmpControl& stage, const TRect& rect, const DirectBmpControl& picture,
                                  int weight) {
  if (!Usable32(stage) || !Usable32(picture)) return;
  const SourceView in(picture, pictureMask_, maskEnds_);
  const int64_t left = std::max(rect.Left, 0), right = std::min<int64_t>({rect.Right, stage.width, in.width});
  const int64_t top = std::max<int64_t>({rect.Top, stage.firstRow, in.top});
  const int64_t bottom = std::min<int64_t>({rect.Bottom, stage.lastRow, in.bottom});
  if (left >= right) return;
  const auto sampleOver = Kernels().sampleOverRow;
  for (int64_t y = top; y < bottom; ++y) {
    const MaskRowEnds& e = in.ends[y];
    const int64_t from = std::max<int64_t>(left, e.first), to = std::min<int64_t>(right, e.end);
    if (from >= to) continue;
    sampleOver(stage.rows[y] + from * 4, picture.rows[y], pictureMask_->rows[y], static_cast<int>(in.width),
               from << kFix, int64_t{1} << kFix, static_cast<int>(to - from), weight);
  }
}

template <typename Span, typename Band>
void CDrawMorph::ScanBothMeshes(const DirectBmpControl& target, int p, Span&& span, Band&& band) {
  const TRect limits = TargetLimits(target, clip_);
  const auto& grid = forward_.grid();
  const size_t stride = static_cast<size_t>(forward_.rowStride());
  for (size_t r = 0; r < static_cast<size_t>(forward_.rows()); ++r) {
    band(grid[r * stride].y, grid[(r + 1) * stride].y);
    for (size_t c = 0; c + 1 < stride && !limits.IsEmpty(); ++c) {
      const size_t i0 = r * stride + c, i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
      const std::array<std::array<MorphPoint, 4>, 2> sources{
          std::array<MorphPoint, 4>{MeshCorner(forward_, i0, 256 - p), MeshCorner(forward_, i1, 256 - p),
                                    MeshCorner(forward_, i2, 256 - p), MeshCorner(forward_, i3, 256 - p)},
          std::array<MorphPoint, 4>{MeshCorner(backward_, i0, p), MeshCorner(backward_, i1, p),
                                    MeshCorner(backward_, i2, p), MeshCorner(backward_, i3, p)}};
      ScanQuad<2>({grid[i0], grid[i1], grid[i2], grid[i3]}, sources, limits, span);
    }
  }
}

bool CDrawMorph::MeshesShareTheirGrid() const {
  return forward_.HasGrid() && backward_.HasGrid() && forward_.rows() == backward_.rows() &&
         forward_.rowStride() == backward_.rowStride() && forward_.grid() == backward_.grid();
}

void CDrawMorph::DrawMorphFrame(DirectBmpControl& stage, const DirectBmpControl& oldPicture,
                                const DirectBmpControl& newPicture, DirectBmpControl& work, int p) {
  if (p <= 0) {
    SurfaceCopy(stage, clip_, oldPicture, clip_);
    return;
  }
  if (p >= 256) {
    SurfaceCopy(stage, clip_, newPicture, clip_);
    return;
  }
  const uint8_t weight = MorphEasingCurve()[static_cast<size_t>(p)];
  if (!MeshesShareTheirGrid() || !Usable32(stage) || !Usable32(oldPicture) || !Usable32(newPicture) ||
      !Usable32(work) || work.width < stage.width || work.firstRow > stage.firstRow || work.lastRow < stage.lastRow) {
    DrawWarpedMesh(work, oldPicture, forward_, 256 - p);
    DrawWarpedMesh(stage, newPicture, backward_, p);
    SurfaceBlend(stage, clip_, work, Opacity(weight), clip_);
    return;
  }
  // Both meshes draw onto the same grid, which tiles the stage: one scan
  // warps both pictures and blends them, pixel for pixel as the old picture's
  // mesh into the work picture, the new one's onto the stage and the blend of
  // the two would. A sample outside its picture keeps what the work picture
  // (the old side) or the stage (the new side) held.
  const SourceView oldIn(oldPicture), newIn(newPicture);
  const int w = BlendWeight(weight);
  const auto sampleBlend = Kernels().sampleBlendRows;
  using Lanes = std::array<int64_t, 2>;
  ScanBothMeshes(stage, p, [&](int64_t y, int64_t from, int64_t n, const Lanes& u, const Lanes& du, const Lanes& v,
                               const Lanes& dv) {
    uint32_t* o = reinterpret_cast<uint32_t*>(work.rows[y]) + from;
    uint32_t* d = reinterpret_cast<uint32_t*>(stage.rows[y]) + from;
    const IndexRun oldRun = oldIn.Inside(u[0], du[0], v[0], dv[0], n);
    const IndexRun newRun = newIn.Inside(u[1], du[1], v[1], dv[1], n);
    if (o != d && oldRun.first == 0 && oldRun.end == n && newRun.first == 0 && newRun.end == n &&
        PixelsOnRow(v[0], dv[0], n) == n && PixelsOnRow(v[1], dv[1], n) == n) {
      sampleBlend(reinterpret_cast<uint8_t*>(o), reinterpret_cast<uint8_t*>(d), oldPicture.rows[v[0] >> kFix],
                  oldPicture.width, u[0], du[0], newPicture.rows[v[1] >> kFix], newPicture.width, u[1], du[1],
                  static_cast<int>(n), w);
      return;
    }
    SampleRun(oldIn, u[0], du[0], v[0], dv[0], oldRun, o);
    // At the weight 256 the blend gives every pixel the work picture's.
    if (w != 256) SampleRun(newIn, u[1], du[1], v[1], dv[1], newRun, d);
    if (w == 0) return;  // the blend leaves the new picture as it is
    BlendRun(d, o, n, w);
  }, [](int64_t, int64_t) {});
  // What no quad covers (the last column and row of the mesh) is blended as
  // the whole clip would be.
  const size_t stride = static_cast<size_t>(forward_.rowStride());
  const MorphPoint& last = forward_.grid()[static_cast<size_t>(forward_.rows()) * stride + stride - 1];
  const TRect covered{0, 0, last.x, last.y};
  for (const TRect& rest : {TRect{covered.Right, clip_.Top, clip_.Right, clip_.Bottom},
                            TRect{clip_.Left, covered.Bottom, covered.Right, clip_.Bottom}}) {
    if (!rest.IsEmpty()) SurfaceBlend(stage, rest, work, Opacity(weight), rest);
  }
}

void CDrawMorph::DrawMorphFrameOverBackground(DirectBmpControl& stage, const DirectBmpControl& oldPicture,
                                              const DirectBmpControl& newPicture, DirectBmpControl& work, int p) {
  const TRect& blend = blendRect_;
  const bool scan = p > 0 && p < 256 && MeshesShareTheirGrid() && Usable32(stage) && Usable32(oldPicture) &&
                    Usable32(newPicture) && blend == clip_;
  if (scan && background_ && backgroundSource_ == backgroundDest_) {
    // The background is copied one band of mesh rows at a time, just before
    // the quads of that band blend over it: each row still holds the
    // background before anything is laid on it, as after one copy of the
    // whole, and the band is still in the cache when the blends read it.
    const TRect& d = backgroundDest_;
    auto copyRows = [&](int64_t top, int64_t bottom) {
      const TRect rows{d.Left, static_cast<int32_t>(std::max<int64_t>(top, d.Top)), d.Right,
                       static_cast<int32_t>(std::min<int64_t>(bottom, d.Bottom))};
      if (!rows.IsEmpty()) SurfaceCopy(stage, rows, *background_, rows);
    };
    const auto& grid = forward_.grid();
    const size_t stride = static_cast<size_t>(forward_.rowStride());
    const int64_t first = grid.front().y, last = grid[static_cast<size_t>(forward_.rows()) * stride].y;
    copyRows(d.Top, first);
    ScanBlendsOverStage(stage, oldPicture, newPicture, p, copyRows);
    copyRows(std::max(first, last), d.Bottom);
    return;
  }
  if (background_) {
    const TRect& d = backgroundDest_;
    if (backgroundSource_ != d) {
      const TRect& s = clip_;
      for (const TRect& m : {TRect{s.Left, s.Top, s.Right, d.Top}, TRect{s.Left, d.Bottom, s.Right, s.Bottom},
                             TRect{s.Left, d.Top, d.Left, d.Bottom}, TRect{d.Right, d.Top, s.Right, d.Bottom}}) {
        if (!m.IsEmpty()) SurfaceFillRectColour(stage, m, PixelValue{0});
      }
    }
    SurfaceCopy(stage, d, *background_, backgroundSource_);
  }
  if (p <= 0 || p >= 256) {
    const DirectBmpControl& picture = p <= 0 ? oldPicture : newPicture;
    if (pictureMask_) LayPictureByMask(stage, blend, picture, BlendWeight(255));
    else SurfaceAlphaBlend(stage, blend, picture, blend, AlphaWeights::Normal, Opacity(255));
    return;
  }
  const uint8_t weight = MorphEasingCurve()[static_cast<size_t>(p)];
  if (!MeshesShareTheirGrid() || !Usable32(stage) || !Usable32(oldPicture) || !Usable32(newPicture) || blend != clip_) {
    SurfaceFillBytes(work, 0, clip_);
    WarpMesh(work, SourceView(oldPicture, pictureMask_, maskEnds_), forward_, 256 - p, clip_);
    SurfaceAlphaBlend(stage, blend, work, blend, AlphaWeights::Normal, Opacity(weight));
    SurfaceFillBytes(work, 0, clip_);
    WarpMesh(work, SourceView(newPicture, pictureMask_, maskEnds_), backward_, p, clip_);
    SurfaceAlphaBlend(stage, blend, work, blend, AlphaWeights::Normal, Opacity(static_cast<uint8_t>(255 - weight)));
    return;
  }
  ScanBlendsOverStage(stage, oldPicture, newPicture, p, [](int64_t, int64_t) {});
}

template <typename Band>
void CDrawMorph::ScanBlendsOverStage(DirectBmpControl& stage, const DirectBmpControl& oldPicture,
                                     const DirectBmpControl& newPicture, int p, Band&& band) {
  // One scan for both pictures, each laid over the stage by its own alpha
  // at its curve weight, as the two passes through a cleared work picture
  // would (a sample outside its picture is a transparent pixel).
  const uint8_t weight = MorphEasingCurve()[static_cast<size_t>(p)];
  const SourceView oldIn(oldPicture, pictureMask_, maskEnds_), newIn(newPicture, pictureMask_, maskEnds_);
  const int oldWeight = BlendWeight(weight), newWeight = BlendWeight(static_cast<uint8_t>(255 - weight));
  using Lanes = std::array<int64_t, 2>;
  ScanBothMeshes(
      stage, p,
      [&](int64_t y, int64_t from, int64_t n, const Lanes& u, const Lanes& du, const Lanes& v, const Lanes& dv) {
        uint32_t* d = reinterpret_cast<uint32_t*>(stage.rows[y]) + from;
        if (static_cast<size_t>(n) > scratch_.size()) scratch_.resize(static_cast<size_t>(n));
        for (size_t k = 0; k < 2; ++k) {
          // At the weight 0 a picture leaves the stage as it is.
          const int w = k == 0 ? oldWeight : newWeight;
          if (w == 0) continue;
          const SourceView& in = k == 0 ? oldIn : newIn;
          const IndexRun run = in.Inside(u[k], du[k], v[k], dv[k], n);
          if (in.mask) {
            OverMaskedRun(in, u[k], du[k], v[k], dv[k], run, d, w);
            continue;
          }
          SampleRun(in, u[k], du[k], v[k], dv[k], run, scratch_.data());
          OverRun(d + run.first, scratch_.data() + run.first, run.end - run.first, w);
        }
      },
      band);
}

// --- The script's records ------------------------------------------------------------

void ClearMorphPoints(MorphPointList& list) {
  list.count = 0;
  list.pairs.fill(MorphPointList::Pair{});
}

void SetMorphCorners(MorphPointList& list, int side, const std::array<MorphPoint, 4>& corners) {
  list.count = std::max(list.count, 4);
  for (size_t k = 0; k < 4; ++k) {
    MorphPointList::Pair& p = list.pairs[k];
    const auto x = static_cast<int16_t>(corners[k].x), y = static_cast<int16_t>(corners[k].y);
    if (side == 0) {
      p.sx = x;
      p.sy = y;
    } else {
      p.dx = x;
      p.dy = y;
    }
  }
}

bool AddMorphPoint(MorphPointList& list, Extent display, int32_t sx, int32_t sy, int32_t dx, int32_t dy) {
  if (list.count < 4) {
    const std::array<MorphPoint, 4> corners{MorphPoint{0, 0}, MorphPoint{display.Width, 0},
                                            MorphPoint{0, display.Height}, MorphPoint{display.Width, display.Height}};
    SetMorphCorners(list, 0, corners);
    SetMorphCorners(list, 1, corners);
    list.count = 4;
  }
  if (list.count >= kMorphPairLimit) return false;
  list.pairs[static_cast<size_t>(list.count++)] = MorphPointList::Pair{
      static_cast<int16_t>(sx), static_cast<int16_t>(sy), static_cast<int16_t>(dx), static_cast<int16_t>(dy)};
  return true;
}

void SetMorphSettings(MorphSettings& s, int32_t radius, bool staggered, bool radiusLimit, bool falloff) {
  s.radius = static_cast<uint32_t>(radius) <= 1000 ? radius : 1000;
  s.staggered = staggered ? 1 : 0;
  s.radiusLimit = radiusLimit ? 1 : 0;
  s.falloff = falloff ? 1 : 0;
}

}  // namespace zuk
