#include "raster/pattern_blends.h"

#include <algorithm>
#include <array>
#include <vector>

#include "raster/blend_weights.h"
#include "raster/clip.h"
#include "raster/effects.h"

namespace zuk {
namespace {

using detail::ClipRun;
using detail::Placed;
using detail::Run;

bool All32(const TBitmap& a, const TBitmap& b, const TBitmap& c) {
  return a.PixelFormat() == TPixelFormat::pf32bit && b.PixelFormat() == TPixelFormat::pf32bit &&
         c.PixelFormat() == TPixelFormat::pf32bit;
}

// Run index 0 the work picture, 1 the old one, 2 the new one.
Run Clip(const TBitmap& work, const TRect& area, const TBitmap& o, const TRect& oldRect, const TBitmap& n,
         const TRect& newRect) {
  return ClipRun({Placed{area, work.BoundsRect()}, Placed{oldRect, o.BoundsRect()}, Placed{newRect, n.BoundsRect()}});
}

bool FrameOk(const PatternFrame& f) { return f.bytes && f.width > 0 && f.height > 0; }

// The frame's columns for each column of the run (new-picture x >> 1, held
// inside the frame).
std::vector<int> FrameColumns(const Run& r, const PatternFrame& f) {
  std::vector<int> columns(static_cast<size_t>(r.w));
  for (int i = 0; i < r.w; ++i) columns[static_cast<size_t>(i)] = std::min((r.x[2] + i) >> 1, f.width - 1);
  return columns;
}

// The blend weights of one run row from the frame.
void RowWeights(const Run& r, int j, const PatternFrame& f, const std::vector<int>& columns,
                std::vector<uint16_t>& weights) {
  const int fy = std::min((r.y[2] + j) >> 1, f.height - 1);
  const uint8_t* row = f.bytes + static_cast<size_t>(fy) * static_cast<size_t>(f.width);
  for (size_t i = 0; i < weights.size(); ++i) weights[i] = static_cast<uint16_t>(BlendWeight(row[columns[i]]));
}

inline uint32_t Word(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The ramp colour of a run row, in pixel byte order (blue, green, red).
std::array<int, 3> RampColour(const RainbowEntry* ramp, int phase, int row) {
  const RainbowEntry& k = ramp[((phase + row) % 128 + 128) % 128];
  return {static_cast<int>(k.blue & 255), static_cast<int>(k.green & 255), static_cast<int>(k.red & 255)};
}

const RainbowEntry* Ramp() {
  if (!RainbowRamp()) BuildEffectTables();
  return RainbowRamp();
}

}  // namespace

bool BlendByPatternFrame(TBitmap& work, const TRect& area, const TBitmap& oldPicture, const TRect& oldRect,
                         const TBitmap& newPicture, const TRect& newRect, const PatternFrame& frame) {
  if (!All32(work, oldPicture, newPicture) || !FrameOk(frame)) return false;
  const Run r = Clip(work, area, oldPicture, oldRect, newPicture, newRect);
  if (r.empty()) return true;
  const std::vector<int> columns = FrameColumns(r, frame);
  std::vector<uint16_t> weights(columns.size());
  for (int j = 0; j < r.h; ++j) {
    // A frame row serves two picture rows.
    if (j == 0 || ((r.y[2] + j) & 1) == 0) RowWeights(r, j, frame, columns, weights);
    uint8_t* d = work.ScanLine(r.y[0] + j) + r.x[0] * 4;
    const uint8_t* o = oldPicture.ScanLine(r.y[1] + j) + r.x[1] * 4;
    const uint8_t* n = newPicture.ScanLine(r.y[2] + j) + r.x[2] * 4;
    for (int64_t i = 0; i < r.w; ++i) {
      const unsigned w = weights[static_cast<size_t>(i)], v = 256 - w;
      d[4 * i] = static_cast<uint8_t>((n[4 * i] * w + o[4 * i] * v) >> 8);
      d[4 * i + 1] = static_cast<uint8_t>((n[4 * i + 1] * w + o[4 * i + 1] * v) >> 8);
      d[4 * i + 2] = static_cast<uint8_t>((n[4 * i + 2] * w + o[4 * i + 2] * v) >> 8);
    }
  }
  return true;
}

bool BlendWashedByPatternFrame(TBitmap& work, const TRect& area, const TBitmap& oldPicture, const TRect& oldRect,
                               const TBitmap& newPicture, const TRect& newRect, const PatternFrame& frame, int phase,
                               bool changedOnly) {
  if (!All32(work, oldPicture, newPicture) || !FrameOk(frame)) return false;
  const RainbowEntry* ramp = Ramp();
  if (!ramp) return false;
  const Run r = Clip(work, area, oldPicture, oldRect, newPicture, newRect);
  if (r.empty()) return true;
  const std::vector<int> columns = FrameColumns(r, frame);
  std::vector<uint16_t> weights(columns.size());
  for (int j = 0; j < r.h; ++j) {
    if (j == 0 || ((r.y[2] + j) & 1) == 0) RowWeights(r, j, frame, columns, weights);
    const std::array<int, 3> k = RampColour(ramp, phase, j);
    uint8_t* d = work.ScanLine(r.y[0] + j) + r.x[0] * 4;
    const uint8_t* o = oldPicture.ScanLine(r.y[1] + j) + r.x[1] * 4;
    const uint8_t* n = newPicture.ScanLine(r.y[2] + j) + r.x[2] * 4;
    for (int64_t i = 0; i < r.w; ++i) {
      if (changedOnly && Word(n + 4 * i) == Word(o + 4 * i)) continue;
      const unsigned w = weights[static_cast<size_t>(i)], v = 256 - w;
      for (int b = 0; b < 3; ++b)
        d[4 * i + b] = static_cast<uint8_t>((ScreenByte(n[4 * i + b], k[b]) * w + o[4 * i + b] * v) >> 8);
    }
  }
  return true;
}

bool FadeOutWash(TBitmap& work, const TRect& area, const TBitmap& oldPicture, const TRect& oldRect,
                 const TBitmap& newPicture, const TRect& newRect, uint8_t level, int phase, bool changedOnly) {
  if (!All32(work, oldPicture, newPicture)) return false;
  const RainbowEntry* ramp = Ramp();
  if (!ramp) return false;
  const Run r = Clip(work, area, oldPicture, oldRect, newPicture, newRect);
  if (r.empty()) return true;
  const unsigned e = static_cast<unsigned>(BlendWeight(level)), v = 256 - e;
  for (int j = 0; j < r.h; ++j) {
    const std::array<int, 3> k = RampColour(ramp, phase, j);
    uint8_t* d = work.ScanLine(r.y[0] + j) + r.x[0] * 4;
    const uint8_t* o = oldPicture.ScanLine(r.y[1] + j) + r.x[1] * 4;
    const uint8_t* n = newPicture.ScanLine(r.y[2] + j) + r.x[2] * 4;
    for (int64_t i = 0; i < r.w; ++i) {
      if (changedOnly && Word(n + 4 * i) == Word(o + 4 * i)) continue;
      for (int b = 0; b < 3; ++b) {
        const unsigned p = n[4 * i + b];
        d[4 * i + b] = static_cast<uint8_t>((ScreenByte(static_cast<int>(p), k[b]) * e + p * v) >> 8);
      }
    }
  }
  return true;
}

}  // namespace zuk
