/*
 * Tests how scripts reach variables through references to globals, locals and system codes, and
 * the commands that compute on them. Command tests assemble a script as Main, run it and read the
 * globals, script state or recorded host events as results. System variables are also written and
 * read directly on the script object. Where time, mouse buttons or key state matter, the recording
 * host supplies them, so the results do not depend on the machine.
 */
#include <set>

#include "script_fixture.h"

namespace zuk::testing {
namespace {

using namespace scriptasm;

TEST_F(ScriptTest, ReferencesNameGlobalsLocalsAndSystemVariables) {
  ScriptAssembler a;
  a.Set(Local(5), 7);
  a.Set(Global(5), 8);
  a.Copy(Global(0), 0xC000);
  a.Copy(Global(1), 0xC001);
  a.Copy(Global(2), 0xC03B);  // no numbered message yet
  a.Copy(Global(3), 0xC00C);  // the one unlisted code
  a.Copy(Global(4), 0xC041);  // outside the table
  a.Set(0xC000, 5);           // read-only: ignored
  a.Copy(Global(6), 0xC000);
  a.EndPlay();
  LoadMain(a);
  RunPasses();
  EXPECT_EQ(script->currentContext()->locals[5], 7);
  EXPECT_EQ(G(5), 8);
  EXPECT_EQ(G(0), 1);
  EXPECT_EQ(G(1), 129);
  EXPECT_EQ(G(2), 256);
  EXPECT_EQ(G(3), -1);
  EXPECT_EQ(G(4), -1);
  EXPECT_EQ(G(6), 1);
  EXPECT_TRUE(host.boxes.empty());
}

// Rows run in order on one script, so the checks behind the loop see the last write to a code.
// Codes treat a value out of range differently: 0xE011 clamps 300 to 255, while 0xE054 keeps the
// low 12 bits, 0x1234 becoming 0x234.
TEST_F(ScriptTest, SystemVariableWritesClampAndStore) {
  struct Case {
    uint16_t code;
    int32_t written;
    int32_t read;
  } cases[] = {
      {0xE011, 300, 255},     {0xE011, -5, 0},        {0xE012, 17, 17},        {0xE010, 5, 4},
      {0xE010, 16, 16},       {0xE00B, 4, 0},         {0xE00C, -3, 255},       {0xE00C, 9, 1},
      {0xE015, 1, 1},         {0xE015, 0, 0},         {0xE016, 2, 0},          {0xE016, 1, 1},
      {0xE024, 20000, 10000}, {0xE037, 150, 100},     {0xE038, 0x8005, 0},     {0xE03A, 0x123456, 0x123456},
      {0xE03E, -500, -400},   {0xE043, 7, 1},         {0xE043, -7, -1},        {0xE045, 3, 2},
      {0xE045, -1, -2},       {0xE049, 0xFF, 0x7F},   {0xE04E, 5, 1},          {0xE054, 0x1234, 0x234},
      {0xE061, 5, 10},        {0xE063, 19, 19},       {0xE004, 10200, 10200},  {0xE041, -1, 0xFFFFFF},
      {0xE018, 0, 0},         {0xE019, 1, 1},         {0xE021, 1, 1},          {0xE056, 1, 1},         {0xE056, 0, 0},
  };
  for (const auto& c : cases) {
    script->SetScriptVariable(c.code, c.written);
    EXPECT_EQ(script->GetSystemVariable(c.code), c.read) << std::hex << c.code << " " << c.written;
  }
  // 0xE004 carries an offset of 10000, so 10200 is stored as 200. The colour below is stored with
  // its three bytes reversed and turned back on reading.
  EXPECT_EQ(script->scenario().layoutValue, 200);
  EXPECT_EQ(script->switches().movieColourBgr, 0x563412);
  // Defaults of the release waits: keys on, buttons off.
  ZUKScript fresh(host.hosts(), data);
  EXPECT_EQ(fresh.GetSystemVariable(0xE018), 1);
  EXPECT_EQ(fresh.GetSystemVariable(0xE019), 0);
  EXPECT_EQ(fresh.GetSystemVariable(0xE063), 19);
  EXPECT_EQ(fresh.GetSystemVariable(0xE004), 10125);
}

TEST_F(ScriptTest, SkipKeyFollowsSwappedButtons) {
  host.swapped = true;
  script->SetScriptVariable(0xE062, 1);
  EXPECT_EQ(script->GetSystemVariable(0xE062), 2);
  script->SetScriptVariable(0xE062, 0x11);
  EXPECT_EQ(script->GetSystemVariable(0xE062), 0x11);
}

// With the buttons swapped, asking for key 1 looks at key 2 and the other way round. Only 2 is
// down, so 1 reports pressed and 2 does not.
TEST_F(ScriptTest, KeyStateUsesTheSwappedButton) {
  host.swapped = true;
  host.keysDown = {2};
  ScriptAssembler a;
  a.KeyState(Global(0), Imm(1));
  a.KeyState(Global(1), Imm(2));
  a.EndPlay();
  LoadMain(a);
  RunPasses();
  EXPECT_EQ(G(0), 1);
  EXPECT_EQ(G(1), 0);
}

TEST_F(ScriptTest, PackedDateTimeAndPlayTime) {
  struct FixedTime : RecordingHost {
    LocalDateTime LocalTime() override { return {2026, 12, 31, 23, 59, 58}; }
  } timeHost;
  ZUKScript s(timeHost.hosts(), data);
  const uint32_t packed = static_cast<uint32_t>(s.GetSystemVariable(0xC006));
  // Years count from 2001, so 2026 is 25. Seconds are halved to fit 5 bits, so 58 is 29 below.
  EXPECT_EQ(packed >> 25, 25u);
  EXPECT_EQ((packed >> 21) & 15, 12u);
  EXPECT_EQ((packed >> 16) & 31, 31u);
  EXPECT_EQ((packed >> 11) & 31, 23u);
  EXPECT_EQ((packed >> 5) & 63, 59u);
  EXPECT_EQ(packed & 31, 29u);
  EXPECT_EQ(s.GetSystemVariable(0xC002), 23 * 3600 + 59 * 60 + 58);
  // Reading at 2500 ms counts 2 seconds and keeps 500 ms. The next 600 ms then complete a third
  // second; had the rest been dropped, the total would stay at 2.
  timeHost.now = 2500;
  EXPECT_EQ(s.GetSystemVariable(0xC037), 2);
  timeHost.now = 3100;
  EXPECT_EQ(s.GetSystemVariable(0xC037), 3);  // the remainder stayed in the base
}

TEST_F(ScriptTest, BitOperations) {
  struct Case {
    // Modes 0 to 2 test, set or clear a bit of value and put the result in the target, replacing
    // its 9. Mode 3 writes value into a bit of the target itself; bit 33 wraps to bit 1, giving 2.
    // Mode 7 leaves the target at 9.
    int mode;
    int32_t start, value, bit, expected;
  } cases[] = {
      {0, 9, 4, 2, 1}, {0, 9, 4, 3, 0},   {1, 9, 4, 0, 5},          {2, 9, 7, 1, 5},       {3, -1, 0, 31, INT32_MAX},
      {3, 0, 1, 33, 2}, {5, 0, 0, 4, 16}, {5, 16, 1, 4, 0},        {6, 9, 5, 0, 4},       {7, 9, 5, 0, 9},
  };
  ScriptAssembler a;
  for (size_t i = 0; i < std::size(cases); ++i) {
    a.Set(Global(static_cast<uint16_t>(i)), cases[i].start);
    a.BitOp(cases[i].mode, Global(static_cast<uint16_t>(i)), Imm(cases[i].value), Imm(cases[i].bit));
  }
  a.EndPlay();
  LoadMain(a);
  RunPasses();
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(G(static_cast<int>(i)), cases[i].expected) << i;
}

TEST_F(ScriptTest, ExtremeIndexAndIndexedAccess) {
  ScriptAssembler a;
  a.Set(Global(10), 3);
  a.Set(Global(11), 1);
  a.Set(Global(12), 1);
  // The list is both input and output. Among 3, 1, 1 the minimum sits at indexes 1 and 2, so g10
  // and g11 receive those indexes and g0 the count 2. The commands below work on the rewritten
  // values.
  a.ExtremeIndex(false, Global(0), {Global(10), Global(11), Global(12)});
  a.Set(Global(20), 1);  // index
  a.IndexedAccess(64, Global(20), Var(Global(21)), {Global(10), Global(11), Global(12)});  // g21 := g11
  a.IndexedAccess(128, Global(20), Imm(99), {Global(30), Global(31)});                    // g31 := 99
  a.IndexedAccess(0, Global(20), Var(Global(22)), {Global(10), Global(31)});              // g22 += g31
  a.Set(Global(23), 2);
  a.IndexedAccess(128, Global(23), Imm(5), {Global(40), Global(41)});  // one past the end: nothing
  a.EndPlay();
  LoadMain(a);
  RunPasses();
  EXPECT_EQ(G(10), 1);  // the first minimum is at index 1
  EXPECT_EQ(G(11), 2);  // and the second at 2
  EXPECT_EQ(G(0), 2);
  EXPECT_EQ(G(21), 2);  // g11 was rewritten to 2 by the index list
  EXPECT_EQ(G(31), 99);
  EXPECT_EQ(G(22), 99);
  EXPECT_EQ(G(40) + G(41), 0);
}

TEST_F(ScriptTest, ExtremeIndexCountIsBoundedByTheCommand) {
  ScriptAssembler a;
  // Built by hand with a count of 200 in a 14-byte command. The references start at byte 12, so
  // one fits and the rest of the count is ignored.
  a.Begin(kOpExtreme, 14).u8(7, 200).be16(10, Global(0)).be16(12, Global(1));
  a.EndPlay();
  LoadMain(a);
  RunPasses();
  EXPECT_EQ(G(0), 1);  // only the one reference the command holds
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ScriptTest, RandomRangeInEitherOrder) {
  script->random().Seed(12345);
  for (int i = 0; i < 200; ++i) {
    const int32_t v = script->RandomRange(10, 1);
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 10);
  }
  EXPECT_EQ(script->RandomRange(5, 5), 5);
  ScriptRandom a, b;
  a.Seed(7);
  b.Seed(7);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.Next(), b.Next());
  // The range covers both ends.
  std::set<int32_t> seen;
  for (int i = 0; i < 500; ++i) seen.insert(script->RandomRange(-2, 2));
  EXPECT_EQ(seen.size(), 5u);
}

