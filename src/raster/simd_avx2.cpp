// AVX2 row kernels: eight 32-bit pixels (or thirty-two 8-bit values) at a
// time. The byte unpacks and packs work inside each 128-bit half, so the
// per-pixel weights are shuffled into the same half-wise order and the
// results come back in memory order without a cross-half permute.
// This file alone is compiled with -mavx2; nothing here may be reached
// unless the processor has AVX2.
#include <immintrin.h>

#include <cstring>

#include "raster/kernels_scalar.h"
#include "raster/simd.h"

namespace zuk {
namespace {

using namespace detail;

// The set intrinsic lists lanes from the highest down, so in memory order each pixel gets 256,
// 256, 256, 0. Subtracting a weight whose fourth lane is 0 leaves 0 there too, so both products
// vanish and the blended fourth byte comes out 0.
inline __m256i Lanes256() { return _mm256_set_epi16(0, 256, 256, 256, 0, 256, 256, 256, 0, 256, 256, 256, 0, 256, 256, 256); }
// Spreads one pixel's four 16-bit lanes over four pixels. Exactly eight bytes are read from v, so
// all four entries must exist, the fourth one included.
inline __m256i Lanes(const uint16_t v[4]) {
  const __m128i q = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v));
  return _mm256_broadcastq_epi64(q);
}

// Weighted sum of two sets of 16-bit lanes, scaled back to bytes. With weights adding up to 256
// the sum is at most 255 * 256 = 65280, which fits an unsigned lane; larger sums would wrap. The
// shift must be the logical one, since sums from 32768 up have the top bit set. Example: 200 at 64
// and 100 at 192 give 12800 + 19200 = 32000, and 32000 >> 8 = 125.
inline __m256i Mix(__m256i a, __m256i wa, __m256i b, __m256i wb) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, wa), _mm256_mullo_epi16(b, wb)), 8);
}

// Unaligned load and store, so rows may start at any pixel; each touches 32 bytes, and callers
// enter with that many left.
inline __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

void BlendByMask(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* m, int pixels) {
  const __m256i zero = _mm256_setzero_si256();
  // With the fourth weight lane cleared by the picks below, full - w is 0 there as well, which is
  // what zeroes the fourth byte.
  const __m256i full = Lanes256();
  // Pixels 0,1 | 4,5 (unpacklo) and 2,3 | 6,7 (unpackhi); 16-bit weight k at bytes 2k, 2k+1.
  const __m256i colourBytes = _mm256_set1_epi32(0x00FFFFFF);
  // Both halves of the shuffled register hold all eight weights, so the low half can pick weights
  // 0 and 1 while the high half picks 4 and 5. An index of -1 writes zero, giving the fourth lane
  // weight 0.
  const __m256i pickLo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -1, -1, 2, 3, 2, 3, 2, 3, -1, -1,  //
                                          8, 9, 8, 9, 8, 9, -1, -1, 10, 11, 10, 11, 10, 11, -1, -1);
  const __m256i pickHi = _mm256_setr_epi8(4, 5, 4, 5, 4, 5, -1, -1, 6, 7, 6, 7, 6, 7, -1, -1,  //
                                          12, 13, 12, 13, 12, 13, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1);
  int i = 0;
  for (; i + 8 <= pixels; i += 8) {
    const __m256i A = Load(a + 4 * i);
    const __m256i B = Load(b + 4 * i);
    // Runs of clear or solid mask (most of a sprite) need no multiply.
    uint64_t m8;
    // Copied rather than dereferenced, because the mask row has no alignment guarantee for a
    // 64-bit read.
    std::memcpy(&m8, m + i, 8);
    // Weight 0 gives (b * 256) >> 8 = b, so masking off the fourth byte yields exactly what the
    // multiply would.
    if (m8 == 0) {
      Store(out + 4 * i, _mm256_and_si256(B, colourBytes));
      continue;
    }
    // Mask 255 becomes weight 256, so the formula returns a unchanged; this shortcut too must
    // clear the fourth byte to match the blended road.
    if (m8 == ~uint64_t{0}) {
      Store(out + 4 * i, _mm256_and_si256(A, colourBytes));
      continue;
    }
    const __m128i m16 = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + i)));
    // Adding the mask's top bit stretches 0..255 to 0..256: 127 stays 127, 128 becomes 129 and 255
    // becomes 256, so a solid mask reproduces a exactly.
    const __m256i w = _mm256_broadcastsi128_si256(_mm_add_epi16(m16, _mm_srli_epi16(m16, 7)));
    const __m256i wlo = _mm256_shuffle_epi8(w, pickLo);
    const __m256i whi = _mm256_shuffle_epi8(w, pickHi);
    const __m256i lo =
        Mix(_mm256_unpacklo_epi8(A, zero), wlo, _mm256_unpacklo_epi8(B, zero), _mm256_sub_epi16(full, wlo));
    const __m256i hi =
        Mix(_mm256_unpackhi_epi8(A, zero), whi, _mm256_unpackhi_epi8(B, zero), _mm256_sub_epi16(full, whi));
    // Unpack and pack both work within halves, so packing lo with hi undoes the unpacking and
    // pixels 0 to 7 return in order. Every lane is at most 255 here, so the saturation changes
    // nothing.
    Store(out + 4 * i, _mm256_packus_epi16(lo, hi));
  }
  // The 0 to 7 pixels left over go to the SSE2 kernel, with picture pointers moved four bytes a
  // pixel and the mask pointer one. For 13 pixels the loop does 8 and this call gets 5.
  if (i < pixels) Sse2Kernels().blendByMask(out + 4 * i, a + 4 * i, b + 4 * i, m + i, pixels - i);
}

