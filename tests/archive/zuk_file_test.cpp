/*
 * Runs the game file system over one fixture game, stored both as a loose folder tree and as a
 * packed archive, and compares the answers. GameData writes both forms anew for each test, and a
 * file system has to be opened before lookups, since opening picks the form and loads the
 * configuration. Lookups, handles, streams, unpacking, extraction, buffer sizes and damaged input
 * are then tried on it. A second suite builds small games of its own to check the alpha-fade
 * buffer size.
 */
#include "archive/zuk_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "fixture_game.h"
#include "platform/files.h"

namespace zuk {
namespace {

using testing::FixtureGame;

// One fixture game on disk twice: loose under loose/Top, packed as
// packed/ZUKDatas.pck.
class GameData : public ::testing::Test {
 protected:
  // A fatal failure in here keeps the test body from running, so the tests can rely on both roots
  // being complete.
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    tree_ = FixtureGame();
    std::string error;
    looseRoot_ = dir_.path() + "/loose";
    packedRoot_ = dir_.path() + "/packed";
    mkdir(looseRoot_.c_str(), 0755);
    mkdir(packedRoot_.c_str(), 0755);
    ASSERT_TRUE(tools::WriteLooseTree(tree_, looseRoot_, DefaultFormatKeys(), &error)) << error;
    auto archive = tools::BuildArchive(tree_, DefaultFormatKeys(), &error);
    ASSERT_TRUE(archive) << error;
    archiveBytes_ = *archive;
    ASSERT_TRUE(files::AtomicWriteFile(packedRoot_ + "/ZUKDatas.pck", *archive));
  }

  // Opens a file system on a root; the result is checked by the caller.
  bool Open(ZUKFile& fs, const std::string& root, int mode = 0) {
    // This call gets the Top folder, while opening gets the root above it. The packed root has no
    // Top folder at all and still opens.
    fs.CreateDataFileSystem(root + "/Top/");
    return fs.OpenDataFileSystem(root, config_, mode, false, DefaultFormatKeys());
  }

