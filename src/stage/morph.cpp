#include "stage/morph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

#include "raster/surface_ops.h"

namespace zuk {
namespace {

using Wide = __int128;

// The most grid points one direction may hold: more than one point per
// pixel of the largest stage buys nothing and would make the mesh build
// take seconds; such a grid is refused like one that cannot be allocated.
constexpr int64_t kGridPointLimit = int64_t{1} << 20;

// 20 fraction bits along the quad scanner's edges and spans.
constexpr int kFix = 20;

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

uint8_t* PixelAt(const DirectBmpControl& s, int x, int y) { return s.rows[y] + static_cast<std::ptrdiff_t>(x) * 4; }

bool Usable32(const DirectBmpControl& s) { return s.bitsPerPixel == 32 && SurfaceUsable(s); }

// One edge of a quad with its source coordinates, valid for rows
// y0 <= y < y1.
struct Edge {
  int64_t y0 = 0, y1 = 0;
  int64_t x0 = 0, x1 = 0, u0 = 0, u1 = 0, v0 = 0, v1 = 0;  // fixed point
  bool Spans(int64_t top, int64_t bottom) const { return y0 <= top && y1 >= bottom && y0 < y1; }
  // Target x, source x and source y at row y (fixed point).
  void At(int64_t y, int64_t& x, int64_t& u, int64_t& v) const {
    const int64_t dy = y1 - y0, k = y - y0;
    x = x0 + static_cast<int64_t>(Wide{x1 - x0} * k / dy);
    u = u0 + static_cast<int64_t>(Wide{u1 - u0} * k / dy);
    v = v0 + static_cast<int64_t>(Wide{v1 - v0} * k / dy);
  }
};

Edge MakeEdge(const MorphPoint& ta, const MorphPoint& sa, const MorphPoint& tb, const MorphPoint& sb) {
  const bool down = ta.y <= tb.y;
  const MorphPoint& t0 = down ? ta : tb;
  const MorphPoint& s0 = down ? sa : sb;
  const MorphPoint& t1 = down ? tb : ta;
  const MorphPoint& s1 = down ? sb : sa;
  Edge e;
  e.y0 = t0.y;
  e.y1 = t1.y;
  e.x0 = int64_t{t0.x} << kFix;
  e.x1 = int64_t{t1.x} << kFix;
  e.u0 = int64_t{s0.x} << kFix;
  e.u1 = int64_t{s1.x} << kFix;
  e.v0 = int64_t{s0.y} << kFix;
  e.v1 = int64_t{s1.y} << kFix;
  return e;
}

bool Neighbours(int a, int b) { return a != b && a + b != 3; }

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

void MapTexturedQuad(DirectBmpControl& target, const DirectBmpControl& source, const std::array<MorphPoint, 4>& sc,
                     const TRect& clip, const std::array<MorphPoint, 4>& tc) {
  if (!Usable32(target) || !Usable32(source)) return;
  std::array<int, 4> order{0, 1, 2, 3};
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const MorphPoint& pa = tc[static_cast<size_t>(a)];
    const MorphPoint& pb = tc[static_cast<size_t>(b)];
    return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
  });
  // A quad folded over itself is left out.
  if (!Neighbours(order[0], order[1])) return;

  // Target pixels that may be written.
  const int64_t cl = std::max(clip.Left, 0), cr = std::min(clip.Right, target.width);
  const int64_t ct = std::max(clip.Top, target.firstRow), cb = std::min(clip.Bottom, target.lastRow);
  if (cl >= cr || ct >= cb) return;
  const int64_t sw = source.width, sTop = source.firstRow, sBottom = source.lastRow;