// Blends s over d in place, each source pixel weighted by its own fourth byte. The colours are
// multiplied by that weight here, so they are taken as not yet multiplied by alpha.
void BlendBySourceAlpha(uint8_t* d, const uint8_t* s, int pixels) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i full = Lanes256();
  // Keeps the three colour lanes of a weight and zeroes the fourth, so that the fourth byte of the
  // result is 0 whatever the alpha.
  const __m256i colour = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
  const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  auto weights = [&](__m256i px) {
    // The selector 0xFF repeats lane 3 of each group of four. The low and high shuffles handle one
    // pixel each per half, so every lane ends up with its own pixel's alpha.
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px, 0xFF), 0xFF);
    return _mm256_and_si256(_mm256_add_epi16(a, _mm256_srli_epi16(a, 7)), colour);
  };
  int i = 0;
  for (; i + 8 <= pixels; i += 8) {
    const __m256i S = Load(s + 4 * i);
    // Eight clear pixels leave the colours; only a fourth byte not yet 0 is
    // written. Eight solid ones are the source's colours; no multiply.
    const __m256i alpha = _mm256_and_si256(S, alphaBytes);
    if (_mm256_testz_si256(alpha, alpha)) {
      const __m256i D = Load(d + 4 * i);
      // The store is skipped when the fourth bytes are already 0, so a fully clear stretch over
      // such pixels costs only reads.
      if (!_mm256_testz_si256(D, alphaBytes)) Store(d + 4 * i, _mm256_andnot_si256(alphaBytes, D));
      continue;
    }
    // The compare sets all 32 mask bits, read as -1, only when all eight alphas are 255; one
    // softer pixel sends the whole group through the multiply.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaBytes)) == -1) {
      Store(d + 4 * i, _mm256_andnot_si256(alphaBytes, S));
      continue;
    }
    const __m256i D = Load(d + 4 * i);
    const __m256i slo = _mm256_unpacklo_epi8(S, zero), shi = _mm256_unpackhi_epi8(S, zero);
    const __m256i wlo = weights(slo), whi = weights(shi);
    const __m256i lo = Mix(slo, wlo, _mm256_unpacklo_epi8(D, zero), _mm256_sub_epi16(full, wlo));
    const __m256i hi = Mix(shi, whi, _mm256_unpackhi_epi8(D, zero), _mm256_sub_epi16(full, whi));
    Store(d + 4 * i, _mm256_packus_epi16(lo, hi));
  }
  if (i < pixels) Sse2Kernels().blendBySourceAlpha(d + 4 * i, s + 4 * i, pixels - i);
}

