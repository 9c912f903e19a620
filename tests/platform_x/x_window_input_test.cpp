// The SDL window under Xvfb and openbox, driven with xdotool: the pointer's
// clicks arrive at stage coordinates in a window (below the menu band) and
// in full screen (through the letterbox), menu items arrive as menu
// commands, and leaving full screen puts the window back where it was.
// Run by xvfb_input_test.sh, which starts the servers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "platform_x/x_driver.h"

namespace zuk::platform::sdl {
namespace {

constexpr Size kStage{640, 480};

class XWindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    sdl_ = SdlPlatform::Create(kStage, &error);
    ASSERT_TRUE(sdl_) << error;
    ASSERT_EQ(sdl_->VideoDriver(), "x11");
    p().loop->SetEventHandler([this](const InputEvent& e) {
      if (e.kind != EventKind::MouseMove) seen_.push_back(e);
      return true;
    });
    MenuView file;
    file.caption = "File";
    file.items.push_back(MenuItemView{"Open", true, false, 7});
    file.items.push_back(MenuItemView{"-", false, false, 8});
    file.items.push_back(MenuItemView{"Greyed", false, false, 9});
    p().menuBar->SetMenus({file});
    p().window->SetCaption("zuk x input");
    p().window->Show();
    Settle(800);
  }

  Platform& p() { return sdl_->platform(); }
  void Settle(uint32_t ms) { xtest::Settle(p(), ms); }
  void Xdo(const std::string& args) { xtest::Xdo(p(), args); }
  std::string WindowId() { return xtest::OwnWindowId(); }
  std::vector<InputEvent> Take() {
    std::vector<InputEvent> out;
    out.swap(seen_);
    return out;
  }

  std::unique_ptr<SdlPlatform> sdl_;
  std::vector<InputEvent> seen_;
};

TEST_F(XWindowInput, ClicksInAWindowAndInFullScreen) {
  const int band = p().menuBar->BandHeight();
  ASSERT_GT(band, 0);
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty());
  Take();
  // In a window: client pixel (100, band + 50) is stage pixel (100, 50).
  Xdo("mousemove --window " + window + " 100 " + std::to_string(band + 50) + " click 1");
  std::vector<InputEvent> events = Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, EventKind::MouseDown);
  EXPECT_EQ((Point{events[0].x, events[0].y}), (Point{100, 50}));
  EXPECT_EQ(events[1].kind, EventKind::MouseUp);

  // A click on the band opens the menu and reaches nobody; its item comes
  // as a menu command, the greyed one as nothing.
  Xdo("mousemove --window " + window + " 15 " + std::to_string(band / 2) + " click 1");
  EXPECT_TRUE(Take().empty());
  Xdo("mousemove --window " + window + " 20 " + std::to_string(band + 12) + " click 1");
  events = Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::MenuCommand);
  EXPECT_EQ(events[0].tag, 7u);

  // Full screen on the 1024 x 768 screen: the stage is scaled by 1.6 and
  // fills it; screen pixel (160, 80) is stage pixel (100, 50). Leaving it
  // puts the window back.
  const Point before = p().window->Position();
  p().menuBar->SetStripMode(true);
  ASSERT_TRUE(p().window->SetFullScreen(true));
  Settle(800);
  Take();
  Xdo("mousemove 160 80 click 1");
  events = Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, EventKind::MouseDown);
  EXPECT_EQ((Point{events[0].x, events[0].y}), (Point{100, 50}));
  Xdo("mousemove 1023 767 click 3");
  events = Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].button, MouseButton::Right);
  EXPECT_EQ((Point{events[1].x, events[1].y}), (Point{639, 479}));

  // The strip over the top of the picture, when shown, has the menus.
  p().menuBar->SetStripShown(true);
  Settle(200);
  Xdo("mousemove 15 " + std::to_string(band / 2) + " click 1");
  EXPECT_TRUE(Take().empty());
  Xdo("mousemove 20 " + std::to_string(band + 12) + " click 1");
  events = Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::MenuCommand);
  EXPECT_EQ(events[0].tag, 7u);
  p().menuBar->SetStripShown(false);

  ASSERT_TRUE(p().window->SetFullScreen(false));
  p().menuBar->SetStripMode(false);
  Settle(800);
  EXPECT_EQ(p().window->Position(), before);
  Take();
  Xdo("mousemove --window " + window + " 30 " + std::to_string(band + 40) + " click 1");
  events = Take();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ((Point{events[0].x, events[0].y}), (Point{30, 40}));
}

TEST_F(XWindowInput, LetterboxedFullScreen) {
  // A 640 x 400 stage on the 1024 x 768 screen is scaled by 1.6 to 1024 x
  // 640, with bars of 64 lines above and below it.
  p().window->SetClientSize({640, 400});
  p().menuBar->SetStripMode(true);
  ASSERT_TRUE(p().window->SetFullScreen(true));
  Settle(800);
  Take();
  struct Case {
    Point screen, stage;
  } cases[] = {
      {{160, 144}, {100, 50}},   // on the stage
      {{0, 64}, {0, 0}},         // its first pixel
      {{500, 20}, {312, -28}},   // the bar above: outside the stage
      {{500, 740}, {312, 422}},  // the bar below
  };
  for (const Case& c : cases) {
    Xdo("mousemove " + std::to_string(c.screen.x) + " " + std::to_string(c.screen.y) + " click 1");
    const std::vector<InputEvent> events = Take();
    ASSERT_EQ(events.size(), 2u) << c.screen.x << "," << c.screen.y;
    EXPECT_EQ((Point{events[0].x, events[0].y}), c.stage) << c.screen.x << "," << c.screen.y;
  }
  ASSERT_TRUE(p().window->SetFullScreen(false));
  p().menuBar->SetStripMode(false);
}

}  // namespace
}  // namespace zuk::platform::sdl
