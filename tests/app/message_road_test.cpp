// The road of one message through the main form on the fake platform: the
// sample game's message scene types into the message window pass by pass,
// a click completes the message, the page wait holds until the next click,
// which goes on to the second message.
#include <gtest/gtest.h>

#include "app/engine_main_form.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"

namespace zuk {
namespace {

class MessageRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(tools::WriteSampleGame(dir_.path() + "/g", false, {.messageScene = true}, &error)) << error;
    fake_.platform().instanceLockFolder = dir_.path();
    form_ = std::make_unique<TEngineMainForm>(fake_.platform(), process_,
                                              EngineStart{ParseCommandLine({"/d", dir_.path() + "/g"}), "."});
    form_->FormShow();
    ASSERT_FALSE(form_->closed());
    ASSERT_NE(form_->messageWindow(), nullptr);
  }
  text::MessageWindow& window() { return form_->messageWindow()->window(); }
  void Click() {
    form_->FormMouseDown(platform::MouseButton::Left, {}, 320, 200);
    form_->FormMouseUp(platform::MouseButton::Left, {}, 320, 200);
  }
  // The ink of the window's picture of the stage inside `r` (white text).
  int Ink(const TRect& r) const {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += fake_.window.PixelAt(x, y) == 0xFFFFFF;
    return n;
  }

  files::PrivateTempFolder dir_{"zukmessage"};
  platform::FakePlatform fake_{{640, 480}};
  EngineProcessState process_;
  std::unique_ptr<TEngineMainForm> form_;
};

TEST_F(MessageRoad, TypesCompletesOnAClickAndGoesOnOnTheNext) {
  fake_.loop.RunUntil(fake_.clock.Now() + 200);  // 20 ms a character
  EXPECT_EQ(form_->script().waitState(), WaitTyping);
  ASSERT_EQ(window().currentMemo.size(), 2u);
  EXPECT_EQ(window().currentMemo[0], "Guide");
  const std::string partial = window().currentMemo[1];
  EXPECT_LT(partial.size(), std::string("Hello from the sample game.").size());
  EXPECT_EQ(window().textRect, Rect(36, 354, 604, 456));
  const int typedInk = Ink(window().textRect);
  EXPECT_GT(typedInk, 0);
  EXPECT_EQ(Ink(Rect(0, 0, 640, 340)), 0);

  Click();
  fake_.loop.RunUntil(fake_.clock.Now() + 50);
  EXPECT_EQ(window().currentMemo, (std::vector<std::string>{"Guide", "Hello from the sample game."}));
  EXPECT_EQ(form_->script().waitState(), WaitAutoPage);  // the script's page wait
  EXPECT_GT(Ink(window().textRect), typedInk);
  fake_.loop.RunUntil(fake_.clock.Now() + 2000);
  EXPECT_EQ(form_->script().waitState(), WaitAutoPage);  // no auto mode: it waits for the click

  Click();
  fake_.loop.RunUntil(fake_.clock.Now() + 1000);
  EXPECT_EQ(window().currentMemo, (std::vector<std::string>{"Second page."}));
  EXPECT_EQ(form_->script().waitState(), WaitAutoPage);
  EXPECT_EQ(Ink(Rect(36, 378, 604, 456)), 0);  // the first message's second line is gone
}

TEST_F(MessageRoad, EndOfPlayClosesTheWindowAndRepaintsTheFrame) {
  fake_.loop.RunUntil(fake_.clock.Now() + 200);
  ASSERT_GT(Ink(window().textRect), 0);
  ASSERT_TRUE(form_->messageWindowOpen);
  fake_.window.ClearPresents();
  form_->EndPlay();
  EXPECT_FALSE(form_->messageWindowOpen);
  EXPECT_FALSE(window().windowOpen);
  EXPECT_EQ(form_->script().waitState(), 2);
  EXPECT_TRUE(form_->closed());
  // The last picture is the whole frame without the message window.
  ASSERT_FALSE(fake_.window.presents().empty());
  EXPECT_EQ(fake_.window.presents().back().rect, (platform::Rect{0, 0, 640, 480}));
  EXPECT_EQ(Ink(window().textRect), 0);
}

}  // namespace
}  // namespace zuk
