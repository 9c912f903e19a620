// Internal: the one-pixel steps of the vector kernels, used for the pixels
// left over at the end of a row. They follow the vector semantics exactly
// (fourth byte 0 where the kernels write it). Internal linkage on purpose:
// each kernel file is compiled for its own instruction level, and a shared
// out-of-line copy could run AVX2 code on a processor without it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "raster/simd.h"

namespace zuk::detail {
namespace {

inline int WeightOf(int v) { return v + (v >> 7); }

inline void BlendByMaskPixel(uint8_t* out, const uint8_t* a, const uint8_t* b, uint8_t m) {
  const int w = WeightOf(m);
  out[0] = static_cast<uint8_t>((a[0] * w + b[0] * (256 - w)) >> 8);
  out[1] = static_cast<uint8_t>((a[1] * w + b[1] * (256 - w)) >> 8);
  out[2] = static_cast<uint8_t>((a[2] * w + b[2] * (256 - w)) >> 8);
  out[3] = 0;
}

// The source place of pixel j of ripple row `row` (see SimdKernels::rippleRow):
// the column and the row, each brought into 0..w-1 and 0..h-1 by one add or
// subtract of w or h.
inline void RipplePlace(int32_t j, int32_t row, int32_t rx, int32_t ry, const int32_t* cx, const int32_t* cy,
                        int32_t w, int32_t h, int32_t& sx, int32_t& sy) {
  sx = j + ((rx + cx[j]) >> 16);
  sy = row + ((cy[j] + ry) >> 16);
  sx += sx < 0 ? w : 0;
  sx -= sx >= w ? w : 0;
  sy += sy < 0 ? h : 0;
  sy -= sy >= h ? h : 0;
}

// One pixel of the rainbow wash (see SimdKernels::washRow).
inline void WashPixel(uint8_t* d, const uint8_t* n, const uint8_t* o, const uint8_t* b, uint16_t w, uint32_t rampWord,
                      bool changedOnly) {
  if (changedOnly && std::memcmp(n, o, 4) == 0) return;
  for (int c = 0; c < 3; ++c) {
    const int a = n[c], k = static_cast<int>((rampWord >> (8 * c)) & 255);
    const int screened = std::min(a + k - ((a * k) >> 8), 255);
    d[c] = static_cast<uint8_t>((screened * w + b[c] * (256 - w)) >> 8);
  }
}

inline void BlendConstantPixel(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint16_t wa[4],
                               const uint16_t wb[4]) {
  for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>((a[c] * wa[c] + b[c] * wb[c]) >> 8);
}

inline void FillConstantPixel(uint8_t* d, const uint16_t c[4], const uint16_t inverse[4]) {
  for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>((c[k] + d[k] * inverse[k]) >> 8);
}

inline void BlendAlphaPlaneByte(uint8_t* d, uint8_t s) {
  const int w = WeightOf(s);
  *d = static_cast<uint8_t>((s * w + *d * (256 - w)) >> 8);
}

inline void CopyThroughMaskByte(uint8_t* d, const uint8_t* s, uint8_t m) {
  for (int k = 0; k < 8; ++k) {
    if (((m >> (7 - k)) & 1) == 0) {
      for (int c = 0; c < 4; ++c) d[4 * k + c] = s[4 * k + c];
    }
  }
}

inline void SelectPixel(uint8_t* out, const uint8_t* a, const uint8_t* b, uint8_t selector) {
  uint32_t va, vb;
  std::memcpy(&va, a, 4);
  std::memcpy(&vb, b, 4);
  const uint32_t keepA = 0u - static_cast<uint32_t>(selector != 0);
  const uint32_t v = (va & keepA) | (vb & ~keepA);
  std::memcpy(out, &v, 4);
}

// The pixel of a 32-bit row at the place u (kSamplePlaceBits fraction bits).
inline uint32_t SampleAt(const uint8_t* row, int64_t u) {
  uint32_t v;
  std::memcpy(&v, row + (u >> kSamplePlaceBits) * 4, 4);
  return v;
}

// One pixel of sampleBlendRows.
inline void SampleBlendPixel(uint8_t* o, uint8_t* d, const uint8_t* a, int64_t ua, const uint8_t* b, int64_t ub,
                             int w) {
  const uint32_t s = SampleAt(a, ua);
  std::memcpy(o, &s, 4);
  uint32_t v;
  if (w == 256) {
    v = s | 0xFF000000u;
  } else if (w == 0) {
    v = SampleAt(b, ub);
  } else {
    const uint32_t t = SampleAt(b, ub), uw = static_cast<uint32_t>(w);
    const uint32_t rb = (((s & 0xFF00FFu) * uw + (t & 0xFF00FFu) * (256 - uw)) >> 8) & 0xFF00FFu;
    const uint32_t g = (((s & 0xFF00u) * uw + (t & 0xFF00u) * (256 - uw)) >> 8) & 0xFF00u;
    v = rb | g | 0xFF000000u;
  }
  std::memcpy(d, &v, 4);
}

// The sample at u with the fourth byte of the alpha row at the same place.
inline uint32_t SampleWithAlpha(const uint8_t* row, const uint8_t* alpha, int64_t u) {
  return (SampleAt(row, u) & 0xFFFFFFu) | uint32_t{alpha[u >> kSamplePlaceBits]} << 24;
}

// One pixel of sampleOverRow.
inline void SampleOverPixel(uint8_t* d, const uint8_t* a, const uint8_t* alpha, int64_t u, int w) {
  const uint32_t s = SampleWithAlpha(a, alpha, u), sa = s >> 24;
  const uint32_t t = ((sa + (sa >> 7)) * static_cast<uint32_t>(w)) >> 8;
  if (t == 0) return;
  uint32_t v;
  std::memcpy(&v, d, 4);
  const uint32_t rb = (((s & 0xFF00FFu) * t + (v & 0xFF00FFu) * (256 - t)) >> 8) & 0xFF00FFu;
  const uint32_t g = (((s & 0xFF00u) * t + (v & 0xFF00u) * (256 - t)) >> 8) & 0xFF00u;
  v = rb | g | 0xFF000000u;
  std::memcpy(d, &v, 4);
}

// The 2 x 2 pattern of pixel k (0..3) of a group: upper bits high, lower low.
inline int TextPattern(uint8_t upper, uint8_t lower, int k) {
  const int shift = 6 - 2 * k;
  return (((upper >> shift) & 3) << 2) | ((lower >> shift) & 3);
}

inline void BlendTextPixel(uint8_t* d, const TextBlendLanes& l) {
  for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>((l.colour[c] + d[c] * l.inverse[c]) >> 8);
}

}  // namespace
}  // namespace zuk::detail
