/*
 * Runs small assembled scripts through the interpreter's command loop and checks arithmetic,
 * jumps, calls, waits, error handling and the journal. Most tests load a script with LoadMain, run
 * it with RunPasses or with single RunScript calls, and then read the globals, the host's recorded
 * events and its message boxes. RunScript executes commands until a wait, an ended pass or a spent
 * budget stops it, and a wait state that is still set keeps the next call from running anything.
 * Tests therefore clear it with setWaitState(0) to play the part of the user or the timer. Cases
 * that end in an error use a fresh interpreter, so that no state leaks from one to the next.
 */
#include <climits>
#include <set>

#include "script/command_layout.h"
#include "script/journal.h"
#include "script_fixture.h"

namespace zuk::testing {
namespace {

using namespace scriptasm;

// The body runs for local 1 from 1 to 10 and leaves it at 11, where the jump is no longer taken: 1
// + 2 + ... + 10 = 55.
TEST_F(ScriptTest, LoopsComputeAndEndPlay) {
  ScriptAssembler a;
  a.Set(Global(0), 0);
  a.Set(Local(1), 1);
  const int loop = a.Here();
  a.Arith(Global(0), Var(Global(0)), 0, Var(Local(1)));
  a.ArithInPlace(Local(1), 0, Imm(1));
  a.CompareJump(kOpJumpLe, Var(Local(1)), Imm(10), loop);
  a.EndPlay();
  LoadMain(a);
  RunPasses();
  EXPECT_EQ(G(0), 55);
  EXPECT_TRUE(host.HasEvent("EndPlay"));
  EXPECT_TRUE(host.boxes.empty());
}

// Operators 0 to 18 are defined; 19 and -1 give back the left operand, as do division and
// remainder by 0. Overflow wraps, so INT_MAX + 1 is INT_MIN. INT_MIN / -1 gives INT_MIN and its
// remainder 0, a pair that C++ leaves undefined and that needs separate care. Shift counts use
// their low five bits: 1 shifted left by 33 is 1 shifted by 1, which is 2. Operator 8 clears the
// right operand's bits: 12 and 10 give 4.
TEST(BinaryOperators, AllNineteenAndTheirEdges) {
  struct Case {
    int32_t left;
    int op;
    int32_t right;
    int32_t expected;
  } cases[] = {
      {7, 0, 5, 12},        {7, 1, 5, 2},        {7, 2, 5, 35},         {-7, 3, 2, -3},       {7, 3, 0, 7},
      {INT_MIN, 3, -1, INT_MIN}, {-7, 4, 2, -1}, {7, 4, 0, 7},          {INT_MIN, 4, -1, 0},  {12, 5, 10, 8},
      {12, 6, 10, 14},      {12, 7, 10, 6},      {12, 8, 10, 4},        {1, 9, 33, 2},        {-8, 10, 1, -4},
      {-8, 10, 33, -4},     {4, 11, 2, 0},       {6, 11, 2, 1},         {0, 12, 0, 0},        {0, 12, 3, 1},
      {3, 13, 3, 1},        {3, 14, 3, 0},       {2, 15, 3, 1},         {3, 16, 3, 1},        {3, 17, 2, 1},
      {2, 18, 3, 0},        {9, 19, 1, 9},       {9, -1, 1, 9},         {INT_MAX, 0, 1, INT_MIN}, {INT_MIN, 2, -1, INT_MIN},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EvaluateBinaryOperator(c.left, c.op, c.right), c.expected) << c.left << " op " << c.op << " " << c.right;
}

// Global 1 is target and both operands at once, so the operands must be read before the result is
// stored: 10 * 10 = 100. The remainder takes the sign of the left operand, hence -7 and 2 give -1.
TEST_F(ScriptTest, ArithmeticCommandUsesOldValuesAndBothForms) {
  ScriptAssembler a;
  a.Set(Global(1), 10);
  a.Arith(Global(1), Var(Global(1)), 2, Var(Global(1)));  // 100
  a.ArithInPlace(Global(1), 1, Imm(1));                    // 99
  a.Arith(Global(2), Imm(-7), 4, Imm(2));                  // -1
  a.EndPlay();
  LoadMain(a);
  RunPasses();
  EXPECT_EQ(G(1), 99);
  EXPECT_EQ(G(2), -1);
}

// The first subroutine adds 1 and returns to the command behind its Gosub, which adds 100. That
// return empties the stack again, so the recursion below has its full depth. Global 1 counts
// entries into the recursive part: it reaches 63, and the next Gosub finds no room.
TEST_F(ScriptTest, GosubReturnAndTheLimitsOfTheStack) {
  ScriptAssembler a;
  const int sub = a.NewLabel(), deep = a.NewLabel();
  a.Gosub(sub);
  a.ArithInPlace(Global(0), 0, Imm(100));
  a.Set(Global(1), 0);
  a.Gosub(deep);
  a.EndPlay();
  a.Bind(sub);
  a.ArithInPlace(Global(0), 0, Imm(1));
  a.Return();
  a.Bind(deep);  // calls itself until the stack is full
  a.ArithInPlace(Global(1), 0, Imm(1));
  a.Gosub(deep);
  LoadMain(a);
  RunPasses();
  EXPECT_EQ(G(0), 101);
  EXPECT_EQ(G(1), 63);  // 62 nested calls below the first succeed; the 64th fails
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "サブルーチンコールのネストが深すぎる");
  EXPECT_TRUE(host.HasEvent("EndPlay"));
}

TEST_F(ScriptTest, ReturnWithEmptyStackIsAnError) {
  // With the slots ready, an error is also expected to produce the ErrorSlot event besides the
  // message and the end of play.
  host.slotsReady = true;
  ScriptAssembler a;
  a.Return();
  LoadMain(a);
  RunPasses();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "不正なReturnコマンド");
  EXPECT_TRUE(host.HasEvent("ErrorSlot"));
  EXPECT_TRUE(host.HasEvent("EndPlay"));
}

