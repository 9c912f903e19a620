// The script's random generator: a 521-word generalized feedback shift
// register over x^521 + x^32 + 1. Deterministic for a given seed, so tests
// and replays can fix it.
#pragma once

#include <array>
#include <cstdint>

namespace zuk {

class ScriptRandom {
 public:
  // Seeds the table from `seed` (the caller turns seed 0 into a clock value).
  void Seed(uint32_t seed);
  uint32_t Next();
  // Next() scaled into [0, 1).
  double Unit() { return Next() * (1.0 / 4294967296.0); }
  // An integer in the closed range between a and b (either order); a when
  // a == b, without drawing.
  int32_t Range(int32_t a, int32_t b);

 private:
  void Mix();
  std::array<uint32_t, 521> words_{};
  int index_ = 520;
};

}  // namespace zuk
