/*
 * Runs SaveData against a real file in a private folder and compares the file's bytes, the summary
 * tables, the live script state and the message boxes. Tests create or write Game.dat, then save
 * to it or open it, in places with a second SaveData on the same file to see what the disk alone
 * gives. Where a save or load is refused, the whole file is often read again to show that it did
 * not change. The last test needs no disk and checks how the default path is put together.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/byte_order.h"
#include "save/save_file.h"
#include "save/save_messages.h"
#include "save_fixture.h"

namespace zuk::save::testing {
namespace {

TEST_F(SaveTest, ANewSaveFileHasEmptySlotsAndIsLeftAloneOnceItExists) {
  ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
  std::vector<uint8_t> bytes = Read(datPath());
  // After the 464 header bytes come five slots of 87644: the four player slots and the error slot.
  // Each slot is 3668 bytes of state, 18440 of variable names and 65536 of string blocks.
  ASSERT_EQ(bytes.size(), 464u + 5u * 87644u);
  const auto h = ParseSaveFileHeader(bytes);
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->HasCurrentMagic());
  EXPECT_TRUE(h->HasCurrentSizes());
  EXPECT_EQ(h->gameId, 0x12345678u);
  EXPECT_EQ(h->usedSlotBits, 0u);
  EXPECT_EQ(h->version, 3);
  EXPECT_EQ(h->slotCount, 4);
  const auto names = script->WriteVariableNameTable(false);
  for (size_t i = 0; i <= 4; ++i) {
    const uint8_t* slot = bytes.data() + SlotOffset(i);
    EXPECT_TRUE(std::all_of(slot, slot + 3668, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(0, std::memcmp(slot + 3668, names.data(), names.size())) << i;
    EXPECT_TRUE(std::all_of(slot + 22108, slot + 87644, [](uint8_t b) { return b == 0; }));
  }
  EXPECT_EQ(saves->OpenSaveData(), 0);
  EXPECT_TRUE(host.boxes.empty());

  bytes[100] = 0x5A;  // an existing file is never replaced by a new one
  Write(datPath(), bytes);
  // Finding the file already there counts as success, and the changed byte 100 shows that nothing
  // was rewritten.
  ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
  EXPECT_EQ(Read(datPath()), bytes);
}

TEST_F(SaveTest, SlotsRoundTripThroughTheFileAndTheSummaryTables) {
  ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
  ASSERT_EQ(saves->OpenSaveData(), 0);
  // With the clock reset to 0, the play time is simply now / 1000: 2500 gives 2 and 65000 gives
  // 65.
  saves->clock().Reset(0);

  struct Case {
    int slot;
    int32_t global;
    const char* text;
    const char* string;
    uint32_t nowMs;
  };
  const Case cases[] = {{0, 11, "first", "alpha", 2500}, {2, 22, "third", "gamma", 65000}};
  for (const Case& c : cases) {
    host.now = c.nowMs;
    ScenarioState& live = script->scenario();
    live.globals[7] = c.global;
    std::memset(live.slotText, 0, sizeof live.slotText);
    std::strcpy(live.slotText, c.text);
    for (int v = 0; v < 8; ++v) live.slotValues[v] = c.global * 10 + v;
    script->SetStringVariable(3, c.string);
    ASSERT_TRUE(saves->SaveSlot(c.slot, false)) << c.slot;
  }
  const std::vector<uint8_t> afterSaves = Read(datPath());
  EXPECT_EQ(ParseSaveFileHeader(afterSaves)->usedSlotBits, 0b101u);

  // The tables a fresh reader fills from the file are those the saves left.
  SaveData reader(*script, config);
  ASSERT_EQ(reader.OpenSaveData(), 0b101);
  for (const Case& c : cases) {
    // The first tables were filled while saving, the reader's from the file, so a field stored
    // wrongly shows up as a difference.
    for (SlotTables* t : {&saves->tables(), &reader.tables()}) {
      EXPECT_EQ(t->text(c.slot), c.text);
      EXPECT_EQ(t->value(c.slot, 3), c.global * 10 + 3);
      EXPECT_EQ(t->playTime(c.slot), c.nowMs / 1000);
      EXPECT_EQ(t->date(c.slot), (SlotDate{2026, 12, 31, 13, 45, 7, 1}));
    }
  }
  EXPECT_EQ(reader.tables().date(1).valid, 1);  // read from the file: an empty slot's zero date
  EXPECT_EQ(reader.tables().text(1), "");

  for (const Case& c : cases) {
    // The live values are spoiled before each load, so a match can only come from the file.
    script->scenario().globals[7] = -1;
    script->SetStringVariable(3, "changed");
    ASSERT_TRUE(reader.ReadSlotData(c.slot));
    EXPECT_EQ(script->scenario().globals[7], c.global);
    EXPECT_STREQ(script->scenario().slotText, c.text);
    EXPECT_EQ(script->stringVariable(3).view(), c.string);
  }
  // The string blocks are masked on disk.
  const uint8_t* strings = afterSaves.data() + SlotOffset(0) + 22108 + 3 * 1024;
  EXPECT_NE(0, std::memcmp(strings, "alpha", 5));

  // Slot 1 was never saved; slot 4 is the error slot, not a player's.
  for (int slot : {1, 4, -1}) EXPECT_FALSE(reader.ReadSlotData(slot)) << slot;
}

TEST_F(SaveTest, TheErrorSlotTakesBit31AndLeavesTheSlotSummariesAlone) {
  ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
  ASSERT_EQ(saves->OpenSaveData(), 0);
  const std::vector<uint8_t> before = Read(datPath());
  script->scenario().globals[0] = 99;
  // With true as the second argument the 0 does not choose the slot: the state lands in slot 4,
  // right after the four player slots.
  ASSERT_TRUE(saves->SaveSlot(0, true));
  const std::vector<uint8_t> after = Read(datPath());
  EXPECT_EQ(ParseSaveFileHeader(after)->usedSlotBits, 0x80000000u);
  EXPECT_EQ(0, std::memcmp(before.data() + SlotOffset(0), after.data() + SlotOffset(0), 4 * kSlotSize));
  EXPECT_EQ(LoadLE32(after.data() + SlotOffset(4) + offsetof(ScenarioState, globals)), 99u);
  EXPECT_EQ(saves->tables().date(0).valid, 1);  // from the file, not from the error save
  EXPECT_EQ(saves->tables().date(0).year, 0);
}

TEST_F(SaveTest, ASlotPastTheCountWritesNothingAndLeavesADumpRecord) {
  ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
  const std::vector<uint8_t> before = Read(datPath());
  EXPECT_FALSE(saves->SaveSlot(4, false));
  EXPECT_FALSE(saves->SaveSlot(7, false));
  EXPECT_EQ(Read(datPath()), before);
  const std::vector<uint8_t> dump = Read(dumpPath());
  // A 20-byte head is followed by one record for each refused save: a 4-byte length, the 464-byte
  // header and an 87644-byte slot. The head starts with the game's name and has the record count
  // at offset 16.
  ASSERT_EQ(dump.size(), 20u + 2 * (4 + 464 + 87644));
  EXPECT_EQ(0, std::memcmp(dump.data(), "Game", 5));
  EXPECT_EQ(LoadLE32(&dump[16]), 2u);
  EXPECT_EQ(LoadLE32(&dump[20]), 464u);
  EXPECT_EQ(0, std::memcmp(&dump[24], before.data(), 464));
}

// A write that fails at any point (the temporary file, its flush or the
// rename) leaves the old file; the save reports failure and the menus still
// show what the file holds.
bool FailingSaveWrite(const std::string& path, std::span<const uint8_t> bytes) {
  // Only .dat paths fail, so the dump can still be written. The size test keeps size() - 4 from
  // wrapping around on short paths.
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".dat") == 0) return false;
  return files::AtomicWriteFile(path, bytes);
}

TEST_F(SaveTest, AnInterruptedWriteKeepsTheOldFile) {
  ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
  script->scenario().globals[1] = 5;
  ASSERT_TRUE(saves->SaveSlot(1, false));
  const std::vector<uint8_t> before = Read(datPath());
  const SlotDate dateBefore = saves->tables().date(1);

  saves->SetFileWriter(&FailingSaveWrite);
  // If the new year or the new global got through despite the failed write, the comparisons below
  // would show it.
  host.time.year = 2030;
  script->scenario().globals[1] = 6;
  EXPECT_FALSE(saves->SaveSlot(1, false));
  EXPECT_EQ(Read(datPath()), before);
  EXPECT_EQ(saves->tables().date(1), dateBefore);
  EXPECT_EQ(LoadLE32(&Read(dumpPath())[16]), 1u);

  // A real failure of the rename (the target is a folder) leaves no
  // temporary file behind.
  const std::string blocked = folder.path() + "/blocked.dat";
  ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
  EXPECT_FALSE(files::AtomicWriteFile(blocked, before));
  int entries = 0;
  // The folder blocked.dat is not a regular file and adds 0; a leftover temporary file would make
  // the count 3.
  for (const auto& e : std::filesystem::directory_iterator(folder.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 2);  // Game.dat and the dump
}

TEST_F(SaveTest, DamagedFilesGiveTheirMessageAndStayUntouched) {
  ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
  const std::vector<uint8_t> good = Read(datPath());
  auto with = [&](auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  // The older file claims 200 slots of 2976 bytes, 595200 in all, but is cut to 1000 bytes. The
  // state size of 4000 in the last case exceeds the current 3668.
  const Case cases[] = {
      {"three bytes", {'Z', 'U', 'K'}, kMsgSaveBroken},
      {"header cut short", with([](auto& b) { b.resize(300); }), kMsgSaveBroken},
      {"cut inside the slots", with([](auto& b) { b.resize(SlotOffset(2) + 100); }), kMsgSaveBroken},
      {"unknown magic", with([](auto& b) { b[3] = 'x'; }), kMsgSaveUnknownLayout},
      // An older file whose slots run past its end, and block sizes larger
      // than the current ones: neither can be converted.
      {"older magic", with([](auto& b) { b[3] = 'd', b[272] = 200, b.resize(1000); }), kMsgSaveConvertFailed},
      {"other block sizes", with([](auto& b) { StoreLE16(&b[274], 4000); }), kMsgSaveRelayoutFailed},
  };
  for (const Case& c : cases) {
    Write(datPath(), c.bytes);
    host.boxes.clear();
    EXPECT_EQ(saves->OpenSaveData(), -1) << c.what;
    ASSERT_EQ(host.boxes.size(), 1u) << c.what;
    EXPECT_EQ(host.boxes[0], c.message) << c.what;
    // Saving and loading must refuse the damaged file too; a save that went ahead would overwrite
    // what is left of it.
    EXPECT_FALSE(saves->SaveSlot(0, false)) << c.what;
    EXPECT_FALSE(saves->ReadSlotData(0)) << c.what;
    EXPECT_EQ(Read(datPath()), c.bytes) << c.what;
  }
}

TEST_F(SaveTest, AFileOfAnotherGameOrSlotCountIsNeitherReadNorWritten) {
  ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
  script->scenario().globals[2] = 3;
  ASSERT_TRUE(saves->SaveSlot(2, false));

  // Another slot count: the summaries stay empty, the used bits still come.
  SystemConfig sixSlots = TestConfig(6);
  // The file has four slots, but this reader is set up for six. valid stays 0, unlike an empty
  // slot read from a matching file, which gets 1.
  SaveData six(*script, sixSlots);
  six.SetSavePath(datPath());
  EXPECT_EQ(six.OpenSaveData(), 0b100);
  EXPECT_EQ(six.tables().date(2).valid, 0);

  // Another game id: refused without a dump (the file is someone else's).
  const std::vector<uint8_t> before = Read(datPath());
  // The slot count matches the file, so the game id alone causes the refusal.
  SystemConfig other = TestConfig(4, 77);
  SaveData foreign(*script, other);
  foreign.SetSavePath(datPath());
  EXPECT_FALSE(foreign.ReadSlotData(2));
  EXPECT_FALSE(foreign.SaveSlot(2, false));
  EXPECT_EQ(Read(datPath()), before);
  EXPECT_FALSE(files::IsRegularFile(dumpPath()));
}

TEST_F(SaveTest, AMissingFileIsCreatedOnlyWithTheSubfolderSwitch) {
  const std::string path = folder.path() + "/Saves/Game.dat";
  EXPECT_EQ(saves->OpenSaveFile(path), -1);
  EXPECT_FALSE(files::IsRegularFile(path));
  saves->SetSavePath(path);
  EXPECT_EQ(saves->OpenSaveData(), -1);
  EXPECT_EQ(host.boxes.size(), 2u);

  // The switch is set on the fixture's config after saves was built, and the next open must
  // already follow it, creating the Saves folder along with the file.
  config.saveInDocuments = 1;
  EXPECT_EQ(saves->OpenSaveFile(path), 0);
  EXPECT_EQ(files::FileSize(path), static_cast<int64_t>(FullSaveFileSize(4)));
  saves->InitSaveSlots();
  EXPECT_NE(script->waitState(), 3);
}

TEST_F(SaveTest, AnInMemorySaveIsWhatTheNextSaveWrites) {
  ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
  script->scenario().globals[4] = 40;
  script->SetStringVariable(0, "then");
  // Slot -1 keeps the state and strings in memory instead of on disk. The later SaveSlot(2) writes
  // that held copy, not the live game, and clears the flag: the file gets 40 while the live global
  // stays 41.
  ASSERT_TRUE(saves->SaveSlot(-1, false));
  EXPECT_EQ(script->params().memorySaveHeld, 1);
  script->scenario().globals[4] = 41;
  script->SetStringVariable(0, "now");
  ASSERT_TRUE(saves->SaveSlot(2, false));
  EXPECT_EQ(script->params().memorySaveHeld, 0);
  EXPECT_EQ(script->scenario().globals[4], 41);
  EXPECT_EQ(script->stringVariable(0).view(), "now");

  // Loading overwrites the live state, so the checks on the live values have to come before it.
  ASSERT_TRUE(saves->ReadSlotData(2));
  EXPECT_EQ(script->scenario().globals[4], 40);
  EXPECT_EQ(script->stringVariable(0).view(), "then");
}

}  // namespace
}  // namespace zuk::save::testing

namespace zuk::save::testing {
namespace {

TEST(DefaultSavePath, TheGamesFileInTheDocumentsFolder) {
  struct Case {
    const char* name;
    uint8_t subfolderSwitch;
    const char* subfolder;
    const char* documents;
    const char* path;
  };
  // Without the switch the subfolder is ignored. Backslashes become slashes, and a trailing
  // separator does not lead to a doubled one. A \"..\" step in the subfolder or the name, or an
  // empty documents folder, gives an empty path.
  const Case cases[] = {
      {"Game", 0, "Ignored", "/home/p/Documents", "/home/p/Documents/Game.dat"},
      {"Game", 1, "Maker", "/home/p/Documents/", "/home/p/Documents/Maker/Game.dat"},
      {"Game", 1, "Maker\\Game\\", "/d", "/d/Maker/Game/Game.dat"},
      {"Game", 1, "..\\..", "/d", ""},
      {"../Game", 0, "", "/d", ""},
      {"Game", 0, "", "", ""},
  };
  for (const Case& c : cases) {
    SystemConfig config = TestConfig();
    std::strcpy(config.shortName, c.name);
    config.saveInDocuments = c.subfolderSwitch;
    std::strcpy(config.saveSubfolder, c.subfolder);
    EXPECT_EQ(DefaultSavePath(config, c.documents), c.path) << c.subfolder;
  }
}

}  // namespace
}  // namespace zuk::save::testing
