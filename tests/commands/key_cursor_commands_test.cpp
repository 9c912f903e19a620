// The key, cursor-travel and byte-packing commands on compiled bytes: the
// travel measures between two pointer samples, the packing of four values
// into one word, the key press handed to the host, and the page wait ended
// or kept aside from the scenario or from inside a handler.
#include "commands/key_cursor_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "script/script_data.h"
#include "scripthost/quiet_script_hosts.h"
#include "scriptasm/script_assembler.h"
#include "support/run_script.h"

namespace zuk {
namespace {

using namespace scriptasm;

class EndingHost : public scripthost::QuietScriptHosts {
 public:
  bool ended = false;
  void EndPlay() override { ended = true; }
};

class RecordingKeyCursor : public KeyCursorHost {
 public:
  std::vector<CursorSample> cursor;  // the next positions, in order
  std::vector<uint8_t> pressed;
  int iconsHidden = 0;
  void PressKey(uint8_t vk) override { pressed.push_back(vk); }
  // Hands out the queued positions one per call, front first, and (0, 0) once the queue is empty.
  CursorSample CursorPosition() override {
    const CursorSample p = cursor.empty() ? CursorSample{} : cursor.front();
    if (!cursor.empty()) cursor.erase(cursor.begin());
    return p;
  }
  // Returns the state to go on in: WaitPageEnd turns into WaitTyping, WaitAutoPage into 0, and
  // another state comes back unchanged. The expected states of the page wait test rest on this
  // mapping.
  int32_t EndPageWait(int32_t state) override {
    if (state == WaitPageEnd) {
      ++iconsHidden;
      return WaitTyping;
    }
    if (state == WaitAutoPage) {
      ++iconsHidden;
      return 0;
    }
    return state;
  }
};

class KeyCursorTest : public ::testing::Test {
 protected:
  KeyCursorTest() { commands_.Install(); }
  void Run(ScriptAssembler& a) { ASSERT_GE(testing_support::RunScriptToEnd(script_, data_, host_.ended, a), 0); }
  int32_t global(int n) { return script_.globals()[n]; }

  static void Sample(ScriptAssembler& a) { a.Begin(77, 8, 0); }
  static void Measure(ScriptAssembler& a, uint8_t sub, uint16_t dest) { a.Begin(77, 8, sub).be16(6, dest); }
  // Opcode 140: the four operands (immediates or variables) into `dest`.
  static void Pack(ScriptAssembler& a, uint16_t dest, const Val (&v)[4], uint8_t sub = 0) {
    // The destination is at byte 8, one immediate bit per operand in the word at 10, and the four
    // 32-bit operands follow from byte 12. A clear bit makes the operand a variable number, so
    // {Var, Imm, Var, Var} gives flags 2.
    auto c = a.Begin(140, 28, sub);
    c.be16(8, dest);
    uint16_t flags = 0;
    for (int i = 0; i < 4; ++i) {
      if (v[i].immediate) flags = static_cast<uint16_t>(flags | (1u << i));
      c.be32(12 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(v[i].value));
    }
    c.be16(10, flags);
  }

