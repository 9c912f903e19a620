/*
 * Turns key codes and wheel movements into character bytes and wheel units, keeping no state
 * between calls.
 */
#include "platform/input.h"

#include <cmath>

namespace zuk::platform {

uint8_t CharOfKey(uint16_t vk, bool shift) {
  if (vk >= VK_A && vk <= VK_A + 25) return static_cast<uint8_t>(shift ? vk : vk + 0x20);
  // A shifted digit falls through to 0, because its symbol depends on the keyboard layout.
  if (vk >= VK_0 && vk <= VK_0 + 9 && !shift) return static_cast<uint8_t>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<uint8_t>('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    default: return 0;
  }
}

int WheelDeltaFromNotches(float notches, bool flipped) {
  if (!std::isfinite(notches) || notches == 0.0f) return 0;
  if (flipped) notches = -notches;
  // Clamp before converting: a wild value from a device must not overflow.
  const float units = std::fmax(-1e6f, std::fmin(1e6f, notches * kWheelDelta));
  int delta = static_cast<int>(std::lround(units));
  // A slow movement of 0.004 notches is 0.48 units and rounds to 0, so only its direction is kept.
  if (delta == 0) delta = units > 0 ? 1 : -1;
  return delta;
}

}  // namespace zuk::platform
