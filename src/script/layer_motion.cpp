#include "script/layer_motion.h"

#include <cmath>

namespace zuk {

void SetUpLayerChannel(LayerMotionChannel& c, const LayerGeometry& layer, int32_t time, uint16_t type, int32_t dx,
                       int32_t dy) {
  c = LayerMotionChannel{};
  c.active = true;
  c.duration = time;
  c.startLeft = layer.left;
  c.startTop = layer.top;
  c.type = type;
  c.dx = dx;
  c.dy = dy;
  const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  c.distance = static_cast<int32_t>(std::trunc(length * 128.0));
  if (c.distance == 0) {
    c.active = false;
    return;
  }
  if (time != 0) {
    const int64_t s = c.distance / (static_cast<int64_t>(time) * 10);
    c.speed = static_cast<int32_t>(s < 1 ? 1 : s);
  } else {
    c.duration = c.distance / 10;
    c.speed = 128;
  }
  c.factorX = static_cast<int32_t>(static_cast<int64_t>(dx) * 16384 / c.distance);
  c.factorY = static_cast<int32_t>(static_cast<int64_t>(dy) * 16384 / c.distance);
}

bool LayerPresetDisplacement(int preset, const LayerGeometry& l, int32_t W, int32_t H, int32_t* dx, int32_t* dy) {
  // Targets of x and y; a coordinate that does not move keeps the layer's.
  int32_t x = l.left, y = l.top;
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
