// The thumbnail file: its layout and checks on the bytes, then beside the
// save file: made and checked when the save data opens, written with a saved
// slot while the snapshot switch is on, and the messages of a file that is
// damaged, missing or cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/byte_order.h"
#include "save/save_messages.h"
#include "save/snapshot_file.h"
#include "save_fixture.h"

namespace zuk::save::testing {
namespace {

TBitmap Gradient(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, static_cast<PixelValue>(0x01000000u * (x & 3) + 0x10000u * y + x));
  return b;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

TEST(SnapshotFile, SizesFollowTheThumbnail) {
  struct Case {
    int w, h, slots;
    size_t row, record, file;
  };
  const Case cases[] = {
      {160, 120, 10, 648, 77776, 777804},
      {161, 120, 10, 648, 77776, 777804},  // an odd width pads 4 bytes
      {1, 1, 1, 8, 24, 68},
  };
  for (const Case& c : cases) {
    const SnapshotLayout l{c.w, c.h, c.slots};
    EXPECT_EQ(l.rowBytes(), c.row) << c.w;
    EXPECT_EQ(l.recordSize(), c.record) << c.w;
    EXPECT_EQ(l.fileSize(), c.file) << c.w;
    const std::vector<uint8_t> file = BuildNewSnapshotFile(l);
    ASSERT_EQ(file.size(), c.file);
    EXPECT_TRUE(SnapshotFileFits(file, l));
    EXPECT_EQ(LoadLE32(&file[4]), c.record);
    EXPECT_EQ(LoadLE32(&file[12]), c.row / 4);
    for (int s = 0; s < c.slots; ++s) {
      const uint8_t* head = &file[l.recordOffset(s)];
      EXPECT_EQ(head[0], 'b');
      EXPECT_EQ(head[1], 'D');
      EXPECT_EQ(head[3], 0);
      EXPECT_FALSE(ReadSnapshotRecord(file, l, s)) << "an empty record holds no thumbnail";
    }
  }
}

TEST(SnapshotFile, AFileThatDiffersInAnyFieldOrIsCutDoesNotFit) {
  const SnapshotLayout l{16, 8, 3};
  const std::vector<uint8_t> good = BuildNewSnapshotFile(l);
  struct Damage {
    const char* what;
    size_t at;
    uint8_t value;
  };
  const Damage damages[] = {
      {"magic", 0, 'X'}, {"slot count", 3, 4}, {"record size", 4, 0}, {"width", 8, 17},
      {"height", 10, 9}, {"row field", 12, 0},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> bad = good;
    bad[d.at] = d.value;
    EXPECT_FALSE(SnapshotFileFits(bad, l)) << d.what;
    TBitmap thumb = Gradient(16, 8);
    EXPECT_FALSE(WriteSnapshotRecord(bad, l, 0, thumb)) << d.what;
  }
  std::vector<uint8_t> cut(good.begin(), good.end() - 1);
  EXPECT_FALSE(SnapshotFileFits(cut, l));
  EXPECT_FALSE(SnapshotFileFits(std::vector<uint8_t>(good.begin(), good.begin() + 43), l));
  EXPECT_FALSE(SnapshotFileFits(good, SnapshotLayout{0, 8, 3})) << "snapshots off";
}

TEST(SnapshotFile, ARecordKeepsItsThumbnailAndNothingElseChanges) {
  const SnapshotLayout l{5, 4, 3};  // odd width: 4 bytes of padding per row
  std::vector<uint8_t> file = BuildNewSnapshotFile(l);
  const std::vector<uint8_t> before = file;
  const TBitmap thumb = Gradient(5, 4);
  ASSERT_TRUE(WriteSnapshotRecord(file, l, 1, thumb));
  const uint8_t* head = &file[l.recordOffset(1)];
  EXPECT_EQ(head[3], 1);
  for (int y = 0; y < 4; ++y)
    for (size_t k = 20; k < l.rowBytes(); ++k) EXPECT_EQ(head[16 + y * l.rowBytes() + k], 0) << "padding";
  // The other records are untouched.
  for (size_t i = 0; i < file.size(); ++i)
    if (i < l.recordOffset(1) || i >= l.recordOffset(2)) {
      ASSERT_EQ(file[i], before[i]) << i;
    }
  const auto back = ReadSnapshotRecord(file, l, 1);
  ASSERT_TRUE(back);
  EXPECT_TRUE(SamePixels(*back, thumb));

  // Refused: no player slot, a picture too small or not 32-bit.
  for (int slot : {-1, 3}) EXPECT_FALSE(WriteSnapshotRecord(file, l, slot, thumb)) << slot;
  EXPECT_FALSE(WriteSnapshotRecord(file, l, 0, Gradient(4, 4)));
  EXPECT_FALSE(WriteSnapshotRecord(file, l, 0, TBitmap(5, 4, TPixelFormat::pf24bit)));
  // A head whose mark is damaged holds nothing.
  file[l.recordOffset(1)] = 'x';
  EXPECT_FALSE(ReadSnapshotRecord(file, l, 1));
}

// The form's thumbnail as the save data sees it: a held capture of a fixed
// picture, and how often a capture was asked for.
class FixedSnapshot final : public SnapshotSource {
 public:
  explicit FixedSnapshot(TBitmap picture) : picture_(std::move(picture)) {}
  bool held = false;
  int captures = 0;
  bool CaptureHeld() override { return held; }
  void TakeSnapshot() override {
    ++captures;
    held = true;
  }
  void ClearSnapshotCapture() override { held = false; }
  const TBitmap* ThumbnailToStore() override { return held ? &picture_ : nullptr; }

