/*
 * Tests text handling: string variables, formatting, messages with their log and name line, read
 * counting and the splitting helpers. Script tests assemble a small script, load it as Main, run
 * passes and then look at string variables, globals or the events recorded by the host. A message
 * parks the script in a typing wait that this host does not finish, so a test clears the wait
 * state before the next pass. Helpers that need no script are called directly.
 */
#include "script_fixture.h"

namespace zuk::testing {
namespace {

using namespace scriptasm;

// A capacity of 1024 includes the terminator, so 1023 characters remain. Append is given a view
// into its own buffer, so it must not lose that text while it writes.
TEST(LittleStringTest, CutsAtCapacityAndCountsCharacters) {
  LittleString s(1024);
  s.Set(std::string(2000, 'x'));
  EXPECT_EQ(s.length(), 1023u);
  s.Set("ab");
  s.Append(s.view());  // its own text
  EXPECT_EQ(s.view(), "abab");
  // Two double-byte characters and two letters give 4. The literal is split because a hex escape
  // would otherwise take the following a and b as digits.
  EXPECT_EQ(CountCharacters("\x82\xa0\x82\xa2" "ab"), 4);
  EXPECT_EQ(CountCharacters("a\x82"), 2);  // a lead byte at the end stops there
  EXPECT_EQ(CountCharacters(""), 0);
}

TEST_F(ScriptTest, StringCommands) {
  ScriptAssembler a;
  a.StrSetText(0, "Abc");
  a.StrSetFromVar(1, 0);
  a.StrJoinTexts(2, "A", 1, "B", true);
  a.StrJoinTexts(2, "ignored", 0, "C", false);
  a.StrCompareTexts(Global(0), "Abc", "aBC");
  a.StrCompareTexts(Global(1), "Abc", "aBD");
  a.StrFetch(3, 0, Imm(0));
  a.StrFetch(4, 7, Imm(0));
  a.StrFetch(5, 2, Imm(3));  // the slot count is 0: empty
  a.StrFormat(6, "%s=%04d %x%%", {{true, Imm(0), "hp"}, {false, Var(Global(9)), ""}, {false, Imm(255), ""}});
  // Mode 0 counts characters and mode 1 bytes: the same text measures 4 and 6.
  a.StrMeasureText(Global(2), 0, "\x82\xa0\x82\xa2" "ab");
  a.StrMeasureText(Global(3), 1, "\x82\xa0\x82\xa2" "ab");
  a.Set(Global(4), 9);
  a.StrMeasureText(Global(4), 1, "");  // an empty text leaves the result
  a.EndPlay();
  struct Titled : RecordingHost {
    std::string GameTitle() override { return "Title"; }
  };
  LoadMain(a);
  script->globals()[9] = 42;
  RunPasses();
  EXPECT_EQ(script->stringVariable(0).view(), "Abc");
  EXPECT_EQ(script->stringVariable(1).view(), "Abc");
  EXPECT_EQ(script->stringVariable(2).view(), "A\r\nBC");
  EXPECT_EQ(G(0), 1);
  EXPECT_EQ(G(1), 0);
  EXPECT_EQ(script->stringVariable(4).view(), "Unknow Option");
  EXPECT_EQ(script->stringVariable(5).view(), "");
  EXPECT_EQ(script->stringVariable(6).view(), "hp=0042 ff%");
  EXPECT_EQ(G(2), 4);
  EXPECT_EQ(G(3), 6);
  EXPECT_EQ(G(4), 9);
  EXPECT_TRUE(host.boxes.empty());
}

// A number past 63 wraps or fails depending on the call: 70 becomes 70 - 64 = 6, whether read from
// a global or given directly, but the third call returns -1 and shows a box.
TEST_F(ScriptTest, StringVariableNumbers) {
  script->globals()[0] = 70;
  EXPECT_EQ(script->SelectStringVariable(Global(0), false, false), 6);
  EXPECT_EQ(script->SelectStringVariable(70, false, true), 6);
  EXPECT_EQ(script->SelectStringVariable(70, true, false), -1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "無効な文字列バッファーが指定されました");
  // A direct number of 64 in a command stops play.
  ScriptAssembler a;
  a.StrSetText(64, "x");
  a.Set(Global(1), 1);
  LoadMain(a);
  RunPasses();
  EXPECT_EQ(G(1), 0);
  EXPECT_TRUE(host.HasEvent("EndPlay"));
}

// The one value goes to %d. With none left, %s and %n stay in the text as written instead of
// reaching for arguments that are not there.
TEST_F(ScriptTest, FormatTreatsTextAsDataNotAsAFormatForTheLibrary) {
  ScriptAssembler a;
  a.StrSetText(0, "%s%s%n%p");
  a.Message(false, "%d %s %n", {Imm(3)});
  LoadMain(a);
  script->RunScript();
  EXPECT_TRUE(host.HasEvent("Text [3 %s %n]"));
}

// The first line goes to the name plate and opens the log entry. The body follows in the log with
// a line break in front, while the window gets the body alone. The continued message is appended
// without a break.
TEST_F(ScriptTest, MessageWithNameLineAndLog) {
  host.namePlate = true;
  ScriptAssembler a;
  a.Message(true, "Rin\r\nHello %d\r\nWorld", {Imm(7)});
  a.Message(false, " more", {}, true);
  LoadMain(a);
  script->RunScript();
  EXPECT_EQ(script->waitState(), WaitTyping);
  EXPECT_TRUE(host.HasEvent("NamePlate Rin"));
  EXPECT_TRUE(host.HasEvent("Log Rin"));
  EXPECT_TRUE(host.HasEvent("LogAppend \r\nHello 7\r\nWorld"));
  EXPECT_TRUE(host.HasEvent("Text [Hello 7] [World] named"));
  script->setWaitState(0);
  script->RunScript();
  EXPECT_TRUE(host.HasEvent("LogAppend  more"));
  EXPECT_TRUE(host.HasEvent("Text [ more] continued"));
}

TEST_F(ScriptTest, MessageShowsAtOnce) {
  struct Case {
    bool marker;
    int32_t charInterval;
    bool atOnce;
  } cases[] = {{true, 10, true}, {false, 10, false}, {false, 0, true}};
  for (const auto& c : cases) {
    host.events.clear();
    // A fresh script for each case keeps the interval set by one from reaching the next; the host
    // is shared, hence the cleared events.
    script = std::make_unique<ZUKScript>(host.hosts(), data);
    script->SetScriptVariable(0xE011, c.charInterval);
    ScriptAssembler a;
    a.Message(true, "x%d", {Imm(1)}, false, c.marker);
    LoadMain(a);
    script->RunScript();
    EXPECT_EQ(host.HasEvent("AtOnce"), c.atOnce);
    EXPECT_TRUE(host.HasEvent("Text [x1]"));  // the marker is not a value
  }
}

TEST_F(ScriptTest, OpcodeElevenWithNameOptionActsAsTen) {
  host.namePlate = true;
  script->SetScriptVariable(0xE04B, 1);
  ScriptAssembler a;
  a.Message(false, "Rin\nHi");
  LoadMain(a);
  script->RunScript();
  EXPECT_TRUE(host.HasEvent("NamePlate Rin"));
}

TEST_F(ScriptTest, ReadCountingTurnsOnReadSkipAndRunsHandlers) {
  ScriptAssembler handlers;
  handlers.HandlerDeclaration(22);
  handlers.ArithInPlace(Global(50), 0, Imm(1));
  handlers.LeaveOrEnd();
  handlers.HandlerDeclaration(23);
  handlers.ArithInPlace(Global(51), 0, Imm(1));
  handlers.LeaveOrEnd();
  Put("RoutineHandle", handlers);
  ASSERT_EQ(script->LoadRoutineHandlers(), 0);

  ScriptAssembler a;
  a.SetVersion2(3);
  // A message is read when its earlier readings exceed the threshold: with 0, the first showing (0
  // readings) does not count and the second (1 reading) does.
  a.ReadCounter(8, 0, Imm(0));  // threshold 0
  const int loop = a.Here();
  a.NumberedMessage(40, "first");
  a.NumberedMessage(41, "second");
  a.Jump(loop);
  LoadMain(a);
  auto showNext = [&] {
    script->RunScript();
    ASSERT_EQ(script->waitState(), WaitTyping);
    script->setWaitState(0);
    script->RunScript();  // a started handler runs now, then the next message
  };
  script->RunScript();
  EXPECT_EQ(script->currentReadCount(), 0);  // message 40, first time: not read
  EXPECT_FALSE(script->readSkipActive());
  script->setWaitState(0);
  script->RunScript();  // message 41, not read either
  script->setWaitState(0);
  script->RunScript();  // message 40 again: read once before
  EXPECT_EQ(script->currentMessageNumber(), 40);
  EXPECT_EQ(script->currentReadCount(), 1);
  EXPECT_TRUE(script->readSkipActive());
  // The saved flag stays 0 while skipMode is 1, so a skip started by a read message can end
  // without touching the stored setting.
  EXPECT_EQ(script->GetSystemVariable(0xE013), 0);  // the saved skip flag
  EXPECT_EQ(script->switches().skipMode, 1);
  EXPECT_EQ(script->GetSystemVariable(0xC03B), 1);
  script->setWaitState(0);
  showNext();
  EXPECT_EQ(G(50), 1);  // handler 22 ran once: the state changed once
  EXPECT_EQ(G(51), 0);
  script->EndReadSkip();
  EXPECT_EQ(script->switches().skipMode, 0);
}

TEST_F(ScriptTest, NoMessageCountsAsReadAtTheDefaultThreshold) {
  ScriptAssembler a;
  a.SetVersion2(0);
  const int loop = a.Here();
  a.NumberedMessage(1, "again");
  a.Jump(loop);
  LoadMain(a);
  for (int i = 0; i < 5; ++i) {
    script->setWaitState(0);
    script->RunScript();
  }
  EXPECT_EQ(script->currentReadCount(), 4);
  EXPECT_FALSE(script->readSkipActive());
}

// An offset yields the first message that starts at or behind it. Nop takes 8 bytes, so message 10
// starts at 8 and offset 9 already yields 20; past the last start the result is -1.
TEST_F(ScriptTest, FindNextMessageNumberFollowsTheChain) {
  ScriptAssembler a;
  a.SetVersion2(0);
  a.Nop();
  a.NumberedMessage(10, "a");
  const uint32_t second = a.offset();
  a.NumberedMessage(20, "b");
  a.EndPlay();
  LoadMain(a);
  EXPECT_EQ(script->FindNextMessageNumber(0), 10);
  EXPECT_EQ(script->FindNextMessageNumber(9), 20);
  EXPECT_EQ(script->FindNextMessageNumber(second), 20);
  EXPECT_EQ(script->FindNextMessageNumber(second + 1), -1);
  ScriptAssembler none;
  none.SetVersion2(0);
  none.EndPlay();
  LoadMain(none);
  EXPECT_EQ(script->FindNextMessageNumber(0), -1);
}

}  // namespace
}  // namespace zuk::testing

