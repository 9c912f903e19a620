/*
 * Registers two inputs for fuzz_pan_file, each serialized by WritePan: a one-image animation, and
 * a copy of it extended with a second image and a second part.
 */
#include "pantool/pan_writer.h"
#include "seeds.h"

namespace {

const bool registered = zuk::fuzz::RegisterSeeds("fuzz_pan_file", [] {
  using namespace zuk::pantool;
  std::vector<zuk::fuzz::SeedFile> seeds;
  PanSpec one;
  one.width = 4;
  one.height = 3;
  one.images.push_back(SolidImage(4, 3, 1, 2, 3, 255));
  one.parts.push_back({1, 0, 0, {{0, 2, 1, false}}});
  seeds.push_back(WritePan(one));
  PanSpec two = one;
  two.baseX = 5;
  two.images.push_back(SolidImage(4, 3, 9, 8, 7, 0));
  // These settings touch the second image; the copied first one stays plain.
  two.images.back().packed = true;
  two.images.back().opaque = true;
  two.images.back().rowPadding = 8;
  two.parts.push_back({0, -2, 3, {{1, 0, 0, false}, {0, 3, 3, true}, {1, 1, 4, false}}});
  seeds.push_back(WritePan(two));
  return seeds;
});

}  // namespace
