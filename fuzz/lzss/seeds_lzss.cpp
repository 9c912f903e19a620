/*
 * Registers starting inputs for the LZSS decoder target: two short hand-written streams, two
 * streams made by the encoder and a piece of raw text.
 */
#include <string>

#include "archive/lzss.h"
#include "seeds.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

const bool registered = zuk::fuzz::RegisterSeeds("fuzz_lzss_decode", [] {
  std::vector<zuk::fuzz::SeedFile> seeds;
  // The target also takes its output capacity from the first byte: 0x00 gives no room, while 0x01
  // in the next seed gives 64 + 1 = 65 bytes.
  seeds.push_back({0x00, 0xED, 0xF0});
  seeds.push_back({0x01, 0x61, 0xEE, 0xF2});
  std::string text;
  for (int i = 0; i < 200; ++i) text += "message window " + std::to_string(i * 37) + "\r\n";
  seeds.push_back(zuk::LzssEncode(Bytes(text)));
  std::vector<uint8_t> ramp(3000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i / 5);
  seeds.push_back(zuk::LzssEncode(ramp));
  seeds.push_back(Bytes(text.substr(0, 300)));
  return seeds;
});

}  // namespace
