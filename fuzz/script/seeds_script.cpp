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
    // The layers: a motion that runs on, its query and finish, a preset
    // move, and the ripple animation prepared (long and short forms) and run.
    ScriptAssembler a;
    a.Begin(69, 16, 0x85).u8(6, 7).be16(8, 3).u8(10, 2).be16(12, 10).be16(14, 0xFFFB);
    a.Begin(69, 8, 6).be16(6, Global(1));
    a.Begin(69, 8, 7).be16(6, 0);
    a.Begin(69, 16, 0x12).u8(6, 0x84).be16(8, 2).u8(10, 2).be16(12, 8);
    auto set = a.Begin(66, 28, 0x11);
    set.u8(6, 0xFF).u8(7, 1).u8(9, 8).be16(10, 300);
    for (size_t i = 0; i < 8; ++i) set.be16(12 + 2 * i, static_cast<uint16_t>(20 + 10 * i));
    a.Begin(66, 20, 0x12).u8(6, 0x0F).u8(7, 1).u8(9, 9).be16(10, 0xFFFF).be16(12, 900).be16(14, 0xFC7C);
    a.Begin(66, 12, 0x10).u8(6, 1).u8(7, 8).be16(10, 12);
    a.EndPlay();
    seeds.push_back(a.Finish());
  }
  return seeds;
});

}  // namespace
