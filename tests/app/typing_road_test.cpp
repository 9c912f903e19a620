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
#include "support/engine_run.h"

namespace zuk {
namespace {

class TypingRoad : public test_support::SampleGameTest {
 protected:
  TypingRoad() : SampleGameTest("zuktyping") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSampleGame());
    ASSERT_NE(form_->typing(), nullptr);
  }
  void Press(char c) {
    uint8_t key = static_cast<uint8_t>(c);
    form_->FormKeyPress(key);
  }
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
