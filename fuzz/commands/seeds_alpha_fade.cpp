// Seeds of the ".afb" target: writer-made patterns for its 16 x 12 stage.
#include "afbtool/afb_writer.h"
#include "seeds.h"

namespace {

const bool kAlphaFade = zuk::fuzz::RegisterSeeds("fuzz_alpha_fade", [] {
  std::vector<zuk::fuzz::SeedFile> out;
  zuk::afbtool::AfbSpec sweep;
  sweep.width = 8;
  sweep.height = 6;
  sweep.frames = zuk::afbtool::SweepFrames(8, 6, 4);
  out.push_back(zuk::afbtool::WriteAfb(sweep));
  zuk::afbtool::AfbSpec steps = sweep;
  steps.steps = {0, 0, 1, 3, 2, 3};
  out.push_back(zuk::afbtool::WriteAfb(steps));
  return out;
});

}  // namespace
