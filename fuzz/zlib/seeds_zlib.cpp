/*
 * Registers three compressed streams as decoder seeds, each with a first byte that gives the
 * target enough capacity for the whole plain data.
 */
#include <string>

#include "archive/zlib_codec.h"
#include "seeds.h"

namespace {

// Seeds are a capacity byte followed by a stream made with the codec.
zuk::fuzz::SeedFile Seed(uint8_t capacityByte, std::vector<uint8_t> plain) {
  std::vector<uint8_t> packed(plain.size());
  size_t length = 0;
  // If packing fails, the seed is the capacity byte alone, which the target reads as an empty
  // stream.
  if (!zuk::RunZlib('E', plain.size(), plain.data(), packed.data(), length)) return {capacityByte};
  packed.resize(length);
  packed.insert(packed.begin(), capacityByte);
  return packed;
}

const bool registered = zuk::fuzz::RegisterSeeds("fuzz_zlib_decode", [] {
  std::vector<zuk::fuzz::SeedFile> seeds;
  std::vector<uint8_t> ramp(40000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i / 9);
  seeds.push_back(Seed(0xFF, ramp));
  // Byte 0x20 gives a capacity of (32 << 9) + 32 % 13 = 16390, just above the 16384 plain bytes.
  seeds.push_back(Seed(0x20, std::vector<uint8_t>(16384, 7)));
  std::string text;
  for (int i = 0; i < 100; ++i) text += "picture row " + std::to_string(i) + "\n";
  seeds.push_back(Seed(0x08, std::vector<uint8_t>(text.begin(), text.end())));
  return seeds;
});

}  // namespace
