// Writer of alpha-fade pattern files (".afb", magic "af", big-endian
// fields): the 288-byte header with the frame size, the file's size and the
// step table, then the 8-bit frames. Used for test fixtures, fuzz seeds, the
// demo game and by authors; the engine only reads.
#pragma once

#include <cstdint>
#include <vector>

namespace zuk::afbtool {

inline constexpr int kMaxSteps = 240;

struct AfbSpec {
  uint16_t width = 0, height = 0;  // of every frame: half the stage
  // width x height weights each (255: the new picture); a frame of another
  // length is cut or filled with 0.
  std::vector<std::vector<uint8_t>> frames;
  // The frame of each step; empty: one step per frame, in order. At most
  // 240 entries are written.
  std::vector<uint8_t> steps;
  uint8_t byte7 = 0;
};

// The file's bytes.
std::vector<uint8_t> WriteAfb(const AfbSpec& spec);

// `count` frames of a wipe from left to right: frame k shows the new
// picture (255) in its first (k + 1) x width / count columns, the old one
// (0) in the rest.
std::vector<std::vector<uint8_t>> SweepFrames(uint16_t width, uint16_t height, int count);

}  // namespace zuk::afbtool