// No lane is forced to 0 here: the fourth byte is mixed by wa[3] and wb[3] like the others. For
// each lane 255 * (wa + wb) must stay below 65536, which holds when the pair adds up to 256 or
// less.
void BlendConstant(uint8_t* out, const uint8_t* a, const uint8_t* b, int pixels, const uint16_t wa[4],
                   const uint16_t wb[4]) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i WA = Lanes(wa), WB = Lanes(wb);
  int i = 0;
  for (; i + 8 <= pixels; i += 8) {
    const __m256i A = Load(a + 4 * i);
    const __m256i B = Load(b + 4 * i);
    const __m256i lo = Mix(_mm256_unpacklo_epi8(A, zero), WA, _mm256_unpacklo_epi8(B, zero), WB);
    const __m256i hi = Mix(_mm256_unpackhi_epi8(A, zero), WA, _mm256_unpackhi_epi8(B, zero), WB);
    Store(out + 4 * i, _mm256_packus_epi16(lo, hi));
  }
  if (i < pixels) Sse2Kernels().blendConstant(out + 4 * i, a + 4 * i, b + 4 * i, pixels - i, wa, wb);
}

// The constant c is already colour times weight, so it is added before the shift and each pixel
// needs just one multiply. Example: colour 200 at weight 64 gives c = 12800 and inverse = 192; a
// destination byte of 100 becomes (12800 + 19200) >> 8 = 125.
void FillConstant(uint8_t* d, int pixels, const uint16_t c[4], const uint16_t inverse[4]) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i C = Lanes(c), I = Lanes(inverse);
  int i = 0;
  for (; i + 8 <= pixels; i += 8) {
    const __m256i D = Load(d + 4 * i);
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(C, _mm256_mullo_epi16(_mm256_unpacklo_epi8(D, zero), I)), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(C, _mm256_mullo_epi16(_mm256_unpackhi_epi8(D, zero), I)), 8);
    Store(d + 4 * i, _mm256_packus_epi16(lo, hi));
  }
  if (i < pixels) Sse2Kernels().fillConstant(d + 4 * i, pixels - i, c, inverse);
}

// Each source byte serves as both value and weight. Example: s = 128 has weight 129, so over d =
// 10 the result is (128 * 129 + 10 * 127) >> 8 = 69. There is no fourth byte to spare in a plane,
// so every lane uses the full 256.
void BlendAlphaPlane(uint8_t* d, const uint8_t* s, int count) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i full = _mm256_set1_epi16(256);
  auto half = [&](__m256i sv, __m256i dv) {
    const __m256i w = _mm256_add_epi16(sv, _mm256_srli_epi16(sv, 7));
    return Mix(sv, w, dv, _mm256_sub_epi16(full, w));
  };
  int i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i S = Load(s + i);
    const __m256i D = Load(d + i);
    const __m256i lo = half(_mm256_unpacklo_epi8(S, zero), _mm256_unpacklo_epi8(D, zero));
    const __m256i hi = half(_mm256_unpackhi_epi8(S, zero), _mm256_unpackhi_epi8(D, zero));
    Store(d + i, _mm256_packus_epi16(lo, hi));
  }
  if (i < count) Sse2Kernels().blendAlphaPlane(d + i, s + i, count - i);
}

// Bit 0x80 of m belongs to the first pixel and 0x01 to the eighth. A clear bit makes the compare
// true, and the blend then takes the whole source pixel: m = 0x0F copies pixels 0 to 3 and keeps 4
// to 7. Kept pixels are still read and written back, so all 32 bytes of d must be accessible.
inline void CopyMixedByte(uint8_t* d, const uint8_t* s, uint8_t m, __m256i select, __m256i zero) {
  const __m256i copy = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(m), select), zero);
  Store(d, _mm256_blendv_epi8(Load(d), Load(s), copy));
}

