/*
 * Checks the mapping between SDL scancodes and virtual key codes in both directions. The first
 * test walks the whole table for consistency, the second pins individual keys and the answers for
 * unmapped input, and the third covers the reverse lookup that returns several keys for one code.
 * The tests share no state and open no window.
 */
#include "platform/sdl/keymap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/input.h"

namespace zuk::platform::sdl {
namespace {

TEST(KeyMap, EveryCodeRoundTripsThroughItsMainKey) {
  std::set<int> scancodes;
  std::set<uint16_t> codes;
  for (const auto& e : KeyMapTable()) {
    EXPECT_TRUE(scancodes.insert(e.scancode).second) << "scancode listed twice: " << e.scancode;
    // Codes may repeat, so this insert goes unchecked: Enter and keypad Enter both give VK_RETURN.
    // For the same reason the round trip compares codes, not scancodes.
    codes.insert(e.vk);
    // Every key leads to a main key of the same code.
    EXPECT_EQ(VkFromScancode(ScancodeFromVk(VkFromScancode(e.scancode))), e.vk) << e.scancode;
  }
  for (const uint16_t vk : codes) EXPECT_EQ(VkFromScancode(ScancodeFromVk(vk)), vk) << vk;
}

TEST(KeyMap, KeysTheEngineNeeds) {
  struct Case {
    SDL_Scancode sc;
    uint16_t vk;      // side-specific
    uint16_t event;   // what key events carry
  } cases[] = {
      {SDL_SCANCODE_RETURN, VK_RETURN, VK_RETURN},  {SDL_SCANCODE_KP_ENTER, VK_RETURN, VK_RETURN},
      {SDL_SCANCODE_SPACE, VK_SPACE, VK_SPACE},     {SDL_SCANCODE_ESCAPE, VK_ESCAPE, VK_ESCAPE},
      {SDL_SCANCODE_F1, VK_F1, VK_F1},              {SDL_SCANCODE_F12, VK_F12, VK_F12},
      {SDL_SCANCODE_F24, VK_F24, VK_F24},           {SDL_SCANCODE_LEFT, VK_LEFT, VK_LEFT},
      {SDL_SCANCODE_UP, VK_UP, VK_UP},              {SDL_SCANCODE_RIGHT, VK_RIGHT, VK_RIGHT},
      {SDL_SCANCODE_DOWN, VK_DOWN, VK_DOWN},        {SDL_SCANCODE_LSHIFT, VK_LSHIFT, VK_SHIFT},
      {SDL_SCANCODE_RSHIFT, VK_RSHIFT, VK_SHIFT},   {SDL_SCANCODE_LCTRL, VK_LCONTROL, VK_CONTROL},
      {SDL_SCANCODE_RCTRL, VK_RCONTROL, VK_CONTROL}, {SDL_SCANCODE_LALT, VK_LMENU, VK_MENU},
      {SDL_SCANCODE_RALT, VK_RMENU, VK_MENU},       {SDL_SCANCODE_A, VK_A, VK_A},
      {SDL_SCANCODE_Z, VK_Z, VK_Z},                 {SDL_SCANCODE_0, VK_0, VK_0},
      {SDL_SCANCODE_9, VK_9, VK_9},                 {SDL_SCANCODE_PAUSE, VK_PAUSE, VK_PAUSE},
      {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, VK_OEM_PERIOD},
      {SDL_SCANCODE_INTERNATIONAL3, VK_OEM_5, VK_OEM_5},  // the yen key
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VkFromScancode(c.sc), c.vk) << c.sc;
    // EventVk folds left and right into one code: right Shift maps to VK_RSHIFT, then to VK_SHIFT,
    // while VK_RETURN passes through unchanged.
    EXPECT_EQ(EventVk(VkFromScancode(c.sc)), c.event) << c.sc;
  }
  // Zero means "no key" in both directions.
  EXPECT_EQ(VkFromScancode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(ScancodeFromVk(0xFF), 0);
  // A code without a side still resolves to one key, the left one.
  EXPECT_EQ(ScancodeFromVk(VK_SHIFT), SDL_SCANCODE_LSHIFT);
}

TEST(KeyMap, KeysHoldingAGenericCode) {
  int sc[4];
  // The count must hold before sc is read, since the array starts uninitialised; comparing as sets
  // leaves the order of the keys open.
  ASSERT_EQ(ScancodesHolding(VK_SHIFT, sc, 4), 2);
  EXPECT_EQ(std::set<int>(sc, sc + 2), (std::set<int>{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT}));
  ASSERT_EQ(ScancodesHolding(VK_RETURN, sc, 4), 2);
  EXPECT_EQ(std::set<int>(sc, sc + 2), (std::set<int>{SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}));
  ASSERT_EQ(ScancodesHolding(VK_LSHIFT, sc, 4), 1);
  EXPECT_EQ(sc[0], SDL_SCANCODE_LSHIFT);
  // A mouse button is held by no keyboard key.
  EXPECT_EQ(ScancodesHolding(VK_LBUTTON, sc, 4), 0);
}

}  // namespace
}  // namespace zuk::platform::sdl
