// The whole-screen and dialog commands on compiled bytes: fades, cuts,
// flash and shake presets, the elapsed-time reset, the message and
// question boxes with their texts and answers.
#include "scripthost/quiet_script_hosts.h"
#include "commands/screen_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_data.h"
#include "scriptasm/script_assembler.h"
#include "support/run_script.h"

namespace zuk {
namespace {

using platform::MessageAnswer;
using scriptasm::ScriptAssembler;

class BoxScriptHost : public scripthost::QuietScriptHosts {
 public:
  std::vector<std::pair<int, std::string>> boxes;
  bool ended = false;
  void ShowMessageBox(int type, std::string_view text) override { boxes.emplace_back(type, std::string(text)); }
  void EndPlay() override { ended = true; }
};

// Notes what the commands ask of the screen and draws nothing. Most requests share one list of
// strings, so a test can check their order across different commands; flashes and shakes keep
// their full presets in lists of their own.
class RecordingScreen : public ScreenCommandHost {
 public:
  std::vector<std::string> calls;
  std::vector<FlashPreset> flashes;
  std::vector<ShakePreset> shakes;
  // Returned for every question, so a test sets it before running the script.
  MessageAnswer answer = MessageAnswer::No;
  struct Question {
    int type;
    uint8_t buttons;
    std::string text;
  };
  std::vector<Question> questions;
  void FadeStage(int speed) override { calls.push_back("fade " + std::to_string(speed)); }
  void RepaintStage() override { calls.push_back("repaint"); }
  void FadeToColour(bool white, int speed) override {
    calls.push_back(std::string(white ? "white " : "black ") + std::to_string(speed));
  }
  void CutToBlack() override { calls.push_back("cut"); }
  void FlashScreen(const FlashPreset& p) override { flashes.push_back(p); }
  void ShakeScreen(const ShakePreset& p) override { shakes.push_back(p); }
  void ResetElapsedTime() override { calls.push_back("reset"); }
  MessageAnswer AskQuestion(int type, uint8_t buttons, std::string_view text) override {
    // The text arrives as a view, so it is copied here to remain valid after the script has
    // finished.
    questions.push_back({type, buttons, std::string(text)});
    return answer;
  }
  void ShowTypingConfig() override { calls.push_back("typing config"); }
  void ShowSoundConfig() override { calls.push_back("sound config"); }
};

class ScreenCommandsTest : public ::testing::Test {
 protected:
  ScreenCommandsTest() { commands_.Install(); }
  // Runs the script to its end; the results of the passes it took.
  int32_t Run(ScriptAssembler& a) {
    // A script that never ends a pass early takes one pass and yields 0; a flash followed by a
    // shake takes three and yields 2. A negative count is turned into kScriptError.
    const int passes = testing_support::RunScriptToEnd(script_, data_, scriptHost_.ended, a);
    if (passes < 0) return kScriptError;
    return passes - 1;  // passes ended early by a result of 1
  }

  static void Simple(ScriptAssembler& a, uint8_t opcode, uint8_t b6, uint8_t b7 = 0) {
    a.Begin(opcode, 8).u8(6, b6).u8(7, b7);
  }

