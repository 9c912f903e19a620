/*
 * Covers the data kept beside the save file: the scrambling of its bytes, the building of its
 * path, and the tables that count how often a pack file is used. A table turns itself into file
 * bytes and reads them back with the same seed, and the last test takes that trip through a real
 * folder. Tables made with true hold 16-byte rows found by index, those made with false 44-byte
 * rows found by name; both follow a 32-byte header.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "base/byte_order.h"
#include "platform/files.h"
#include "save/user_data.h"
#include "save/user_data_stores.h"

namespace zuk::save {
namespace {

TEST(ScrambleUserData, TwiceGivesTheBytesBackAndTrailingBytesStay) {
  std::vector<uint8_t> bytes(43);
  std::iota(bytes.begin(), bytes.end(), uint8_t{1});
  const std::vector<uint8_t> original = bytes;
  ScrambleUserData(bytes.data(), bytes.size(), 0x12345678);
  EXPECT_NE(bytes, original);
  // Of the 43 bytes, 40 to 42 are left over at the end and keep their values.
  EXPECT_TRUE(std::equal(bytes.begin() + 40, bytes.end(), original.begin() + 40));
  ScrambleUserData(bytes.data(), bytes.size(), 0x12345678);
  EXPECT_EQ(bytes, original);
  // Game id 0 would seed from the clock: such bytes could never be read
  // back, so they stay plain.
  ScrambleUserData(bytes.data(), bytes.size(), 0);
  EXPECT_EQ(bytes, original);
}

TEST(BuildUserDataPath, TheSaveFoldersFileWithTheGameName) {
  EXPECT_EQ(BuildUserDataPath("/home/p/Saves/Game.dat", "Game", "_trf.aks"), "/home/p/Saves/Game_trf.aks");
  // Without a save path there is no folder to build on, and a game name that would climb out of
  // the folder is refused; both give an empty path.
  EXPECT_EQ(BuildUserDataPath("", "Game", "Pck.aks"), "");
  EXPECT_EQ(BuildUserDataPath("/s/Game.dat", "../x", "Pck.aks"), "");
}

// Makes an archive reference with its index already set, so the tests need no open archive.
PackFileRef Ref(uint32_t index, uint8_t kind) {
  PackFileRef r = PackFileRef::OfKind(kind);
  r.setCachedIndex(index);
  return r;
}

TEST(AccessTable, ArchiveRowsCountGrowAndSaveExactly) {
  AccessTable t(true);
  t.IncrementAccessCount(Ref(1, 2), "a.lag", false);
  EXPECT_EQ(t.capacity(), 16u);
  EXPECT_EQ(t.count(), 1u);
  EXPECT_EQ(t.GetAccessCount(Ref(1, 2), ""), 1u);
  std::vector<uint8_t> file = t.FileBytes(0);
  // One row gives 32 + 16 = 48 bytes. The 15 spare rows in memory are not written, which is why
  // the capacity on disk is 1 while the table itself keeps 16.
  ASSERT_EQ(file.size(), 48u);
  EXPECT_EQ(LoadLE32(&file[24]), 1u);  // capacity = count on disk
  EXPECT_EQ(t.capacity(), 16u);

  // Row 1 exists already, so indexes 2 to 16 fill the table and index 17 makes it double to 32.
  for (uint32_t i = 2; i <= 17; ++i) t.IncrementAccessCount(Ref(i, 2), "", false);
  EXPECT_EQ(t.count(), 17u);
  EXPECT_EQ(t.capacity(), 32u);

  // Register keeps a counter, makes a new one 0; reset clears; no-insert
  // adds nothing.
  t.IncrementAccessCount(Ref(1, 2), "", false);
  t.RegisterAccessEntry(Ref(1, 2), "", false);
  EXPECT_EQ(t.GetAccessCount(Ref(1, 2), ""), 2u);
  t.RegisterAccessEntry(Ref(40, 2), "", false);
  EXPECT_EQ(t.count(), 18u);
  EXPECT_EQ(t.GetAccessCount(Ref(40, 2), ""), 0u);
  t.ResetAccessCount(Ref(1, 2), "", false);
  EXPECT_EQ(t.GetAccessCount(Ref(1, 2), ""), 0u);
  t.IncrementAccessCount(Ref(41, 2), "", true);
  EXPECT_EQ(t.count(), 18u);

  AccessTable back(true);
  // The seed must equal the one given to FileBytes. The 18 rows are indexes 1 to 17 plus 40; index
  // 41 was never inserted.
  EXPECT_TRUE(back.LoadFileBytes(t.FileBytes(0xABCDEF), 0xABCDEF));
  EXPECT_EQ(back.count(), 18u);
  EXPECT_EQ(back.GetAccessCount(Ref(17, 2), ""), 1u);
}

TEST(AccessTable, LooseRowsShareANameWithoutCaseOrExtension) {
  AccessTable t(false);
  // The first two calls meet in one row, the third gets its own because its kind differs, and the
  // empty name adds none: two rows.
  t.IncrementAccessCount(PackFileRef::OfKind(2), "Back.LAG", false);
  t.IncrementAccessCount(PackFileRef::OfKind(2), "back.bmp", false);
  t.IncrementAccessCount(PackFileRef::OfKind(1), "back.bsd", false);
  t.IncrementAccessCount(PackFileRef::OfKind(2), "", false);
  EXPECT_EQ(t.count(), 2u);
  EXPECT_EQ(t.GetAccessCount(PackFileRef::OfKind(2), "BACK"), 2u);
  const std::vector<uint8_t> file = t.FileBytes(0);
  ASSERT_EQ(file.size(), 32u + 2 * 44);
  // The row keeps the spelling of its first use, without the extension.
  EXPECT_STREQ(reinterpret_cast<const char*>(&file[32 + 4]), "Back");
}

TEST(AccessTable, ACounterWithAllBitsSetStays) {
  AccessTable t(true);
  t.IncrementAccessCount(Ref(1, 1), "", false);
  std::vector<uint8_t> file = t.FileBytes(0);
  // Seed 0 leaves the file plain, so the counter, 12 bytes into the first row, can be patched
  // directly. One more increment would wrap it to 0 if it were not held.
  StoreLE32(&file[32 + 12], 0xFFFFFFFFu);
  ASSERT_TRUE(t.LoadFileBytes(file, 0));
  t.IncrementAccessCount(Ref(1, 1), "", false);
  EXPECT_EQ(t.GetAccessCount(Ref(1, 1), ""), 0xFFFFFFFFu);
}

TEST(AccessTable, InvalidFilesGiveAnEmptyTable) {
  AccessTable good(true);
  good.IncrementAccessCount(Ref(1, 1), "", false);
  const std::vector<uint8_t> valid = good.FileBytes(9);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> longer = valid;
  longer.resize(valid.size() + 16);
  std::vector<uint8_t> countAbove = valid;
  // Scrambling is its own inverse: the first call makes the header plain, the count becomes 2
  // against a capacity of 1, and the second call scrambles it again. The load then fails on the
  // count and not on the seed.
  ScrambleUserData(countAbove.data(), countAbove.size(), 9);
  StoreLE32(&countAbove[28], 2);
  ScrambleUserData(countAbove.data(), countAbove.size(), 9);
  const Case cases[] = {{"one row too many bytes", longer}, {"count above capacity", countAbove},
                        {"other seed", good.FileBytes(10)}, {"short", {1, 2, 3}}};
  for (const Case& c : cases) {
    AccessTable t(true);
    EXPECT_FALSE(t.LoadFileBytes(c.bytes, 9)) << c.what;
    EXPECT_EQ(t.count(), 0u) << c.what;
    // A failed load still leaves the starting capacity, not a size taken from the bad file.
    EXPECT_EQ(t.capacity(), 16u) << c.what;
  }
}

TEST(SaveDataStores, UseCountersPersistAcrossRuns) {
  files::PrivateTempFolder folder("zuk-aks-test");
  const std::string savePath = folder.path() + "/Game.dat";
  {
    // The first object lives only in this block, so the counter read further down can only have
    // come from the file that SaveAndRelease wrote.
    SaveDataStores stores("Game", 0x1234, false);
    stores.SetSavePath(savePath);
    stores.UpdateAccessCount(PackFileRef::OfKind(2), "pic.bmp", 0);
    stores.UpdateAccessCount(PackFileRef::OfKind(2), "pic.bmp", 0);
    stores.SaveAndRelease();
  }
  const auto bytes = files::ReadWholeFile(folder.path() + "/GameNopck.aks");
  ASSERT_TRUE(bytes);
  // Two updates of the same name share one 44-byte row.
  EXPECT_EQ(bytes->size(), 32u + 44u);
  SaveDataStores next("Game", 0x1234, false);
  next.SetSavePath(savePath);
  EXPECT_EQ(next.GetAccessCount(PackFileRef::OfKind(2), "PIC"), 2u);
}

}  // namespace
}  // namespace zuk::save
