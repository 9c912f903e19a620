// A saved game on the main form: the picture layers' records travel in the
// saved state and a load puts the pictures back.
#include <gtest/gtest.h>

#include "app/engine_main_form.h"
#include "app/form_save_load.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "support/engine_run.h"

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

  // A name too long for its field is not kept rather than cut; the load
  // learns its first 31 bytes to name what it left out.
  r.layerB.name = std::string(32, 'b');
  StorePictureScene(r, state);
  std::vector<std::string> lost;
  EXPECT_TRUE(LoadPictureScene(state, &lost).layerB.name.empty());
  EXPECT_EQ(lost, std::vector<std::string>{std::string(31, 'b')});
  EXPECT_EQ(LoadPictureScene(state).layerA, r.layerA);
}

TEST(EngineSaveLoad, APictureNameTooLongToKeepIsNamedInTheMaterialReport) {
  files::PrivateTempFolder dir("zuksaveload");
  const std::string root = dir.path() + "/game";
  std::string error;
  tools::SampleGameOptions options;
  options.pictureScene = true;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, options, &error)) << error;
  test_support::EngineRun engine(dir.path(), root, dir.path() + "/Documents", {"/MF"});
  engine.Show(3000);
  TEngineMainForm& form = engine.form;
  ASSERT_FALSE(form.closed());
  const std::string longName = std::string(40, 'p') + ".lag";
  form.stage()->commands().records().layerB.name = longName;
  ASSERT_TRUE(form.saveData()->SaveSlot(2, false));
  form.saveData()->LoadSlot(2, PackFileRef::OfKind(kKindScript), std::nullopt);
  EXPECT_TRUE(form.stage()->commands().records().layerB.name.empty());
  const auto report = files::ReadWholeFile(form.materialReport().reportPath());
  ASSERT_TRUE(report);
  const std::string text(report->begin(), report->end());
  EXPECT_NE(text.find("GRAPH:\t" + longName.substr(0, 31) + "\r\n"), std::string::npos) << text;
  EXPECT_FALSE(form.closed());
}

TEST(EngineSaveLoad, ALoadPutsThePicturesBack) {
  files::PrivateTempFolder dir("zuksaveload");
  const std::string root = dir.path() + "/game";
  const std::string documents = dir.path() + "/Documents";
  std::string error;
  tools::SampleGameOptions options;
  options.pictureScene = true;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, options, &error)) << error;
  test_support::EngineRun engine(dir.path(), root, documents);
  engine.Show(3000);
  platform::FakePlatform& fake = engine.fake;
  TEngineMainForm& form = engine.form;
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

  // A caption made after the save does not outlive the load.
  ASSERT_NE(form.stage()->layout().CreateCaption(7), nullptr);
  ASSERT_GE(form.stage()->layout().FindCaption(7), 0);

  fake.window.ClearPresents();
  form.saveData()->LoadSlot(1, PackFileRef::OfKind(kKindScript), std::nullopt);
  EXPECT_TRUE(fake.dialogs.shown().empty());
  // The rebuilt stage comes in with a crossfade, step by step.
  EXPECT_GE(fake.window.presents().size(), 8u);
  EXPECT_LT(form.stage()->layout().FindCaption(7), 0);
  EXPECT_EQ(script.globals()[100], 1234);
  EXPECT_EQ(pictures.records(), shown);
  EXPECT_EQ(bg.Width(), width);
  EXPECT_EQ(bg.Height(), height);
  fake.loop.RunUntil(fake.clock.Now() + 1000);
  EXPECT_FALSE(form.closed());
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if ((static_cast<uint32_t>(a.GetPixel(x, y)) & 0xFFFFFF) != (static_cast<uint32_t>(b.GetPixel(x, y)) & 0xFFFFFF))
        return false;
  return true;
}

