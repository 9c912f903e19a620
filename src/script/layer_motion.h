// The motion channels of the three overlay layers that opcode 69 sets up and
// starts. The interpreter owns the record; the screen composition steps the
// active channels and clears `run` when they have finished.
#pragma once

#include <array>
#include <cstdint>

namespace zuk {

struct LayerMotionChannel {
  bool active = false;
  uint16_t type = 0;  // 0 stop, 1 hold, 2 linear move
  uint32_t startTick = 0;
  uint32_t secondTick = 0;
  int32_t duration = 0;
  int32_t startLeft = 0;
  int32_t startTop = 0;
  int32_t counters[2] = {0, 0};
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t factorX = 0;  // 1/16384 of the distance
  int32_t factorY = 0;
  int32_t distance = 0;  // path length x 128
  int32_t speed = 0;
};

struct LayerMotionState {
  std::array<LayerMotionChannel, 3> channels;
  bool run = false;
  bool runOn = false;  // the script goes on while the layers move
  uint32_t startTick = 0;
};

// Where a layer is now and how large it is (its destination rectangle).
struct LayerGeometry {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// Sets up channel `c` for a move of (dx, dy) in `time` (the command's time
// operand); a distance of 0 leaves it inactive.
void SetUpLayerChannel(LayerMotionChannel& c, const LayerGeometry& layer, int32_t time, uint16_t type, int32_t dx,
                       int32_t dy);

// The displacement of preset direction `preset` (1-18) for a layer on a
// display of width w and height h; false for an unknown preset.
bool LayerPresetDisplacement(int preset, const LayerGeometry& layer, int32_t w, int32_t h, int32_t* dx, int32_t* dy);

}  // namespace zuk