// Each case sets its global to 1 and then clears it behind the branch. A taken jump skips the
// clearing, so 1 means jumped and 0 means fell through.
TEST_F(ScriptTest, BranchesOnEveryComparison) {
  struct Case {
    uint8_t opcode;
    int32_t a, b;
    bool jumps;
  } cases[] = {{kOpJumpEq, 2, 2, true}, {kOpJumpEq, 2, 3, false}, {kOpJumpNe, 2, 3, true}, {kOpJumpGt, 3, 2, true},
               {kOpJumpGt, -3, 2, false}, {kOpJumpLt, -3, 2, true}, {kOpJumpGe, 2, 2, true}, {kOpJumpLe, 3, 2, false}};
  ScriptAssembler a;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int skip = a.NewLabel();
    a.Set(Global(static_cast<uint16_t>(i)), 1);
    a.CompareJump(cases[i].opcode, Imm(cases[i].a), Imm(cases[i].b), skip);
    a.Set(Global(static_cast<uint16_t>(i)), 0);
    a.Bind(skip);
  }
  const int t1 = a.NewLabel(), t2 = a.NewLabel();
  a.OperatorJump(true, 11, Imm(6), Imm(2), t1);  // 6 AND 2 is not 0: jumps
  a.Set(Global(20), 1);
  a.Bind(t1);
  // The first argument selects the sense of the jump: true jumps on a result other than 0, false
  // on 0.
  a.OperatorJump(false, 13, Imm(1), Imm(2), t2);  // 1 = 2 is 0: jumps
  a.Set(Global(21), 1);
  a.Bind(t2);
  a.EndPlay();
  LoadMain(a);
  RunPasses();
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(G(static_cast<int>(i)), cases[i].jumps ? 1 : 0) << i;
  EXPECT_EQ(G(20), 0);
  EXPECT_EQ(G(21), 0);
}

