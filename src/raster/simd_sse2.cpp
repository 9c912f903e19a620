// SSE2 row kernels: four 32-bit pixels (or sixteen 8-bit values) at a time,
// each byte widened to a 16-bit lane. No product or sum passes 65280, so
// the 16-bit multiplies and the logical shift give the integer formula.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "raster/kernels_scalar.h"
#include "raster/simd.h"
#include "raster/sse2_over.h"

namespace zuk {
namespace {

using namespace detail;

inline __m128i ColourLanes() { return _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1); }
inline __m128i Lanes256() { return _mm_set_epi16(0, 256, 256, 256, 0, 256, 256, 256); }
inline __m128i Lanes(const uint16_t v[4]) {
  return _mm_set_epi16(static_cast<short>(v[3]), static_cast<short>(v[2]), static_cast<short>(v[1]),
                       static_cast<short>(v[0]), static_cast<short>(v[3]), static_cast<short>(v[2]),
                       static_cast<short>(v[1]), static_cast<short>(v[0]));
}

inline __m128i Mix(__m128i a, __m128i wa, __m128i b, __m128i wb) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), 8);
}

void BlendByMask(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* m, int pixels) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = ColourLanes();
  const __m128i full = Lanes256();
  const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 4 <= pixels; i += 4) {
    const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * i));
    const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * i));
    int32_t mv;
    std::memcpy(&mv, m + i, 4);
    // Runs of clear or solid mask (most of a sprite) need no multiply.
    if (mv == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_and_si128(B, colourBytes));
      continue;
    }
    if (mv == -1) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_and_si128(A, colourBytes));
      continue;
    }
    const __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(mv), zero);
    const __m128i w16 = _mm_add_epi16(m16, _mm_srli_epi16(m16, 7));
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
    const __m128i wlo = _mm_and_si128(_mm_unpacklo_epi32(pairs, pairs), colour);
    const __m128i whi = _mm_and_si128(_mm_unpackhi_epi32(pairs, pairs), colour);
    const __m128i lo = Mix(_mm_unpacklo_epi8(A, zero), wlo, _mm_unpacklo_epi8(B, zero), _mm_sub_epi16(full, wlo));
    const __m128i hi = Mix(_mm_unpackhi_epi8(A, zero), whi, _mm_unpackhi_epi8(B, zero), _mm_sub_epi16(full, whi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_packus_epi16(lo, hi));
  }
  for (; i < pixels; ++i) BlendByMaskPixel(out + 4 * i, a + 4 * i, b + 4 * i, m[i]);
}

void BlendBySourceAlpha(uint8_t* d, const uint8_t* s, int pixels) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = ColourLanes();
  const __m128i full = Lanes256();
  const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto weights = [&](__m128i px) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
    return _mm_and_si128(_mm_add_epi16(a, _mm_srli_epi16(a, 7)), colour);
  };
  // Four pixels through the blend; clear ones leave the colours, solid ones
  // take the source's.
  auto four = [&](uint8_t* dp, const uint8_t* sp) {
    const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
    const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
    const __m128i slo = _mm_unpacklo_epi8(S, zero), shi = _mm_unpackhi_epi8(S, zero);
    const __m128i wlo = weights(slo), whi = weights(shi);
    const __m128i lo = Mix(slo, wlo, _mm_unpacklo_epi8(D, zero), _mm_sub_epi16(full, wlo));
    const __m128i hi = Mix(shi, whi, _mm_unpackhi_epi8(D, zero), _mm_sub_epi16(full, whi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm_packus_epi16(lo, hi));
  };
  auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  int i = 0;
  // Sixteen pixels at a time: all clear writes only a fourth byte not yet
  // 0, all solid is the source's colours, and only the others multiply.
  for (; i + 16 <= pixels; i += 16) {
    const uint8_t* sp = s + 4 * i;
    uint8_t* dp = d + 4 * i;
    const __m128i S0 = load(sp), S1 = load(sp + 16), S2 = load(sp + 32), S3 = load(sp + 48);
    const __m128i any = _mm_and_si128(_mm_or_si128(_mm_or_si128(S0, S1), _mm_or_si128(S2, S3)), alphaBytes);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, zero)) == 0xFFFF) {
      const __m128i D0 = load(dp), D1 = load(dp + 16), D2 = load(dp + 32), D3 = load(dp + 48);
      const __m128i da = _mm_and_si128(_mm_or_si128(_mm_or_si128(D0, D1), _mm_or_si128(D2, D3)), alphaBytes);
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(da, zero)) != 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm_andnot_si128(alphaBytes, D0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 16), _mm_andnot_si128(alphaBytes, D1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 32), _mm_andnot_si128(alphaBytes, D2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 48), _mm_andnot_si128(alphaBytes, D3));
      }
      continue;
    }
    const __m128i all = _mm_and_si128(_mm_and_si128(S0, S1), _mm_and_si128(S2, S3));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, alphaBytes), alphaBytes)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm_andnot_si128(alphaBytes, S0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 16), _mm_andnot_si128(alphaBytes, S1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 32), _mm_andnot_si128(alphaBytes, S2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 48), _mm_andnot_si128(alphaBytes, S3));
      continue;
    }
    for (int k = 0; k < 64; k += 16) four(dp + k, sp + k);
  }
  for (; i + 4 <= pixels; i += 4) four(d + 4 * i, s + 4 * i);
  for (; i < pixels; ++i) BlendByMaskPixel(d + 4 * i, s + 4 * i, d + 4 * i, s[4 * i + 3]);
}

