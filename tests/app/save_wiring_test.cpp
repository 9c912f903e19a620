// The main form with save data: the default save file in the documents
// folder, and the use counters written when the form ends.
#include <gtest/gtest.h>

#include "app/engine_main_form.h"
#include "base/byte_order.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "save/save_file.h"
#include "save/user_data.h"

namespace zuk {
namespace {

TEST(EngineSaveData, TheSampleGameGetsItsSaveFileAndKeepsItsUseCounters) {
  files::PrivateTempFolder dir("zuksavewire");
  const std::string root = dir.path() + "/game";
  const std::string documents = dir.path() + "/Documents";
  std::string error;
  tools::SampleGameOptions pictures;
  pictures.pictureScene = true;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, pictures, &error)) << error;
  for (int run = 0; run < 2; ++run) {
    platform::FakePlatform fake({640, 480});
    fake.platform().instanceLockFolder = dir.path();
    EngineProcessState process;
    TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root}), root, documents});
    form.FormShow();
    fake.loop.RunUntil(fake.clock.Now() + 3000);
    EXPECT_FALSE(form.closed());
    EXPECT_TRUE(fake.dialogs.shown().empty());
  }
  const auto dat = files::ReadWholeFile(documents + "/sample.dat");
  ASSERT_TRUE(dat);
  EXPECT_EQ(dat->size(), save::FullSaveFileSize(10));
  EXPECT_EQ(save::ClassifySaveFile(*dat), save::SaveFileKind::Current);

  // Loose files: the rows carry names; both runs counted the pictures.
  const auto aks = files::ReadWholeFile(documents + "/sampleNopck.aks");
  ASSERT_TRUE(aks);
  save::AccessTable table(false);
  ASSERT_TRUE(table.LoadFileBytes(*aks, 0)) << aks->size();
  EXPECT_GE(table.count(), 1u);
  EXPECT_EQ(table.GetAccessCount(PackFileRef::OfKind(kKindImage), "bg.bmp"), 2u);
  EXPECT_EQ(table.GetAccessCount(PackFileRef::OfKind(kKindImage), "CHARA"), 2u);
}

TEST(EngineSaveData, ReadFlagsOfTheGamesMessageIndexOutliveTheRun) {
  files::PrivateTempFolder dir("zuksavewire");
  const std::string root = dir.path() + "/game";
  const std::string documents = dir.path() + "/Documents";
  std::string error;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, {}, &error)) << error;
  // Two scripts of 40 and 3 messages: 8-bit counters.
  std::vector<uint8_t> index(32 + 2 * 40, 0);
  StoreBE32(&index[4], 2);
  StoreBE32(&index[32], 40);
  StoreBE32(&index[72], 3);
  StoreBE32(&index[76], 1);
  ASSERT_TRUE(files::AtomicWriteFile(root + "/Top/__ZUKTRFReg__.top", index));
  for (int run = 0; run < 2; ++run) {
    platform::FakePlatform fake({640, 480});
    fake.platform().instanceLockFolder = dir.path();
    EngineProcessState process;
    TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root}), root, documents});
    ASSERT_EQ(form.script().hosts().userData->ReadCounterWidth(), 8);
    form.script().hosts().userData->LoadReadFlags(0);
    EXPECT_EQ(form.script().hosts().userData->TestAndCountRead(0, "Main", 39), run);
    EXPECT_EQ(form.script().hosts().userData->TestAndCountRead(0, "Main", 40), 256);
    EXPECT_EQ(form.script().hosts().userData->TestAndCountRead(1, "Other", 0), 256);  // not the held script
    form.script().hosts().userData->SetReadCount(2, 200);
    EXPECT_EQ(form.script().hosts().userData->GetReadCount(2), 200);
  }
  EXPECT_EQ(files::FileSize(documents + "/sample_trf.aks"), 16 + 2 * 24 + 40 + 8);
}

TEST(EngineSaveData, WithoutASaveFolderTheGameStillPlays) {
  files::PrivateTempFolder dir("zuksavewire");
  const std::string root = dir.path() + "/game";
  std::string error;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, {}, &error)) << error;
  platform::FakePlatform fake({640, 480});
  fake.platform().instanceLockFolder = dir.path();
  EngineProcessState process;
  TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root}), root});
  form.FormShow();
  if (!form.closed()) fake.loop.RunUntil(fake.clock.Now() + 5000);
  EXPECT_TRUE(form.closed());
  EXPECT_EQ(form.tag(), 1);
  EXPECT_FALSE(form.script().hosts().slots->SlotsReady());
  EXPECT_TRUE(fake.dialogs.shown().empty());
}

}  // namespace
}  // namespace zuk