// Variable 0xC017 gives the number of arguments and 0xC018 onwards their values. Main passes six,
// so the count reads 6 although only five values are kept and the sixth reads 0. Calling Second
// replaces Main for good, while the System script Sys sees its own single argument, 77, and
// returns to set global 12.
TEST_F(ScriptTest, CallsScenarioAndSystemScripts) {
  ScriptAssembler sys;
  sys.Copy(Global(10), 0xC018);
  sys.Copy(Global(11), 0xC017);
  sys.LeaveOrEnd();  // a System script returns to its caller
  Put("Sys", sys);
  ScriptAssembler second;
  second.Copy(Global(0), 0xC018);
  second.Copy(Global(1), 0xC019);
  second.Copy(Global(2), 0xC01C);  // fifth argument
  second.Copy(Global(3), 0xC01D);  // the sixth is not kept
  second.Copy(Global(4), 0xC017);
  second.CallScript("Sys", {Imm(77)}, true);
  second.Set(Global(12), 1);
  second.EndPlay();
  Put("Second", second);
  ScriptAssembler a;
  a.Set(Global(5), 42);
  // The second argument is a variable and arrives as its value at the time of the call, 42.
  a.CallScript("Second", {Imm(5), Var(Global(5)), Imm(0), Imm(0), Imm(9), Imm(10)});
  a.Set(Global(6), 1);  // never reached: the scenario was replaced
  LoadMain(a);
  RunPasses();
  EXPECT_EQ(G(0), 5);
  EXPECT_EQ(G(1), 42);
  EXPECT_EQ(G(2), 9);
  EXPECT_EQ(G(3), 0);
  EXPECT_EQ(G(4), 6);
  EXPECT_EQ(G(6), 0);
  EXPECT_EQ(G(10), 77);
  EXPECT_EQ(G(11), 1);
  EXPECT_EQ(G(12), 1);
  EXPECT_TRUE(host.HasEvent("PrepareFirstScenario"));
  EXPECT_TRUE(host.HasEvent("EnterRoutineScene"));
  EXPECT_TRUE(host.HasEvent("Access Second 0"));
  EXPECT_TRUE(host.HasEvent("EndPlay"));
  EXPECT_TRUE(host.boxes.empty()) << host.boxes[0];
  EXPECT_STREQ(script->scenario().scriptName, "Second");
}

// Nowhere does not exist, so trying to load it would show a message, as the next test proves. No
// box here means that the failed preparation ended the play before the call was tried.
TEST_F(ScriptTest, FailedFirstPreparationStopsWithoutCalling) {
  host.prepareOk = false;
  ScriptAssembler a;
  a.CallScript("Nowhere");
  LoadMain(a);
  RunPasses();
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(host.HasEvent("EndPlay"));
}

TEST_F(ScriptTest, MissingCalledScriptFailsWithItsMessage) {
  ScriptAssembler a;
  a.CallScript("Nowhere");
  LoadMain(a);
  RunPasses();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "スクリプトファイル'Nowhere'のオープンに失敗しました");
}

// Every opcode without an operation, and every byte above 181, is stepped
// over by exactly the command's length; other subsystems' opcodes reach an
// installed handler.
TEST_F(ScriptTest, EveryOpcodeReachesItsOperationOrIsSteppedOver) {
  // The handler lambda below must convert to a plain function pointer and so cannot capture; a
  // static local can be used in it without a capture.
  static std::vector<int> reached;
  // Opcodes that the interpreter carries out itself. A handler is installed for these too, but it
  // must not be called.
  static std::set<int> interpreterOps = {0,  1,  2,  3,  4,  5,  6,  10, 11, 12, 15, 18, 19, 20, 21, 22, 23, 28, 29,
                                         30, 31, 32, 33, 34, 35, 52, 56, 57, 58, 64, 69, 73, 76, 84, 88, 89, 90, 91, 92, 93,
                                         111, 122, 130, 149, 155, 156, 179, 181};
  for (int op = 0; op < 256; ++op) {
    // A new interpreter for each opcode keeps waits, jumps and ended plays of one from affecting
    // the next.
    reached.clear();
    auto s = std::make_unique<ZUKScript>(host.hosts(), data);
    for (int k = 0; k < 256; ++k)
      s->SetCommandHandler(static_cast<uint8_t>(k), [](ZUKScript&, const uint8_t* cmd, void*) -> int32_t {
        reached.push_back(cmd[1]);
        return 0;
      }, nullptr);
    ScriptAssembler a;
    // Lengths run from 8 to 31, odd ones included: opcode 7 gets 15 bytes and opcode 255 gets 23.
    // Stepping by a fixed or rounded size would miss the expected offset.
    const uint8_t length = static_cast<uint8_t>(8 + op % 24);
    a.Begin(static_cast<uint8_t>(op), length);
    a.Nop(8);
    Put("Main", a);
    ASSERT_TRUE(s->LoadScript(PackFileRef::OfKind(1), "Main", {}, false));
    // One command is executed directly, without the run loop, so the offset afterwards is that of
    // this step alone.
    s->ExecuteCommand();
    if (op >= kOpcodeCount || IsUnassignedOpcode(static_cast<uint8_t>(op))) {
      EXPECT_EQ(s->currentContext()->ip, length) << op;
      EXPECT_TRUE(reached.empty()) << op;
    } else if (interpreterOps.count(op)) {
      EXPECT_TRUE(reached.empty()) << op;
    } else {
      // Comparing the whole list also catches a handler that is called twice or with another
      // opcode's command.
      EXPECT_EQ(reached, std::vector<int>{op}) << op;
    }
  }
}

