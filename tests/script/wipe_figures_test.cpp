// Opcode 64: the script's wipe figures.
#include "script_fixture.h"

namespace zuk::testing {
namespace {

using namespace scriptasm;

// Box texts are compared whole, so this literal and the next must match the script's messages
// exactly.
constexpr char kBadNumber[] = "無効な図形番号が指定されました";
constexpr char kBadData[] = "異常な図形データが渡されました";

class WipeFigureTest : public ScriptTest {
 protected:
  // A set command with `count` in bytes 8-9 and `points` from byte 10.
  static void SetFigure(ScriptAssembler& a, uint8_t figure, uint16_t count, const std::vector<uint8_t>& points) {
    // The length is the 10 fixed bytes plus the point bytes, 16 for six of them, and would wrap
    // above 245. The count is passed separately so that a test can claim more points than it
    // supplies.
    auto c = a.Begin(64, static_cast<uint8_t>(10 + points.size()), 0);
    c.u8(7, figure).be16(8, count);
    for (size_t i = 0; i < points.size(); ++i) c.u8(10 + i, points[i]);
  }
  // The figure number goes to byte 6 here, not to byte 7 as in the other two forms, since byte 7
  // is passed to value16 for both coordinates.
  static void AddPoint(ScriptAssembler& a, uint8_t figure, Val x, Val y) {
    a.Begin(64, 12, 1).u8(6, figure).value16(8, x, 7, 0).value16(10, y, 7, 1);
  }
  // Stops at the first error and returns the last result. `commands` has to count each command
  // under test, including an a.Set, but not what EndPlay adds.
  int32_t Run(ScriptAssembler& a, int commands) {
    a.EndPlay();
    LoadMain(a);
    int32_t r = 0;
    for (int i = 0; i < commands && r != kScriptError; ++i) r = script->ExecuteCommand();
    return r;
  }
};

TEST_F(WipeFigureTest, SetAddAndClear) {
  ScriptAssembler a;
  SetFigure(a, 2, 3, {10, 20, 30, 40, 50, 60});
  a.Set(Global(5), 300);
  AddPoint(a, 2, Var(Global(5)), Imm(7));  // low byte of 300: 44
  a.Begin(64, 8, 2).u8(7, 3);              // clear another figure: nothing there
  EXPECT_EQ(Run(a, 4), 0);
  const WipeFigure& f = script->wipeFigures()[2];
  EXPECT_EQ(f.count, 4);
  EXPECT_EQ(std::vector<uint8_t>(f.points.begin(), f.points.begin() + 8),
            (std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 44, 7}));
  EXPECT_TRUE(host.boxes.empty());

  ScriptAssembler b;
  // Loading a second script keeps the figures, so this clears what the first one stored.
  b.Begin(64, 8, 2).u8(7, 2);  // clear: the points are zero, the count stays
  EXPECT_EQ(Run(b, 1), 0);
  EXPECT_EQ(script->wipeFigures()[2].count, 4);
  EXPECT_EQ(script->wipeFigures()[2].points[6], 0);
}

TEST_F(WipeFigureTest, FullFigureIgnoresFurtherPoints) {
  ScriptAssembler a;
  for (int i = 0; i < 257; ++i) AddPoint(a, 1, Imm(i), Imm(1));
  EXPECT_EQ(Run(a, 257), 0);
  EXPECT_EQ(script->wipeFigures()[1].count, 256);
  // Byte 510 is the x of point 255. Had the 257th point overwritten it, the low byte of 256 would
  // leave 0 here.
  EXPECT_EQ(script->wipeFigures()[1].points[510], 255);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(WipeFigureTest, RefusedCommands) {
  struct Case {
    const char* what;
    void (*build)(ScriptAssembler&);
    const char* message;
  };
  const Case cases[] = {
      {"figure 8", [](ScriptAssembler& a) { SetFigure(a, 8, 0, {}); }, kBadNumber},
      {"257 points", [](ScriptAssembler& a) { SetFigure(a, 0, 257, {}); }, kBadData},
      // The add form's own figure number is checked too.
      {"add to figure 9", [](ScriptAssembler& a) { AddPoint(a, 9, Imm(1), Imm(1)); }, kBadNumber},
      // Points that would lie past the end of the script.
      {"points past the script", [](ScriptAssembler& a) { SetFigure(a, 0, 200, {1, 2}); }, kBadData},
  };
  for (const Case& c : cases) {
    host.boxes.clear();
    ScriptAssembler a;
    c.build(a);
    EXPECT_EQ(Run(a, 1), kScriptError) << c.what;
    ASSERT_EQ(host.boxes.size(), 1u) << c.what;
    EXPECT_EQ(host.boxes[0], c.message) << c.what;
    // A refusal must store no count in any figure, not just the one it named.
    for (const WipeFigure& f : script->wipeFigures()) EXPECT_EQ(f.count, 0) << c.what;
  }
}

}  // namespace
}  // namespace zuk::testing