// The count is in mask bytes, each standing for eight whole pixels (32 bytes) of d and s. Nothing
// here handles a partly used mask byte, so the caller must deal with pixels outside whole bytes
// itself.
void CopyThroughMaskBytes(uint8_t* d, const uint8_t* s, const uint8_t* maskBytes, int bytes) {
  const __m256i select = _mm256_setr_epi32(0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01);
  const __m256i zero = _mm256_setzero_si256();
  int k = 0;
  // Eight mask bytes (64 pixels) at a time: all set keeps them, all clear
  // copies them straight, only the other bytes go through the blend.
  for (; k + 8 <= bytes; k += 8, d += 256, s += 256) {
    // On this little-endian processor mask byte j sits at bits 8 * j and up, which is how the loop
    // below takes the bytes apart again.
    uint64_t m8;
    std::memcpy(&m8, maskBytes + k, 8);
    // Skipping still runs the loop's increments, so d and s stay in step with the mask.
    if (m8 == ~uint64_t{0}) continue;
    if (m8 == 0) {
      for (int j = 0; j < 8; ++j) Store(d + 32 * j, Load(s + 32 * j));
      continue;
    }
    // The blend gives the right pixels for every byte, 0 and 255 too.
    for (int j = 0; j < 8; ++j) CopyMixedByte(d + 32 * j, s + 32 * j, static_cast<uint8_t>(m8 >> (8 * j)), select, zero);
  }
  // The pointers were advanced by the loop above, so the up to seven remaining mask bytes continue
  // directly from d and s.
  for (; k < bytes; ++k, d += 32, s += 32) {
    const uint8_t m = maskBytes[k];
    if (m == 0xFF) continue;
    if (m == 0) Store(d, Load(s));
    else CopyMixedByte(d, s, m, select, zero);
  }
}

void SelectBySelectors(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* selectors, int pixels) {
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= pixels; i += 8) {
    // Widening a selector to 32 bits makes the compare decide for the whole pixel at once; any
    // non-zero value, 1 as well as 255, selects a.
    const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(selectors + i)));
    Store(out + 4 * i, _mm256_blendv_epi8(Load(a + 4 * i), Load(b + 4 * i), _mm256_cmpeq_epi32(v, zero)));
  }
  if (i < pixels) Sse2Kernels().selectBySelectors(out + 4 * i, a + 4 * i, b + 4 * i, selectors + i, pixels - i);
}

// Eight source places at a time in registers, the eight pixels fetched by
// one gather.
void RippleRow(uint8_t* out, const uint8_t* base, int32_t stride, int32_t row, int32_t rx, int32_t ry,
               const int32_t* cx, const int32_t* cy, int32_t w, int32_t h) {
  const __m256i vw = _mm256_set1_epi32(w), vh = _mm256_set1_epi32(h);
  const __m256i vrx = _mm256_set1_epi32(rx), vry = _mm256_set1_epi32(ry), vrow = _mm256_set1_epi32(row);
  const __m256i vstride = _mm256_set1_epi32(stride), zero = _mm256_setzero_si256(), eight = _mm256_set1_epi32(8);
  // The column numbers of the current eight pixels; they must advance together with j, because
  // each source column is counted from its own target column.
  __m256i vj = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  int32_t j = 0;
  for (; j + 8 <= w; j += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cx + j));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cy + j));
    // The arithmetic shift rounds toward minus infinity, so a sum of -1 gives a displacement of
    // -1, not 0. At column 0 that is place -1, which the next step wraps to w - 1.
    __m256i sx = _mm256_add_epi32(vj, _mm256_srai_epi32(_mm256_add_epi32(vrx, x), 16));
    __m256i sy = _mm256_add_epi32(vrow, _mm256_srai_epi32(_mm256_add_epi32(y, vry), 16));
    sx = _mm256_add_epi32(sx, _mm256_and_si256(_mm256_cmpgt_epi32(zero, sx), vw));
    // The compare is inverted so that w is taken off where sx >= w, including sx == w. With w =
    // 640, column 638 moved by 5 gives 643 and wraps to 3. Places just raised from below zero are
    // under w already and stay put.
    sx = _mm256_sub_epi32(sx, _mm256_andnot_si256(_mm256_cmpgt_epi32(vw, sx), vw));
    sy = _mm256_add_epi32(sy, _mm256_and_si256(_mm256_cmpgt_epi32(zero, sy), vh));
    sy = _mm256_sub_epi32(sy, _mm256_andnot_si256(_mm256_cmpgt_epi32(vh, sy), vh));
    // Byte offsets from base, hence the gather scale of 1. They are signed, so a negative stride
    // works, but sy * stride + sx * 4 must fit in 32 bits.
    const __m256i offsets = _mm256_add_epi32(_mm256_mullo_epi32(sy, vstride), _mm256_slli_epi32(sx, 2));
    Store(out + 4 * j, _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), offsets, 1));
    vj = _mm256_add_epi32(vj, eight);
  }
  // The last w mod 8 columns, placed one at a time from the same displacement tables.
  for (; j < w; ++j) {
    int32_t sx, sy;
    detail::RipplePlace(j, row, rx, ry, cx, cy, w, h, sx, sy);
    std::memcpy(out + 4 * j, base + sy * stride + sx * 4, 4);
  }
}