TEST_F(ScriptTest, LayerOrderCommand) {
  ScriptAssembler a;
  a.LayerOrder(1);
  a.LayerOrder(7);  // other values leave it
  a.EndPlay();
  LoadMain(a);
  RunPasses();
  EXPECT_TRUE(script->params().layerBFirst);
}

TEST_F(ScriptTest, UseAndReadCounters) {
  host.readWidth = 4;
  ScriptAssembler a;
  a.UseCounter(7, {}, 0, 3);   // suppress counting of kind 3
  a.UseCounter(7, {}, 0, 11);  // beyond the mask: ignored
  a.UseCounter(2, "bg01");
  // Mode 7 gives the largest count for the host's width of 4 bits, (1 << 4) - 1 = 15; mode 6 gives
  // the width itself.
  a.ReadCounter(7, Global(0));
  a.ReadCounter(6, Global(1));
  a.ReadCounter(8, 0, Imm(300));
  a.Copy(Global(2), 0xC03D);
  a.ReadCounter(4, Global(3));
  a.EndPlay();
  LoadMain(a);
  RunPasses();
  EXPECT_EQ(script->useCountSuppression(), 1u << 3);
  EXPECT_TRUE(host.HasEvent("Access bg01 0"));
  EXPECT_EQ(G(0), 15);
  EXPECT_EQ(G(1), 4);
  EXPECT_EQ(G(2), 255);
  EXPECT_EQ(G(3), 256);
}

