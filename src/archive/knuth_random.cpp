#include "archive/knuth_random.h"

#include <chrono>
#include <cstdlib>

namespace zuk {
namespace {

constexpr uint32_t kModulus = 1000000000u;

// a - b with the generator's "add the modulus once when negative" rule. The
// stored data were masked with wrapping 32-bit signed arithmetic, so compute
// in unsigned (defined wrap-around) and test the sign of the 32-bit result.
inline uint32_t SubtractMod(uint32_t a, uint32_t b) {
  uint32_t t = a - b;
  if (static_cast<int32_t>(t) < 0) t += kModulus;
  return t;
}

int32_t ClockSeed() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  const uint32_t clock = static_cast<uint32_t>(ms);
  const uint32_t noise = static_cast<uint32_t>(std::rand() % 32000) << 14;
  return static_cast<int32_t>(clock | noise);
}

}  // namespace

int32_t RefillKnuthRandom(KnuthRandom& g) {
  auto& x = g.table;
  for (int i = 1; i <= 24; ++i) {
    x[i] = static_cast<int32_t>(SubtractMod(static_cast<uint32_t>(x[i]), static_cast<uint32_t>(x[i + 31])));
  }
  for (int i = 25; i <= 55; ++i) {
    x[i] = static_cast<int32_t>(SubtractMod(static_cast<uint32_t>(x[i]), static_cast<uint32_t>(x[i - 24])));
  }
  return x[55];
}

int32_t SeedSubtractiveRandom(KnuthRandom& g, int32_t seed) {
  if (seed == 0) seed = ClockSeed();
  auto& x = g.table;
  x[55] = seed;
  uint32_t j = static_cast<uint32_t>(seed);
  uint32_t k = 1;
  for (int i = 1; i <= 54; ++i) {
    const int n = (21 * i) % 55;
    x[n] = static_cast<int32_t>(k);
    const uint32_t t = SubtractMod(j, k);
    j = k;
    k = t;
  }
  RefillKnuthRandom(g);
  RefillKnuthRandom(g);
  const int32_t last = RefillKnuthRandom(g);
  g.position = 55;
  return last;
}

int32_t NextKnuthRandom(KnuthRandom& g) {
  int32_t p = g.position;
  // A position outside 0..54 can only come from a record that was never
  // seeded or was overwritten; treat it like the end of the table.
  if (p < 0 || p >= 55) {
    RefillKnuthRandom(g);
    p = 1;
  } else {
    ++p;
  }
  g.position = p;
  return g.table[p];
}

}  // namespace zuk