void BlendConstant(uint8_t* out, const uint8_t* a, const uint8_t* b, int pixels, const uint16_t wa[4],
                   const uint16_t wb[4]) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i WA = Lanes(wa), WB = Lanes(wb);
  int i = 0;
  for (; i + 4 <= pixels; i += 4) {
    const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * i));
    const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * i));
    const __m128i lo = Mix(_mm_unpacklo_epi8(A, zero), WA, _mm_unpacklo_epi8(B, zero), WB);
    const __m128i hi = Mix(_mm_unpackhi_epi8(A, zero), WA, _mm_unpackhi_epi8(B, zero), WB);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_packus_epi16(lo, hi));
  }
  for (; i < pixels; ++i) BlendConstantPixel(out + 4 * i, a + 4 * i, b + 4 * i, wa, wb);
}

void FillConstant(uint8_t* d, int pixels, const uint16_t c[4], const uint16_t inverse[4]) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i C = Lanes(c), I = Lanes(inverse);
  int i = 0;
  for (; i + 4 <= pixels; i += 4) {
    const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(C, _mm_mullo_epi16(_mm_unpacklo_epi8(D, zero), I)), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(C, _mm_mullo_epi16(_mm_unpackhi_epi8(D, zero), I)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_packus_epi16(lo, hi));
  }
  for (; i < pixels; ++i) FillConstantPixel(d + 4 * i, c, inverse);
}