// Byte 7 announces five inline bytes, the four letters and a zero. With no handler installed the
// interpreter must still step over 12 + 5 = 17 bytes, or it would take the letters for a command.
TEST_F(ScriptTest, UninstalledHandlersStepOverTheirInlineData) {
  ScriptAssembler a;
  a.Begin(48, 12).u8(7, 5);  // picture load with a 5-byte inline name
  a.Inline("abcd");
  a.InlineBytes({0});
  a.Set(Global(0), 3);
  a.EndPlay();
  LoadMain(a);
  RunPasses();
  EXPECT_EQ(G(0), 3);
  EXPECT_TRUE(host.boxes.empty());
}

// Eight bytes is the shortest command accepted. At 7 the error comes before anything behind the
// command runs, so global 0 stays 0; at 8 the script runs through to its end.
TEST_F(ScriptTest, ShortCommandIsAStructureError) {
  for (uint8_t length : {uint8_t{7}, uint8_t{8}}) {
    host.boxes.clear();
    host.events.clear();
    script = std::make_unique<ZUKScript>(host.hosts(), data);
    ScriptAssembler a;
    a.Begin(7, length);
    a.Nop(8);
    a.Set(Global(0), 1);
    a.EndPlay();
    LoadMain(a);
    RunPasses();
    if (length == 7) {
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_EQ(host.boxes[0], "ありえないコマンド情報を発見しました");
      EXPECT_EQ(G(0), 0);
    } else {
      EXPECT_TRUE(host.boxes.empty());
      EXPECT_EQ(G(0), 1);
    }
    EXPECT_TRUE(host.HasEvent("EndPlay"));
  }
}

// Each script must stop with exactly one message and an end of play. The last one is a valid
// command with nothing behind it: the error comes from going on at the end of the code.
TEST_F(ScriptTest, OutOfRangeReferencesAndTargetsAreErrors) {
  struct Case {
    const char* what;
    void (*build)(ScriptAssembler&);
  } cases[] = {
      {"global 512", [](ScriptAssembler& a) { a.Set(Global(512), 1); }},
      {"local 64", [](ScriptAssembler& a) { a.Copy(Global(0), Local(64)); }},
      {"jump outside", [](ScriptAssembler& a) { a.Begin(kOpJump, 12).be32(8, 100000); }},
      {"data block outside", [](ScriptAssembler& a) { a.Begin(kOpDataBlock, 12).be32(8, 100000); }},
      {"run off the end", [](ScriptAssembler& a) { a.Nop(8); }},
  };
  for (const auto& c : cases) {
    host.boxes.clear();
    host.events.clear();
    script = std::make_unique<ZUKScript>(host.hosts(), data);
    ScriptAssembler a;
    c.build(a);
    LoadMain(a);
    RunPasses();
    EXPECT_EQ(host.boxes.size(), 1u) << c.what;
    EXPECT_TRUE(host.HasEvent("EndPlay")) << c.what;
  }
}

TEST_F(ScriptTest, ResultOneEndsThePassAndNoStopRunsOn) {
  ScriptAssembler a;
  // This wait ends the pass but leaves the wait state at 0, so the next RunScript goes on without
  // anyone clearing it.
  a.Wait(5);  // end the pass
  a.Set(Global(0), 1);
  a.NoStop(true);
  a.Wait(3);  // a click wait, overwritten in no-stop mode
  a.Set(Global(1), 1);
  a.NoStop(false);
  a.Wait(3);
  a.Set(Global(2), 1);
  LoadMain(a);
  script->RunScript();
  EXPECT_EQ(script->waitState(), 0);
  EXPECT_EQ(G(0), 0);
  script->RunScript();
  EXPECT_EQ(G(0), 1);
  EXPECT_EQ(G(1), 1);
  EXPECT_EQ(script->waitState(), WaitClick);
  script->RunScript();  // parked: nothing runs
  EXPECT_EQ(G(2), 0);
}