// Eight pixels at a time: four in each 128-bit lane, whose weights are
// spread the same way.
void WashRow(uint8_t* d, const uint8_t* n, const uint8_t* o, const uint8_t* b, const uint16_t* weights,
             uint32_t rampWord, int pixels, bool changedOnly) {
  const __m256i zero = _mm256_setzero_si256();
  // The ramp colour widened to 16-bit lanes, the same for all pixels of the row.
  const __m256i k = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(rampWord)), zero);
  const __m256i c255 = _mm256_set1_epi16(255), c256 = _mm256_set1_epi16(256);
  const __m256i fourth = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  auto half = [&](__m256i a, __m256i other, __m256i w) {
    __m256i screened = _mm256_sub_epi16(_mm256_add_epi16(a, k), _mm256_srli_epi16(_mm256_mullo_epi16(a, k), 8));
    // The clamp is needed: for a = k = 255 the product gives 65025 >> 8 = 254, and 510 - 254 = 256
    // would not fit a byte. A usual case is a = 100, k = 200: 300 - 78 = 222.
    screened = _mm256_min_epi16(screened, c255);
    const __m256i sum =
        _mm256_add_epi16(_mm256_mullo_epi16(screened, w), _mm256_mullo_epi16(other, _mm256_sub_epi16(c256, w)));
    return _mm256_srli_epi16(sum, 8);
  };
  int i = 0;
  for (; i + 8 <= pixels; i += 8) {
    // The old destination is loaded too, because its fourth bytes and, with changedOnly, whole
    // pixels are put back into the result.
    const __m256i N = Load(n + 4 * i), B = Load(b + 4 * i), D = Load(d + 4 * i);
    // Weights 0-3 in the low lane's low half, 4-7 in the high lane's.
    const __m256i w8 = _mm256_permute4x64_epi64(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i))), 0x50);
    // Doubling the weights here and again by 32-bit unpacks gives four equal lanes a pixel. The
    // low half goes from w0 w0 w1 w1 w2 w2 w3 w3 to four times w0 and four times w1 for lo, and to
    // w2 and w3 for hi, matching the byte unpacks.
    const __m256i w2 = _mm256_unpacklo_epi16(w8, w8);
    const __m256i lo =
        half(_mm256_unpacklo_epi8(N, zero), _mm256_unpacklo_epi8(B, zero), _mm256_unpacklo_epi32(w2, w2));
    const __m256i hi =
        half(_mm256_unpackhi_epi8(N, zero), _mm256_unpackhi_epi8(B, zero), _mm256_unpackhi_epi32(w2, w2));
    __m256i out = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), D, fourth);
    // The compare covers all four bytes, so a pixel differing only in its fourth byte counts as
    // changed and is washed.
    if (changedOnly) out = _mm256_blendv_epi8(out, D, _mm256_cmpeq_epi32(N, Load(o + 4 * i)));
    Store(d + 4 * i, out);
  }
  for (; i < pixels; ++i)
    detail::WashPixel(d + 4 * i, n + 4 * i, o + 4 * i, b + 4 * i, weights[i], rampWord, changedOnly);
}

