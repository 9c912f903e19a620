#include "script/script_random.h"

#include <algorithm>
#include <cmath>

namespace zuk {

void ScriptRandom::Seed(uint32_t s) {
  for (int w = 0; w < 17; ++w) {
    uint32_t word = 0;
    for (int b = 0; b < 32; ++b) {
      s = s * 1566083941u + 1u;
      word = (word >> 1) | (s & 0x80000000u);
    }
    words_[w] = word;
  }
  words_[16] = (words_[16] << 23) ^ (words_[0] >> 9) ^ words_[15];
  for (int i = 17; i <= 520; ++i) words_[i] = (words_[i - 17] << 23) ^ (words_[i - 16] >> 9) ^ words_[i - 1];
  Mix();
  Mix();
  Mix();
  index_ = 520;
}

void ScriptRandom::Mix() {
  for (int i = 0; i < 32; ++i) words_[i] ^= words_[i + 489];
  for (int i = 32; i <= 520; ++i) words_[i] ^= words_[i - 32];
}

uint32_t ScriptRandom::Next() {
  if (++index_ > 520) {
    Mix();
    index_ = 0;
  }
  return words_[index_];
}

int32_t ScriptRandom::Range(int32_t a, int32_t b) {
  if (a == b) return a;
  const int64_t lo = std::min(a, b);
  const int64_t hi = std::max(a, b);
  const double span = static_cast<double>(hi - lo + 1);
  int64_t v = lo + static_cast<int64_t>(std::trunc(Unit() * span));
  return static_cast<int32_t>(std::min(v, hi));
}

}  // namespace zuk