  files::PrivateTempFolder dir_{"zukfile"};
  tools::GameTree tree_;
  std::string looseRoot_, packedRoot_;
  // Kept in memory so that tests can write shortened copies and compare offsets inside the
  // archive.
  std::vector<uint8_t> archiveBytes_;
  // Passed to each Open call, so a test that opens two file systems shares this one record between
  // them.
  SystemConfig config_{};
};

TEST_F(GameData, PackedAndLooseGiveTheSameBytesSizesAndSeeks) {
  ZUKFile loose, packed;
  ASSERT_TRUE(Open(loose, looseRoot_));
  ASSERT_TRUE(Open(packed, packedRoot_));
  EXPECT_FALSE(loose.archiveMode());
  EXPECT_TRUE(packed.archiveMode());
  for (const auto& f : tree_.files) {
    const uint8_t kind = f.kind == kKindExtract ? uint8_t{kKindExtraData} : f.kind;  // loose form of kind 8
    SCOPED_TRACE(f.name);
    for (ZUKFile* fs : {&loose, &packed}) {
      // The archive is asked with the entry's own kind, the loose tree with the substitute chosen
      // above.
      const uint8_t k = fs == &packed ? f.kind : kind;
      EXPECT_TRUE(fs->DataFileExists(k, nullptr, nullptr, nullptr, f.name));
      // Whole-file reads and streams return unpacked data, so this also holds for compressed
      // entries.
      EXPECT_EQ(fs->ReadWholeDataFile(k, nullptr, f.name), f.data);
      ZUKFileStream stream(*fs, f.name, PackFileRef::OfKind(k));
      ASSERT_EQ(stream.Size(), static_cast<int64_t>(f.data.size()));
      // Ten spare bytes make the request longer than the file, so Read has to return the file's
      // size and not the count asked for.
      std::vector<uint8_t> got(f.data.size() + 10);
      EXPECT_EQ(stream.Read(got.data(), static_cast<int32_t>(got.size())), static_cast<int32_t>(f.data.size()));
      got.resize(f.data.size());
      EXPECT_EQ(got, f.data);
      // Seeks: from the end backwards, a relative seek before the start
      // clamps to 0, past the end clamps to the size.
      EXPECT_EQ(stream.Seek(0, 2), stream.Size());
      // For an empty file Size() - 1 would be -1, so the expected value is clamped to 0 like the
      // seek itself.
      EXPECT_EQ(stream.Seek(1, 2), std::max<int64_t>(stream.Size() - 1, 0));
      EXPECT_EQ(stream.Seek(stream.Size() + 5, 2), 0);
      EXPECT_EQ(stream.Seek(-100, 1), 0);
      EXPECT_EQ(stream.Seek(stream.Size() + 100, 0), stream.Size());
    }
    // Plain entries: the raw handle calls agree too.
    if (packed.GetDataFileSize(f.kind, nullptr, f.name) == static_cast<int64_t>(f.data.size())) {
      // This is reached only when the stored size equals the plain size. Raw handles return the
      // bytes as stored, so a compressed entry would not match its loose file.
      EXPECT_EQ(loose.GetDataFileSize(kind, nullptr, f.name), static_cast<int64_t>(f.data.size()));
      const int32_t hl = loose.OpenDataFile(kind, nullptr, kOpenRead, f.name);
      const int32_t hp = packed.OpenDataFile(f.kind, nullptr, kOpenRead, f.name);
      ASSERT_GE(hl, 0);
      ASSERT_GE(hp, 0);
      // Each step starts where the last 16-byte read ended. In a file of at least 54 bytes the
      // first seek goes to 3 and the read ends at 19; +5 and a read end at 40, -2 and a read at
      // 54, and -50 then lands on 4. The 1 << 30 steps go far beyond both ends.
      for (auto [offset, origin] : {std::pair{3, 0}, {5, 1}, {-2, 1}, {-50, 1}, {0, 2}, {7, 2}, {1 << 30, 2}, {1 << 30, 1}}) {
        EXPECT_EQ(loose.SeekDataFile(hl, offset, origin), packed.SeekDataFile(hp, offset, origin))
            << offset << "/" << origin;
        uint8_t a[16] = {}, b[16] = {};
        EXPECT_EQ(loose.ReadDataFile(hl, a, 16), packed.ReadDataFile(hp, b, 16));
        EXPECT_EQ(0, std::memcmp(a, b, 16));
      }
      // Origins are 0, 1 and 2; another value has to fail and not be treated as one of them.
      EXPECT_EQ(packed.SeekDataFile(hp, 0, 9), -1);
      loose.CloseDataFile(hl);
      packed.CloseDataFile(hp);
    }
  }
}

TEST_F(GameData, ConfigLoadsFromArchiveAndLooseFile) {
  for (const std::string& root : {looseRoot_, packedRoot_}) {
    ZUKFile fs;
    ASSERT_TRUE(Open(fs, root)) << root;
    EXPECT_EQ(config_.stageWidth, 800);
    EXPECT_EQ(config_.stageHeight, 600);
    EXPECT_EQ(config_.gameId, 0x12345678u);
    EXPECT_EQ(ConfigText(config_.gameTitle), "Fixture Game");
    // The key field is unscrambled: 16 non-zero bytes give a 16-byte key.
    const auto key = ConfigKeyText(config_);
    EXPECT_EQ(std::string(key.begin(), key.end()), "abcdefghijklmnop");
  }
}

TEST_F(GameData, LookupsByCachedReferenceNameAndCase) {
  ZUKFile fs;
  ASSERT_TRUE(Open(fs, packedRoot_));
  PackFileRef ref = PackFileRef::OfKind(kKindImage);
  // Starts at a value that neither a hit nor a miss (-1) produces, so an index left unwritten
  // would show.
  int32_t index = -2;
  ASSERT_TRUE(fs.DataFileExists(kKindImage, &ref, &index, &ref, "chara.BMP"));
  EXPECT_EQ(index, 1);
  // A reference stores the index plus one: entry 1 is cached as 2, which leaves 0 to mean that
  // nothing is cached.
  EXPECT_EQ(ref.cachedIndex(), 2u);
  EXPECT_EQ(ref.kind(), kKindImage);
  // A stale reference pointing at another name is corrected.
  PackFileRef stale = ref;
  // The cached position still points at chara.BMP, but the name decides, and the same object
  // receives the corrected position.
  ASSERT_TRUE(fs.DataFileExists(kKindImage, &stale, &index, &stale, "tiny.lag"));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(stale.cachedIndex(), 4u);
  // Wrong names, out-of-range indexes and over-long names find nothing.
  PackFileRef far;
  far.setCachedIndex(500);
  // Position 500 is outside the table, so the lookup has to fall back to the name. It finds entry
  // 0, cached as 1.
  EXPECT_TRUE(fs.DataFileExists(kKindImage, &far, &index, &far, "back.lag"));
  EXPECT_EQ(far.cachedIndex(), 1u);
  PackFileRef out = ref;
  // The output reference starts with a valid position, which shows that a miss clears it instead
  // of leaving the old entry behind.
  EXPECT_FALSE(fs.DataFileExists(kKindImage, &ref, &index, &out, "nothing.lag"));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(out.cachedIndex(), 0u);
  EXPECT_TRUE(fs.DataFileExists(kKindImage, nullptr, nullptr, nullptr, std::string(39, 'N')));
  // A name has at most 39 characters. A longer one must not be cut to 39, or it would hit the
  // entry matched just above.
  EXPECT_FALSE(fs.DataFileExists(kKindImage, nullptr, nullptr, nullptr, std::string(40, 'n')));
  // The katakana name matches only itself: its trail bytes are not folded.
  EXPECT_TRUE(fs.DataFileExists(kKindImage, nullptr, nullptr, nullptr, "\x83\x41\x83\x43.LAG"));
  // The second byte 0x41 is also ASCII 'A' and 0x61 is 'a', so folding byte by byte would wrongly
  // make these two names equal. The folding has to skip the byte after the lead byte 0x83.
  EXPECT_FALSE(fs.DataFileExists(kKindImage, nullptr, nullptr, nullptr, "\x83\x61\x83\x63.lag"));
  // Kinds without a table and the full-path kind find nothing.
  EXPECT_FALSE(fs.DataFileExists(kKindFolder6, nullptr, nullptr, nullptr, "se01.wav"));
  EXPECT_FALSE(fs.DataFileExists(12, nullptr, nullptr, nullptr, "se01.wav"));
  EXPECT_FALSE(fs.DataFileExists(kKindFullPath, nullptr, nullptr, nullptr, "/etc/passwd"));
  // Kind 9 looks in kind 8's table.
  EXPECT_TRUE(fs.DataFileExists(kKindExtraData, nullptr, nullptr, nullptr, "font.ttf"));
}

TEST_F(GameData, LooseNamesNeverLeaveTheirFolder) {
  ZUKFile fs;
  ASSERT_TRUE(Open(fs, looseRoot_));
  for (const char* name : {"..\\Config.bin", "../Top/Config.bin", "/etc/passwd", "C:\\boot.ini", "..", ""})
    EXPECT_EQ(fs.OpenDataFile(kKindImage, nullptr, kOpenRead, name), -1) << name;
  EXPECT_EQ(fs.OpenDataFile(kKindFullPath, nullptr, kOpenRead, "/etc/passwd"), -1);
  EXPECT_EQ(fs.GetDataFileSize(kKindFullPath, nullptr, "/etc/passwd"), -1);
  // An ordinary name still works, so the refusals above come from the names and not from a tree
  // that failed to open.
  EXPECT_TRUE(fs.DataFileExists(kKindImage, nullptr, nullptr, nullptr, "CHARA.BMP"));
  EXPECT_EQ(fs.GetKindFolder(kKindFullPath), "");
}

TEST_F(GameData, TheThirtyThirdOpenFails) {
  ZUKFile fs;
  ASSERT_TRUE(Open(fs, packedRoot_));
  std::vector<int32_t> handles;
  for (int i = 0; i < kPackOpenSlots; ++i) {
    // The same entry is opened each time, so the limit counts handles and not different files.
    handles.push_back(fs.OpenDataFile(kKindScript, nullptr, kOpenRead, "GameInit.bsd"));
    ASSERT_GE(handles.back(), 0);
  }
  EXPECT_EQ(fs.OpenDataFile(kKindScript, nullptr, kOpenRead, "GameInit.bsd"), -1);
  // Two handles on one entry read independently.
  uint8_t a[4], b[4];
  EXPECT_EQ(fs.SeekDataFile(handles[0], 10, 0), 10);
  fs.CloseDataFile(handles[5]);
  // A closed handle gives -1, which differs from the 0 that a read at the end of an entry returns.
  EXPECT_EQ(fs.ReadDataFile(handles[5], a, 4), -1);
  EXPECT_EQ(fs.ReadDataFile(handles[1], b, 4), 4);
  // The close above freed one slot, so one more open fits.
  const int32_t again = fs.OpenDataFile(kKindScript, nullptr, kOpenRead, "GameInit.bsd");
  EXPECT_GE(again, 0);
  // The loop closes handles[5] a second time, so the test relies on a repeated close being
  // harmless.
  for (int32_t h : handles) fs.CloseDataFile(h);
  fs.CloseDataFile(again);
}

TEST_F(GameData, CompressedEntriesReadRawAndUnpack) {
  ZUKFile fs;
  ASSERT_TRUE(Open(fs, packedRoot_));
  const int32_t h = fs.OpenDataFile(kKindImage, nullptr, kOpenRead, "CHARA.bmp");
  ASSERT_GE(h, 0);
  // IsEntryCompressed fills this in, and UnpackEntryBuffer needs it together with the stored bytes
  // and the unpacked size.
  int filler = 0;
  ASSERT_TRUE(fs.IsEntryCompressed(h, &filler));
  EXPECT_EQ(fs.GetEntryUnpackedSize(h), 20000u);
  // Seeking to the end tells the stored length. The handle has to be moved back to 0 before the
  // entry can be read.
  const int64_t stored = fs.SeekDataFile(h, 0, 2);
  ASSERT_LT(stored, 20000);
  fs.SeekDataFile(h, 0, 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(stored));
  ASSERT_EQ(fs.ReadDataFile(h, bytes.data(), 1 << 20), stored);  // reads stop at the entry's end
  EXPECT_EQ(fs.ReadDataFile(h, bytes.data(), 10), 0);
  fs.CloseDataFile(h);
  // Index 4 depends on the order of the files in FixtureGame, as do the other fixed indexes into
  // the tree.
  EXPECT_EQ(ZUKFile::UnpackEntryBuffer(bytes, filler, 20000), tree_.files[4].data);
  // A damaged entry or a wrong size is refused, never overrun.
  EXPECT_FALSE(ZUKFile::UnpackEntryBuffer(bytes, filler, 19999));
  EXPECT_FALSE(ZUKFile::UnpackEntryBuffer(bytes, filler, 20001));
  bytes.resize(bytes.size() / 2);
  EXPECT_FALSE(ZUKFile::UnpackEntryBuffer(bytes, filler, 20000));
  // Unknown handles: compressed "yes", size 0, as the engine expects.
  EXPECT_TRUE(fs.IsEntryCompressed(12345, nullptr));
  EXPECT_EQ(fs.GetEntryUnpackedSize(12345), 0u);
}

TEST_F(GameData, ModeSelection) {
  // The first three fields say what lies on disk, mode and foldersOnly are the arguments, and the
  // last two are the expected result. Mode 0 takes an archive when there is one, even beside a Top
  // folder, and otherwise the loose tree. Mode 1 opens nothing here although both are present.
  // With foldersOnly the archive is ignored, so an archive alone fails.
  struct Case {
    bool archive, top, instTop;
    int mode;
    bool foldersOnly;
    bool opens;
    bool archiveMode;
  } cases[] = {
      {true, true, false, 0, false, true, true},    {false, true, false, 0, false, true, false},
      {true, false, false, 2, false, true, true},   {false, true, false, 2, false, true, false},
      {false, false, true, 2, false, false, false},  // "Inst_Top" does not count for mode 2
      {false, false, true, 0, false, false, false},  // loose mode, but Config.bin is looked for under "Top"
      {true, true, false, 1, false, false, false},  {true, true, false, 0, true, true, false},
      {true, false, false, 0, true, false, false},  {false, false, false, 0, false, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A root for each case keeps the files of one row from changing the result of the next.
    const std::string root = dir_.path() + "/mode" + std::to_string(n++);
    mkdir(root.c_str(), 0755);
    std::string error;
    if (c.top) {
      ASSERT_TRUE(tools::WriteLooseTree(tree_, root, DefaultFormatKeys(), &error));
    }
    if (c.instTop) {
      tools::WriteLooseTree(tree_, root + "/inst", DefaultFormatKeys(), &error);
      rename((root + "/inst/Top").c_str(), (root + "/Inst_Top").c_str());
    }
    if (c.archive) files::AtomicWriteFile(root + "/ZUKDatas.pck", archiveBytes_);
    ZUKFile fs;
    fs.CreateDataFileSystem(root + "/Top/");
    EXPECT_EQ(fs.OpenDataFileSystem(root, config_, c.mode, c.foldersOnly), c.opens) << n - 1;
    if (c.opens) {
      // The form is compared only after a successful open, so the last column of the failing rows
      // is not checked.
      EXPECT_EQ(fs.archiveMode(), c.archiveMode) << n - 1;
    }
  }
}

TEST_F(GameData, DamagedDataFailsToOpen) {
  // A loose Config.bin of the wrong size or mark.
  ZUKFile fs;
  const std::string config = looseRoot_ + "/Top/Config.bin";
  auto good = *files::ReadWholeFile(config);
  // Each damaged copy starts from the good bytes, so one fault is tested at a time: first one byte
  // too many, then a wrong mark.
  auto bad = good;
  bad.push_back(0);
  files::AtomicWriteFile(config, bad);
  EXPECT_FALSE(Open(fs, looseRoot_));
  bad = good;
  bad[0] = 'X';
  files::AtomicWriteFile(config, bad);
  EXPECT_FALSE(Open(fs, looseRoot_));
  // A truncated archive at every interesting length.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{20}, archiveBytes_.size() / 2, archiveBytes_.size() - 1}) {
    std::vector<uint8_t> truncated(archiveBytes_.begin(), archiveBytes_.begin() + static_cast<long>(cut));
    files::AtomicWriteFile(packedRoot_ + "/ZUKDatas.pck", truncated);
    ZUKFile p;
    // The packed root holds no Top folder, so there is no loose tree to fall back on. Even a
    // single missing byte at the end has to be noticed on opening, not at a later read.
    EXPECT_FALSE(Open(p, packedRoot_)) << cut;
  }
}

TEST_F(GameData, ExtractsToThePrivateTemporaryFolder) {
  for (const std::string& root : {looseRoot_, packedRoot_}) {
    ZUKFile fs;
    ASSERT_TRUE(Open(fs, root));
    ASSERT_TRUE(fs.ExtractEntryToTemp("font.ttf"));
    const std::string folder = fs.GetKindFolder(kKindExtract);
    ASSERT_FALSE(folder.empty());
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Only the owner may enter the folder or list it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The folder text already ends in a separator, so the name is appended directly. The font has
    // to stay the last file of the fixture.
    EXPECT_EQ(files::ReadWholeFile(folder + "font.ttf"), tree_.files.back().data);
    EXPECT_FALSE(fs.ExtractEntryToTemp("missing.ttf"));
    EXPECT_FALSE(fs.ExtractEntryToTemp("../font.ttf"));
    fs.RemoveTempFolder();
    EXPECT_FALSE(files::IsDirectory(folder));
  }
}

TEST_F(GameData, BufferSizesAgreeBetweenForms) {
  ZUKFile loose, packed;
  ASSERT_TRUE(Open(loose, looseRoot_));
  ASSERT_TRUE(Open(packed, packedRoot_));
  uint32_t a[4], b[4];
  // walk.PAN (70000 bytes) rounds up to 131072; run.pan to 65536; the two
  // missing slots repeat the largest.
  EXPECT_EQ(loose.GetAnimationBufferSizes(4, a), 131072u * 3 + 65536u);
  EXPECT_EQ(packed.GetAnimationBufferSizes(4, b), 131072u * 3 + 65536u);
  EXPECT_EQ(std::vector<uint32_t>(a, a + 4), (std::vector<uint32_t>{131072, 65536, 131072, 131072}));
  EXPECT_EQ(std::vector<uint32_t>(a, a + 4), std::vector<uint32_t>(b, b + 4));
  EXPECT_EQ(loose.LargestAlphaFadeSize(), 4000u);
  EXPECT_EQ(packed.LargestAlphaFadeSize(), 4000u);
  EXPECT_EQ(loose.GetStreamLineBufferSizes(1, a), 0u);
}

TEST_F(GameData, LocateDataFileNamesTheFileThatHoldsTheEntry) {
  ZUKFile loose, packed;
  ASSERT_TRUE(Open(loose, looseRoot_));
  ASSERT_TRUE(Open(packed, packedRoot_));
  std::string name = "se01.wav";
  int64_t size = 0;
  // The name goes in as an entry name and comes back as the path of the file that holds it, so it
  // has to be set again before each call. The return value is the entry's offset in that file.
  const int64_t at = packed.LocateDataFile(kKindFolder3, nullptr, &size, name);
  EXPECT_EQ(name, packed.archivePath());
  EXPECT_EQ(size, 3000);
  EXPECT_EQ(std::vector<uint8_t>(archiveBytes_.begin() + at, archiveBytes_.begin() + at + size), tree_.files[9].data);
  name = "se01.wav";
  // A loose entry is a whole file, so its offset is 0.
  EXPECT_EQ(loose.LocateDataFile(kKindFolder3, nullptr, &size, name), 0);
  EXPECT_EQ(files::ReadWholeFile(name), tree_.files[9].data);
  name = "nothing.wav";
  EXPECT_EQ(packed.LocateDataFile(kKindFolder3, nullptr, &size, name), -1);
  EXPECT_EQ(size, -1);
}

TEST_F(GameData, MissingStreamThrows) {
  ZUKFile fs;
  ASSERT_TRUE(Open(fs, packedRoot_));
  try {
    // The constructor itself throws, so no stream object exists after a failed open and FAIL is
    // reached only if it returns.
    ZUKFileStream s(fs, "nothing.lag", PackFileRef::OfKind(kKindImage));
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_STREQ(e.what(), "File Cannot Open!");
  }
}

}  // namespace
}  // namespace zuk

