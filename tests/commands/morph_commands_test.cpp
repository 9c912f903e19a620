// Opcode 65 through the interpreter: corner orders, explicit corners, added
// points with their flag nibbles, the settings, and short or broken commands.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "commands/morph_commands.h"
#include "scriptasm/script_assembler.h"
#include "scripthost/quiet_script_hosts.h"
#include "stage/stage_fixture.h"
#include "support/run_script.h"

namespace zuk::testing {
namespace {

using scriptasm::Imm;
using scriptasm::ScriptAssembler;
using scriptasm::Var;

class EndHost : public scripthost::QuietScriptHosts {
 public:
  bool ended = false;
  void EndPlay() override { ended = true; }
};

using Corners = std::array<MorphPoint, 4>;

class MorphCommandsTest : public StageFixture {
 protected:
  EndHost host;
  MemoryScriptData data;
  std::unique_ptr<ZUKScript> script;
  std::unique_ptr<MorphCommands> commands;

  void SetUp() override {
    Make(640, 480);
    script = std::make_unique<ZUKScript>(host.hosts(), data);
    commands = std::make_unique<MorphCommands>(*script, *stage);
    commands->Install();
  }
  int Run(ScriptAssembler& a) { return testing_support::RunScriptToEnd(*script, data, host.ended, a); }
  MorphPointList& points() { return stage->morphPoints(); }
  Corners Side(int side) {
    Corners c;
    for (size_t k = 0; k < 4; ++k) {
      const auto& p = points().pairs[k];
      c[k] = side == 0 ? MorphPoint{p.sx, p.sy} : MorphPoint{p.dx, p.dy};
    }
    return c;
  }
  // Sub-op 0, rectangle form: (x1, y1, x2, y2) of both sides, immediates.
  static void Corners0(ScriptAssembler& a, uint8_t sourceOrder, uint8_t destOrder, std::array<int, 4> s,
                       std::array<int, 4> d) {
    auto c = a.Begin(65, 28, 0);
    c.u8(8, sourceOrder).u8(9, destOrder);
    for (int k = 0; k < 4; ++k) {
      c.value16(12 + 2 * static_cast<size_t>(k), Imm(s[static_cast<size_t>(k)]), 11, k);
      c.value16(20 + 2 * static_cast<size_t>(k), Imm(d[static_cast<size_t>(k)]), 11, 4 + k);
    }
  }
};

TEST_F(MorphCommandsTest, EveryCornerOrderOfTheRectangleForm) {
  // TL, TR, BL, BR of (10, 20, 30, 40) as letters of the order table.
  const MorphPoint TL{10, 20}, TR{30, 20}, BL{10, 40}, BR{30, 40};
  const std::array<Corners, 24> orders{{
      {TL, TR, BL, BR}, {BL, TL, BR, TR}, {BR, BL, TR, TL}, {TR, BR, TL, BL}, {TR, TL, BR, BL}, {BR, TR, BL, TL},
      {BL, BR, TL, TR}, {TL, BL, TR, BR}, {TL, TR, BR, BL}, {BL, TL, TR, BR}, {BR, BL, TL, TR}, {TR, BR, BL, TL},
      {TR, TL, BL, BR}, {BR, TR, TL, BL}, {BL, BR, TR, TL}, {TL, BL, BR, TR}, {TL, BR, TR, BL}, {BL, TR, TL, BR},
      {BR, TL, BL, TR}, {TR, BL, BR, TL}, {TR, BL, TL, BR}, {BR, TL, TR, BL}, {BL, TR, BR, TL}, {TL, BR, BL, TR},
  }};
  for (uint8_t order = 0; order < 24; ++order) {
    ClearMorphPoints(points());
    ScriptAssembler a;
    Corners0(a, order, order, {10, 20, 30, 40}, {10, 20, 30, 40});
    ASSERT_GE(Run(a), 0);
    EXPECT_EQ(points().count, 4);
    EXPECT_EQ(Side(0), orders[order]) << int(order);
    EXPECT_EQ(Side(1), orders[order]) << int(order);
  }
}

TEST_F(MorphCommandsTest, OrderTwentyFourLeavesItsSideAndExplicitCornersAreRead) {
  ScriptAssembler a;
  Corners0(a, 0, 0, {1, 2, 3, 4}, {5, 6, 7, 8});
  Corners0(a, 0, 24, {10, 20, 30, 40}, {0, 0, 0, 0});
  ASSERT_GE(Run(a), 0);
  EXPECT_EQ(Side(0), (Corners{MorphPoint{10, 20}, MorphPoint{30, 20}, MorphPoint{10, 40}, MorphPoint{30, 40}}));
  EXPECT_EQ(Side(1), (Corners{MorphPoint{5, 6}, MorphPoint{7, 6}, MorphPoint{5, 8}, MorphPoint{7, 8}}));

  // Order 100: eight (x, y) values a side, flags in bytes 10 and 11; a
  // variable where a flag bit is clear.
  script->globals()[3] = -77;
  ScriptAssembler b;
  auto c = b.Begin(65, 44, 0);
  c.u8(8, 100);
  for (int k = 0; k < 8; ++k) {
    if (k == 5) c.value16(22, Var(3), 10, 5);
    else c.value16(12 + 2 * static_cast<size_t>(k), Imm(100 + k), 10, k);
    c.value16(28 + 2 * static_cast<size_t>(k), Imm(-200 - k), 11, k);
  }
  ASSERT_GE(Run(b), 0);
  EXPECT_EQ(Side(0), (Corners{MorphPoint{100, 101}, MorphPoint{102, 103}, MorphPoint{104, -77}, MorphPoint{106, 107}}));
  EXPECT_EQ(Side(1),
            (Corners{MorphPoint{-200, -201}, MorphPoint{-202, -203}, MorphPoint{-204, -205}, MorphPoint{-206, -207}}));
}

TEST_F(MorphCommandsTest, AddedPointsReadTheirNibblesAndStopAtSixtyFour) {
  script->globals()[9] = 333;
  ScriptAssembler a;
  // Two pairs: pair 0 all immediates but its destination y (a variable),
  // pair 1 all immediates. Nibbles: byte 8 low = pair 0, high = pair 1.
  auto c = a.Begin(65, 8 + 4 + 16, 2);
  c.u8(7, 2);
  const size_t first = 12;
  c.value16(first + 0, Imm(-5), 8, 0).value16(first + 2, Imm(6), 8, 1).value16(first + 4, Imm(7), 8, 2);
  c.value16(first + 6, Var(9), 8, 3);
  c.value16(first + 8, Imm(10), 8, 4).value16(first + 10, Imm(11), 8, 5).value16(first + 12, Imm(12), 8, 6);
  c.value16(first + 14, Imm(13), 8, 7);
  ASSERT_GE(Run(a), 0);
  ASSERT_EQ(points().count, 6);  // the display's corners first, then both pairs
  EXPECT_EQ(Side(0)[3], (MorphPoint{640, 480}));
  const auto& p4 = points().pairs[4];
  const auto& p5 = points().pairs[5];
  EXPECT_EQ((std::array<int, 4>{p4.sx, p4.sy, p4.dx, p4.dy}), (std::array<int, 4>{-5, 6, 7, 333}));
  EXPECT_EQ((std::array<int, 4>{p5.sx, p5.sy, p5.dx, p5.dy}), (std::array<int, 4>{10, 11, 12, 13}));

  // 25 pairs a command, three commands: the list stops at 64, the rest is
  // dropped without an error.
  ClearMorphPoints(points());
  ScriptAssembler b;
  for (int n = 0; n < 3; ++n) {
    auto d = b.Begin(65, static_cast<uint8_t>(8 + 16 + 8 * 25), 2);
    d.u8(7, 25);
    for (size_t i = 0; i < 16; ++i) d.u8(8 + i, 0xFF);
    for (size_t i = 0; i < 25 * 4; ++i) d.be16(24 + 2 * i, static_cast<uint16_t>(n * 1000 + static_cast<int>(i)));
  }
  ASSERT_GE(Run(b), 0);
  EXPECT_EQ(points().count, 64);
  EXPECT_EQ(points().pairs[63].sx, 2000 + 4 * 9);  // pair 9 of the third command
}

TEST_F(MorphCommandsTest, TooLittleRoomBeforeThePairsStopsTheScript) {
  ScriptAssembler a;
  auto c = a.Begin(65, 8 + 3 + 8, 2);  // three bytes of nibbles: not enough
  c.u8(7, 1);
  EXPECT_EQ(Run(a), -1);
  EXPECT_EQ(points().count, 0);
}

TEST_F(MorphCommandsTest, SettingsClearAndOtherSubOps) {
  struct SettingsCase {
    uint8_t flags;
    int32_t radius, word;
    MorphSettings expect;
  };
  script->globals()[4] = 0x7000;
  const SettingsCase cases[] = {
      {0x03, 5000, 0x4000, {1000, 1, 0, 0}},
      {0x03, -1, 0x2000, {1000, 0, 1, 0}},
      {0x03, 250, 0x1000, {250, 0, 0, 1}},
      {0x01, 12, 4, {12, 1, 1, 1}},  // the flag word from global 4
      {0x83, 250, 0x7000, {0, 0, 0, 0}},
  };
  for (const SettingsCase& s : cases) {
    SetMorphSettings(stage->morphSettings(), 999, true, true, true);
    ScriptAssembler a;
    auto c = a.Begin(65, 12, 3);
    c.u8(7, s.flags).be16(8, static_cast<uint16_t>(s.radius)).be16(10, static_cast<uint16_t>(s.word));
    ASSERT_GE(Run(a), 0);
    const MorphSettings& m = stage->morphSettings();
    EXPECT_EQ((std::array<int, 4>{m.radius, m.staggered, m.radiusLimit, m.falloff}),
              (std::array<int, 4>{s.expect.radius, s.expect.staggered, s.expect.radiusLimit, s.expect.falloff}))
        << int(s.flags) << " " << s.radius;
  }

  ScriptAssembler b;
  Corners0(b, 0, 0, {1, 2, 3, 4}, {1, 2, 3, 4});
  b.Begin(65, 8, 4);  // nothing
  ASSERT_GE(Run(b), 0);
  EXPECT_EQ(points().count, 4);
  ScriptAssembler d;
  d.Begin(65, 8, 1);
  ASSERT_GE(Run(d), 0);
  EXPECT_EQ(points().count, 0);
}

TEST_F(MorphCommandsTest, OperandsPastTheCommandReadZero) {
  ScriptAssembler a;
  // A settings command of 10 bytes: the flag word at 10 lies past it.
  a.Begin(65, 10, 3).u8(7, 0x03).be16(8, 40);
  ASSERT_GE(Run(a), 0);
  EXPECT_EQ(stage->morphSettings().radius, 40);
  EXPECT_EQ(stage->morphSettings().staggered, 0);
  // A rectangle form cut after the source rectangle: the destination is
  // (0, 0, 0, 0).
  ScriptAssembler b;
  auto c = b.Begin(65, 20, 0);
  for (int k = 0; k < 4; ++k) c.value16(12 + 2 * static_cast<size_t>(k), Imm(9), 11, k);
  ASSERT_GE(Run(b), 0);
  EXPECT_EQ(Side(1), (Corners{}));
  EXPECT_EQ(Side(0)[3], (MorphPoint{9, 9}));
}

}  // namespace
}  // namespace zuk::testing
