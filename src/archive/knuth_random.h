// The subtractive generator (Knuth, Seminumerical Algorithms 3.6: 55 lagged
// values, modulus 1,000,000,000) that masks stored data: the archive header,
// saved string blocks and the per-game user files. The same seed gives the
// same stream everywhere, so masking and unmasking are one operation.
#pragma once

#include <array>
#include <cstdint>

namespace zuk {

// Plain record; its stream is meaningful only after SeedSubtractiveRandom.
struct KnuthRandom {
  int32_t position = 0;               // last drawn entry, 1-55 once seeded
  std::array<int32_t, 56> table{};    // entries 1..55; entry 0 is unused
};

// Seeds the generator and refills it three times; returns the last value of
// the third refill (callers ignore it). A seed of 0 takes a clock-based seed,
// so such a stream cannot be repeated. Seeds outside 0..999,999,999 (stored
// seeds are arbitrary 32-bit words) give values that wrap as 32-bit
// two's-complement arithmetic does, which is repeatable as well.
int32_t SeedSubtractiveRandom(KnuthRandom& generator, int32_t seed);

// The next value of the stream; in 0..999,999,999 for seeds in that range.
int32_t NextKnuthRandom(KnuthRandom& generator);

// Advances all 55 entries once; returns the new entry 55.
int32_t RefillKnuthRandom(KnuthRandom& generator);

}  // namespace zuk
