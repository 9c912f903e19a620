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
    // Keys, cursor travel and byte packing, inside and outside a handler.
    ScriptAssembler a;
    a.HandlerDeclaration(2);
    a.Begin(135, 8, 1);
    a.Begin(135, 8, 129);
    a.LeaveOrEnd();
    a.Begin(77, 8, 0);
    a.Begin(77, 8, 0);
    for (uint8_t sub = 1; sub <= 3; ++sub) a.Begin(77, 8, sub).be16(6, Global(sub));
    a.Begin(135, 12, 0).value16(10, Imm(0x20D), 6, 0);
    a.Begin(135, 8, 1);
    auto pack = a.Begin(140, 28, 0);
    pack.be16(8, Global(5)).be16(10, 0x5).be32(12, 0xFFFFFFFFu).be32(16, Global(1)).be32(20, 300).be32(24, Global(2));
    a.Wait(0);
    a.EndPlay();
    seeds.push_back(a.Finish());
  }
  return seeds;
});

}  // namespace
