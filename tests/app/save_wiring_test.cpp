// The main form with save data: the default save file in the documents
// folder, and the use counters written when the form ends.
#include <gtest/gtest.h>

#include <cstring>

#include "app/engine_main_form.h"
#include "base/byte_order.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "save/save_file.h"
#include "save/user_data.h"
#include "support/engine_run.h"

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
  // The engine is destroyed at the end of each pass, and the use counters are written when the
  // form ends, so the files are read only after the loop. The second pass starts from what the
  // first one left in the documents folder.
  for (int run = 0; run < 2; ++run) {
    test_support::EngineRun engine(dir.path(), root, documents);
    engine.Show(3000);
    platform::FakePlatform& fake = engine.fake;
    TEngineMainForm& form = engine.form;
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
  // One count per run: 2 means the second run added to the stored count, where 1 would mean it had
  // started over.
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
  // The index is big-endian, unlike the save file. Its 32-byte header is followed by 40-byte
  // records, so the second record starts at 32 + 40 = 72 and offset 76 is 4 bytes into it.
  StoreBE32(&index[4], 2);
  StoreBE32(&index[32], 40);
  StoreBE32(&index[72], 3);
  StoreBE32(&index[76], 1);
  // The index has to be in place before the form is constructed, since the counter width is
  // checked right after that.
  ASSERT_TRUE(files::AtomicWriteFile(root + "/Top/__ZUKTRFReg__.top", index));
  for (int run = 0; run < 2; ++run) {
    platform::FakePlatform fake({640, 480});
    fake.platform().instanceLockFolder = dir.path();
    EngineProcessState process;
    TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root}), root, documents});
    ASSERT_EQ(form.script().hosts().userData->ReadCounterWidth(), 8);
    form.script().hosts().userData->LoadReadFlags(0);
    // The call returns the count from before it adds one: 0 in the first run and 1 in the second,
    // which shows that the count was kept. Message 39 is the last of the 40.
    EXPECT_EQ(form.script().hosts().userData->TestAndCountRead(0, "Main", 39), run);
    // One past the last message. The answer 256 cannot be mistaken for a count, because an 8-bit
    // counter ends at 255.
    EXPECT_EQ(form.script().hosts().userData->TestAndCountRead(0, "Main", 40), 256);
    EXPECT_EQ(form.script().hosts().userData->TestAndCountRead(1, "Other", 0), 256);  // not the held script
    form.script().hosts().userData->SetReadCount(2, 200);
    EXPECT_EQ(form.script().hosts().userData->GetReadCount(2), 200);
  }
  // 112 bytes after both runs, so the second run rewrites the file and does not append to it.
  EXPECT_EQ(files::FileSize(documents + "/sample_trf.aks"), 16 + 2 * 24 + 40 + 8);
}

TEST(EngineSaveData, WithoutASaveFolderTheGameStillPlays) {
  files::PrivateTempFolder dir("zuksavewire");
  const std::string root = dir.path() + "/game";
  std::string error;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, {}, &error)) << error;
  test_support::EngineRun engine(dir.path(), root);
  engine.form.FormShow();
  // FormShow may already have closed the form, and then the loop is not run.
  if (!engine.form.closed()) engine.RunFor(5000);
  platform::FakePlatform& fake = engine.fake;
  TEngineMainForm& form = engine.form;
  EXPECT_TRUE(form.closed());
  EXPECT_EQ(form.tag(), 1);
  // The slots host exists even without a save folder; it only reports that it is not ready.
  EXPECT_FALSE(form.script().hosts().slots->SlotsReady());
  EXPECT_TRUE(fake.dialogs.shown().empty());
}