  // Declaration order matters: script_ is built from host_ and data_, and commands_ from script_
  // and keys_, so each has to stand below what it is given.
  EndingHost host_;
  MemoryScriptData data_;
  ZUKScript script_{host_.hosts(), data_};
  RecordingKeyCursor keys_;
  KeyCursorCommands commands_{script_, keys_};
};

TEST_F(KeyCursorTest, TravelBetweenTheTwoLatestSamples) {
  struct Case {
    std::vector<CursorSample> samples;  // taken in order; the last two count
    int32_t distance, x, y;
  };
  // Results are hundredths of a pixel, cut and not rounded: from (0, 0) to (7, 7) is 9.899, giving
  // 989. The axis values carry no sign, so the step from (4, -2) to (-2, 6) reads 600 and 800.
  const Case cases[] = {
      {{{10, 10}, {13, 14}}, 500, 300, 400},
      {{{0, 0}, {1, 1}}, 141, 100, 100},
      {{}, 0, 0, 0},                         // no samples: both are (0, 0)
      {{{7, 7}}, 989, 700, 700},             // one sample: from (0, 0)
      {{{50, 50}, {4, -2}, {-2, 6}}, 1000, 600, 800},
      {{{-40, 700}, {-43, 704}}, 500, 300, 400},  // outside the window
  };
  for (const Case& c : cases) {
    // The samples live in the commands object, so each case needs its own; with a shared one, the
    // case without samples would still measure (0, 0) to (1, 1) and read 141.
    KeyCursorCommands fresh{script_, keys_};  // both samples (0, 0) again
    fresh.Install();
    keys_.cursor = c.samples;
    ScriptAssembler a;
    for (size_t i = 0; i < c.samples.size(); ++i) Sample(a);
    Measure(a, 1, Global(1));
    Measure(a, 2, Global(2));
    Measure(a, 3, Global(3));
    Measure(a, 4, Global(4));  // another sub-op: nothing
    a.Set(Global(5), 1);
    script_.globals()[4] = 0;
    script_.globals()[5] = 0;
    Run(a);
    EXPECT_EQ(global(1), c.distance) << c.samples.size() << " samples";
    EXPECT_EQ(global(2), c.x);
    EXPECT_EQ(global(3), c.y);
    EXPECT_EQ(global(4), 0);
    EXPECT_EQ(global(5), 1);
  }
}

TEST(CursorTravel, FarSamplesHoldAtTheEndOfTheRange) {
  // The gap on x is 4294967295, beyond int32_t even before it is scaled by 100, so the result has
  // to be held at INT32_MAX instead of wrapping.
  const CursorSample a{INT32_MIN, 0}, b{INT32_MAX, 0};
  EXPECT_EQ(MeasureCursorTravel(a, b), INT32_MAX);
  EXPECT_EQ(MeasureCursorTravelX(a, b), INT32_MAX);
  EXPECT_EQ(MeasureCursorTravelY(a, b), 0);
}

TEST_F(KeyCursorTest, PackingTakesEachOperandsLowByte) {
  struct Case {
    Val v[4];
    uint32_t want;
  };
  script_.globals()[20] = 255;
  script_.globals()[21] = -1;
  script_.globals()[22] = 0x1234;
  // The operands do not go in plain order: the first lands in bits 16-23, the second in 8-15, the
  // third in 0-7 and the fourth in 24-31. So 255, 128, 0, 1 gives 01 FF 80 00.
  const Case cases[] = {
      {{Imm(255), Imm(128), Imm(0), Imm(1)}, 0x01FF8000u},
      {{Imm(-1), Imm(-1), Imm(-1), Imm(-1)}, 0xFFFFFFFFu},
      {{Var(Global(20)), Imm(0), Var(Global(22)), Var(Global(21))}, 0xFFFF0034u},
      {{Imm(0x100), Imm(0x1FF), Imm(-2), Imm(0x80)}, 0x8000FFFEu},
  };
  for (const Case& c : cases) {
    ScriptAssembler a;
    Pack(a, Global(1), c.v);
    Pack(a, Global(2), c.v, 1);  // any other sub-op stores 0
    script_.globals()[2] = 9;
    Run(a);
    EXPECT_EQ(static_cast<uint32_t>(global(1)), c.want);
    EXPECT_EQ(global(2), 0);
  }
}

TEST_F(KeyCursorTest, KeyPressTakesTheLowByteAndEndsThePass) {
  script_.globals()[30] = 0x141;
  ScriptAssembler a;
  a.Begin(135, 12, 0).value16(10, Imm(0x20D), 6, 0);
  a.Set(Global(1), 1);
  a.Begin(135, 12, 0).value16(10, Var(Global(30)), 6, 0);
  a.EndPlay();
  data_.Put(kKindScript, "Main.bsd", a.Finish());
  ASSERT_TRUE(script_.LoadScript(PackFileRef::OfKind(kKindScript), "Main", {}, false));
  // Each press stops the pass, so the script is driven by single RunScript calls: the first
  // presses 0x20D & 0xFF = 0x0D and stops before the Set, the second resumes there, sets variable
  // 1 and presses 0x41.
  script_.RunScript();
  EXPECT_EQ(keys_.pressed, std::vector<uint8_t>{0x0D});
  EXPECT_EQ(global(1), 0);  // the pass ended with the press
  script_.RunScript();
  EXPECT_EQ(keys_.pressed, (std::vector<uint8_t>{0x0D, 0x41}));
  EXPECT_EQ(global(1), 1);
}

TEST_F(KeyCursorTest, PageWaitEndedOrKeptAsideInAndOutOfHandlers) {
  struct Case {
    uint8_t sub;
    bool inHandler;
    int32_t state;  // the current state (outside) or the saved one (inside)
    int32_t result, savedAfter;
  };
  constexpr int32_t kHandlerState = 0;
  // Outside a handler the command answers with the new state; inside, it edits savedWaitState and
  // returns the handler's own state. Sub 1 with a saved WaitAutoPage therefore returns 0 and
  // leaves 0 saved. Sub 129 leaves the wait alone outside, and inside replaces the saved one with
  // 0.
  const Case cases[] = {
      {1, false, WaitPageEnd, WaitTyping, -1},
      {1, false, WaitAutoPage, 0, -1},
      {1, false, WaitChoice, WaitChoice, -1},
      {129, false, WaitPageEnd, WaitPageEnd, -1},
      {129, false, WaitAutoPage, WaitAutoPage, -1},
      {1, true, WaitPageEnd, kHandlerState, WaitTyping},
      {1, true, WaitAutoPage, kHandlerState, 0},
      {1, true, WaitChoice, kHandlerState, WaitChoice},  // an interrupted choice is kept
      {129, true, WaitPageEnd, kHandlerState, kHandlerState},
      {129, true, WaitAutoPage, kHandlerState, kHandlerState},
      {129, true, WaitChoice, kHandlerState, kHandlerState},
      {7, true, WaitPageEnd, 0, WaitPageEnd},  // other sub-ops: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "sub " << int{c.sub} << (c.inHandler ? " in a handler" : "") << " state "
                                      << std::hex << c.state);
    script_.params().handlerNesting = c.inHandler ? 1 : 0;
    script_.params().savedWaitState = c.inHandler ? c.state : -1;
    script_.setWaitState(c.inHandler ? kHandlerState : c.state);
    // Called directly, not through a script: byte 0 is the length, byte 1 the opcode and byte 5
    // the sub-op, and the wait state set above is what the command finds.
    const uint8_t cmd[8] = {8, 135, 0, 0, 0, c.sub, 0, 0};
    EXPECT_EQ(commands_.KeyCommand(cmd), c.result);
    EXPECT_EQ(script_.params().savedWaitState, c.savedAfter);
  }
}

}  // namespace
}  // namespace zuk