void BlendAlphaPlane(uint8_t* d, const uint8_t* s, int count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  auto half = [&](__m128i sv, __m128i dv) {
    const __m128i w = _mm_add_epi16(sv, _mm_srli_epi16(sv, 7));
    return Mix(sv, w, dv, _mm_sub_epi16(full, w));
  };
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i lo = half(_mm_unpacklo_epi8(S, zero), _mm_unpacklo_epi8(D, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(S, zero), _mm_unpackhi_epi8(D, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
  }
  for (; i < count; ++i) BlendAlphaPlaneByte(d + i, s[i]);
}

// The keep masks of 32 pixels (four mask bytes), worked out in registers (a
// set bit keeps the destination pixel): the four bytes as one 32-bit word
// in every lane, and each register of four pixels tests its own four bits
// of it. Pixel p sits at bit 7 - p % 8 of byte p / 8, so at bit
// 8 * (p / 8) + 7 - p % 8 of the little-endian word.
struct WordBits {
  __m128i lanes[8];
  WordBits() {
    for (int r = 0; r < 8; ++r) {
      int bit[4];
      for (int i = 0; i < 4; ++i) {
        const int p = 4 * r + i;
        bit[i] = static_cast<int>(uint32_t{1} << (8 * (p / 8) + 7 - p % 8));
      }
      lanes[r] = _mm_setr_epi32(bit[0], bit[1], bit[2], bit[3]);
    }
  }
};

// Which of the two rows of a masked copy is 16-byte aligned. An aligned row
// is read through the memory operand of the select's andnot, which saves an
// instruction for every four pixels.
enum class Aligned : uint8_t { Neither, Dest, Source };

// (x & mask) | (*aligned & ~mask), in three instructions: the and into x's
// register, then the andnot into the mask's, reading the aligned row
// through its memory operand. Left to itself the compiler copies the mask
// first: one instruction more for every four pixels.
inline __m128i Merge(__m128i x, __m128i mask, const __m128i* aligned) {
  asm("pand %1, %0\n\tpandn %2, %1\n\tpor %1, %0" : "+x"(x), "+x"(mask) : "m"(*aligned));
  return x;
}

// Four pixels: the destination where the pixel's bit is set, the source
// where it is 0. `bits` holds the four pixels' bits of `word`.
template <Aligned A>
inline void SelectFour(uint8_t* d, const uint8_t* s, __m128i word, __m128i bits) {
  auto* dv = reinterpret_cast<__m128i*>(d);
  const auto* sv = reinterpret_cast<const __m128i*>(s);
  const __m128i tested = _mm_and_si128(word, bits);
  if constexpr (A == Aligned::Dest) {
    // (s & copy) | (d & ~copy).
    const __m128i copy = _mm_cmpeq_epi32(tested, _mm_setzero_si128());
    _mm_store_si128(dv, Merge(_mm_loadu_si128(sv), copy, dv));
  } else if constexpr (A == Aligned::Source) {
    // (d & keep) | (s & ~keep).
    const __m128i keep = _mm_cmpeq_epi32(tested, bits);
    _mm_storeu_si128(dv, Merge(_mm_loadu_si128(dv), keep, sv));
  } else {
    // s ^ ((s ^ d) & keep).
    const __m128i keep = _mm_cmpeq_epi32(tested, bits);
    const __m128i S = _mm_loadu_si128(sv);
    _mm_storeu_si128(dv, _mm_xor_si128(S, _mm_and_si128(_mm_xor_si128(S, _mm_loadu_si128(dv)), keep)));
  }
}

inline void CopyStraight(uint8_t* d, const uint8_t* s, int bytes) {
  for (int k = 0; k < bytes; ++k, d += 32, s += 32) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)));
  }
}

template <Aligned A>
void CopyThroughMaskBytesAs(uint8_t* d, const uint8_t* s, const uint8_t* maskBytes, int bytes) {
  const WordBits bits;
  int k = 0;
  // Four mask bytes (32 pixels) at a time: all set keeps them, all clear
  // copies them straight, the others go through the select (which gives
  // the right pixels for bytes of 0 and 255 too).
  for (; k + 4 <= bytes; k += 4, d += 128, s += 128) {
    uint32_t m4;
    std::memcpy(&m4, maskBytes + k, 4);
    if (m4 == 0xFFFFFFFFu) continue;
    if (m4 == 0) {
      CopyStraight(d, s, 4);
      continue;
    }
    const __m128i word = _mm_set1_epi32(static_cast<int>(m4));
    for (int r = 0; r < 8; ++r) SelectFour<A>(d + 16 * r, s + 16 * r, word, bits.lanes[r]);
  }
  // The last bytes one at a time, each as a word whose low byte is the mask.
  for (; k < bytes; ++k, d += 32, s += 32) {
    const uint8_t m = maskBytes[k];
    if (m == 0xFF) continue;
    if (m == 0) {
      CopyStraight(d, s, 1);
      continue;
    }
    const __m128i word = _mm_set1_epi32(m);
    SelectFour<A>(d, s, word, bits.lanes[0]);
    SelectFour<A>(d + 16, s + 16, word, bits.lanes[1]);
  }
}