namespace zuk::testing {
namespace {

TEST(TextSplitting, SeparatorsLinesAndDoubleByteCharacters) {
  std::string a, b;
  EXPECT_TRUE(SplitAtSeparator("kana\tyomi\tmore", '\t', 64, &a, &b));
  EXPECT_EQ(a, "kana");
  EXPECT_EQ(b, "yomi");
  // 0x83 0x09 is one double-byte character whose trail byte looks like a tab.
  EXPECT_TRUE(SplitAtSeparator("\x83\x09x\ty", '\t', 64, &a, &b));
  EXPECT_EQ(a, "\x83\x09x");
  EXPECT_FALSE(SplitAtSeparator("abcdef\tx", '\t', 4, &a, &b));
  const std::string text = "q1\ta1\nq2\ta2";
  // The result is the number of bytes used, line break included: 6 for the first line and 5 for
  // the last, which has none. A field over the limit gives -1.
  EXPECT_EQ(SplitLine('\n', text, '\t', 64, &a, &b), 6);
  EXPECT_EQ(a, "q1");
  EXPECT_EQ(b, "a1");
  EXPECT_EQ(SplitLine('\n', std::string_view(text).substr(6), '\t', 64, &a, &b), 5);
  EXPECT_EQ(b, "a2");
  EXPECT_EQ(SplitLine('\n', "toolong\tx\n", '\t', 3, &a, &b), -1);
}

TEST(EngineVersion, PackedFromText) {
  EXPECT_EQ(ParseEngineVersion("1.9.11.1"), 0x01090B01u);
  EXPECT_EQ(ParseEngineVersion("2.0.300.4."), 0x0200'2C04u);  // 300 kept to 8 bits
  RecordingHost host;
  MemoryScriptData data;
  ZUKScript s(host.hosts(), data);
  // The version parts are joined in pairs: 1 * 1000 + 9 here, 11 * 1000 + 1 below.
  EXPECT_EQ(s.GetSystemVariable(0xC02F), 1009);
  EXPECT_EQ(s.GetSystemVariable(0xC030), 11001);
}

}  // namespace
}  // namespace zuk::testing

namespace zuk::testing {
namespace {

TEST_F(ScriptTest, PendingLogSwitchTakesEffectAfterTheNextMessage) {
  scriptasm::ScriptAssembler a;
  a.Message(false, "one");
  a.Message(false, "two");
  LoadMain(a);
  script->SetLogPending(false);
  script->RunScript();
  EXPECT_TRUE(host.HasEvent("Log one"));
  EXPECT_FALSE(script->logEnabled());
  script->setWaitState(0);
  script->RunScript();
  EXPECT_FALSE(host.HasEvent("Log two"));
}

}  // namespace
}  // namespace zuk::testing
