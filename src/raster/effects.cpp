/*
 * Fills one heap block with the byte tables and the colour ramp, then hands out pointers into it.
 * FreeEffectTables ends the life of every pointer given out before.
 */
#include "raster/effects.h"

#include <memory>
#include <new>

namespace zuk {
namespace {

struct EffectTables {
  // Add table first, subtract table from 65536: for a = 200, b = 100, entry 51300 holds 255 and
  // entry 116836 holds 100.
  uint8_t addSubtract[2 * 65536];
  RainbowEntry ramp[128];
};

std::unique_ptr<EffectTables>& Tables() {
  static std::unique_ptr<EffectTables> tables;
  return tables;
}

struct Band {
  int first, last;
  RainbowEntry colour;
};

// Both ends are inclusive and the bands cover 0 to 127 without a gap; a gap would leave ramp
// entries uninitialised, since the block is allocated without zeroing.
constexpr Band kRamp[] = {
    {0, 0, {207, 16, 255}},     {1, 17, {64, 64, 255}},     {18, 19, {16, 28, 255}},   {20, 35, {64, 111, 255}},
    {36, 37, {16, 111, 255}},   {38, 53, {64, 255, 255}},   {54, 55, {16, 255, 207}},  {56, 71, {64, 255, 64}},
    {72, 73, {64, 255, 16}},    {74, 89, {255, 255, 64}},   {90, 91, {255, 207, 16}},  {92, 107, {255, 64, 64}},
    {108, 109, {255, 16, 64}},  {110, 126, {255, 64, 255}}, {127, 127, {64, 16, 255}},
};

}  // namespace

bool BuildEffectTables() {
  if (Tables()) return true;
  std::unique_ptr<EffectTables> t(new (std::nothrow) EffectTables);
  if (!t) return false;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      t->addSubtract[a * 256 + b] = static_cast<uint8_t>(a + b > 255 ? 255 : a + b);
      t->addSubtract[65536 + a * 256 + b] = static_cast<uint8_t>(a - b < 0 ? 0 : a - b);
    }
  }
  for (const Band& band : kRamp) {
    for (int i = band.first; i <= band.last; ++i) t->ramp[i] = band.colour;
  }
  Tables() = std::move(t);
  return true;
}

void FreeEffectTables() { Tables().reset(); }

const uint8_t* SaturatingAddTable() { return Tables() ? Tables()->addSubtract : nullptr; }
const uint8_t* SaturatingSubtractTable() { return Tables() ? Tables()->addSubtract + 65536 : nullptr; }
const RainbowEntry* RainbowRamp() { return Tables() ? Tables()->ramp : nullptr; }

}  // namespace zuk