void CopyThroughMaskBytes(uint8_t* d, const uint8_t* s, const uint8_t* maskBytes, int bytes) {
  if ((reinterpret_cast<uintptr_t>(d) & 15) == 0) CopyThroughMaskBytesAs<Aligned::Dest>(d, s, maskBytes, bytes);
  else if ((reinterpret_cast<uintptr_t>(s) & 15) == 0) CopyThroughMaskBytesAs<Aligned::Source>(d, s, maskBytes, bytes);
  else CopyThroughMaskBytesAs<Aligned::Neither>(d, s, maskBytes, bytes);
}

void SelectBySelectors(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* selectors, int pixels) {
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= pixels; i += 4) {
    int32_t sv;
    std::memcpy(&sv, selectors + i, 4);
    // Each selector byte spread over its pixel's four bytes; 0 takes b.
    __m128i v = _mm_cvtsi32_si128(sv);
    v = _mm_unpacklo_epi8(v, v);
    v = _mm_unpacklo_epi16(v, v);
    const __m128i takeB = _mm_cmpeq_epi32(v, zero);
    const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * i));
    const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_xor_si128(A, _mm_and_si128(_mm_xor_si128(A, B), takeB)));
  }
  for (; i < pixels; ++i) SelectPixel(out + 4 * i, a + 4 * i, b + 4 * i, selectors[i]);
}

void BlendTextGroups(uint8_t* d, const uint8_t* upper, const uint8_t* lower, int groups, const TextBlendLanes* lanes) {
  const __m128i zero = _mm_setzero_si128();
  auto lanePair = [&](const uint16_t* first, const uint16_t* second) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second)));
  };
  for (int g = 0; g < groups; ++g, d += 16) {
    const uint8_t u = upper[g], l = lower[g];
    if (u == 0xFF && l == 0xFF) continue;
    const TextBlendLanes& p0 = lanes[TextPattern(u, l, 0)];
    const TextBlendLanes& p1 = lanes[TextPattern(u, l, 1)];
    const TextBlendLanes& p2 = lanes[TextPattern(u, l, 2)];
    const TextBlendLanes& p3 = lanes[TextPattern(u, l, 3)];
    const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(lanePair(p0.colour, p1.colour),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(D, zero), lanePair(p0.inverse, p1.inverse))),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(lanePair(p2.colour, p3.colour),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(D, zero), lanePair(p2.inverse, p3.inverse))),
        8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
  }
}

// Without a gather instruction: the row's source offsets first (four lanes
// at a time, without branches), then one load and store per pixel.
void RippleRow(uint8_t* out, const uint8_t* base, int32_t stride, int32_t row, int32_t rx, int32_t ry,
               const int32_t* cx, const int32_t* cy, int32_t w, int32_t h) {
  constexpr int32_t kChunk = 256;
  alignas(16) int32_t offsets[kChunk];
  for (int32_t j0 = 0; j0 < w; j0 += kChunk) {
    const int32_t n = std::min(kChunk, w - j0);
    for (int32_t k = 0; k < n; ++k) {
      int32_t sx, sy;
      detail::RipplePlace(j0 + k, row, rx, ry, cx, cy, w, h, sx, sy);
      offsets[k] = sy * stride + sx * 4;
    }
    uint8_t* d = out + static_cast<size_t>(j0) * 4;
    for (int32_t k = 0; k < n; ++k) std::memcpy(d + k * 4, base + offsets[k], 4);
  }
}