// Eight samples of a row at the places u + du * k (k = 0..7); `steps` holds
// du * k in 32-bit lanes. When the eight lie within sixteen pixels from the
// first (a step of at most about two pixels, forward) and those pixels are in
// the row, they are one or two loads of eight and a permute of each; other
// steps gather them one by one.
inline __m256i SampleEight(const uint8_t* row, int width, int64_t u, int64_t du, __m256i steps) {
  // x0 is the pixel of the first sample and spread the distance to the eighth. From place 10.5
  // with a step of 1.5, x0 is 10, the last place is 21 and spread is 11, so two loads are used.
  const int64_t x0 = u >> kSamplePlaceBits, spread = ((u + 7 * du) >> kSamplePlaceBits) - x0;
  // The samples lying inside the row is not enough: the loads take 8 or 16 whole pixels from x0,
  // so near the right end the code falls back to single samples rather than read past the row.
  if (du >= 0 && spread < 16 && x0 + (spread < 8 ? 8 : 16) <= width) {
    const __m256i fraction = _mm256_set1_epi32(static_cast<int>(u & ((int64_t{1} << kSamplePlaceBits) - 1)));
    // Offsets count from x0, starting at the fraction of u. In the example above they are 0, 2, 3,
    // 5, 6, 8, 9, 11.
    const __m256i offsets = _mm256_srli_epi32(_mm256_add_epi32(fraction, steps), kSamplePlaceBits);
    const uint8_t* first = row + x0 * 4;
    const __m256i low = _mm256_permutevar8x32_epi32(Load(first), offsets);
    if (spread < 8) return low;
    // The permute looks only at the low three bits of an offset, so 8 to 15 address the second
    // load as 0 to 7 without a subtraction; the compare below then chooses the load.
    const __m256i high = _mm256_permutevar8x32_epi32(Load(first + 32), offsets);
    return _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(7)));
  }
  auto at = [&](int k) { return static_cast<int>(SampleAt(row, u + du * k)); };
  return _mm256_setr_epi32(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
}

void SampleBlendRows(uint8_t* o, uint8_t* d, const uint8_t* a, int aWidth, int64_t ua, int64_t dua,
                     const uint8_t* b, int bWidth, int64_t ub, int64_t dub, int pixels, int w) {
  const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Only read while the places lie within a few pixels of each other, when
  // the 32-bit products are exact.
  const __m256i stepsA = _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(dua))), k);
  const __m256i stepsB = _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(dub))), k);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wa = _mm256_set1_epi16(static_cast<short>(w)), wb = _mm256_set1_epi16(static_cast<short>(256 - w));
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= pixels; i += 8, ua += 8 * dua, ub += 8 * dub) {
    const __m256i A = SampleEight(a, aWidth, ua, dua, stepsA);
    Store(o + 4 * i, A);
    // Leaving before the second sampling keeps b unread at full weight. The continue still
    // advances ua and ub through the loop header.
    if (w == 256) {
      Store(d + 4 * i, _mm256_or_si256(A, opaque));
      continue;
    }
    const __m256i B = SampleEight(b, bWidth, ub, dub, stepsB);
    // Here the samples of b are stored with their own fourth byte; the other two roads set it to
    // 255.
    if (w == 0) {
      Store(d + 4 * i, B);
      continue;
    }
    // The fourth bytes are mixed along with the colours, which does no harm as they are
    // overwritten with 255 at the store.
    const __m256i lo = Mix(_mm256_unpacklo_epi8(A, zero), wa, _mm256_unpacklo_epi8(B, zero), wb);
    const __m256i hi = Mix(_mm256_unpackhi_epi8(A, zero), wa, _mm256_unpackhi_epi8(B, zero), wb);
    Store(d + 4 * i, _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
  }
  // ua and ub already stand at pixel i, so the rest continues without recomputing the places.
  for (; i < pixels; ++i, ua += dua, ub += dub) SampleBlendPixel(o + 4 * i, d + 4 * i, a, ua, b, ub, w);
}

