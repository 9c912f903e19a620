/*
 * Builds four strips in memory and registers them, encoded by WriteTelop, as telop seeds, covering
 * both directions, both values of reverse and three block forms.
 */
#include "seeds.h"
#include "telop/telop_writer.h"

namespace {

// A strip of `lines` lines across `cross` pixels, each line its own colour,
// half of it translucent.
zuk::telop::TelopStrip Strip(uint32_t lines, uint32_t cross, bool horizontal, bool reverse, int log2Lines,
                             zuk::telop::BlockForm form) {
  zuk::telop::TelopStrip s;
  s.width = horizontal ? lines : cross;
  s.height = horizontal ? cross : lines;
  s.horizontal = horizontal;
  s.reverse = reverse;
  s.log2Lines = log2Lines;
  s.form = form;
  s.pixels.resize(size_t{s.width} * s.height * 4);
  for (uint32_t y = 0; y < s.height; ++y)
    for (uint32_t x = 0; x < s.width; ++x) {
      uint8_t* p = s.pixels.data() + (size_t{y} * s.width + x) * 4;
      const uint32_t n = horizontal ? x : y;
      p[0] = static_cast<uint8_t>(n * 9);
      p[1] = static_cast<uint8_t>(n >> 2);
      p[2] = 0x5A;
      p[3] = (x + y) % 2 ? 255 : 128;
    }
  return s;
}

const bool registered = zuk::fuzz::RegisterSeeds("fuzz_telop", [] {
  using zuk::telop::BlockForm;
  std::vector<zuk::fuzz::SeedFile> seeds;
  seeds.push_back(zuk::telop::WriteTelop(Strip(40, 20, false, false, 2, BlockForm::kSmallest)));
  // The 37 lines here are not a multiple of 1 << log2Lines, which is 8; the same holds for 22
  // against 8 and 50 against 16 below.
  seeds.push_back(zuk::telop::WriteTelop(Strip(37, 12, true, false, 3, BlockForm::kPacked)));
  seeds.push_back(zuk::telop::WriteTelop(Strip(22, 16, false, true, 3, BlockForm::kRaw)));
  auto flagged = Strip(50, 8, true, true, 4, BlockForm::kSmallest);
  flagged.blockFlags = 1;
  seeds.push_back(zuk::telop::WriteTelop(flagged));
  return seeds;
});

}  // namespace