// A save file made here, byte by byte as the format lays it out, with slot 2
// used: eight values, a play time, a date and a slot text.
std::vector<uint8_t> FixtureSaveFile(uint32_t gameId, uint8_t slots) {
  // The blocks are numbered 0 to slots inclusive, hence the one extra. The zero fill also supplies
  // the empty slots and the NUL that ends the slot text.
  std::vector<uint8_t> f(464 + (slots + 1u) * 87644u, 0);
  std::memcpy(f.data(), "ZUKe", 4);
  StoreLE32(&f[4], gameId);
  // One bit per slot: bit 2 marks slot 2 as used.
  StoreLE32(&f[8], 1u << 2);
  // These fields repeat the layout used below: blocks start at 464, 3668 is an offset inside a
  // block, and 69204 + 18440 = 87644 is the block length. Change them together with the offsets.
  StoreLE16(&f[272], 464);
  StoreLE16(&f[274], 3668);
  StoreLE32(&f[276], 69204);
  StoreLE32(&f[280], 18440);
  f[460] = 3;
  f[463] = slots;
  for (size_t i = 0; i <= slots; ++i) {
    StoreLE16(&f[464 + i * 87644 + 3668], 512);
    StoreLE16(&f[464 + i * 87644 + 3670], 64);
  }
  uint8_t* state = &f[464 + 2 * 87644];
  StoreLE16(state, 2025);
  const uint8_t when[5] = {6, 15, 21, 30, 59};
  std::memcpy(state + 2, when, 5);
  std::memcpy(state + 8, "Chapter 3", 9);
  // The values run from -20 to 57, so the negative ones check that the summaries are read as
  // signed.
  for (int v = 0; v < 8; ++v) StoreLE32(state + 40 + 4 * v, static_cast<uint32_t>(v * 11 - 20));
  StoreLE32(state + 100, 7384);
  return f;
}

TEST(EngineSaveData, SlotSummariesAndVariableNamesAreThereFromTheStart) {
  files::PrivateTempFolder dir("zuksavewire");
  const std::string root = dir.path() + "/game";
  const std::string documents = dir.path() + "/Documents";
  std::string error;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, {}, &error)) << error;
  const std::string_view table = "Score\r\nflag\r\nbonus\r\n";
  ASSERT_TRUE(files::AtomicWriteFile(root + "/Top/valuetable.vtb",
                                     std::span(reinterpret_cast<const uint8_t*>(table.data()), table.size())));
  const SystemConfig config = tools::SampleGame().config;
  const std::string dat = documents + "/sample.dat";
  // Gives the name count and the first three names of a slot as one string, such as "3 Score flag
  // bonus". The count is 16 bits at offset 4; names start at 8, NUL-terminated, 32 bytes apart.
  auto globalNames = [](const std::vector<uint8_t>& file, size_t slot) {
    const uint8_t* names = file.data() + save::SlotOffset(slot) + kScenarioStateSize;
    std::string out = std::to_string(LoadLE16(names + 4));
    for (size_t i = 0; i < 3; ++i) out += std::string(" ") + reinterpret_cast<const char*>(names + 8 + 32 * i);
    return out;
  };
  // The new-file pass must come first, while the documents folder has no save file; the fixture
  // then replaces the file that pass made.
  for (const bool fixture : {false, true}) {
    SCOPED_TRACE(fixture ? "fixture file" : "new file");
    if (fixture) {
      ASSERT_TRUE(files::AtomicWriteFile(dat, FixtureSaveFile(config.gameId, config.saveSlotCount)));
    }
    test_support::EngineRun engine(dir.path(), root, documents);
    engine.form.FormShow();
    platform::FakePlatform& fake = engine.fake;
    TEngineMainForm& form = engine.form;
    ASSERT_FALSE(form.closed());
    EXPECT_TRUE(form.saveData()->SlotsReady());
    save::SlotTables& tables = form.saveData()->tables();
    if (fixture) {
      // Before any save command: the summaries of the file.
      for (int v = 0; v < 8; ++v) EXPECT_EQ(tables.value(2, v), v * 11 - 20) << v;
      EXPECT_EQ(tables.playTime(2), 7384u);
      EXPECT_EQ(tables.date(2), (save::SlotDate{2025, 6, 15, 21, 30, 59, 1}));
      EXPECT_EQ(form.saveData()->SlotText(2), "Chapter 3");
      // An empty slot: zero values, time and date (read, so valid), no text.
      EXPECT_EQ(tables.value(0, 7), 0);
      EXPECT_EQ(tables.playTime(0), 0u);
      EXPECT_EQ(tables.date(0), (save::SlotDate{0, 0, 0, 0, 0, 0, 1}));
      EXPECT_EQ(form.saveData()->SlotText(0), "");
    } else {
      // Every empty slot of the new file carries the game's names.
      const auto created = files::ReadWholeFile(dat).value();
      for (size_t slot = 0; slot <= config.saveSlotCount; ++slot)
        EXPECT_EQ(globalNames(created, slot), "3 Score flag bonus") << slot;
    }
    // The fixture's slots hold no names, so in that pass the names found in slot 1 must have come
    // from the engine.
    ASSERT_TRUE(form.saveData()->SaveSlot(1, false));
    EXPECT_EQ(globalNames(files::ReadWholeFile(dat).value(), 1), "3 Score flag bonus");
    EXPECT_TRUE(fake.dialogs.shown().empty());
  }
}

}  // namespace
}  // namespace zuk