// SampleEight with each pixel's fourth byte taken from the alpha row at
// the same place: on the permute road the alpha bytes of the same window
// are shuffled into the top byte of each lane.
inline __m256i SampleEightWithAlpha(const uint8_t* row, const uint8_t* alpha, int width, int64_t u, int64_t du,
                                    __m256i steps) {
  const int64_t x0 = u >> kSamplePlaceBits, spread = ((u + 7 * du) >> kSamplePlaceBits) - x0;
  if (du >= 0 && spread < 16 && x0 + (spread < 8 ? 8 : 16) <= width) {
    const __m256i fraction = _mm256_set1_epi32(static_cast<int>(u & ((int64_t{1} << kSamplePlaceBits) - 1)));
    const __m256i offsets = _mm256_srli_epi32(_mm256_add_epi32(fraction, steps), kSamplePlaceBits);
    const uint8_t* first = row + x0 * 4;
    __m256i pixels = _mm256_permutevar8x32_epi32(Load(first), offsets);
    __m128i bytes;
    if (spread < 8) {
      // Only eight alpha bytes are read here and sixteen in the other branch, the same window the
      // width check above has cleared for the pixels.
      bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + x0));
    } else {
      const __m256i high = _mm256_permutevar8x32_epi32(Load(first + 32), offsets);
      pixels = _mm256_blendv_epi8(pixels, high, _mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(7)));
      bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + x0));
    }
    // Lane k's control: three clear bytes, then its offset into the top byte.
    const __m256i pick = _mm256_or_si256(_mm256_slli_epi32(offsets, 24), _mm256_set1_epi32(0x00808080));
    // The byte shuffle works inside each 128-bit half, so the window is repeated in both. Offsets
    // are at most 15 and thus reach every byte of it, and control bytes with the top bit set write
    // zero.
    const __m256i alphas = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(bytes), pick);
    return _mm256_or_si256(_mm256_and_si256(pixels, _mm256_set1_epi32(0x00FFFFFF)), alphas);
  }
  auto at = [&](int k) { return static_cast<int>(SampleWithAlpha(row, alpha, u + du * k)); };
  return _mm256_setr_epi32(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
}

void SampleOverRow(uint8_t* d, const uint8_t* a, const uint8_t* alpha, int width, int64_t u, int64_t du, int pixels,
                   int w) {
  const __m256i steps = _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(du))),
                                           _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i weight = _mm256_set1_epi32(w);
  const __m256i full = _mm256_set1_epi16(256);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= pixels; i += 8, u += 8 * du) {
    const __m256i S = SampleEightWithAlpha(a, alpha, width, u, du, steps);
    const __m256i sa = _mm256_srli_epi32(S, 24);
    // Alpha stretched to 0..256 times w can reach 65536, too much for 16 bits, so it is formed in
    // 32-bit lanes; the upper halves are zero and add nothing to the pairwise sum. Example: alpha
    // 128 at w = 128 gives 129 * 128 = 16512, and t = 64.
    const __m256i t = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_add_epi32(sa, _mm256_srli_epi32(sa, 7)), weight), 8);
    const __m256i set = _mm256_cmpgt_epi32(t, zero);
    // Eight pixels without weight leave d entirely unwritten, fourth bytes included.
    if (_mm256_movemask_epi8(set) == 0) continue;
    // Each pixel's weight in its four 16-bit lanes, in the unpacks' order
    // (pixels 0, 1 | 4, 5 and 2, 3 | 6, 7).
    const __m256i t16 = _mm256_or_si256(t, _mm256_slli_epi32(t, 16));
    const __m256i tLo = _mm256_unpacklo_epi32(t16, t16), tHi = _mm256_unpackhi_epi32(t16, t16);
    const __m256i D = Load(d + 4 * i);
    const __m256i lo = Mix(_mm256_unpacklo_epi8(S, zero), tLo, _mm256_unpacklo_epi8(D, zero), _mm256_sub_epi16(full, tLo));
    const __m256i hi = Mix(_mm256_unpackhi_epi8(S, zero), tHi, _mm256_unpackhi_epi8(D, zero), _mm256_sub_epi16(full, tHi));
    // The 255 is set only where t is above 0. Elsewhere the mix returned (d * 256) >> 8 = d for
    // all four bytes, so those pixels are written back unchanged.
    Store(d + 4 * i, _mm256_or_si256(_mm256_packus_epi16(lo, hi), _mm256_and_si256(set, opaque)));
  }
  for (; i < pixels; ++i, u += du) SampleOverPixel(d + 4 * i, a, alpha, u, w);
}

}  // namespace

// The table is built on the first call and shared from then on. The anti-aliased text kernel is
// borrowed from the SSE2 table, and several kernels here also hand their leftover pixels to that
// table, so both levels must agree on results.
const SimdKernels& Avx2Kernels() {
  static const SimdKernels kernels{&BlendByMask,     &BlendBySourceAlpha,   &BlendConstant, &FillConstant,
                                   &BlendAlphaPlane, &CopyThroughMaskBytes, Sse2Kernels().blendTextGroups,
                                   &SelectBySelectors, &RippleRow, &WashRow, &SampleBlendRows, &SampleOverRow};
  return kernels;
}

}  // namespace zuk
