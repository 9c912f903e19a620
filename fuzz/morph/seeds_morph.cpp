/*
 * Builds inputs for the morph mesh target, field by field in the order it reads them: a nine-byte
 * header, then eight bytes for each point pair.
 */
#include <array>
#include <initializer_list>

#include "seeds.h"

namespace {

// Writes the high byte first and keeps the low 16 bits, so -1 becomes FF FF, which the target
// reads back as -1.
void Put16(zuk::fuzz::SeedFile& f, int v) {
  f.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  f.push_back(static_cast<uint8_t>(v & 0xFF));
}

zuk::fuzz::SeedFile Seed(int columns, int rows, int radius, uint8_t flags, int p,
                         std::initializer_list<std::array<int, 4>> pairs) {
  zuk::fuzz::SeedFile f;
  Put16(f, columns);
  Put16(f, rows);
  Put16(f, radius);
  f.push_back(flags);
  Put16(f, p);
  for (const auto& q : pairs)
    for (int v : q) Put16(f, v);
  return f;
}

const bool registered = zuk::fuzz::RegisterSeeds("fuzz_morph_mesh", [] {
  // The corners of the target's 48 x 32 stage, each paired with itself.
  const std::initializer_list<std::array<int, 4>> corners{{0, 0, 0, 0}, {48, 0, 48, 0}, {0, 32, 0, 32}, {48, 32, 48, 32}};
  // Besides ordinary grids, these cover zero columns without pairs and 4095, the largest count the
  // target's 12-bit mask lets through.
  return std::vector<zuk::fuzz::SeedFile>{
      Seed(10, 10, 0, 0, 100, corners),
      Seed(4, 3, 20, 7, 128, {{0, 0, 0, 0}, {48, 0, 48, 0}, {0, 32, 0, 32}, {48, 32, 48, 32}, {12, 16, 36, 16}}),
      Seed(0, 10, 0, 0, 0, {}),
      Seed(4095, 4095, -1, 2, 255, corners),
  };
});

}  // namespace
