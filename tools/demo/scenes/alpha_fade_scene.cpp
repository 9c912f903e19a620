#include <algorithm>
#include <cmath>

#include "afbtool/afb_writer.h"
#include "archive/zuk_file.h"
#include "demo/demo_game.h"
#include "demo/demo_scenes.h"
#include "demo/demo_script.h"

namespace zuk::tools::demo {

using L = DemoLayout;

namespace {

constexpr uint16_t kFrameWidth = L::kStageWidth / 2, kFrameHeight = L::kStageHeight / 2;

// 16 frames of a disc that grows from the stage's middle with a soft edge.
std::vector<std::vector<uint8_t>> BloomFrames() {
  std::vector<std::vector<uint8_t>> frames;
  const double cx = kFrameWidth / 2.0, cy = kFrameHeight / 2.0, reach = std::hypot(cx, cy) + 16;
  for (int k = 0; k < 16; ++k) {
    std::vector<uint8_t> f(size_t{kFrameWidth} * kFrameHeight);
    const double radius = reach * (k + 1) / 16.0;
    for (int y = 0; y < kFrameHeight; ++y)
      for (int x = 0; x < kFrameWidth; ++x)
        f[size_t(y) * kFrameWidth + size_t(x)] =
            static_cast<uint8_t>(std::clamp((radius - std::hypot(x - cx, y - cy)) * 16.0, 0.0, 255.0));
    frames.push_back(std::move(f));
  }
  return frames;
}

}  // namespace

void AddAlphaFadePatterns(GameTree& tree) {
  afbtool::AfbSpec sweep;
  sweep.width = kFrameWidth;
  sweep.height = kFrameHeight;
  sweep.frames = afbtool::SweepFrames(kFrameWidth, kFrameHeight, 16);
  tree.files.push_back({kKindAlphaLine, "sweep.afb", afbtool::WriteAfb(sweep)});
  afbtool::AfbSpec bloom = sweep;
  bloom.frames = BloomFrames();
  tree.files.push_back({kKindAlphaLine, "bloom.afb", afbtool::WriteAfb(bloom)});
}

// The sky comes in from the left through a pattern of 16 steps (200 ms
// each), then the room blooms out of the middle under a moving rainbow wash.
void AlphaFadeScene(ScriptAssembler& a) {
  LoadAlphaFadePattern(a, "sweep");
  LoadPicture(a, 1, "sky");
  UpdateScreen(a, 8, 2, false, 1);
  SavePoint(a);
  NamePlateOn(a);
  a.Message(true, Sjis("アカリ\n空が左から、パターンに沿って現れました。"));
  a.Wait(0);
  LoadAlphaFadePattern(a, "bloom.bmp");  // any extension: the ".afb" is loaded
  LoadPicture(a, 1, "room");
  UpdateScreen(a, 8, 3, false, 2);
  SavePoint(a);
  a.Message(true, Sjis("アカリ\n部屋が真ん中から、虹色の光の中に広がりました。"));
  a.Wait(0);
}

}  // namespace zuk::tools::demo
