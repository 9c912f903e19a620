// Lookup tables of the soft dissolve, built once at start: saturating add
// and subtract of two bytes and the 128-entry rainbow colour ramp.
#pragma once

#include <array>
#include <cstdint>

namespace zuk {

struct RainbowEntry {
  uint32_t blue;
  uint32_t green;
  uint32_t red;
  friend constexpr bool operator==(const RainbowEntry&, const RainbowEntry&) = default;
};

// Builds the tables (once; later calls do nothing). False when memory runs
// out; the tables are then missing.
bool BuildEffectTables();
// Frees the tables; the accessors give null afterwards.
void FreeEffectTables();

// Entry [a * 256 + b] = min(a + b, 255); null before BuildEffectTables.
const uint8_t* SaturatingAddTable();
// Entry [a * 256 + b] = max(a - b, 0); directly after the add table.
const uint8_t* SaturatingSubtractTable();
// 128 entries (blue, green, red): seven bands of colour with darker steps
// between them; null before BuildEffectTables.
const RainbowEntry* RainbowRamp();

}  // namespace zuk
