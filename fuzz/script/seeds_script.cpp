#include "scriptasm/script_assembler.h"
#include "seeds.h"

namespace {

using namespace zuk::scriptasm;

const bool registered = zuk::fuzz::RegisterSeeds("fuzz_script_run", [] {
  std::vector<zuk::fuzz::SeedFile> seeds;
  {
    ScriptAssembler a;
    a.Set(Global(0), 0);
    const int loop = a.Here();
    a.ArithInPlace(Global(0), 0, Imm(1));
    const int sub = a.NewLabel();
    a.Gosub(sub);
    a.CompareJump(kOpJumpLt, Var(Global(0)), Imm(50), loop);
    a.CallScript("Sub", {Imm(1), Var(Global(0))}, true);
    a.EndPlay();
    a.Bind(sub);
    a.Arith(Local(1), Var(Global(0)), 4, Imm(7));
    a.Return();
    seeds.push_back(a.Finish());
  }
  {
    ScriptAssembler a;
    a.MenuItem("Menu");
    a.MenuItem("Item");
    a.BodyDeclaration(0);
    a.HandlerDeclaration(3);
    a.StrSetText(0, "name");
    a.StrJoinTexts(1, "a", 1, "b", true);
    a.StrFormat(2, "%s %d", {{true, Imm(0), "x"}, {false, Var(Global(1)), ""}});
    a.StrCompareTexts(Global(2), "a", "A");
    a.StrMeasureText(Global(3), 0, "text");
    a.Message(true, "Name\nLine %d", {Imm(3)});
    a.WaitTimed(Global(4), Imm(2));
    a.LeaveOrEnd();
    seeds.push_back(a.Finish());
  }
  {
    ScriptAssembler a;
    a.SetVersion2(1);
    a.SetLocalNames({"x", "y"});
    a.ReadCounter(8, 0, Imm(0));
    const int loop = a.Here();
    a.NumberedMessage(1, "one");
    a.NumberedMessage(2, "two", 1);
    a.Jump(loop);
    seeds.push_back(a.Finish());
  }
  {
    // The morph's commands: corners, points and settings.
    ScriptAssembler a;
    auto corners = a.Begin(65, 28, 0);
    corners.u8(8, 3).u8(9, 100);
    for (int k = 0; k < 8; ++k) corners.value16(12 + 2 * static_cast<size_t>(k), Imm(4 * k), 11, k);
    auto points = a.Begin(65, 8 + 4 + 8, 2);
    points.u8(7, 1).u8(8, 0x0F);
    for (int k = 0; k < 4; ++k) points.value16(12 + 2 * static_cast<size_t>(k), Imm(10 + k), 8, k);
    a.Begin(65, 12, 3).u8(7, 0x03).be16(8, 300).be16(10, 0x7000);
    a.Begin(65, 8, 1);
    a.EndPlay();
    seeds.push_back(a.Finish());
  }
  return seeds;
});

}  // namespace
