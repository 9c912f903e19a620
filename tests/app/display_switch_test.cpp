/*
 * Drives CDisplay on a recording window through a granted switch to full screen and back, and
 * through a refused one.
 */
#include "app/display_switch.h"

#include <gtest/gtest.h>

#include "platform/fake_window.h"

namespace zuk {
namespace {

TEST(CDisplay, SwitchesAndRestores) {
  platform::RecordingWindow window({640, 480});
  // Set before the display is built, because savedMode() must already give this desktop's width
  // before any switch.
  window.SetDesktop({1920, 1080, 24});
  {
    CDisplay display(&window);
    EXPECT_EQ(display.savedMode().width, 1920);
    ASSERT_TRUE(display.SetDisplaySize(640, 480));
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_TRUE(display.IsFullScreen());
    display.RestoreDisplayMode();
    EXPECT_FALSE(window.IsFullScreen());
    // Full screen is left on here, so that the end of the scope has to restore the window.
    ASSERT_TRUE(display.SetDisplaySize(640, 480));
  }
  EXPECT_FALSE(window.IsFullScreen());  // ending restores the window
}

TEST(CDisplay, ARefusedSwitchLeavesTheWindowAsItWas) {
  platform::RecordingWindow window({640, 480});
  window.SetPosition({30, 40});
  window.RefuseFullScreen(true);
  CDisplay display(&window);
  EXPECT_FALSE(display.SetDisplaySize(640, 480));
  EXPECT_FALSE(display.IsFullScreen());
  EXPECT_FALSE(window.IsFullScreen());
  EXPECT_EQ(window.ClientSize(), (platform::Size{640, 480}));
  EXPECT_EQ(window.Position(), (platform::Point{30, 40}));
}

}  // namespace
}  // namespace zuk
