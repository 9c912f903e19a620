#include <cmath>

#include "archive/zuk_file.h"
#include "demo/demo_game.h"
#include "demo/demo_scenes.h"
#include "demo/demo_script.h"
#include "slptool/slp_writer.h"

namespace zuk::tools::demo {

using L = DemoLayout;
using scriptasm::Global;
using scriptasm::Imm;
using scriptasm::Var;

namespace {

// The strip: twice the stage's width, a band of clouds over the sky. Index
// 0 is the transparent sky, 1 white, 2 the clouds' grey underside.
constexpr uint16_t kStripWidth = 2 * L::kStageWidth, kStripHeight = 180;
constexpr int kStripTop = 40;
constexpr uint16_t kStep = 2, kInterval = 2;  // 100 pixels a second

// Cloud k: centre x and y in the strip, half width and half height.
constexpr int kClouds[][4] = {{190, 70, 110, 34}, {600, 110, 100, 30}, {980, 60, 130, 38}, {1380, 120, 90, 28}};

std::vector<uint8_t> CloudStrip() {
  slptool::SlpSpec s;
  s.dataWidth = s.viewWidth = kStripWidth;
  s.viewWidth = L::kStageWidth;
  s.dataHeight = s.viewHeight = kStripHeight;
  s.direction = 1;
  s.step = kStep;
  s.interval = kInterval;
  s.destY = kStripTop;
  s.colours = {0x000000FF, 0x00FFFFFF, 0x00E2E8F2};
  s.transparent = true;
  s.transparentBlue = 0xFF;
  s.data.assign(size_t{kStripWidth} * kStripHeight, 0);
  for (const auto& c : kClouds) {
    // Three puffs a cloud; the lower third of each is grey.
    for (const int dx : {-c[2] / 2, 0, c[2] / 2}) {
      const double rx = c[2] * (dx == 0 ? 0.6 : 0.45), ry = c[3] * (dx == 0 ? 1.0 : 0.75);
      const double cx = c[0] + dx, cy = c[1] + (dx == 0 ? 0 : c[3] * 0.25);
      for (int y = 0; y < kStripHeight; ++y)
        for (int x = 0; x < kStripWidth; ++x) {
          const double u = (x - cx) / rx, v = (y - cy) / ry;
          if (u * u + v * v > 1) continue;
          s.data[size_t(y) * kStripWidth + size_t(x)] = y > c[1] + c[3] / 3 ? 2 : 1;
        }
    }
  }
  return slptool::WriteSlp(s);
}

}  // namespace

void AddStreamLines(GameTree& tree) { tree.files.push_back({kKindAlphaLine, "clouds.slp", CloudStrip()}); }

// Clouds drift over the sky behind the character for three seconds (the
// save point is taken while they run, so a load brings them back running),
// then stop at their first place. Then a name mask keeps a voice silent.
void StreamLineScene(ScriptAssembler& a) {
  LoadPicture(a, 1, "sky");
  LoadPicture(a, 2, "akari");
  a.StreamLineLoad("clouds", kKindAlphaLine);
  a.StreamLine(0);
  UpdateScreen(a, 8, 3);
  SavePoint(a);
  a.Wait(8, 3);
  a.StreamLine(1);
  // Set up again (the same interval): back at its first place, so the
  // stopped strip looks the same however long the drift took.
  a.StreamLineValue(9, Imm(kInterval));
  UpdateScreen(a, 0, 0);
  NamePlateOn(a);
  a.Message(true, Sjis("アカリ\n雲が流れて、いまは止まっています。"));
  a.Wait(0);
  // Voices whose names begin with "chi" stay silent.
  a.MatchRegister(Imm(1), "chi*");
  a.MatchCommand(5, Imm(1), Imm(0));
  a.MatchCommand(3);
  a.PlaySound(1, "chime", kKindFolder3, Imm(1));
  a.SoundQuery(Global(20), 1, 0);
  const int played = a.NewLabel(), after = a.NewLabel();
  a.CompareJump(scriptasm::kOpJumpNe, Var(Global(20)), Imm(0), played);
  a.Message(true, Sjis("アカリ\n名前のマスクで、声は鳴りませんでした。"));
  a.Jump(after);
  a.Bind(played);
  a.Message(true, Sjis("アカリ\n声が鳴ってしまいました。"));
  a.Bind(after);
  a.Wait(0);
  a.MatchCommand(1);
  a.MatchCommand(4);
}

}  // namespace zuk::tools::demo
