// The motion channels of the three overlay layers that opcode 69 sets up and
// starts, their step on the idle pass, and the records of the layers'
// ripple animation (opcode 66). The interpreter owns the records; the idle
// pass steps the active channels and clears `run` when they have finished.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace zuk {

struct LayerMotionChannel {
  bool active = false;
  uint16_t type = 0;  // 0 stop, 1 hold, 2 linear move; others hold without suppressing repaints
  uint32_t startTick = 0;
  uint32_t secondTick = 0;  // ms from the start at the last step
  int32_t duration = 0;     // in 100 ms
  int32_t startLeft = 0;    // the layer's place when the motion was set up
  int32_t startTop = 0;
  int32_t counters[2] = {0, 0};  // the offset applied at the last step
  int32_t dx = 0;                // the final offset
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
  uint32_t startTick = 0;  // the start, then the time of the last step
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

// One step of the motion on the idle pass, at most every 60 ms (an earlier
// call does nothing and gives false). Every active channel's layer is put
// at its base place plus the offset due now through `place` (layer 0-2,
// left, top); a channel past its duration or its path takes its final
// offset and ends. `changed` tells whether an offset changed where a
// repaint should show it (a holding channel keeps the stage as it is).
// True when no channel is active any more; `run` and `runOn` are then
// cleared.
using LayerPlacer = std::function<void(int layer, int32_t left, int32_t top)>;
bool StepLayerMotion(LayerMotionState& m, uint32_t now, const LayerPlacer& place, bool* changed);

// Makes every active channel end at its next step: its start moves back by
// duration x 101 ms, past its duration whatever its type.
void FinishLayerMotion(LayerMotionState& m, uint32_t now);

// One record of the layers' ripple animation: slots 0-2 hold the start
// values of layers 0-2, slots 3-5 their end values. All values are tenths.
struct LayerMotion {
  bool prepared = false;
  uint16_t phase = 0;  // 0-1000
  // Amplitudes 1 and 2 (-400..400), frequencies 1 and 2 (-200..200), then
  // the second amplitudes and frequencies in the same ranges.
  std::array<int16_t, 8> values{};
  friend bool operator==(const LayerMotion&, const LayerMotion&) = default;
};
using LayerAnimationSlots = std::array<LayerMotion, 6>;

}  // namespace zuk
