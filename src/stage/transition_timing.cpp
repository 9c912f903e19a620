/*
 * Looks up the size and the duration of a transition's steps in constant tables. The family picks
 * a row function or a fixed row, the effect number picks the row within a function, and the speed
 * level is the column. No state is kept, so equal arguments give equal results.
 */
#include "stage/transition_timing.h"

#include <array>

namespace zuk {
namespace {

using Row = std::array<TransitionTiming, 5>;

// Any of bits 12 to 14 makes the number at least 4096, so the low ranges tested earlier in FadeRow
// cannot catch such an effect.
constexpr bool HasPatternBits(uint32_t effect) { return (effect & 0x7000) != 0; }

// The ranges are tested in ascending order and each relies on the ones before it: effect 5 falls
// to the fourth row, where level 1 gives 12 x 60.
Row FadeRow(uint32_t e) {
  if (e == 0) return {{{16, 80}, {32, 100}, {40, 80}, {16, 40}, {8, 50}}};
  if (e <= 3) return {{{16, 80}, {24, 80}, {40, 80}, {16, 40}, {8, 50}}};
  if (e == 4) return {{{32, 10}, {16, 16}, {16, 32}, {32, 10}, {48, 10}}};
  if (e <= 6) return {{{12, 40}, {12, 60}, {12, 80}, {8, 40}, {4, 40}}};
  if (e <= 10) return {{{12, 80}, {12, 120}, {12, 160}, {12, 50}, {12, 30}}};
  if (e <= 14) return {{{3, 40}, {4, 40}, {6, 40}, {2, 40}, {1, 40}}};
  if (e <= 16) return {{{6, 40}, {9, 50}, {12, 60}, {4, 30}, {2, 30}}};
  if (HasPatternBits(e)) return {{{32, 80}, {32, 120}, {32, 160}, {32, 40}, {16, 40}}};
  return {{{32, 60}, {64, 80}, {100, 100}, {16, 40}, {8, 40}}};
}

Row WipeRow(uint32_t e) {
  switch (e) {
    case 0: return {{{8, 30}, {8, 60}, {8, 100}, {8, 15}, {8, 5}}};
    case 1: return {{{4, 50}, {16, 80}, {16, 120}, {4, 30}, {4, 10}}};
    case 2: return {{{32, 20}, {32, 30}, {32, 60}, {32, 10}, {16, 10}}};
    case 3: return {{{4, 20}, {4, 30}, {4, 60}, {6, 15}, {12, 12}}};
    case 4: return {{{2, 20}, {1, 30}, {1, 60}, {2, 15}, {4, 10}}};
    case 5:
    case 6: return {{{4, 50}, {16, 40}, {16, 80}, {4, 30}, {4, 10}}};
    default: return {{{32, 60}, {16, 80}, {32, 100}, {32, 40}, {32, 20}}};
  }
}

Row SlideRow(uint32_t e) {
  if (e <= 6) return {{{32, 80}, {16, 100}, {8, 100}, {40, 60}, {64, 48}}};
  if (e <= 8) return {{{8, 60}, {4, 80}, {2, 80}, {8, 30}, {24, 30}}};
  if (e <= 14) return {{{8, 20}, {4, 40}, {2, 40}, {12, 10}, {24, 10}}};
  return {{{32, 80}, {32, 80}, {32, 80}, {32, 80}, {32, 80}}};
}

}  // namespace

TransitionTiming GetTransitionTiming(int32_t family, uint32_t effect, uint32_t speedLevel) {
  // Tested before a row is indexed, as a row has just five columns. A negative level converted to
  // unsigned is large and ends here too.
  if (speedLevel > 4) return {};
  switch (family) {
    case 8: return FadeRow(effect)[speedLevel];
    case 16: return WipeRow(effect)[speedLevel];
    case 24: return SlideRow(effect)[speedLevel];
    case 32: return Row{{{32, 80}, {32, 120}, {32, 160}, {32, 40}, {16, 40}}}[speedLevel];
    case 64: {
      // Only the step time counts; level 2 keeps the default step value.
      constexpr Row r{{{1, 40}, {1, 100}, {32, 200}, {1, 20}, {1, 10}}};
      return r[speedLevel];
    }
    default: return {};
  }
}

}  // namespace zuk
