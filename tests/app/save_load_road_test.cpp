// A saved game on the main form: the picture layers' records travel in the
// saved state and a load puts the pictures back.
#include <gtest/gtest.h>

#include "app/engine_main_form.h"
#include "app/form_save_load.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "save/save_messages.h"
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

TEST(PictureScene, MosaicRecordsRoundTripThroughTheState) {
  PictureSceneRecords r;
  r.background.name = "bg.bmp";
  auto region = [](uint8_t shape, uint8_t flags, uint8_t size, std::string name) {
    MosaicRegion m;
    m.shape = shape;
    m.flags = flags;
    m.blockSize = size;
    m.left = -300;
    m.top = 5;
    m.right = 32000;
    m.bottom = 480;
    m.ref = {9, 8, 7, 6};
    m.name = std::move(name);
    return m;
  };
  r.background.mosaicOn = true;
  r.background.mosaic = region(3, kMosaicMergedFlag, 16, "");
  r.background.mosaicBlock = 16;
  r.layerA.name = "CHARA";
  r.layerA.mosaicOn = true;
  r.layerA.mosaic = region(6, kMosaicMaskFlag, 2, std::string(23, 'n'));
  r.layerA.mosaicBlock = 2;
  r.layerB.name = "B";
  r.layerB.mosaicOn = true;
  r.layerB.mosaic = region(0, 0, 64, "m.bmp");
  r.layerB.mosaicBlock = 64;
  r.layerB.strip = CellStripRecord{4, 2, 10, 20, {5, 6, 7, 8}, "B_V.lag"};
  ScenarioState state{};
  StorePictureScene(r, state);
  EXPECT_EQ(LoadPictureScene(state), r);
  // The file form keeps it too.
  EXPECT_EQ(LoadPictureScene(LoadScenarioState(StoreScenarioState(state))), r);

  // A compose-picture name longer than its field: the layer comes back
  // without that mosaic, and the load names what it left out.
  r.layerA.mosaic.name = std::string(24, 'n');
  StorePictureScene(r, state);
  std::vector<std::string> lost;
  const PictureSceneRecords back = LoadPictureScene(state, &lost);
  EXPECT_FALSE(back.layerA.mosaicOn);
  EXPECT_EQ(lost, std::vector<std::string>{std::string(23, 'n')});
  EXPECT_EQ(back.layerB, r.layerB);
  EXPECT_EQ(back.background, r.background);

  // A save of an older build (those bytes 0) has no mosaics, whatever its
  // block-size byte says; nothing of the other records moved.
  ScenarioState old{};
  r.layerA.mosaic.name = "x";
  StorePictureScene(r, old);
  for (uint8_t* area : {old.scene72, old.scene194, old.scene208, old.scene636})
    std::fill(area, area + 4, uint8_t{0});
  std::fill(old.scene72, old.scene72 + sizeof old.scene72, uint8_t{0});
  std::fill(old.scene208, old.scene208 + sizeof old.scene208, uint8_t{0});
  std::fill(old.scene3156 + 88, old.scene3156 + sizeof old.scene3156, uint8_t{0});
  std::fill(old.scene964 + 136, old.scene964 + sizeof old.scene964, uint8_t{0});
  const PictureSceneRecords older = LoadPictureScene(old);
  for (const PictureLayerRecord* l : {&older.background, &older.layerA, &older.layerB}) {
    EXPECT_FALSE(l->mosaicOn);
    EXPECT_EQ(l->mosaic, MosaicRegion{});
  }
  EXPECT_EQ(older.layerB.strip, r.layerB.strip);
  EXPECT_EQ(older.layerA.mosaicBlock, 2);

  // A damaged layer record that says loaded but names nothing reads as an
  // empty layer (and so stores and reads back the same).
  ScenarioState damaged{};
  damaged.scene964[0] = 1;
  damaged.scene964[8] = 40;
  const PictureSceneRecords empty = LoadPictureScene(damaged);
  EXPECT_EQ(empty.background, PictureLayerRecord{});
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

// Mosaics saved and loaded in a fresh run: a soft ellipse on the
// background, one through a compose picture on layer A, a merge of kind
// 12, a mask picture that is gone, and a save without any.
TEST(EngineSaveLoad, MosaicsComeBackInAFreshRun) {
  files::PrivateTempFolder dir("zuksaveload");
  const std::string root = dir.path() + "/game";
  const std::string documents = dir.path() + "/Documents";
  std::string error;
  tools::SampleGameOptions options;
  options.pictureScene = true;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, options, &error)) << error;
  auto region = [](uint8_t shape, uint8_t size, TRect r, std::string mask) {
    MosaicRegion m;
    m.shape = shape;
    m.blockSize = size;
    m.left = static_cast<int16_t>(r.Left);
    m.top = static_cast<int16_t>(r.Top);
    m.right = static_cast<int16_t>(r.Right);
    m.bottom = static_cast<int16_t>(r.Bottom);
    m.ref = PackFileRef::OfKind(kKindImage).bytes;
    m.name = std::move(mask);
    return m;
  };
  struct Saved {
    TBitmap background, layerA;
    PictureSceneRecords records;
  };
  Saved saved[4];
  {
    platform::FakePlatform fake({640, 480});
    fake.platform().instanceLockFolder = dir.path();
    EngineProcessState process;
    TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root}), root, documents});
    form.FormShow();
    fake.loop.RunUntil(fake.clock.Now() + 3000);
    ASSERT_NE(form.stage(), nullptr);
    PictureCommands& pictures = form.stage()->commands();
    const StageBitmaps& b = form.stage()->stage().bitmaps();
    auto keep = [&](int slot) {
      saved[slot] = Saved{b.background, b.layerA, pictures.records()};
      ASSERT_TRUE(form.saveData()->SaveSlot(slot, false));
    };
    // Blurred first, so the blocks differ from the pixels they cover.
    pictures.FilterPictureLayers(1, 7);
    pictures.FilterPictureLayers(5, 7);
    keep(0);  // no mosaic
    pictures.ApplyMosaicPictureLayers(region(2, 8, TRect{100, 100, 420, 300}, ""), 1);
    // The compose picture (the background's picture: blue on its right
    // half) limits layer A's mosaic.
    PackFileRef ref = PackFileRef::OfKind(kKindImage);
    ASSERT_TRUE(form.stage()->pictures().LoadPicture(ref, "bg.bmp", 10).ok);
    pictures.composePictureLoaded = true;
    pictures.ApplyMosaicPictureLayers(region(1, 16, TRect{0, 0, 640, 480}, "bg.bmp"), 5);
    pictures.composePictureLoaded = false;
    keep(1);
    // One record per layer: the merge is made on the scene without
    // mosaics, so that its record alone rebuilds it.
    form.saveData()->LoadSlot(0, PackFileRef::OfKind(kKindScript), std::nullopt);
    pictures.ApplyMosaicPictureLayers(region(0, 4, TRect{}, ""), 12);
    keep(2);
    pictures.records().layerA.mosaicOn = true;
    pictures.records().layerA.mosaic = region(1, 8, TRect{0, 0, 640, 480}, "gone.bmp");
    ASSERT_TRUE(form.saveData()->SaveSlot(3, false));
    saved[3].records = pictures.records();
  }
  ASSERT_FALSE(SamePixels(saved[1].background, saved[0].background));
  ASSERT_FALSE(SamePixels(saved[1].layerA, saved[0].layerA));
  platform::FakePlatform fake({640, 480});
  fake.platform().instanceLockFolder = dir.path();
  EngineProcessState process;
  TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root}), root, documents});
  form.FormShow();
  fake.loop.RunUntil(fake.clock.Now() + 3000);
  ASSERT_NE(form.stage(), nullptr);
  const StageBitmaps& b = form.stage()->stage().bitmaps();
  for (const int slot : {1, 0, 2}) {
    form.saveData()->LoadSlot(slot, PackFileRef::OfKind(kKindScript), std::nullopt);
    EXPECT_TRUE(fake.dialogs.shown().empty()) << slot;
    EXPECT_EQ(form.stage()->commands().records(), saved[slot].records) << slot;
    EXPECT_TRUE(SamePixels(b.background, saved[slot].background)) << slot;
    EXPECT_TRUE(SamePixels(b.layerA, saved[slot].layerA)) << slot;
    EXPECT_FALSE(form.stage()->commands().composePictureLoaded);
  }
  EXPECT_NE(form.stage()->commands().records().background.mosaic.flags & kMosaicMergedFlag, 0);
  // The mask is gone: the picture error, layer A without its mosaic, the
  // rest of the scene back.
  form.saveData()->LoadSlot(3, PackFileRef::OfKind(kKindScript), std::nullopt);
  ASSERT_EQ(fake.dialogs.shown().size(), 1u);
  EXPECT_EQ(fake.dialogs.shown()[0].text, save::kMsgRestorePictureBroken);
  EXPECT_FALSE(form.stage()->commands().records().layerA.mosaicOn);
  EXPECT_TRUE(form.stage()->commands().records().background.mosaicOn);
  EXPECT_FALSE(form.closed());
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
