// The blend weights that every blend of the engine uses. A weight byte v
// (an opacity, an alpha or a mask value) becomes the multiplier w(v): v below
// 128, v + 1 from 128 on, so 255 gives 256 (a full copy) and no byte gives
// 128. A blend then computes each colour byte as
// (source * w + destination * (256 - w)) >> 8, truncating.
#pragma once

#include <array>
#include <cstdint>

namespace zuk {

constexpr int BlendWeight(uint8_t v) { return v < 128 ? v : v + 1; }

// One weight in four 16-bit lanes (blue, green, red, fourth byte); the fourth
// lane is 0, which is why whole-pixel vector blends write 0 into the fourth byte.
struct WeightLanes {
  uint16_t lane[4];
};

namespace detail {
constexpr std::array<WeightLanes, 256> MakeWeightTable(bool inverse) {
  std::array<WeightLanes, 256> t{};
  for (int i = 0; i < 256; ++i) {
    const auto w = static_cast<uint16_t>(inverse ? 256 - BlendWeight(static_cast<uint8_t>(i))
                                                 : BlendWeight(static_cast<uint8_t>(i)));
    t[i] = WeightLanes{{w, w, w, 0}};
  }
  return t;
}
}  // namespace detail

// Entry i = (w(i), w(i), w(i), 0).
inline constexpr std::array<WeightLanes, 256> BlendWeightTable = detail::MakeWeightTable(false);
// Entry i = (256 - w(i), 256 - w(i), 256 - w(i), 0).
inline constexpr std::array<WeightLanes, 256> InverseBlendWeightTable = detail::MakeWeightTable(true);

// (a * w + b * (256 - w)) >> 8 for one byte.
constexpr uint8_t BlendByte(int a, int b, int w) { return static_cast<uint8_t>((a * w + b * (256 - w)) >> 8); }

}  // namespace zuk
