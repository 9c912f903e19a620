#include "raster/pattern_blends.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "raster/blend_weights.h"
#include "raster/clip.h"
#include "raster/cpu.h"
#include "raster/effects.h"
#include "raster/simd.h"

namespace zuk {
namespace {

using detail::All32;
using detail::ClipRun;
using detail::Placed;
using detail::Run;

// Run index 0 the work picture, 1 the old one, 2 the new one.
Run Clip(const TBitmap& work, const TRect& area, const TBitmap& o, const TRect& oldRect, const TBitmap& n,
         const TRect& newRect) {
  return ClipRun({Placed{area, work.BoundsRect()}, Placed{oldRect, o.BoundsRect()}, Placed{newRect, n.BoundsRect()}});
}

bool FrameOk(const PatternFrame& f) { return f.bytes && f.width > 0 && f.height > 0; }

const RainbowEntry* Ramp() {
  if (!RainbowRamp()) BuildEffectTables();
  return RainbowRamp();
}

// The rows are worked on a whole row of bytes at a time (all four bytes of
// each pixel, in plain loops the compiler turns into vector code); the
// fourth byte's result is dropped when the colour bytes go into the work
// picture.
class RowWork {
 public:
  RowWork(const Run& r, const PatternFrame* frame) : r_(r), bytes_(static_cast<size_t>(r.w) * 4) {
    weights_.resize(bytes_);
    pixelWeights_.resize(static_cast<size_t>(r.w));
    screened_.resize(bytes_);
    blended_.resize(bytes_);
    ramp_.resize(bytes_);
    if (frame) {
      frame_ = *frame;
      columns_.resize(static_cast<size_t>(r.w));
      for (int64_t i = 0; i < r.w; ++i)
        columns_[static_cast<size_t>(i)] = std::min((r.x[2] + static_cast<int>(i)) >> 1, frame_.width - 1);
    }
  }
  // Every byte's weight from the frame row of run row j (a frame row
  // serves two picture rows, so it is built anew only when it changes).
  void FrameWeights(int64_t j) {
    const int fy = std::min((r_.y[2] + static_cast<int>(j)) >> 1, frame_.height - 1);
    if (fy == frameRow_) return;
    frameRow_ = fy;
    const uint8_t* row = frame_.bytes + static_cast<size_t>(fy) * static_cast<size_t>(frame_.width);
    for (size_t i = 0; i < columns_.size(); ++i) {
      const auto w = static_cast<uint16_t>(BlendWeight(row[columns_[i]]));
      uint16_t* p = weights_.data() + 4 * i;
      p[0] = p[1] = p[2] = p[3] = w;
      pixelWeights_[i] = w;
    }
  }
  void ConstantWeight(uint16_t w) {
    std::fill(weights_.begin(), weights_.end(), w);
    std::fill(pixelWeights_.begin(), pixelWeights_.end(), w);
  }
  // The ramp colour of run row j as a pixel word (blue, green, red, 0).
  static uint32_t RampWord(const RainbowEntry* ramp, int phase, int64_t j) {
    const RainbowEntry& k = ramp[((phase + static_cast<int>(j % 128)) % 128 + 128) % 128];
    return (k.blue & 255) | (k.green & 255) << 8 | (k.red & 255) << 16;
  }
  // The wash of one row by the vector kernel: `n` screened with the ramp
  // colour, blended with `b` by the pixels' weights, into `d`.
  void WashByKernel(uint8_t* d, const uint8_t* n, const uint8_t* o, const uint8_t* b, uint32_t rampWord,
                    bool changedOnly) const {
    Kernels().washRow(d, n, o, b, pixelWeights_.data(), rampWord, static_cast<int>(r_.w), changedOnly);
  }
  // The ramp colour of run row j in every pixel's bytes (blue, green, red).
  void RampRow(const RainbowEntry* ramp, int phase, int64_t j) {
    const uint32_t word = RampWord(ramp, phase, j);
    if (word == rampWord_) return;
    rampWord_ = word;
    for (size_t i = 0; i < bytes_; i += 4) std::memcpy(ramp_.data() + i, &word, 4);
  }
  // screened = screen(n, ramp) per byte. Every value fits in 16 bits
  // (a b <= 65025, a + b <= 510), so the sums are taken in 16 bits, which
  // the vector units multiply eight at a time.
  void Screen(const uint8_t* n) {
    const uint8_t* k = ramp_.data();
    uint8_t* out = screened_.data();
    for (size_t i = 0; i < bytes_; ++i) {
      const uint16_t a = n[i], b = k[i];
      const auto product = static_cast<uint16_t>(a * b);
      const auto v = static_cast<uint16_t>(a + b - (product >> 8));
      out[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
  const uint8_t* screened() const { return screened_.data(); }
  // blended = (a * w + b * (256 - w)) >> 8 per byte; the sum is at most
  // 255 x 256, so it too is taken in 16 bits.
  void Blend(const uint8_t* a, const uint8_t* b) {
    const uint16_t* w = weights_.data();
    uint8_t* out = blended_.data();
    for (size_t i = 0; i < bytes_; ++i) {
      const auto sum = static_cast<uint16_t>(a[i] * w[i] + b[i] * static_cast<uint16_t>(256 - w[i]));
      out[i] = static_cast<uint8_t>(sum >> 8);
    }
  }
  // The blended colour bytes into the work row: every pixel, or with
  // `changedOnly` the pixels whose new and old words differ.
  void Store(uint8_t* d, const uint8_t* n, const uint8_t* o, bool changedOnly) const {
    const size_t pixels = bytes_ / 4;
    for (size_t i = 0; i < pixels; ++i) {
      uint32_t dw, bw, nw, ow;
      std::memcpy(&dw, d + 4 * i, 4);
      std::memcpy(&bw, blended_.data() + 4 * i, 4);
      std::memcpy(&nw, n + 4 * i, 4);
      std::memcpy(&ow, o + 4 * i, 4);
      const uint32_t mixed = (dw & 0xFF000000u) | (bw & 0x00FFFFFFu);
      dw = changedOnly && nw == ow ? dw : mixed;
      std::memcpy(d + 4 * i, &dw, 4);
    }
  }

 private:
  const Run& r_;
  size_t bytes_;
  PatternFrame frame_{};
  std::vector<int> columns_;
  int frameRow_ = -1;
  uint32_t rampWord_ = 0xFFFFFFFFu;
  std::vector<uint16_t> weights_, pixelWeights_;
  std::vector<uint8_t> screened_, blended_, ramp_;
};

struct RowPointers {
  uint8_t* d;
  const uint8_t* o;
  const uint8_t* n;
};

RowPointers RowsAt(TBitmap& work, const TBitmap& o, const TBitmap& n, const Run& r, int64_t j) {
  const int jj = static_cast<int>(j);
  return RowPointers{work.ScanLine(r.y[0] + jj) + r.x[0] * 4, o.ScanLine(r.y[1] + jj) + r.x[1] * 4,
                     n.ScanLine(r.y[2] + jj) + r.x[2] * 4};
}

}  // namespace

bool BlendByPatternFrame(TBitmap& work, const TRect& area, const TBitmap& oldPicture, const TRect& oldRect,
                         const TBitmap& newPicture, const TRect& newRect, const PatternFrame& frame) {
  if (!All32(work, oldPicture, newPicture) || !FrameOk(frame)) return false;
  const Run r = Clip(work, area, oldPicture, oldRect, newPicture, newRect);
  if (r.empty()) return true;
  RowWork row(r, &frame);
  for (int64_t j = 0; j < r.h; ++j) {
    const RowPointers p = RowsAt(work, oldPicture, newPicture, r, j);
    row.FrameWeights(j);
    row.Blend(p.n, p.o);
    row.Store(p.d, p.n, p.o, false);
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
  RowWork row(r, &frame);
  const bool vector = MmxAvailable();
  for (int64_t j = 0; j < r.h; ++j) {
    const RowPointers p = RowsAt(work, oldPicture, newPicture, r, j);
    row.FrameWeights(j);
    if (vector) {
      row.WashByKernel(p.d, p.n, p.o, p.o, RowWork::RampWord(ramp, phase, j), changedOnly);
      continue;
    }
    row.RampRow(ramp, phase, j);
    row.Screen(p.n);
    row.Blend(row.screened(), p.o);
    row.Store(p.d, p.n, p.o, changedOnly);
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
  RowWork row(r, nullptr);
  row.ConstantWeight(static_cast<uint16_t>(BlendWeight(level)));
  const bool vector = MmxAvailable();
  for (int64_t j = 0; j < r.h; ++j) {
    const RowPointers p = RowsAt(work, oldPicture, newPicture, r, j);
    if (vector) {
      row.WashByKernel(p.d, p.n, p.o, p.n, RowWork::RampWord(ramp, phase, j), changedOnly);
      continue;
    }
    row.RampRow(ramp, phase, j);
    row.Screen(p.n);
    row.Blend(row.screened(), p.n);
    row.Store(p.d, p.n, p.o, changedOnly);
  }
  return true;
}

}  // namespace zuk
