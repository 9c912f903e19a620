// Part animations through the main form on the fake platform, from loose
// files and from an archive (where the ".PAN" entry is stored packed): the
// scenario loads an animation, plays it and shows the stage; the idle pass
// and the animation timer then step it and the window shows its frames.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

#include "app/engine_main_form.h"
#include "packtool/config_writer.h"
#include "pantool/pan_writer.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "scriptasm/script_assembler.h"

namespace zuk {
namespace {

using scriptasm::Global;
using scriptasm::Imm;
using scriptasm::ScriptAssembler;

// Red and green 8 x 8 frames of 2 ticks, endless; a part offset of (4, 2)
// from the base position (96, 98).
std::vector<uint8_t> BlinkAnimation() {
  pantool::PanSpec spec;
  spec.width = 8;
  spec.height = 8;
  spec.baseX = 96;
  spec.baseY = 98;
  spec.images.push_back(pantool::SolidImage(8, 8, 0, 0, 255, 255));
  spec.images.push_back(pantool::SolidImage(8, 8, 0, 255, 0, 255));
  spec.images.back().packed = true;
  spec.parts.push_back({0, 4, 2, {{0, 2, 2, false}, {1, 2, 2, false}}});
  return pantool::WritePan(spec);
}

tools::GameTree AnimationGame() {
  tools::GameTree tree = tools::SampleGame({.gameInit = false});
  std::string error;
  tools::SetConfigField(tree.config, "folder5", "anime", &error);
  tree.files.push_back({5, "blink.PAN", BlinkAnimation()});
  // GameInit hands over to the scene, as games do (the animation buffer is
  // made when the first scenario starts).
  ScriptAssembler boot;
  boot.CallScript("Scene");
  boot.EndPlay();
  tree.files.push_back({1, "GameInit.bsd", boot.Finish()});
  ScriptAssembler init;
  auto load = init.Begin(46, 20, 0);
  load.value16(8, Imm(1), 6, 0).value16(10, Imm(-32003), 6, 1).value16(12, Imm(-32003), 6, 2);
  load.be32(16, kKindAnimation).u8(15, static_cast<uint8_t>(init.InlineText("blink")));
  init.Begin(46, 16, 1).value16(8, Imm(1), 6, 0);  // play
  init.Begin(49, 12).u8(6, 0);                     // show the stage at once
  const int loop = init.NewLabel();
  init.Bind(loop);
  init.WaitTimed(Global(1), Imm(1));
  init.Jump(loop);
  tree.files.push_back({1, "Scene.bsd", init.Finish()});
  return tree;
}

class PartAnimeRoad : public ::testing::TestWithParam<bool> {};

TEST_P(PartAnimeRoad, TheWindowShowsTheFramesInTurn) {
  const bool packed = GetParam();
  files::PrivateTempFolder dir("zukanime");
  const std::string root = dir.path() + "/g";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  std::string error;
  const tools::GameTree tree = AnimationGame();
  if (packed) {
    auto archive = tools::BuildArchive(tree, DefaultFormatKeys(), &error);
    ASSERT_TRUE(archive) << error;
    ASSERT_TRUE(files::AtomicWriteFile(root + "/ZUKDatas.pck", *archive));
  } else {
    ASSERT_TRUE(tools::WriteLooseTree(tree, root, DefaultFormatKeys(), &error)) << error;
  }
  platform::FakePlatform fake({640, 480});
  fake.platform().instanceLockFolder = dir.path();
  EngineProcessState process;
  TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root}), "."});
  form.FormShow();
  ASSERT_FALSE(form.closed());
  ASSERT_NE(form.partAnime(), nullptr);

  std::set<uint32_t> seen;
  for (int step = 0; step < 40; ++step) {
    fake.loop.RunUntil(fake.clock.Now() + 25);
    seen.insert(fake.window.PixelAt(103, 103));
  }
  for (const auto& box : fake.dialogs.shown()) ADD_FAILURE() << box.text;
  const oFrameAnimation& player = form.partAnime()->player();
  EXPECT_EQ(player.loadedMask, 1);
  EXPECT_TRUE(player.slots[0].playing);
  EXPECT_EQ(player.slots[0].rect, Bounds(100, 100, 8, 8));
  EXPECT_TRUE(seen.count(0xFF0000)) << "red frame";
  EXPECT_TRUE(seen.count(0x00FF00)) << "green frame";
  EXPECT_EQ(fake.window.PixelAt(99, 99), 0u);  // outside the animation: the black stage

  // The screen flash holds the animation: hidden and not advancing, then
  // back as it was.
  FormObjectLayer& layers = form.stage()->objectLayer();
  layers.HoldPartAnimes(true);
  EXPECT_TRUE(player.slots[0].hidden);
  EXPECT_FALSE(player.running);
  const uint32_t ticks = player.tickCount;
  const uint16_t frame = player.slots[0].frame;
  fake.loop.RunUntil(fake.clock.Now() + 500);
  EXPECT_GT(player.tickCount, ticks);
  EXPECT_EQ(player.slots[0].frame, frame);
  layers.HoldPartAnimes(false);
  EXPECT_FALSE(player.slots[0].hidden);
  EXPECT_TRUE(player.running);
}

INSTANTIATE_TEST_SUITE_P(LooseAndPacked, PartAnimeRoad, ::testing::Bool());

}  // namespace
}  // namespace zuk
