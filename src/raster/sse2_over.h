// Internal: the SSE2 step of laying four pixels over four others by
// per-pixel weights, shared by the SSE2 kernels and the morph's own loops.
// Internal linkage on purpose, as in kernels_scalar.h.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace zuk::detail {
namespace {

// The four pixels of S laid over the four at d by the weights t (0..256,
// one in each 32-bit lane): each colour byte becomes
// (s * t + d * (256 - t)) >> 8 and the fourth byte 255 where t is not 0; a
// pixel whose t is 0 comes out of the formula as it went in, fourth byte
// included. Nothing is stored when every t is 0.
inline void OverFour(uint8_t* d, __m128i S, __m128i t) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i set = _mm_cmpgt_epi32(t, zero);
  if (_mm_movemask_epi8(set) == 0) return;
  const __m128i full = _mm_set1_epi16(256);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i t16 = _mm_or_si128(t, _mm_slli_epi32(t, 16));
  const __m128i tLo = _mm_unpacklo_epi32(t16, t16), tHi = _mm_unpackhi_epi32(t16, t16);
  const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(S, zero), tLo),
                                                  _mm_mullo_epi16(_mm_unpacklo_epi8(D, zero), _mm_sub_epi16(full, tLo))),
                                    8);
  const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(S, zero), tHi),
                                                  _mm_mullo_epi16(_mm_unpackhi_epi8(D, zero), _mm_sub_epi16(full, tHi))),
                                    8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_and_si128(set, opaque)));
}

}  // namespace
}  // namespace zuk::detail
