// Division of sums of 8-bit values by a pixel count through one multiply:
// the averaging loops divide every block or cell by the same count, and a
// 32-bit divide per channel costs more than the rest of the work.
#pragma once

#include <cstdint>

namespace zuk {

// x / n for every x of at most 255 x n, n from 1 to kMaxCount (larger
// counts divide plainly). With m = ceil(2^44 / n) and e = m n - 2^44 < n,
// x m / 2^44 = x / n + x e / (n 2^44), and x e n < 255 n^3 <= 2^44 keeps
// the excess below 1 / n, so the floor is the quotient's; x m stays below
// 2^64.
class CountDivider {
 public:
  static constexpr uint32_t kMaxCount = 4096;
  explicit CountDivider(uint32_t n)
      : n_(n), multiplier_(n >= 1 && n <= kMaxCount ? ((uint64_t{1} << 44) + n - 1) / n : 0) {
    // A power of two (the whole blocks of the usual sizes) is a shift.
    if (n != 0 && (n & (n - 1)) == 0)
      while ((1u << shift_) != n) ++shift_;
    else
      shift_ = -1;
  }
  uint32_t operator()(uint32_t x) const {
    if (shift_ >= 0) return x >> shift_;
    return multiplier_ ? static_cast<uint32_t>((uint64_t{x} * multiplier_) >> 44) : x / n_;
  }

 private:
  uint32_t n_;
  uint64_t multiplier_;
  int shift_ = 0;
};

}  // namespace zuk
