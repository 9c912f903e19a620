// The road of one choice through the main form on the fake platform: the
// choice commands open the popup over the message window, the pointer
// lights an item up, a click or the keys pick it (its id goes into the
// result variable), the window closes and is gone from the picture; a
// message window the player had hidden comes back for the choices and goes
// again after the pick.
#include <gtest/gtest.h>

#include "app/engine_main_form.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "support/engine_run.h"

namespace zuk {
namespace {

constexpr uint16_t kResult = 30;

class ChoiceRoad : public test_support::SampleGameTest {
 protected:
  ChoiceRoad() : SampleGameTest("zukchoice") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSampleGame());
    ASSERT_NE(form_->choiceWindow(), nullptr);
    text::MessageWindow& w = form_->messageWindow()->window();
    w.messageAreaRect = Rect(0, 390, 640, 470);
    w.LayoutMessageWindow();
  }
  ChoiceCommands& commands() { return form_->choiceWindow()->commands(); }
  text::ChoiceWindow& window() { return form_->choiceWindow()->window(); }
  void Show() {
    ChoiceCommands& c = commands();
    form_->choice.entries.clear();
    c.AddChoice(7, "left");
    c.AddChoice(8, "-");
    c.AddChoice(9, "right");
    form_->script().setWaitState(c.ShowChoices(kResult));
    ASSERT_EQ(form_->script().waitState(), WaitChoice);
  }
  // The middle of entry i's line on the stage.
  platform::Point Item(int i) const {
    const TRect& t = form_->choice.text;
    return platform::Point{(t.Left + t.Right) / 2, t.Top + form_->choice.lineHeight * i + form_->choice.lineHeight / 2};
  }
  uint32_t OutlinePixel() const {
    const TRect& f = form_->choice.window;
    return fake_.window.PixelAt(f.Left + 12, f.Top + 1);
  }
};

TEST_F(ChoiceRoad, PointerLightsAnItemUpAndAClickPicksItsId) {
  Show();
  EXPECT_TRUE(window().choiceWindowOpen);
  EXPECT_TRUE(form_->messageWindowOpen);
  EXPECT_EQ(OutlinePixel(), 0x00FF00u);  // the popup's frame is on the screen
  const platform::Point sep = Item(1), right = Item(2);
  form_->FormMouseMove({}, sep.x, sep.y);
  EXPECT_EQ(form_->choice.highlighted, -1);  // the separator cannot be lit
  form_->FormMouseMove({}, right.x, right.y);
  EXPECT_EQ(form_->choice.highlighted, 2);
  form_->FormMouseDown(platform::MouseButton::Left, {}, right.x, right.y);
  form_->FormMouseUp(platform::MouseButton::Left, {}, right.x, right.y);
  EXPECT_EQ(form_->script().globals()[kResult], 9);
  EXPECT_EQ(form_->lastChoiceText, "right");
  EXPECT_FALSE(window().choiceWindowOpen);
  EXPECT_NE(OutlinePixel(), 0x00FF00u);  // closing repaints the frame
}

TEST_F(ChoiceRoad, HiddenWindowComesBackForTheChoicesAndGoesAfterThePick) {
  form_->script().switches().choiceWindowFlags = 1;
  form_->hiddenByPlayer = true;
  Show();
  EXPECT_FALSE(form_->hiddenByPlayer);
  EXPECT_EQ(form_->script().switches().choiceWindowFlags, 0x81);
  uint16_t down = platform::VK_DOWN;
  form_->FormKeyDown(down, {});
  EXPECT_EQ(form_->choice.highlighted, 0);
  uint8_t enter = 13;
  form_->FormKeyPress(enter);
  EXPECT_EQ(form_->script().globals()[kResult], 7);
  EXPECT_TRUE(form_->hiddenByPlayer);
  EXPECT_EQ(form_->script().switches().choiceWindowFlags, 1);
  // With bit 1 the hidden window stays hidden, and the choices with it.
  form_->script().switches().choiceWindowFlags = 3;
  Show();
  EXPECT_TRUE(form_->hiddenByPlayer);
  EXPECT_NE(OutlinePixel(), 0x00FF00u);
}

}  // namespace
}  // namespace zuk
