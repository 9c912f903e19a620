// The table between Windows virtual-key codes and SDL scancodes (physical
// key positions, given as plain ints: they are the USB usage numbers, so
// this header needs no SDL). Keys are placed as on a US or a Japanese
// keyboard; the layout-dependent punctuation keys follow the US positions.
#pragma once

#include <cstdint>
#include <span>

namespace zuk::platform::sdl {

struct KeyMapEntry {
  int scancode;
  uint16_t vk;
};

// Every mapped scancode with its side-specific virtual-key code (VK_LSHIFT,
// not VK_SHIFT). Where two scancodes share a code (Enter and keypad Enter)
// the first listed is the code's main key.
std::span<const KeyMapEntry> KeyMapTable();

// The side-specific virtual-key code of a scancode; 0 when unmapped.
uint16_t VkFromScancode(int scancode);
// The main scancode of a virtual-key code (for the generic VK_SHIFT,
// VK_CONTROL and VK_MENU: the left key); 0 when none.
int ScancodeFromVk(uint16_t vk);
// The code that key events carry: the generic VK_SHIFT, VK_CONTROL and
// VK_MENU for either side, as the window messages give them.
uint16_t EventVk(uint16_t sideSpecificVk);
// Every scancode that holds `vk` down (both sides for the generic modifier
// codes, both Enter keys for VK_RETURN). Writes at most `max` and returns
// how many there are.
int ScancodesHolding(uint16_t vk, int* out, int max);

}  // namespace zuk::platform::sdl