  BoxScriptHost scriptHost_;
  MemoryScriptData data_;
  // The order of these members matters: the script is built from the host and the data, and the
  // commands from the script and the screen.
  ZUKScript script_{scriptHost_.hosts(), data_};
  RecordingScreen screen_;
  ScreenCommands commands_{script_, screen_};
};

TEST(ScreenPresets, FlashAndShakeTables) {
  // The last pair in each table is a number beyond the known presets. Flash 200 gives the same
  // values as preset 5, and shake 9 the same as presets 0 and 5.
  const std::pair<int, FlashPreset> flashes[] = {
      {0, {1, 80, 0xFFFFFFFFu}}, {1, {4, 120, 0xFFFFFFFFu}}, {2, {4, 200, 0xFFFFFFFFu}},
      {3, {1, 60, 0xFFFFFFFFu}}, {4, {1, 20, 0xFFFFFFFFu}}, {5, {10, 80, 0xFFFFFFFFu}},
      {6, {3, 20, 0xC8FFFFFFu}}, {7, {8, 500, 0xFFFFFFFFu}}, {200, {10, 80, 0xFFFFFFFFu}},
  };
  for (const auto& [preset, want] : flashes) EXPECT_EQ(FlashPresetOf(preset), want) << preset;
  const std::pair<int, ShakePreset> shakes[] = {
      {0, {80, 10, 1}}, {1, {60, 10, 2}}, {2, {40, 12, 4}}, {3, {50, 10, 1}}, {4, {30, 10, 1}},
      {5, {80, 10, 1}}, {6, {60, 6, 2}},  {7, {60, 24, 2}}, {9, {80, 10, 1}},
  };
  for (const auto& [preset, want] : shakes) EXPECT_EQ(ShakePresetOf(preset), want) << preset;
}

TEST(ScreenPresets, QuestionAnswers) {
  // Yes and No become 1 and 0, so a script can test them like a truth value. The other answers
  // start at 4096 and cannot be confused with them.
  const std::pair<MessageAnswer, int32_t> answers[] = {
      {MessageAnswer::Ok, 4096},     {MessageAnswer::Cancel, 4097}, {MessageAnswer::Abort, 4098},
      {MessageAnswer::Retry, 4099},  {MessageAnswer::Ignore, 4100}, {MessageAnswer::Yes, 1},
      {MessageAnswer::All, 4101},    {MessageAnswer::No, 0},
  };
  for (const auto& [a, v] : answers) EXPECT_EQ(QuestionAnswerValue(a), v) << static_cast<int>(a);
}

TEST(ScreenPresets, QuestionButtonsFromTheMask) {
  using A = MessageAnswer;
  struct Case {
    uint8_t mask;
    std::vector<A> buttons;
    A dismissed;
  };
  // Closing the box without a button counts as Cancel if there is one, otherwise as No, otherwise
  // as the first button: mask 0x0B gives Cancel, 0x03 No and 0x70 Abort.
  const Case cases[] = {
      {0x03, {A::Yes, A::No}, A::No},
      {0x0B, {A::Yes, A::No, A::Cancel}, A::Cancel},
      {0x04, {A::Ok}, A::Ok},
      {0x70, {A::Abort, A::Retry, A::Ignore}, A::Abort},
      {0x81, {A::Yes, A::All}, A::Yes},
      {0x00, {A::Ok}, A::Ok},  // never a box without a button
  };
  for (const Case& c : cases) {
    const QuestionButtons q = QuestionButtonsOf(c.mask);
    EXPECT_EQ(q.buttons, c.buttons) << int{c.mask};
    EXPECT_EQ(q.dismissed, c.dismissed) << int{c.mask};
  }
}

TEST_F(ScreenCommandsTest, FadesCutsFlashShakeAndTheElapsedTime) {
  ScriptAssembler a;
  // For opcodes 61 and 62 byte 6 is the speed and byte 7 the form. Forms 0 and 1 of opcode 61 both
  // fade and form 2 repaints; for opcode 62 they mean black, white and an immediate cut. The
  // unknown form 9 leaves no trace in the list.
  Simple(a, 61, 3, 0);
  Simple(a, 61, 4, 1);
  Simple(a, 61, 0, 2);
  Simple(a, 61, 0, 9);  // no such form
  Simple(a, 62, 2, 0);
  Simple(a, 62, 5, 1);
  Simple(a, 62, 0, 2);
  Simple(a, 74, 1);  // only byte 6 = 0 resets
  Simple(a, 74, 0);
  EXPECT_EQ(Run(a), 0);  // none of them ends the pass
  EXPECT_EQ(screen_.calls, (std::vector<std::string>{"fade 3", "fade 4", "repaint", "black 2", "white 5", "cut",
                                                     "reset"}));
  ScriptAssembler b;
  Simple(b, 67, 6);
  Simple(b, 68, 2);
  EXPECT_EQ(Run(b), 2);  // each ends its pass
  EXPECT_EQ(screen_.flashes, (std::vector<FlashPreset>{FlashPresetOf(6)}));
  EXPECT_EQ(screen_.shakes, (std::vector<ShakePreset>{ShakePresetOf(2)}));
}

TEST_F(ScreenCommandsTest, MessageBoxTextsFromInlineOrStringBuffers) {
  script_.SetStringVariable(5, "from five");
  script_.SetStringVariable(7, "from seven");
  ScriptAssembler a;
  // Inline text (byte 7 bit 6 set, bit 7 clear), type 2.
  {
    auto c = a.Begin(128, 12);
    c.u8(6, 2).u8(7, 0x40);
    // The text holds a backslash and an n as two characters. The command turns them into a line
    // break, which arrives as carriage return and line feed.
    c.u8(11, static_cast<uint8_t>(a.InlineText("inline\\ntext")));
  }
  // String buffer 5 by an immediate number.
  a.Begin(128, 12).u8(6, 1).u8(7, 0).be16(8, 5);
  // String buffer named by variable 3 (holding 7).
  a.Set(scriptasm::Global(3), 7);
  a.Begin(128, 12).u8(6, 0).u8(7, 0x80).be16(8, scriptasm::Global(3));
  EXPECT_EQ(Run(a), 0);
  ASSERT_EQ(scriptHost_.boxes.size(), 3u);
  EXPECT_EQ(scriptHost_.boxes[0].first, 2);
  EXPECT_EQ(scriptHost_.boxes[0].second, "inline\r\ntext");
  EXPECT_EQ(scriptHost_.boxes[1], (std::pair<int, std::string>{1, "from five"}));
  EXPECT_EQ(scriptHost_.boxes[2], (std::pair<int, std::string>{0, "from seven"}));

  // A number is taken in its low six bits; a buffer named directly (both
  // bits) past the last is the interpreter's error.
  script_.SetStringVariable(0, "from zero");
  ScriptAssembler wrap;
  // 64 has none of its low six bits set, so it selects buffer 0. With both bits set, as in the
  // script below, the number is not reduced and 64 is out of range.
  wrap.Begin(128, 12).u8(6, 0).u8(7, 0).be16(8, 64);
  EXPECT_EQ(Run(wrap), 0);
  EXPECT_EQ(scriptHost_.boxes.back().second, "from zero");
  ScriptAssembler bad;
  bad.Begin(128, 12).u8(6, 0).u8(7, 0xC0).be16(8, 64);
  EXPECT_EQ(Run(bad), kScriptError);
}

TEST_F(ScreenCommandsTest, QuestionBoxStoresTheAnswerAndSettingsDialogsOpen) {
  struct Case {
    MessageAnswer answer;
    int32_t stored;
  };
  for (const Case& c : {Case{MessageAnswer::Yes, 1}, Case{MessageAnswer::No, 0}, Case{MessageAnswer::Cancel, 4097}}) {
    screen_.answer = c.answer;
    screen_.questions.clear();
    // -5 is none of the possible answers, so a command that failed to store its result would be
    // noticed, even for No, which is 0.
    script_.SetScriptVariable(scriptasm::Global(9), -5);
    ScriptAssembler a;
    auto cmd = a.Begin(128, 12);
    // Question (top bits 01), type 3, inline text (bit 4 set, bit 5 clear).
    cmd.u8(6, 0x40 | 0x10 | 3).u8(7, 0x03).be16(8, scriptasm::Global(9));
    cmd.u8(11, static_cast<uint8_t>(a.InlineText("Go on?")));
    EXPECT_EQ(Run(a), 1);  // the box ends the pass
    ASSERT_EQ(screen_.questions.size(), 1u);
    EXPECT_EQ(screen_.questions[0].type, 3);
    EXPECT_EQ(screen_.questions[0].buttons, 0x03);  // Yes and No
    EXPECT_EQ(screen_.questions[0].text, "Go on?");
    EXPECT_EQ(script_.GetVariable(scriptasm::Global(9)), c.stored);
  }
  ScriptAssembler d;
  // The top two bits of byte 6 choose the dialog: 10 opens the typing settings and 11 the sound
  // settings. Unlike a question, neither ends the pass, so the run yields 0.
  Simple(d, 128, 0x80);
  Simple(d, 128, 0xC0);
  EXPECT_EQ(Run(d), 0);
  EXPECT_EQ(screen_.calls, (std::vector<std::string>{"typing config", "sound config"}));
}

}  // namespace
}  // namespace zuk