// Four pixels at a time in 16-bit lanes; every value fits in 16 bits
// (a * k <= 65025, the blend's sum at most 255 * 256).
void WashRow(uint8_t* d, const uint8_t* n, const uint8_t* o, const uint8_t* b, const uint16_t* weights,
             uint32_t rampWord, int pixels, bool changedOnly) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(rampWord)), zero);
  const __m128i c255 = _mm_set1_epi16(255), c256 = _mm_set1_epi16(256);
  const __m128i fourth = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto half = [&](__m128i a, __m128i other, __m128i w) {
    __m128i screened = _mm_sub_epi16(_mm_add_epi16(a, k), _mm_srli_epi16(_mm_mullo_epi16(a, k), 8));
    screened = _mm_min_epi16(screened, c255);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(screened, w), _mm_mullo_epi16(other, _mm_sub_epi16(c256, w)));
    return _mm_srli_epi16(sum, 8);
  };
  int i = 0;
  for (; i + 4 <= pixels; i += 4) {
    const __m128i N = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + 4 * i));
    const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * i));
    const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
    const __m128i w4 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + i));
    const __m128i w2 = _mm_unpacklo_epi16(w4, w4);
    const __m128i lo = half(_mm_unpacklo_epi8(N, zero), _mm_unpacklo_epi8(B, zero), _mm_unpacklo_epi32(w2, w2));
    const __m128i hi = half(_mm_unpackhi_epi8(N, zero), _mm_unpackhi_epi8(B, zero), _mm_unpackhi_epi32(w2, w2));
    __m128i out = _mm_or_si128(_mm_and_si128(D, fourth), _mm_andnot_si128(fourth, _mm_packus_epi16(lo, hi)));
    if (changedOnly) {
      const __m128i same = _mm_cmpeq_epi32(N, _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + 4 * i)));
      out = _mm_or_si128(_mm_and_si128(same, D), _mm_andnot_si128(same, out));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), out);
  }
  for (; i < pixels; ++i)
    detail::WashPixel(d + 4 * i, n + 4 * i, o + 4 * i, b + 4 * i, weights[i], rampWord, changedOnly);
}

// Four samples of each row gathered one by one into a register, the blend
// in 16-bit lanes, where a * w + b * (256 - w) stays at most 255 * 256.
void SampleBlendRows(uint8_t* o, uint8_t* d, const uint8_t* a, int /*aWidth*/, int64_t ua, int64_t dua,
                     const uint8_t* b, int /*bWidth*/, int64_t ub, int64_t dub, int pixels, int w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_set1_epi16(static_cast<short>(w)), wb = _mm_set1_epi16(static_cast<short>(256 - w));
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto four = [](const uint8_t* row, int64_t u, int64_t du) {
    auto at = [&](int k) { return static_cast<int>(SampleAt(row, u + du * k)); };
    return _mm_setr_epi32(at(0), at(1), at(2), at(3));
  };
  int i = 0;
  for (; i + 4 <= pixels; i += 4, ua += 4 * dua, ub += 4 * dub) {
    const __m128i A = four(a, ua, dua);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4 * i), A);
    if (w == 256) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_or_si128(A, opaque));
      continue;
    }
    const __m128i B = four(b, ub, dub);
    if (w == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), B);
      continue;
    }
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(A, zero), wa),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(B, zero), wb)), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(A, zero), wa),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(B, zero), wb)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
  for (; i < pixels; ++i, ua += dua, ub += dub) SampleBlendPixel(o + 4 * i, d + 4 * i, a, ua, b, ub, w);
}

// Four samples with their alphas gathered one by one; each pixel's weight
// spread to its four 16-bit lanes. Four clear pixels are not stored.
void SampleOverRow(uint8_t* d, const uint8_t* a, const uint8_t* alpha, int /*width*/, int64_t u, int64_t du,
                   int pixels, int w) {
  const __m128i weight = _mm_set1_epi32(w);
  auto at = [&](int64_t place) { return static_cast<int>(SampleWithAlpha(a, alpha, place)); };
  int i = 0;
  for (; i + 4 <= pixels; i += 4, u += 4 * du) {
    const __m128i S = _mm_setr_epi32(at(u), at(u + du), at(u + 2 * du), at(u + 3 * du));
    const __m128i sa = _mm_srli_epi32(S, 24);
    detail::OverFour(d + 4 * i, S, _mm_srli_epi32(_mm_madd_epi16(_mm_add_epi32(sa, _mm_srli_epi32(sa, 7)), weight), 8));
  }
  for (; i < pixels; ++i, u += du) SampleOverPixel(d + 4 * i, a, alpha, u, w);
}

}  // namespace

const SimdKernels& Sse2Kernels() {
  static const SimdKernels kernels{&BlendByMask,     &BlendBySourceAlpha,   &BlendConstant,  &FillConstant,
                                   &BlendAlphaPlane, &CopyThroughMaskBytes, &BlendTextGroups, &SelectBySelectors,
                                   &RippleRow,       &WashRow,  &SampleBlendRows, &SampleOverRow};
  return kernels;
}

}  // namespace zuk