TEST_F(ScriptTest, SuppressedScriptCountingSkipsTheCall) {
  ScriptAssembler other;
  other.EndPlay();
  Put("Other", other);
  ScriptAssembler a;
  a.UseCounter(7, {}, 0, 1);
  a.CallScript("Other");
  LoadMain(a);
  RunPasses();
  EXPECT_FALSE(host.HasEvent("Access Other 0"));
}

// The return stack holds 63 entries, so a depth of 200 would index past it. Validation resets the
// depth to 0, and a running Return refuses it. The two paths show one box each.
TEST_F(ScriptTest, RestoredReturnDepthIsChecked) {
  ScriptAssembler a;
  a.Return();
  LoadMain(a);
  script->scenario().returnDepth = 200;
  EXPECT_FALSE(script->ValidateRestoredState());
  EXPECT_EQ(script->scenario().returnDepth, 0);
  script->scenario().returnDepth = 200;
  RunPasses();  // running with a broken depth also stops with an error
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_TRUE(host.HasEvent("EndPlay"));
}

TEST_F(ScriptTest, MessageBoxExpandsLineBreakEscapes) {
  EXPECT_EQ(script->ShowMessageBox(2, "one\\ntwo"), 1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "one\r\ntwo");
  // The second byte of a double-byte character is never the start of an escape.
  EXPECT_EQ(ExpandLineBreakEscapes("\x81\\n"), "\x81\\n");
}

// With a total of 1000 the buffer is cut into four equal parts of 250, so part 3 starts at 750.
// With a total of 0 the given sizes count: they add up to 1000, and part 2 starts at 100 + 200 =
// 300.
TEST_F(ScriptTest, WorkBufferParts) {
  const uint32_t sizes[4] = {100, 200, 300, 400};
  EXPECT_TRUE(script->AllocScriptWorkBuffer(1000, sizes));
  EXPECT_EQ(script->animationBufferSize(), 1000u);
  EXPECT_EQ(script->animationPartOffset(3), 750u);
  EXPECT_TRUE(script->AllocScriptWorkBuffer(0, sizes));
  EXPECT_EQ(script->animationBufferSize(), 1000u);
  EXPECT_EQ(script->animationPartOffset(2), 300u);
}

}  // namespace
}  // namespace zuk::testing
