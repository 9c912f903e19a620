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
    // Pictures on every layer, a compose picture, region mosaics of every
    // shape and kind, a mosaic transition and a glow band.
    ScriptAssembler a;
    for (const uint8_t kind : {1, 5, 6}) {
      auto c = a.Begin(48, 16);
      c.u8(6, kind).be32(8, 2);
      c.u8(7, static_cast<uint8_t>(a.InlineText(kind == 1 ? "background.bmp" : kind == 5 ? "charaA.bmp" : "b.bmp")));
    }
    for (uint8_t shape = 0; shape < 8; ++shape) {
      if (shape == 4) {
        auto o = a.Begin(49, 20);
        o.u8(6, 113);
        o.u8(7, static_cast<uint8_t>(a.InlineText("mask.bmp")));
      }
      a.Begin(50, 20)
          .u8(6, 6)
          .u8(8, shape)
          .u8(9, static_cast<uint8_t>(shape == 7 ? 12 : shape % 7))
          .value16(10, Imm(2 << (shape % 6)), 7, 0)
          .value16(12, Imm(20), 7, 1)
          .value16(14, Imm(2), 7, 2)
          .value16(16, Imm(3), 7, 3)
          .value16(18, Imm(14), 7, 4);
    }
    a.Begin(49, 12).u8(6, 8).u8(7, 4).be16(8, 5).u8(10, 0);
    a.Begin(45, 12).u8(6, 16).u8(7, 4).be16(8, 6).u8(10, 0);
    a.EndPlay();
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
  {
    // An alpha-fade pattern loaded in the scenario and in a handler, and a
    // sub-op that does nothing.
    ScriptAssembler a;
    a.HandlerDeclaration(2);
    auto inHandler = a.Begin(71, 12, 0);
    inHandler.be32(8, 7).u8(7, static_cast<uint8_t>(a.InlineText("fade")));
    a.LeaveOrEnd();
    auto load = a.Begin(71, 12, 0);
    load.be32(8, 7).u8(7, static_cast<uint8_t>(a.InlineText("fade.bmp")));
    a.Begin(71, 12, 1).u8(7, 0);
    a.EndPlay();
    seeds.push_back(a.Finish());
  }
  {
    // The layer effects of opcode 50 on a filled background: fills, preset
    // tints of every kind (one in a handler), blurs, an explicit
    // negative; then the colour-filter fades there and back.
    ScriptAssembler a;
    a.Begin(50, 16, 0).u8(6, 0).u8(7, 0x87).be16(10, 200).be16(12, 40).be16(14, 10);
    a.Begin(50, 12, 0).u8(6, 2).u8(8, 0).u8(9, 1);
    a.Begin(50, 12, 0).u8(6, 2).u8(8, 9).u8(9, 255);
    a.Begin(50, 12, 0).u8(6, 4).u8(8, 1).u8(9, 6);
    a.Begin(50, 12, 0).u8(6, 4).u8(8, 5).u8(9, 7);
    a.Begin(50, 12, 0).u8(6, 4).u8(8, 7).u8(9, 7);
    a.Begin(50, 16, 0).u8(6, 7).u8(7, 0x07).u8(8, 1).u8(9, 0x0C).be16(10, 255).be16(12, 255).be16(14, 255);
    a.Begin(50, 8, 0).u8(6, 1);
    a.Begin(49, 12, 0).u8(6, 32).u8(7, 0).be16(8, 1);
    a.Begin(49, 12, 0).u8(6, 33).u8(7, 0).be16(8, 0);
    a.EndPlay();
    a.HandlerDeclaration(2);
    a.Begin(50, 12, 0).u8(6, 2).u8(8, 6).u8(9, 2);
    a.LeaveOrEnd();
    seeds.push_back(a.Finish());
  }
  {
    // Thumbnails: on, filter bits, a capture stored and shown on the
    // button and the part (stored, live, none), dropped, off; then a slot
    // out of range, which stops the script.
    ScriptAssembler a;
    a.Begin(50, 12, 0).u8(6, 0);
    a.Begin(104, 12, 0);
    a.Begin(104, 12, 6).u8(7, 1);
    a.Begin(104, 12, 6).u8(7, 2);
    a.Begin(104, 12, 2);
    a.Begin(104, 12, 4).u8(6, 1).be16(10, 1);
    a.Begin(104, 12, 5).u8(7, 3).be16(8, 1).be16(10, 1);
    a.Begin(104, 12, 5).u8(7, 0x83).be16(8, 2).be16(10, 0xFFFE);
    a.Begin(104, 12, 5).u8(7, 3).be16(8, 1).be16(10, 0xFFFF);
    a.Begin(104, 12, 3);
    a.Begin(104, 12, 5).u8(7, 0x83).be16(8, 2).be16(10, 2);
    a.Begin(104, 12, 6).u8(7, 0);
    a.Begin(104, 12, 1);
    a.Begin(104, 12, 4).u8(6, 1).be16(10, 3);
    a.EndPlay();
    seeds.push_back(a.Finish());
  }
  {
    // A telop strip started with immediate and variable values, polled,
    // halted, started again and finished; a sub-op that does nothing.
    ScriptAssembler a;
    a.Set(Global(1), -1);
    auto start = a.Begin(78, 24, 0);
    start.be16(6, 2).be16(8, 1).be16(10, Global(1)).be16(12, 6).be16(14, 3).be16(16, 2).u8(18, 0x2F);
    start.be32(20, 7).u8(19, static_cast<uint8_t>(a.InlineText("credits")));
    a.Begin(78, 8, 3).be16(6, Global(2));
    a.Wait(5);
    a.Begin(78, 8, 1);
    auto again = a.Begin(78, 24, 0);
    again.be16(6, 0).be16(8, 0).be16(10, 8).be16(12, 8).be16(14, 40000).be16(16, 1).u8(18, 0x3F);
    again.be32(20, 7).u8(19, static_cast<uint8_t>(a.InlineText("credits.tsf")));
    a.Wait(5);
    a.Begin(78, 8, 2);
    a.Begin(78, 8, 3).be16(6, Global(3));
    a.Begin(78, 8, 9);
    a.EndPlay();
    seeds.push_back(a.Finish());
  }
  return seeds;
});

}  // namespace