  // The quad's outline 0-1-3-2.
  static constexpr int kEdges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
  std::array<Edge, 4> edges;
  for (size_t i = 0; i < 4; ++i) {
    const auto a = static_cast<size_t>(kEdges[i][0]), b = static_cast<size_t>(kEdges[i][1]);
    edges[i] = MakeEdge(tc[a], sc[a], tc[b], sc[b]);
  }
  for (int band = 0; band < 3; ++band) {
    const int64_t top = tc[static_cast<size_t>(order[static_cast<size_t>(band)])].y;
    const int64_t bottom = tc[static_cast<size_t>(order[static_cast<size_t>(band + 1)])].y;
    if (top >= bottom) continue;
    const Edge* pair[2] = {nullptr, nullptr};
    int found = 0;
    for (const Edge& e : edges)
      if (e.Spans(top, bottom) && found < 2) pair[found++] = &e;
    if (found != 2) continue;
    const int64_t y0 = std::max(top, ct), y1 = std::min(bottom, cb);
    for (int64_t y = y0; y < y1; ++y) {
      int64_t xa, ua, va, xb, ub, vb;
      pair[0]->At(y, xa, ua, va);
      pair[1]->At(y, xb, ub, vb);
      if (xb < xa) {
        std::swap(xa, xb);
        std::swap(ua, ub);
        std::swap(va, vb);
      }
      const int64_t left = xa >> kFix, width = (xb >> kFix) - left;
      if (width <= 0) continue;
      const int64_t du = (ub - ua) / width, dv = (vb - va) / width;
      int64_t from = std::max(left, cl);
      const int64_t to = std::min(left + width, cr);
      int64_t u = ua + du * (from - left), v = va + dv * (from - left);
      uint8_t* out = target.rows[y];
      for (int64_t x = from; x < to; ++x, u += du, v += dv) {
        const int64_t su = u >> kFix, sv = v >> kFix;
        if (su < 0 || su >= sw || sv < sTop || sv >= sBottom) continue;
        std::memcpy(out + x * 4, PixelAt(source, static_cast<int>(su), static_cast<int>(sv)), 4);
      }
    }
  }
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

void CDrawMorph::DrawWarpedMesh(DirectBmpControl& target, const DirectBmpControl& source, const CMorpher& m, int a) {
  if (!m.HasGrid()) return;
  a = std::clamp(a, 0, 256);
  const auto& grid = m.grid();
  const auto& warped = m.warped();
  const size_t stride = static_cast<size_t>(m.rowStride());
  const size_t quads = stride - 1;
  auto corner = [&](size_t i) {
    const int64_t wa = 256 - a;
    return MorphPoint{static_cast<int32_t>((wa * warped[i].x + int64_t{a} * grid[i].x) >> 8),
                      static_cast<int32_t>((wa * warped[i].y + int64_t{a} * grid[i].y) >> 8)};
  };
  for (size_t r = 0; r < static_cast<size_t>(m.rows()); ++r) {
    for (size_t c = 0; c < quads; ++c) {
      const size_t i0 = r * stride + c, i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
      MapTexturedQuad(target, source, {corner(i0), corner(i1), corner(i2), corner(i3)}, clip_,
                      {grid[i0], grid[i1], grid[i2], grid[i3]});
    }
  }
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
  DrawWarpedMesh(work, oldPicture, forward_, 256 - p);
  DrawWarpedMesh(stage, newPicture, backward_, p);
  SurfaceBlend(stage, clip_, work, Opacity(MorphEasingCurve()[static_cast<size_t>(p)]), clip_);
}

void CDrawMorph::DrawMorphFrameOverBackground(DirectBmpControl& stage, const DirectBmpControl& oldPicture,
                                              const DirectBmpControl& newPicture, DirectBmpControl& work, int p) {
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
  const TRect& blend = blendRect_;
  if (p <= 0 || p >= 256) {
    SurfaceAlphaBlend(stage, blend, p <= 0 ? oldPicture : newPicture, blend, AlphaWeights::Normal, Opacity(255));
    return;
  }
  const uint8_t weight = MorphEasingCurve()[static_cast<size_t>(p)];
  SurfaceFillBytes(work, 0, clip_);
  DrawWarpedMesh(work, oldPicture, forward_, 256 - p);
  SurfaceAlphaBlend(stage, blend, work, blend, AlphaWeights::Normal, Opacity(weight));
  SurfaceFillBytes(work, 0, clip_);
  DrawWarpedMesh(work, newPicture, backward_, p);
  SurfaceAlphaBlend(stage, blend, work, blend, AlphaWeights::Normal, Opacity(static_cast<uint8_t>(255 - weight)));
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
