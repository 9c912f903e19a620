// Helpers of the raster tests: seeded random pictures and rectangles, and
// a guard that restores the vector switch.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/bitmap.h"
#include "raster/cpu.h"
#include "raster/simd.h"
#include "raster/types.h"

namespace zuk::test {

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  uint8_t Byte() { return static_cast<uint8_t>(Int(0, 255)); }
  // A byte that is often 0 or 255, as masks and alphas are.
  uint8_t MaskByte() {
    const int k = Int(0, 3);
    return k == 0 ? 0 : k == 1 ? 255 : Byte();
  }
  // A rectangle on a picture of w x h that may lie partly or wholly off it,
  // be empty or inverted.
  // A third of them nearly cover the picture, so that several such
  // rectangles still overlap in long runs.
  TRect Rect(int w, int h) {
    if (Int(0, 2) == 0) return TRect{Int(-4, 2), Int(-2, 1), w + Int(-2, 4), h + Int(-1, 2)};
    const int left = Int(-w / 2 - 3, w + 3), top = Int(-h / 2 - 3, h + 3);
    return TRect{left, top, left + Int(-2, w + 6), top + Int(-2, h + 6)};
  }
  void Fill(TBitmap& b) {
    for (int y = 0; y < b.Height(); ++y) {
      uint8_t* row = b.ScanLine(y);
      for (int x = 0; x < b.Stride(); ++x) row[x] = Byte();
    }
  }
  // Masks and alpha planes with runs of 0 and 255, and alphas never 0 (so
  // that a vector form's zeroed fourth byte shows).
  void FillMaskLike(TBitmap& b) {
    for (int y = 0; y < b.Height(); ++y) {
      uint8_t* row = b.ScanLine(y);
      for (int x = 0; x < b.Stride(); ++x) row[x] = MaskByte();
    }
  }
  // Bytes in runs of 1 to 40 alike (0, 255 or random), so that the vector
  // forms' whole-word tests of 4 and 8 mask bytes meet every case.
  void FillRuns(TBitmap& b) {
    for (int y = 0; y < b.Height(); ++y) {
      uint8_t* row = b.ScanLine(y);
      for (int x = 0; x < b.Stride();) {
        const int kind = Int(0, 2), n = Int(1, 40);
        for (int k = 0; k < n && x < b.Stride(); ++k, ++x) row[x] = kind == 0 ? 0 : kind == 1 ? 255 : Byte();
      }
    }
  }
  // Random colours and fourth bytes in runs of 1 to 40 pixels alike (0,
  // 255 or random).
  void FillAlphaRuns(TBitmap& b) {
    Fill(b);
    for (int y = 0; y < b.Height(); ++y) {
      for (int x = 0; x < b.Width();) {
        const int kind = Int(0, 2), n = Int(1, 40);
        for (int k = 0; k < n && x < b.Width(); ++k, ++x)
          b.ScanLine(y)[4 * x + 3] = kind == 0 ? 0 : kind == 1 ? 255 : Byte();
      }
    }
  }
  void FillNonZeroAlpha(TBitmap& b) {
    Fill(b);
    for (int y = 0; y < b.Height(); ++y) {
      for (int x = 0; x < b.Width(); ++x) b.ScanLine(y)[4 * x + 3] = static_cast<uint8_t>(Int(1, 255));
    }
  }
  TBitmap Picture(int w, int h, TPixelFormat f) {
    TBitmap b(w, h, f);
    Fill(b);
    return b;
  }

 private:
  std::mt19937 engine_;
};

inline bool SameBytes(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Stride(); ++x) {
      if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
    }
  }
  return true;
}

// Restores the vector switch and the instruction level at the end of a test.
class VectorSwitchGuard {
 public:
  VectorSwitchGuard() : mmx_(MmxAvailable()), level_(CurrentSimdLevel()) {}
  ~VectorSwitchGuard() {
    SetMmxAvailable(mmx_);
    UseSimdLevel(level_);
  }

 private:
  bool mmx_;
  SimdLevel level_;
};

// The instruction levels this processor runs.
inline std::vector<SimdLevel> Levels() {
  std::vector<SimdLevel> levels;
  for (SimdLevel l : {SimdLevel::Sse2, SimdLevel::Avx2}) {
    if (SimdLevelSupported(l)) levels.push_back(l);
  }
  return levels;
}

inline const char* LevelName(SimdLevel l) { return l == SimdLevel::Avx2 ? "AVX2" : "SSE2"; }

}  // namespace zuk::test
