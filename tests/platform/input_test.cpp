/*
 * Tables of inputs and expected results pin down how wheel notches become integer deltas and how
 * virtual keys become characters. A last test covers modifier state in the fake input.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include "platform/fake_input.h"

namespace zuk::platform {
namespace {

TEST(Input, WheelDeltaIs120PerNotch) {
  struct Case {
    float notches;
    bool flipped;
    int delta;
  } cases[] = {
      {1, false, 120},  {-1, false, -120}, {2, false, 240},  {1, true, -120},
      {0.25f, false, 30}, {0.001f, false, 1}, {-0.001f, false, -1}, {0, false, 0},
      {1e30f, false, 1'000'000}  // a wild device value is bounded,
  };
  // A quarter notch gives 0.25 * 120 = 30. A tiny 0.001 gives 0.12, which becomes 1 and not 0, so
  // slow scrolling is not lost.
  for (const auto& c : cases) EXPECT_EQ(WheelDeltaFromNotches(c.notches, c.flipped), c.delta) << c.notches;
}

TEST(Input, CharactersOfLayoutFreeKeys) {
  struct Case {
    uint16_t vk;
    bool shift;
    uint8_t ch;
  } cases[] = {
      {VK_A, false, 'a'}, {VK_A, true, 'A'},   {VK_Z, false, 'z'},     {VK_5, false, '5'},
      {VK_5, true, 0},    {VK_NUMPAD7, false, '7'}, {VK_RETURN, false, 13}, {VK_ESCAPE, false, 27},
      {VK_BACK, false, 8}, {VK_SPACE, true, ' '}, {VK_F1, false, 0},    {VK_SHIFT, false, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CharOfKey(c.vk, c.shift), c.ch) << c.vk;
}

TEST(Input, FakeKeyStateAnswersForEitherSideOfAModifier) {
  FakeClock clock;
  FakeInput input(clock);
  // One side is set per modifier: the generic code answers for it, while the other side stays up.
  input.SetKeyDown(VK_LSHIFT, true);
  input.SetKeyDown(VK_RCONTROL, true);
  EXPECT_TRUE(input.IsKeyDown(VK_SHIFT));
  EXPECT_TRUE(input.IsKeyDown(VK_CONTROL));
  EXPECT_FALSE(input.IsKeyDown(VK_MENU));
  EXPECT_FALSE(input.IsKeyDown(VK_RSHIFT));
}

}  // namespace
}  // namespace zuk::platform
