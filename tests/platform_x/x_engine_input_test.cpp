// The engine's main form in the SDL window under Xvfb and openbox, driven
// with xdotool: a click reaches the form's handlers at stage coordinates in
// a window and in full screen, the top edge of the full screen calls the
// menu strip, and leaving full screen puts the window back where it was.
// Run by xvfb_input_test.sh, which starts the servers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_main_form.h"
#include "platform/files.h"
#include "platform/sdl/sdl_platform.h"
#include "samplegame/sample_game.h"
#include "platform_x/x_driver.h"

namespace zuk {
namespace {

using namespace platform;

class XEngineInput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    root_ = dir_.path() + "/game";
    ASSERT_TRUE(tools::WriteSampleGame(root_, false, {.waitForClose = true}, &error)) << error;
    sdl_ = sdl::SdlPlatform::Create({640, 480}, &error);
    ASSERT_TRUE(sdl_) << error;
    p().instanceLockFolder = dir_.path();
    EngineStart start{ParseCommandLine({"/d", root_}), root_};
    form_ = std::make_unique<TEngineMainForm>(p(), process_, start);
    p().window->SetBordered(true);
    form_->FormShow();
    ASSERT_FALSE(form_->closed());
    p().loop->SetEventHandler([this](const InputEvent& e) {
      if (e.kind == EventKind::MouseDown || e.kind == EventKind::MouseUp) clicks_.push_back(e);
      return form_->HandleInputEvent(e);
    });
    Settle(800);
  }
  void TearDown() override {
    form_.reset();
    sdl_.reset();
  }

  Platform& p() { return sdl_->platform(); }
  void Settle(uint32_t ms) { xtest::Settle(p(), ms); }
  void Xdo(const std::string& args) { xtest::Xdo(p(), args); }
  std::string WindowId() { return xtest::OwnWindowId(); }
  // The stage point of the last press the form was given, and how many
  // left clicks it counted since the last call.
  Point LastPress() {
    for (auto it = clicks_.rbegin(); it != clicks_.rend(); ++it)
      if (it->kind == EventKind::MouseDown) return Point{it->x, it->y};
    return Point{-9999, -9999};
  }
  int32_t LeftClicks() { return form_->ReadHostVariable(0xC039); }

  files::PrivateTempFolder dir_{"zukxengine"};
  std::string root_;
  std::unique_ptr<sdl::SdlPlatform> sdl_;
  EngineProcessState process_;
  std::unique_ptr<TEngineMainForm> form_;
  std::vector<InputEvent> clicks_;
};

TEST_F(XEngineInput, ClicksInAWindowAndInFullScreen) {
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty());
  const int band = p().menuBar->BandHeight();
  ASSERT_GT(band, 0);  // the sample game has a menu
  LeftClicks();
  Xdo("mousemove --window " + window + " 100 " + std::to_string(band + 50) + " click 1");
  EXPECT_EQ(LastPress(), (Point{100, 50}));
  EXPECT_EQ(LeftClicks(), 1);

  const Point before = p().window->Position();
  form_->script().SetSystemVariable(0xE000, 1);
  Settle(800);
  ASSERT_TRUE(p().window->IsFullScreen());
  EXPECT_EQ(form_->script().GetVariable(0xE000), 1);
  // 640 x 480 on the 1024 x 768 screen: scaled by 1.6, no bars.
  Xdo("mousemove 160 80 click 1");
  EXPECT_EQ(LastPress(), (Point{100, 50}));
  EXPECT_EQ(LeftClicks(), 1);
  // The top edge calls the menu strip, the stage below sends it away.
  Xdo("mousemove 300 2");
  EXPECT_TRUE(p().menuBar->stripShown());
  Xdo("mousemove 300 400");
  EXPECT_FALSE(p().menuBar->stripShown());

  form_->script().SetSystemVariable(0xE000, 0);
  Settle(800);
  EXPECT_FALSE(p().window->IsFullScreen());
  EXPECT_EQ(p().window->Position(), before);
  Xdo("mousemove --window " + window + " 30 " + std::to_string(band + 40) + " click 1");
  EXPECT_EQ(LastPress(), (Point{30, 40}));
}

}  // namespace
}  // namespace zuk
