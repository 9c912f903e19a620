/*
 * Lays out a pattern file in one zero-filled buffer: header fields first, then the step table,
 * then the frames back to back, so whatever is not written stays 0. A second function makes simple
 * wipe frames that can serve as its input.
 */
#include "afbtool/afb_writer.h"

#include <algorithm>
#include <cstddef>

#include "base/byte_order.h"

namespace zuk::afbtool {
namespace {

constexpr size_t kHeaderSize = 288;
constexpr size_t kStepTableAt = 32;

}  // namespace

std::vector<uint8_t> WriteAfb(const AfbSpec& spec) {
  const size_t frameSize = size_t{spec.width} * spec.height;
  std::vector<uint8_t> steps = spec.steps;
  // A step is one byte, so numbering stops at 256 entries; 300 frames give 256 steps, which the
  // next line cuts to 240.
  if (steps.empty())
    for (size_t k = 0; k < spec.frames.size() && k < 256; ++k) steps.push_back(static_cast<uint8_t>(k));
  if (steps.size() > kMaxSteps) steps.resize(kMaxSteps);
  std::vector<uint8_t> out(kHeaderSize + frameSize * spec.frames.size(), 0);
  out[0] = 'a';
  out[1] = 'f';
  out[5] = static_cast<uint8_t>(steps.size());
  out[7] = spec.byte7;
  StoreBE16(out.data() + 8, spec.width);
  StoreBE16(out.data() + 10, spec.height);
  StoreBE32(out.data() + 12, static_cast<uint32_t>(out.size()));
  std::copy(steps.begin(), steps.end(), out.begin() + kStepTableAt);
  for (size_t k = 0; k < spec.frames.size(); ++k) {
    const std::vector<uint8_t>& f = spec.frames[k];
    std::copy_n(f.begin(), std::min(f.size(), frameSize), out.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + k * frameSize));
  }
  return out;
}

std::vector<std::vector<uint8_t>> SweepFrames(uint16_t width, uint16_t height, int count) {
  std::vector<std::vector<uint8_t>> frames;
  for (int k = 0; k < count; ++k) {
    std::vector<uint8_t> f(size_t{width} * height, 0);
    // Whole-number division: width 10 in 4 frames gives edges 2, 5, 7 and 10, so the last frame is
    // full.
    const int edge = (k + 1) * width / count;
    for (int y = 0; y < height; ++y)
      std::fill_n(f.begin() + static_cast<std::ptrdiff_t>(size_t(y) * width), edge, uint8_t{255});
    frames.push_back(std::move(f));
  }
  return frames;
}

}  // namespace zuk::afbtool