namespace zuk {
namespace {

// The alpha-fade buffer size from the folder of kind 7: the largest pattern
// file, long names and files too short for a header left out; an archive of
// the same files keeps the same value in its header.
TEST(AlphaFadeBufferSize, LargestLoadablePatternFile) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, size_t>> files;
    uint32_t want;
    bool packable = true;  // an archive cannot name an entry of 40 characters
  };
  // In the first row c.slp is the largest file but does not count, so b.afb gives 5000. In the
  // second, 36 letters and ".afb" make 40 characters, one over the limit, which leaves a.afb with
  // 300.
  const Case cases[] = {
      {"the largest file", {{"a.afb", 300}, {"b.afb", 5000}, {"c.slp", 9000}}, 5000},
      {"a name of 40 characters", {{"a.afb", 300}, {std::string(36, 'n') + ".afb", 9000}}, 300, false},
      {"a 287-byte file", {{"a.afb", 287}}, 0},
      {"a 288-byte file", {{"a.afb", 288}}, 288},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files::PrivateTempFolder dir{"afbsize"};
    tools::GameTree tree;
    tree.config = tools::NewSystemConfig();
    std::string error;
    tools::SetConfigField(tree.config, "folder7", "alpha", &error);
    tree.files.push_back({1, "GameInit.bsd", testing::TextLike(100), tools::EntryStorage::kAuto});
    for (const auto& [name, size] : c.files)
      tree.files.push_back({7, name, testing::TextLike(size), tools::EntryStorage::kAuto});
    const std::string loose = dir.path() + "/loose", packed = dir.path() + "/packed";
    mkdir(loose.c_str(), 0755);
    mkdir(packed.c_str(), 0755);
    ASSERT_TRUE(tools::WriteLooseTree(tree, loose, DefaultFormatKeys(), &error)) << error;
    std::vector<std::string> roots = {loose};
    // The loose tree is checked for each row, the archive only where its table can hold the names.
    if (c.packable) {
      const auto archive = tools::BuildArchive(tree, DefaultFormatKeys(), &error);
      ASSERT_TRUE(archive) << error;
      ASSERT_TRUE(files::AtomicWriteFile(packed + "/ZUKDatas.pck", *archive));
      roots.push_back(packed);
    }
    for (const std::string& root : roots) {
      ZUKFile fs;
      SystemConfig config{};
      fs.CreateDataFileSystem(root + "/Top/");
      ASSERT_TRUE(fs.OpenDataFileSystem(root, config, 0, false, DefaultFormatKeys()));
      EXPECT_EQ(fs.LargestAlphaFadeSize(), c.want) << root;
    }
  }
}

}  // namespace
}  // namespace zuk
