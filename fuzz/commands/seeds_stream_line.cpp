// Seeds of the ".slp" target: writer-made strips, with and without a
// transparent colour, in each direction.
#include "seeds.h"
#include "slptool/slp_writer.h"

namespace {

const bool kStreamLine = zuk::fuzz::RegisterSeeds("fuzz_stream_line", [] {
  std::vector<zuk::fuzz::SeedFile> out;
  for (uint8_t direction = 0; direction < 4; ++direction) {
    zuk::slptool::SlpSpec s = zuk::slptool::StripedSpec(24, 10, 5, 2);
    s.direction = direction;
    s.viewWidth = 12;
    s.viewHeight = 6;
    s.destX = direction * 2 - 3;
    s.transparent = direction % 2 == 1;
    s.transparentRed = s.transparentGreen = s.transparentBlue = 0;
    out.push_back(zuk::slptool::WriteSlp(s));
  }
  zuk::slptool::SlpSpec wide = zuk::slptool::StripedSpec(8, 4, 256, 1);
  wide.stripWidth = 40;  // wider than its data
  out.push_back(zuk::slptool::WriteSlp(wide));
  return out;
});

}  // namespace