// A tinted background and a blurred character layer, and a tinted fill,
// saved and loaded in a fresh run of the engine, look as they did.
TEST(EngineSaveLoad, TintsAndFiltersComeBackInAFreshRun) {
  files::PrivateTempFolder dir("zuksaveload");
  const std::string root = dir.path() + "/game";
  const std::string documents = dir.path() + "/Documents";
  std::string error;
  tools::SampleGameOptions options;
  options.pictureScene = true;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, options, &error)) << error;
  TBitmap background[2], layerA;
  PictureSceneRecords records[2];
  {
    test_support::EngineRun engine(dir.path(), root, documents);
    engine.Show(3000);
    TEngineMainForm& form = engine.form;
    ASSERT_NE(form.stage(), nullptr);
    PictureCommands& pictures = form.stage()->commands();
    const StageBitmaps& b = form.stage()->stage().bitmaps();
    pictures.TintPictureLayers(1, GetColourFilterPreset(1), 1);
    pictures.FilterPictureLayers(5, 7);
    ASSERT_EQ(pictures.records().background.tint, 2);
    ASSERT_EQ(pictures.records().layerA.filter, 8);
    background[0] = b.background;
    layerA = b.layerA;
    records[0] = pictures.records();
    ASSERT_TRUE(form.saveData()->SaveSlot(1, false));
    pictures.FillBaseLayer(200, 40, 10);
    pictures.TintPictureLayers(1, GetColourFilterPreset(2), 2);
    background[1] = b.background;
    records[1] = pictures.records();
    ASSERT_TRUE(form.saveData()->SaveSlot(2, false));
  }
  test_support::EngineRun engine(dir.path(), root, documents);
  engine.Show(3000);
  platform::FakePlatform& fake = engine.fake;
  TEngineMainForm& form = engine.form;
  ASSERT_NE(form.stage(), nullptr);
  const StageBitmaps& b = form.stage()->stage().bitmaps();
  form.saveData()->LoadSlot(1, PackFileRef::OfKind(kKindScript), std::nullopt);
  EXPECT_TRUE(fake.dialogs.shown().empty());
  EXPECT_EQ(form.stage()->commands().records(), records[0]);
  EXPECT_TRUE(SamePixels(b.background, background[0]));
  EXPECT_TRUE(SamePixels(b.layerA, layerA));
  form.saveData()->LoadSlot(2, PackFileRef::OfKind(kKindScript), std::nullopt);
  EXPECT_EQ(form.stage()->commands().records(), records[1]);
  EXPECT_TRUE(SamePixels(b.background, background[1]));
  // The fill itself, tinted once (not twice, not plain).
  TBitmap warm(b.background.Width(), b.background.Height(), TPixelFormat::pf32bit);
  warm.FillRect(warm.BoundsRect(), RGBColor(135, 56, 38));
  EXPECT_TRUE(SamePixels(b.background, warm));
}

// 0.1 s of 16-bit mono at 22.05 kHz.
std::vector<uint8_t> ShortWav() {
  const uint32_t data = 2205 * 2;
  std::vector<uint8_t> v;
  auto text = [&v](const char* t) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(t[i]));
  };
  auto le = [&v](uint32_t x, int n) {
    for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  text("RIFF");
  le(36 + data, 4);
  text("WAVE");
  text("fmt ");
  for (const auto& [x, n] : {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {22050u, 4}, {44100u, 4}, {2u, 2}, {16u, 2}})
    le(x, n);
  text("data");
  le(data, 4);
  v.resize(v.size() + data, 0x20);
  return v;
}

TEST(EngineSaveLoad, ALoadPlaysTheLoopingSoundsAgainButNotTheOneShots) {
  files::PrivateTempFolder dir("zuksaveload");
  const std::string root = dir.path() + "/game";
  const std::string documents = dir.path() + "/Documents";
  const std::vector<uint8_t> wav = ShortWav();
  tools::SampleGameOptions options;
  options.sound = &wav;
  std::string error;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, options, &error)) << error;
  test_support::EngineRun engine(dir.path(), root, documents);
  engine.Show(2000);
  platform::FakePlatform& fake = engine.fake;
  TEngineMainForm& form = engine.form;
  ASSERT_FALSE(form.closed());
  SoundChannels& sound = form.sound();
  ASSERT_EQ(sound.IsSoundChannelPlaying(3), 1);
  ASSERT_NE(sound.Record(3).name[0], 0);

  // Saved once as the one-shot it is and once as a looping sound.
  for (const uint8_t loop : {1, 0}) {
    SCOPED_TRACE(loop);
    sound.RecordLoop(3) = loop;
    ASSERT_TRUE(form.saveData()->SaveSlot(loop, false));
    sound.StopSoundChannel(3, 0, false);
    ASSERT_EQ(sound.IsSoundChannelPlaying(3), 0);
    form.saveData()->LoadSlot(loop, PackFileRef::OfKind(kKindScript), std::nullopt);
    EXPECT_TRUE(fake.dialogs.shown().empty());
    EXPECT_EQ(sound.IsSoundChannelPlaying(3), loop == 1 ? 0 : 1);
  }
}

}  // namespace
}  // namespace zuk
