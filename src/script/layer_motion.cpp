/*
 * Slides up to three overlay layers by a given displacement, timed by the caller's tick counter.
 * SetUpLayerChannel records the start, path and speed; StepLayerMotion, called repeatedly, works
 * out each offset afresh from the elapsed ticks and hands the position to the placer. One unit of
 * duration is 100 ticks. FinishLayerMotion only back-dates the channels, so the layers reach their
 * ends in a later step.
 */
#include "script/layer_motion.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zuk {

void SetUpLayerChannel(LayerMotionChannel& c, const LayerGeometry& layer, int32_t time, uint16_t type, int32_t dx,
                       int32_t dy) {
  // This resets the start tick too, so the caller must set it after this call.
  c = LayerMotionChannel{};
  c.active = true;
  c.duration = time;
  c.startLeft = layer.left;
  c.startTop = layer.top;
  c.type = type;
  c.dx = dx;
  c.dy = dy;
  const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  // The path length in 1/128 pixels; a path longer than 32 bits can hold
  // (over 16 million pixels) is held at the largest one instead of wrapping.
  c.distance = static_cast<int32_t>(std::min(std::trunc(length * 128.0), static_cast<double>(INT32_MAX)));
  if (c.distance == 0) {
    c.active = false;
    return;
  }
  if (time != 0) {
    // Speed is in 1/128 pixels per 10 ticks: 300 by 400 pixels in time 10 is 64000 units over 100
    // steps, so 640.
    const int64_t s = c.distance / (static_cast<int64_t>(time) * 10);
    c.speed = static_cast<int32_t>(s < 1 ? 1 : s);
  } else {
    c.duration = c.distance / 10;
    c.speed = 128;
  }
  c.factorX = static_cast<int32_t>(static_cast<int64_t>(dx) * 16384 / c.distance);
  c.factorY = static_cast<int32_t>(static_cast<int64_t>(dy) * 16384 / c.distance);
}

bool StepLayerMotion(LayerMotionState& m, uint32_t now, const LayerPlacer& place, bool* changed) {
  bool moved = false, hold = false;
  if (changed) *changed = false;
  // Unsigned subtraction stays right when the tick counter wraps. False here means too soon, not
  // that a layer is still moving.
  if (now - m.startTick < 60) return false;
  m.startTick = now;
  bool anyActive = false;
  for (int layer = 0; layer < 3; ++layer) {
    LayerMotionChannel& c = m.channels[static_cast<size_t>(layer)];
    if (!c.active) continue;
    const uint32_t elapsed = now - c.startTick;
    c.secondTick = elapsed;
    int64_t dx = c.counters[0], dy = c.counters[1];
    // Products in 64 bits: a long duration or path never wraps.
    if (elapsed > uint64_t{static_cast<uint32_t>(c.duration)} * 100) {
      c.active = false;
    } else {
      switch (static_cast<int16_t>(c.type)) {
        case 0: c.active = false; break;
        // The layer stays put until its duration is over, then jumps to the end. Meanwhile
        // *changed stays false, even when another layer moved.
        case 1: hold = true; break;
        case 2: {
          const int64_t d = int64_t{elapsed / 10} * c.speed;
          if (d >= c.distance) {
            c.active = false;
          } else {
            dx = (d * c.factorX) >> 14;
            dy = (d * c.factorY) >> 14;
          }
          break;
        }
        default: break;
      }
    }
    // The end takes the exact displacement, since the scaled one rounds down: for dx 300 and
    // distance 64000, factorX is 76 and half the path gives 148, not 150.
    if (!c.active) {
      dx = c.dx;
      dy = c.dy;
    }
    if (dx != c.counters[0] || dy != c.counters[1]) {
      moved = true;
      c.counters[0] = static_cast<int32_t>(dx);
      c.counters[1] = static_cast<int32_t>(dy);
    }
    place(layer, static_cast<int32_t>(std::clamp<int64_t>(c.startLeft + dx, INT32_MIN, INT32_MAX)),
          static_cast<int32_t>(std::clamp<int64_t>(c.startTop + dy, INT32_MIN, INT32_MAX)));
    anyActive = anyActive || c.active;
  }
  if (changed) *changed = moved && !hold;
  if (anyActive) return false;
  m.run = false;
  m.runOn = false;
  return true;
}

void FinishLayerMotion(LayerMotionState& m, uint32_t now) {
  // 101 ticks per unit lies just past the limit of 100 that StepLayerMotion tests.
  for (LayerMotionChannel& c : m.channels)
    if (c.active) c.startTick = now - static_cast<uint32_t>(c.duration) * 101u;
}

bool LayerPresetDisplacement(int preset, const LayerGeometry& l, int32_t W, int32_t H, int32_t* dx, int32_t* dy) {
  // Targets of x and y; a coordinate that does not move keeps the layer's.
  int32_t x = l.left, y = l.top;
  // Presets 1 to 3 centre the layer in the left half, the right half and the whole width: W 640
  // and width 200 give x 60, 380 and 220.
  switch (preset) {
    case 1: case 4: x = ((W >> 1) - l.width) >> 1; break;
    case 2: case 5: x = 3 * W / 4 - (l.width >> 1); break;
    case 3: case 6: x = (W - l.width) >> 1; break;
    case 7: x = -l.width; break;
    case 8: x = W; break;
    case 9: y = -l.height; break;
    case 10: y = H; break;
    case 11: x = 0; break;
    case 12: x = W - l.width; break;
    case 13: y = 0; break;
    case 14: y = H - l.height; break;
    case 15: x = 0, y = 0; break;
    case 16: x = W - l.width, y = 0; break;
    case 17: x = 0, y = H - l.height; break;
    case 18: x = W - l.width, y = H - l.height; break;
    default: return false;
  }
  if (preset >= 4 && preset <= 6) y = (H - l.height) >> 1;
  *dx = x - l.left;
  *dy = y - l.top;
  return true;
}

}  // namespace zuk
