// A saved game on the main form: the picture layers' records travel in the
// saved state and a load puts the pictures back.
#include <gtest/gtest.h>

#include "app/engine_main_form.h"
#include "app/form_save_load.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"

namespace zuk {
namespace {

TEST(PictureScene, RecordsRoundTripThroughTheState) {
  PictureSceneRecords r;
  r.background.name = "bg.bmp";
  r.background.ref = {1, 2, 3, 4};
  r.background.x = -12;
  r.background.y = 300;
  r.background.tint = 3;
  r.background.fillOn = true;
  r.background.fillRed = 9;
  r.layerA.name = "CHARA";
  r.layerA.filter = 2;
  r.layerA.mosaicBlock = 8;
  r.layerA.strip = CellStripRecord{4, 2, 10, 0xFFFF, {5, 6, 7, 8}, "CHARA_V.lag"};
  r.layerB.name = std::string(31, 'b');
  ScenarioState state{};
  StorePictureScene(r, state);
  EXPECT_EQ(LoadPictureScene(state), r);

  // A name too long for its field is not kept rather than cut.
  r.layerB.name = std::string(32, 'b');
  StorePictureScene(r, state);
  EXPECT_TRUE(LoadPictureScene(state).layerB.name.empty());
  EXPECT_EQ(LoadPictureScene(state).layerA, r.layerA);
}

TEST(EngineSaveLoad, ALoadPutsThePicturesBack) {
  files::PrivateTempFolder dir("zuksaveload");
  const std::string root = dir.path() + "/game";
  const std::string documents = dir.path() + "/Documents";
  std::string error;
  tools::SampleGameOptions options;
  options.pictureScene = true;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, options, &error)) << error;
  platform::FakePlatform fake({640, 480});
  fake.platform().instanceLockFolder = dir.path();
  EngineProcessState process;
  TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root}), root, documents});
  form.FormShow();
  fake.loop.RunUntil(fake.clock.Now() + 3000);
  ASSERT_FALSE(form.closed());
  ASSERT_NE(form.stage(), nullptr);
  PictureCommands& pictures = form.stage()->commands();
  const PictureSceneRecords shown = pictures.records();
  ASSERT_FALSE(shown.background.name.empty());
  const TBitmap& bg = form.stage()->stage().bitmaps().background;
  const int width = bg.Width(), height = bg.Height();

  ZUKScript& script = form.script();
  script.globals()[100] = 1234;
  ASSERT_TRUE(form.saveData()->SaveSlot(1, false));

  // The game moves on: the layers are emptied.
  script.globals()[100] = 0;
  pictures.ClearPictureLayers(0);
  ASSERT_NE(pictures.records(), shown);

  form.saveData()->LoadSlot(1, PackFileRef::OfKind(kKindScript), std::nullopt);
  EXPECT_TRUE(fake.dialogs.shown().empty());
  EXPECT_EQ(script.globals()[100], 1234);
  EXPECT_EQ(pictures.records(), shown);
  EXPECT_EQ(bg.Width(), width);
  EXPECT_EQ(bg.Height(), height);
  fake.loop.RunUntil(fake.clock.Now() + 1000);
  EXPECT_FALSE(form.closed());
}

}  // namespace
}  // namespace zuk