// RunScript takes a command limit and a time budget in milliseconds, and returns true when the
// budget cut the pass. The clock is read once per kPassBudgetStride commands, not before each one.
TEST_F(ScriptTest, APassEndsOnItsBudgetAndTheNextGoesOn) {
  // Every reading of the clock moves it 1 ms: a 4 ms budget runs out at the
  // fourth look, after 4 x kPassBudgetStride commands.
  host.nowStep = 1;
  constexpr uint32_t kCut = 4 * ZUKScript::kPassBudgetStride;
  {
    // A loop that never waits: each pass runs its share and hands back.
    ScriptAssembler a;
    a.Set(Global(0), 0);
    const int loop = a.Here();
    a.ArithInPlace(Global(0), 0, Imm(1));
    a.Jump(loop);
    LoadMain(a);
    EXPECT_TRUE(script->RunScript(UINT64_MAX, 4));
    EXPECT_EQ(script->waitState(), 0);
    const int32_t first = G(0);
    // Command 1 is the set, and after it every even command adds and every odd one jumps, so kCut
    // commands hold kCut / 2 additions. The second pass starts on a jump and adds the same number
    // again.
    EXPECT_EQ(first, static_cast<int32_t>(kCut / 2));  // the set, then add and jump in turn
    EXPECT_TRUE(script->RunScript(UINT64_MAX, 4));
    EXPECT_EQ(G(0), first + static_cast<int32_t>(kCut / 2));
  }
  {
    // A loop that ends computes the same as in one pass, over several.
    ScriptAssembler a;
    a.Set(Global(0), 0);
    a.Set(Local(1), 1);
    const int loop = a.Here();
    a.Arith(Global(0), Var(Global(0)), 0, Var(Local(1)));
    a.ArithInPlace(Local(1), 0, Imm(1));
    a.CompareJump(kOpJumpLe, Var(Local(1)), Imm(3000), loop);
    a.EndPlay();
    LoadMain(a);
    int passes = 0;
    // 3 + 3 * 3000 = 9003 commands do not fit into one pass. The limit of 100 passes keeps a loop
    // that makes no progress from hanging the test.
    while (!host.HasEvent("EndPlay") && passes < 100) {
      script->RunScript(UINT64_MAX, 4);
      ++passes;
    }
    EXPECT_EQ(G(0), 3000 * 3001 / 2);
    EXPECT_GT(passes, 4);
    EXPECT_TRUE(host.boxes.empty());
  }
  {
    // In no-stop mode the next command would overwrite a wait code; a cut
    // drops it, so the next pass is not parked on it.
    ScriptAssembler a;
    a.NoStop(true);
    const int loop = a.Here();
    a.Wait(3);  // command 2, 4, ... 256: the cut falls on a click wait
    a.Jump(loop);
    LoadMain(a);
    script->setWaitState(0);  // the end of play above
    // The clock now moves by the whole budget at each reading, so the first look already cuts the
    // pass, after one stride.
    host.nowStep = 4;
    EXPECT_TRUE(script->RunScript(UINT64_MAX, 4));
    EXPECT_EQ(script->waitState(), 0);
    const uint32_t ip = script->currentContext()->ip;
    EXPECT_TRUE(script->RunScript(UINT64_MAX, 4));
    EXPECT_EQ(script->currentContext()->ip, ip);  // ran on, 256 commands later at the same place
    EXPECT_EQ(script->waitState(), 0);
  }
  // Without a budget a pass only ends on a wait (or its command limit).
  host.nowStep = 1000;
  // The clock jumps 1000 ms per reading, yet nothing is cut: the pass runs to its limit of 10000
  // commands and returns false.
  EXPECT_FALSE(script->RunScript(10000));
}

// Starting a timed wait sets its variable to 0, which the initial 5 makes visible. A count of 30
// asks the host for a timer of 300. A count of 0 still clears the variable but sets no wait state.
TEST_F(ScriptTest, TimedWaitAndSkipKey) {
  ScriptAssembler a;
  a.Set(Global(0), 5);
  a.WaitTimed(Global(0), Imm(30));
  a.Set(Global(1), 5);
  a.WaitTimed(Global(1), Imm(0));
  LoadMain(a);
  script->RunScript();
  EXPECT_EQ(script->waitState(), WaitClickOrTime);
  EXPECT_EQ(G(0), 0);
  EXPECT_EQ(script->timedWaitVariable(), Global(0));
  EXPECT_TRUE(host.HasEvent("WaitTimer 300"));
  script->setWaitState(0);
  script->RunScript();
  EXPECT_EQ(G(1), 0);
  EXPECT_EQ(script->waitState(), 0);  // count 0 ends the pass
}