 private:
  TBitmap picture_;
};

bool FailSnapshotWrites(const std::string& path, std::span<const uint8_t> bytes) {
  if (path.ends_with(".snp")) return false;
  return files::AtomicWriteFile(path, bytes);
}

class SnapshotSaveTest : public SaveTest {
 protected:
  FixedSnapshot source{Gradient(16, 12)};
  SnapshotLayout layout{16, 12, 4};
  void SetUp() override {
    config.thumbWidth = 16;
    config.thumbHeight = 12;
    SaveTest::SetUp();
    ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
    saves->SetSnapshotSource(&source);
  }
  std::string snpPath() const { return folder.path() + "/Game.snp"; }
  bool Held(int slot) const { return ReadSnapshotRecord(Read(snpPath()), layout, slot).has_value(); }
};

TEST_F(SnapshotSaveTest, OpeningTheSaveDataMakesTheFileOrMakesItAgain) {
  ASSERT_FALSE(files::IsRegularFile(snpPath()));
  EXPECT_EQ(saves->OpenSaveData(), 0);
  EXPECT_EQ(Read(snpPath()), BuildNewSnapshotFile(layout));

  // A thumbnail kept survives the next opening; a foreign or cut file is
  // made again empty.
  std::vector<uint8_t> kept = Read(snpPath());
  ASSERT_TRUE(WriteSnapshotRecord(kept, layout, 2, Gradient(16, 12)));
  Write(snpPath(), kept);
  EXPECT_EQ(saves->OpenSaveData(), 0);
  EXPECT_EQ(Read(snpPath()), kept);
  for (std::vector<uint8_t> bad : {std::vector<uint8_t>(kept.begin(), kept.end() - 10), std::vector<uint8_t>(50, 7)}) {
    Write(snpPath(), bad);
    EXPECT_EQ(saves->OpenSaveData(), 0);
    EXPECT_EQ(Read(snpPath()), BuildNewSnapshotFile(layout));
  }
  EXPECT_TRUE(host.boxes.empty());

  // A file that cannot be made (a folder has its name).
  std::filesystem::remove(snpPath());
  std::filesystem::create_directory(snpPath());
  EXPECT_EQ(saves->OpenSaveData(), -1);
  EXPECT_EQ(host.boxes, std::vector<std::string>{kMsgSnapshotFileNotMade});
}

TEST(SnapshotSaveOff, WithoutAThumbnailSizeNoFileIsMade) {
  files::PrivateTempFolder folder{"zuk-snapshot-off"};
  SaveHost host;
  MemoryScriptData data;
  ZUKScript script(host.hosts(), data);
  for (auto [w, h] : {std::pair{0, 120}, std::pair{160, 0}}) {
    SystemConfig config = TestConfig();
    config.thumbWidth = static_cast<uint16_t>(w);
    config.thumbHeight = static_cast<uint16_t>(h);
    SaveData saves(script, config);
    saves.SetSavePath(folder.path() + "/Game.dat");
    ASSERT_TRUE(saves.CreateSaveFile(folder.path()));
    EXPECT_EQ(saves.OpenSaveData(), 0);
    EXPECT_FALSE(files::IsRegularFile(folder.path() + "/Game.snp"));
    EXPECT_EQ(saves.SaveSnapshot(0, false), 3);
    EXPECT_EQ(host.boxes.back(), kMsgSnapshotOff);
  }
}

TEST_F(SnapshotSaveTest, ASaveStoresItsThumbnailOnlyWithTheSwitchAndItsSlot) {
  ASSERT_EQ(saves->OpenSaveData(), 0);
  const std::vector<uint8_t> empty = Read(snpPath());

  // Switch off: no capture, the record stays as it was.
  ASSERT_TRUE(saves->SaveSlot(1, false));
  EXPECT_EQ(source.captures, 0);
  EXPECT_EQ(Read(snpPath()), empty);

  // Switch on: captured, stored with the slot, the capture then dropped.
  script->switches().saveOption = 1;
  ASSERT_TRUE(saves->SaveSlot(1, false));
  EXPECT_EQ(source.captures, 1);
  EXPECT_FALSE(source.held);
  const auto stored = ReadSnapshotRecord(Read(snpPath()), layout, 1);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(SamePixels(*stored, Gradient(16, 12)));

  // A capture already held (taken by the script) is the one stored.
  source.held = true;
  ASSERT_TRUE(saves->SaveSlot(3, false));
  EXPECT_EQ(source.captures, 1);
  EXPECT_TRUE(Held(3));

  // The in-memory save captures when it is taken; its later save to disk
  // stores that capture.
  ASSERT_TRUE(saves->SaveSlot(-1, false));
  EXPECT_EQ(source.captures, 2);
  EXPECT_TRUE(source.held);
  ASSERT_TRUE(saves->SaveSlot(0, false));
  EXPECT_EQ(source.captures, 2);
  EXPECT_TRUE(Held(0));

  // The error save and a refused save (another game's file) store nothing.
  const std::vector<uint8_t> before = Read(snpPath());
  ASSERT_TRUE(saves->SaveSlot(0, true));
  EXPECT_EQ(Read(snpPath()), before);
  std::vector<uint8_t> dat = Read(datPath());
  StoreLE32(&dat[4], 0xBAD);
  Write(datPath(), dat);
  EXPECT_FALSE(saves->SaveSlot(2, false));
  EXPECT_EQ(Read(snpPath()), before);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(SnapshotSaveTest, AFileThatIsDamagedMissingOrUnwritableGivesItsMessageAndTheGameGoesOn) {
  ASSERT_EQ(saves->OpenSaveData(), 0);
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"damaged", [&] { Write(snpPath(), std::vector<uint8_t>(100, 1)); }, kMsgSnapshotBadFile},
      {"missing", [&] { std::filesystem::remove(snpPath()); }, kMsgSnapshotNoFile},
      {"unwritable", [&] { saves->SetFileWriter(&FailSnapshotWrites); }, kMsgSnapshotWriteFailed},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(saves->ValidateSnapshotFile(true));
    c.spoil();
    const std::vector<uint8_t> before = Read(snpPath());
    host.boxes.clear();
    source.held = true;
    EXPECT_EQ(saves->SaveSnapshot(1, false), 0) << c.what;
    EXPECT_EQ(host.boxes, std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(Read(snpPath()), before) << c.what;
    saves->SetFileWriter(&files::AtomicWriteFile);
  }

  // No capture held: nothing to store, nothing said.
  host.boxes.clear();
  source.held = false;
  EXPECT_EQ(saves->SaveSnapshot(1, false), 0);
  EXPECT_FALSE(Held(1));
  // A number that is no player slot is refused with its message.
  for (int slot : {-1, 4}) {
    EXPECT_EQ(saves->SaveSnapshot(slot, false), 3);
    EXPECT_EQ(host.boxes.back(), kMsgNoSuchSlot);
  }
}

}  // namespace
}  // namespace zuk::save::testing
