// The row kernels behind the vector forms of the pixel routines, one table
// per instruction level. The level is chosen once, the first time a kernel
// is asked for: AVX2 where the processor has it, else SSE2. Tests and
// benchmarks may pin a level to compare the two.
//
// Every kernel gives the colour bytes of the plain integer formula exactly;
// the blending kernels write 0 into the fourth byte of each pixel they touch.
#pragma once

#include <cstdint>

namespace zuk {

enum class SimdLevel : uint8_t { Sse2, Avx2 };

// Lanes of one 2 x 2 coverage pattern of the anti-aliased text blend:
// (256 - w) and colour * w for blue, green, red, and 0 for the fourth byte.
struct TextBlendLanes {
  uint16_t inverse[4];
  uint16_t colour[4];
};

struct SimdKernels {
  // out = (a * w(m) + b * (256 - w(m))) >> 8 per colour byte, m one byte per pixel.
  void (*blendByMask)(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* m, int pixels);
  // d = (s * w(s.alpha) + d * (256 - w)) >> 8.
  void (*blendBySourceAlpha)(uint8_t* d, const uint8_t* s, int pixels);
  // out = (a * wa + b * wb) >> 8 per byte with constant lanes (blue, green, red, fourth).
  void (*blendConstant)(uint8_t* out, const uint8_t* a, const uint8_t* b, int pixels, const uint16_t wa[4],
                        const uint16_t wb[4]);
  // d = (c + d * inverse) >> 8 per byte with constant lanes.
  void (*fillConstant)(uint8_t* d, int pixels, const uint16_t c[4], const uint16_t inverse[4]);
  // 8-bit planes: d = (s * w(s) + d * (256 - w(s))) >> 8.
  void (*blendAlphaPlane)(uint8_t* d, const uint8_t* s, int count);
  // Whole mask bytes of a 1-bit masked copy: 8 pixels per byte, a 0 bit copies.
  void (*copyThroughMaskBytes)(uint8_t* d, const uint8_t* s, const uint8_t* maskBytes, int bytes);
  // Anti-aliased text: `groups` groups of 4 pixels, each covered by one byte of
  // the upper and one of the lower mask row; all-background groups skipped.
  void (*blendTextGroups)(uint8_t* d, const uint8_t* upper, const uint8_t* lower, int groups,
                          const TextBlendLanes* lanes);
  // out = the whole pixel of a where the selector byte is non-zero, else of b.
  void (*selectBySelectors)(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* selectors,
                            int pixels);
  // One row of the ripple: for each j below w, out[j] = the 4-byte pixel at
  // base + sy * stride + sx * 4, where sx = j + ((rx + cx[j]) >> 16) and
  // sy = row + ((cy[j] + ry) >> 16), each brought into 0..w-1 and 0..h-1 by
  // one add or subtract of w or h. The caller sees to it that the sums fit
  // in 32 bits, that one add or subtract is enough and that every such
  // pixel lies in the picture.
  void (*rippleRow)(uint8_t* out, const uint8_t* base, int32_t stride, int32_t row, int32_t rx, int32_t ry,
                    const int32_t* cx, const int32_t* cy, int32_t w, int32_t h);
  // Nearest-pixel samples of two 32-bit rows: pixel i samples row a at the
  // place (ua + dua * i) >> kSamplePlaceBits and row b likewise, every place
  // inside its row (0 <= place < width). o gets a's samples; d gets, per
  // colour byte, (a's * w + b's * (256 - w)) >> 8 with the fourth byte 255.
  // At w = 256 d is o with the fourth byte 255 and b is not read; at w = 0
  // d is b's samples as they are.
  void (*sampleBlendRows)(uint8_t* o, uint8_t* d, const uint8_t* a, int aWidth, int64_t ua, int64_t dua,
                          const uint8_t* b, int bWidth, int64_t ub, int64_t dub, int pixels, int w);
  // Nearest-pixel samples of a 32-bit row at the places u + du * i, each
  // taking its fourth byte from the 8-bit row `alpha` at the same place
  // (every place inside both rows), laid over d by that alpha at the weight
  // w (0..256): t = ((alpha + (alpha >> 7)) * w) >> 8; where t is 0 d stays
  // as it is, elsewhere each colour byte becomes (s * t + d * (256 - t)) >> 8
  // and the fourth byte 255.
  void (*sampleOverRow)(uint8_t* d, const uint8_t* a, const uint8_t* alpha, int width, int64_t u, int64_t du,
                        int pixels, int w);
};

// Fraction bits of the places the sampling kernels take.
inline constexpr int kSamplePlaceBits = 20;

// True when the processor runs that level.
bool SimdLevelSupported(SimdLevel level);
// The kernels of the chosen level.
const SimdKernels& Kernels();
SimdLevel CurrentSimdLevel();
// Pins a level (ignored when the processor lacks it).
void UseSimdLevel(SimdLevel level);

// The tables of each level (defined in their own files, compiled for them).
const SimdKernels& Sse2Kernels();
const SimdKernels& Avx2Kernels();

}  // namespace zuk
