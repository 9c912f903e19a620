// The road of one typing question through the main form on the fake
// platform: a question starts typing entry, the keys go to the typing game
// instead of the other handlers ("." erases), the finished line ends typing
// entry and the script reads the result through the system variables.
#include <gtest/gtest.h>

#include "app/engine_main_form.h"
#include "base/cp932.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"

namespace zuk {
namespace {

class TypingRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(tools::WriteSampleGame(dir_.path() + "/g", false, {.waitForClose = true}, &error)) << error;
    fake_.platform().instanceLockFolder = dir_.path();
    form_ = std::make_unique<TEngineMainForm>(fake_.platform(), process_,
                                              EngineStart{ParseCommandLine({"/d", dir_.path() + "/g"}), "."});
    form_->FormShow();
    ASSERT_FALSE(form_->closed());
    ASSERT_NE(form_->typing(), nullptr);
    fake_.loop.RunUntil(fake_.clock.Now() + 100);
  }
  void Press(char c) {
    uint8_t key = static_cast<uint8_t>(c);
    form_->FormKeyPress(key);
  }

  files::PrivateTempFolder dir_{"zuktyping"};
  platform::FakePlatform fake_{{640, 480}};
  EngineProcessState process_;
  std::unique_ptr<TEngineMainForm> form_;
};

TEST_F(TypingRoad, KeysReachTheGameWhileAQuestionIsTyped) {
  FormTyping& typing = *form_->typing();
  const std::string reading = cp932::FromUtf8("カキ").value(), display = "kaki";
  form_->script().switches().typingSwitch = 1;  // kana comparison
  typing.commands().SetTypingQuestion(&reading, &display);
  typing.SyncEntry();
  EXPECT_TRUE(form_->typingEntry);
  EXPECT_TRUE(form_->TypingEntryActive());
  // Bound captions show the game's texts (kind 1 the display text, 2 the guide).
  ASSERT_NE(form_->layout(), nullptr);
  EXPECT_EQ(form_->layout()->TypingText(1, 0), "kaki");
  EXPECT_EQ(form_->layout()->TypingText(2, 0), "kaki");
  EXPECT_EQ(form_->layout()->TypingText(5, 0), reading);
  Press('k');
  Press('o');  // コ: a miss
  EXPECT_EQ(form_->script().GetSystemVariable(0xC015), 1);
  Press('k');
  Press('.');  // erases the pending "k"
  EXPECT_EQ(typing.game().pendingRomaji, "");
  Press('K');
  Press('A');
  EXPECT_EQ(form_->script().GetSystemVariable(0xC013), 2);
  Press('k');
  Press('i');
  EXPECT_FALSE(form_->typingEntry);
  EXPECT_TRUE(typing.game().finished);
  EXPECT_EQ(form_->script().GetSystemVariable(0xC014), 1);
  EXPECT_EQ(form_->script().GetSystemVariable(0xC016), 8);  // the erase counts too
  EXPECT_EQ(form_->script().GetSystemVariable(0xC02D), 0);
}

}  // namespace
}  // namespace zuk
