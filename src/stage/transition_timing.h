// The step value and step time of every timed transition, by family, effect
// number and the script's speed level. The step value means what each
// transition makes of it (a step count, pixels per step, a cell size).
#pragma once

#include <cstdint>

namespace zuk {

struct TransitionTiming {
  int32_t stepValue = 32;
  int32_t stepTime = 80;  // ms from a step's start to its deadline
  friend constexpr bool operator==(const TransitionTiming&, const TransitionTiming&) = default;
};

// `family` is the kind with its low three bits cleared (8, 16, 24, 32, 64);
// a speed level above 4, or a family without a table, gives 32 x 80.
TransitionTiming GetTransitionTiming(int32_t family, uint32_t effect, uint32_t speedLevel);

}  // namespace zuk