// Frequencies are held between 37 and 32767, so 6 becomes 37 and 40000 becomes 32767, and a
// duration of 65000 is cut to 60000. The third command goes to MessageBeep instead.
TEST_F(ScriptTest, BeepLimitsFrequencyAndDuration) {
  ScriptAssembler a;
  a.Beep(Imm(6), Imm(65000));
  a.Beep(Imm(40000), Imm(10));
  a.Beep(Imm(2), Imm(0));
  a.EndPlay();
  LoadMain(a);
  RunPasses();
  EXPECT_TRUE(host.HasEvent("Beep 37 60000"));
  EXPECT_TRUE(host.HasEvent("Beep 32767 10"));
  EXPECT_TRUE(host.HasEvent("MessageBeep 48"));
}

TEST_F(ScriptTest, JournalHoldsLoadsAndCommands) {
  char folder[] = "/tmp/zukjournalXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  Journal().OpenJournal(folder, false, "261231235959");
  ScriptAssembler a;
  // A journal line holds the offset in hex, the opcode in hex and the length in decimal. Four
  // commands of 11 bytes put the jump at 002C, and its 12 bytes put the end of play at 0038.
  for (int i = 0; i < 4; ++i) a.Nop(11);  // 0x2C bytes
  const int end = a.NewLabel();
  a.Jump(end);
  a.Bind(end);
  a.EndPlay();
  LoadMain(a);
  RunPasses();
  Journal().CloseJournal();
  const std::string path = std::string(folder) + "/DebugJournal261231235959_0000000.txt";
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string text(1 << 16, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix.
  EXPECT_EQ(text.rfind("Start\r\n[Script Load \"Main\" Success]\r\n0000 {$07: 11}\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("\r\n002C {$12: 12}\r\n0038 {$9C:  8}\r\nEnd\r\n"), std::string::npos) << text;
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace zuk::testing

namespace zuk::testing {
namespace {

using namespace scriptasm;

// Handler 1 runs within the same pass as the scenario that starts it, and the scenario then goes
// on to its click wait. The nested start of handler 2 is ignored, so global 2 stays 0.
TEST_F(ScriptTest, HandlerCommandsInsideAndOutsideHandlers) {
  ScriptAssembler handlers;
  handlers.HandlerDeclaration(1);
  handlers.StartHandler(2);  // inside a handler: nothing happens
  handlers.Set(Global(1), 1);
  handlers.LeaveOrEnd();
  handlers.HandlerDeclaration(2);
  handlers.Set(Global(2), 1);
  handlers.LeaveOrEnd();
  Put("RoutineHandle", handlers);
  ASSERT_EQ(script->LoadRoutineHandlers(), 0);
  ScriptAssembler a;
  a.DataBlock({});  // count 0 does nothing
  a.StartHandler(1);
  a.Set(Global(3), 1);
  a.Wait(3);
  a.LeaveOrEnd();  // outside a handler: end of play
  LoadMain(a);
  script->RunScript();
  EXPECT_EQ(G(1), 1);
  EXPECT_EQ(G(2), 0);
  EXPECT_EQ(G(3), 1);
  EXPECT_EQ(script->waitState(), WaitClick);
  script->setWaitState(0);
  script->RunScript();
  EXPECT_TRUE(host.HasEvent("EndPlay"));
}

// The offset stays 0 after every step, so a jump's target must be taken as it is, even when it
// equals the command's own position.
TEST_F(ScriptTest, JumpToItselfRunsTheSameCommandAgain) {
  ScriptAssembler a;
  const int self = a.Here();
  a.Jump(self);
  LoadMain(a);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(script->ExecuteCommand(), 0);
    EXPECT_EQ(script->currentContext()->ip, 0u);
  }
  EXPECT_EQ(script->scenario().resumeOffset, 0);
}

// The command is well formed, yet running it must raise an error with a message of its own instead
// of being stepped over.
TEST_F(ScriptTest, NotAllowedCommandIsAnError) {
  ScriptAssembler a;
  a.NotAllowed();
  LoadMain(a);
  RunPasses();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "現モードで許可されていないコマンドが呼び出されました");
}

}  // namespace
}  // namespace zuk::testing
