#include "archive/zuk_file.h"
#include "demo/demo_game.h"
#include "demo/demo_scenes.h"
#include "demo/demo_script.h"
#include "telop/telop_picture.h"
#include "telop/telop_writer.h"

namespace zuk::tools::demo {

using L = DemoLayout;
using scriptasm::Global;
using scriptasm::Imm;
using scriptasm::Var;

namespace {

// The credits picture: a deep violet panel with a gold bar for each name,
// a lighter one for each heading, centred, in rows every 50 pixels; opaque
// throughout (its mask plane all 255), so the strip hides the stage behind
// its window.
Picture CreditsPicture() {
  constexpr int w = CreditsLayout::kStripWidth, h = CreditsLayout::kStripHeight;
  Picture p = *MakePicture(w, h, 24);
  p.mask.assign(size_t{w} * h, 255);
  auto put = [&](int x, int y, Rgb8 c) {
    uint8_t* d = p.row(y) + 3 * x;
    d[0] = c.b;
    d[1] = c.g;
    d[2] = c.r;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(x, y, CreditsLayout::kPanel);
  for (int line = 0, top = 60; top + 14 < h - 40; ++line, top += 50) {
    const bool heading = line % 4 == 0;
    const int half = heading ? 70 : 90 + (line * 37) % 60;
    for (int y = top; y < top + (heading ? 18 : 12); ++y)
      for (int x = w / 2 - half; x < w / 2 + half; ++x) put(x, y, heading ? CreditsLayout::kHeading : CreditsLayout::kName);
  }
  return p;
}

// Opcode 78/0 with immediate values: the window, no extra, the time in
// tenths of a second; the strip's file is of the alpha-pattern kind.
void StartTelop(ScriptAssembler& a, const std::string& name, int x, int y, int w, int h, int tenths) {
  auto c = a.Begin(78, 24, 0);
  c.be16(6, static_cast<uint16_t>(x)).be16(8, static_cast<uint16_t>(y));
  c.be16(10, static_cast<uint16_t>(w)).be16(12, static_cast<uint16_t>(h));
  c.be16(14, 0).be16(16, static_cast<uint16_t>(tenths)).u8(18, 0x3F).be32(20, kKindAlphaLine);
  c.u8(19, static_cast<uint8_t>(a.InlineText(name)));
}

}  // namespace

void AddCreditsStrip(GameTree& tree) {
  telop::TelopStrip strip = telop::StripFromPicture(CreditsPicture());
  strip.log2Lines = 5;
  tree.files.push_back({kKindAlphaLine, "credits.tsf", telop::WriteTelop(strip)});
}

// The credits scroll up through a window over the stage for eight
// seconds; a click finishes them at once (the last window), which stays
// under the closing message.
void CreditsScene(ScriptAssembler& a) {
  using C = CreditsLayout;
  a.Begin(13, 8);  // the message window emptied: the credits run alone
  StartTelop(a, "credits", C::kLeft, C::kTop, C::kWidth, C::kHeight, C::kTenths);
  const int poll = a.Here(), running = a.NewLabel();
  a.WaitTimed(Global(10), Imm(5));  // 50 ms, or a click (global 10 := 1)
  a.CompareJump(scriptasm::kOpJumpEq, Var(Global(10)), Imm(0), running);
  a.Begin(78, 8, 2);  // finished: the last window at once
  a.Bind(running);
  a.Begin(78, 8, 3).be16(6, Global(11));
  a.CompareJump(scriptasm::kOpJumpNe, Var(Global(11)), Imm(0), poll);
  NamePlateOff(a);
  a.Message(false, Sjis("クレジットが最後まで流れました。"));
  a.Wait(0);
}

}  // namespace zuk::tools::demo
