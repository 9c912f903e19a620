/*
 * Packs small game trees and checks that nothing is lost between the loose and the archive form. A
 * tree goes through WriteLooseTree, is read back with ReadLooseTree, and becomes an archive either
 * in memory with BuildArchive or straight into a file with WriteArchiveFile. The results are then
 * opened with the game's own readers or unpacked with ExtractArchive and compared with what went
 * in. A last test damages a compressed entry and expects unpacking to stop without leaving it
 * behind.
 */
#include "packtool/game_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive/dissolve_patterns.h"
#include "archive/pack_archive.h"
#include "archive/zuk_file.h"
#include "fixture_game.h"
#include "lagtool/bmp_writer.h"
#include "lagtool/pattern_writer.h"
#include "platform/files.h"

namespace zuk {
namespace {

// A loose tree with a start-up logo, its mask and a game pattern, packed by
// the tree reader as zukpack does.
TEST(GameTree, PackingCarriesTheLogoAndThePatternTable) {
  files::PrivateTempFolder dir("zuktree");
  ASSERT_TRUE(dir.ok());
  tools::GameTree tree = testing::FixtureGame();
  auto logo = *MakePicture(3, 2, 24);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) {
      // Three bytes a pixel in blue, green, red order. Blue depends on the column and green on the
      // row, so a swapped or flipped picture cannot match.
      uint8_t* p = logo.row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(10 * x);       // blue
      p[1] = static_cast<uint8_t>(100 + y);      // green
      p[2] = 200;                                // red
    }
  auto mask = *MakePicture(3, 2, 24);
  std::fill(mask.pixels.begin(), mask.pixels.end(), 255);
  mask.row(1)[0] = mask.row(1)[1] = mask.row(1)[2] = 0;  // bottom-left pixel black: transparent
  std::vector<uint8_t> masks(4 * 1 * 2, 0xF0);
  const auto pdat = lagtool::WritePdat(lagtool::MakePatternHeader("Mine", "mine", 0, 1, 1, 4), masks);
  tree.files.erase(tree.files.begin());  // the fixture's empty dissNames.tbl
  tree.files.push_back({0, "ZUKLogo.bmp", lagtool::WriteBmp(logo)});
  tree.files.push_back({0, "ZUKLogo_m.bmp", lagtool::WriteBmp(mask)});
  // The fifth name is the first that refers to a file. Its ".bin" ending does not matter, since
  // the pattern is found as "mine.pdat" in kind 4.
  tree.files.push_back({0, "dissNames.tbl", lagtool::WriteDissNames({"a", "b", "c", "d", "mine.bin"})});
  tree.files.push_back({4, "mine.pdat", pdat});
  std::string error;
  ASSERT_TRUE(tools::WriteLooseTree(tree, dir.path() + "/loose", DefaultFormatKeys(), &error)) << error;
  // The tree is read back from disk, so the archive is built from what the loose files hold and
  // not from the tree in memory.
  auto read = tools::ReadLooseTree(dir.path() + "/loose/Top", DefaultFormatKeys(), &error);
  ASSERT_TRUE(read) << error;
  auto archive = tools::BuildArchive(*read, DefaultFormatKeys(), &error);
  ASSERT_TRUE(archive) << error;
  // Gives the archive file a folder to go into; WriteLooseTree made only the loose one.
  mkdir((dir.path() + "/packed").c_str(), 0755);
  ASSERT_TRUE(files::AtomicWriteFile(dir.path() + "/packed/ZUKDatas.pck", *archive));

  const auto splash = ReadSplashBlock(dir.path() + "/packed/ZUKDatas.pck");
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->width, 3);
  EXPECT_EQ(splash->height, 2);
  // 18 colour bytes without row padding, then the mask's width and height as two big-endian 16-bit
  // numbers, then one mask byte a pixel: 28 bytes in all. The zero at mask index 3 is row 1,
  // column 0.
  const std::vector<uint8_t> want = {0,  100, 200, 10, 100, 200, 20, 100, 200,  // top row, B G R
                                     0,  101, 200, 10, 101, 200, 20, 101, 200,
                                     0,  3,   0,   2,                            // mask 3 x 2
                                     255, 255, 255, 0, 255, 255};
  EXPECT_EQ(splash->data, want);

  // The same pattern table from both forms.
  SystemConfig config;
  ZUKFile loose, packed;
  loose.CreateDataFileSystem(dir.path() + "/loose/Top/");
  packed.CreateDataFileSystem(dir.path() + "/packed/Top/");
  ASSERT_TRUE(loose.OpenDataFileSystem(dir.path() + "/loose", config, 0, false));
  ASSERT_TRUE(packed.OpenDataFileSystem(dir.path() + "/packed", config, 0, false));
  // Without this check the comparison below could pass with both sides read from loose files.
  ASSERT_TRUE(packed.archiveMode());
  const auto a = LoadDissolvePatterns(loose, &error);
  ASSERT_TRUE(a) << error;
  const auto b = LoadDissolvePatterns(packed, &error);
  ASSERT_TRUE(b) << error;
  // The four built-in patterns and "mine".
  EXPECT_EQ(a->count(), 5u);
  EXPECT_TRUE(*a == *b);
}

// zukpack's way: the loose files listed by path and packed straight into
// the archive file a piece at a time, then unpacked a piece at a time. The
// archive is byte for byte the one packed in memory, and the unpacked tree
// holds every file as it was: entries over the 1 MiB piece, one that LZSS
// does not make smaller (stored plain), an empty one and small ones.
TEST(GameTree, StreamedPackingAndUnpackingKeepEveryByte) {
  files::PrivateTempFolder dir("zuktree");
  ASSERT_TRUE(dir.ok());
  tools::GameTree tree = testing::FixtureGame();
  tree.files.erase(tree.files.begin());  // the fixture's empty dissNames.tbl
  // Neither size is a multiple of 1 MiB, so the last piece of both files is a partial one.
  std::vector<uint8_t> big(3 * 1024 * 1024 + 77), noise(1536 * 1024 + 5);
  // Dividing by 7 gives runs of equal bytes that compress, and the shifted term changes the
  // pattern every 8192 bytes.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>((i / 7) ^ (i >> 13));
  uint32_t state = 1;
  // A fixed start value makes the noise the same in each run. The unsigned state wraps at 32 bits,
  // and bits 16 to 23 are taken because the low bits of such a generator repeat quickly.
  for (uint8_t& b : noise) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 16);
  tree.files.push_back({1, "big.bin", big});
  tree.files.push_back({1, "noise.bin", noise});
  tree.files.push_back({1, "empty.bin", {}});
  tree.files.push_back({1, "tiny.bin", {1, 2, 3}});
  std::string error;
  ASSERT_TRUE(tools::WriteLooseTree(tree, dir.path() + "/loose", DefaultFormatKeys(), &error)) << error;
  const auto inMemory = tools::ReadLooseTree(dir.path() + "/loose/Top", DefaultFormatKeys(), &error);
  ASSERT_TRUE(inMemory) << error;
  // The last argument asks for paths in place of contents, which the loop below confirms for each
  // file.
  const auto byPath = tools::ReadLooseTree(dir.path() + "/loose/Top", DefaultFormatKeys(), &error, true);
  ASSERT_TRUE(byPath) << error;
  for (const tools::GameFile& f : byPath->files) {
    EXPECT_TRUE(f.data.empty()) << f.name;
    EXPECT_FALSE(f.sourcePath.empty()) << f.name;
  }
  const auto archive = tools::BuildArchive(*inMemory, DefaultFormatKeys(), &error);
  ASSERT_TRUE(archive) << error;
  mkdir((dir.path() + "/packed").c_str(), 0755);
  const std::string path = dir.path() + "/packed/ZUKDatas.pck";
  ASSERT_TRUE(tools::WriteArchiveFile(*byPath, DefaultFormatKeys(), path, &error)) << error;
  // Compares the whole archive, so the packing by pieces must make the same layout and storage
  // choices as the packing in memory.
  EXPECT_EQ(files::ReadWholeFile(path), archive);

  const auto dirEntries = ReadPackDirectory(path, DefaultFormatKeys());
  ASSERT_TRUE(dirEntries);
  // Table 1 holds the entries of kind 1, where the added files went. A set flag marks an entry
  // stored compressed.
  for (const PackDirEntry& e : dirEntries->tables[1].entries) {
    if (e.name == "big.bin") {
      EXPECT_TRUE(e.flags);
    }
    if (e.name == "noise.bin") {
      EXPECT_FALSE(e.flags);
    }
  }

  size_t count = 0;
  ASSERT_TRUE(tools::ExtractArchive(path, dir.path() + "/out", DefaultFormatKeys(), &count, &error)) << error;
  EXPECT_EQ(count, tree.files.size());
  const auto back = tools::ReadLooseTree(dir.path() + "/out/Top", DefaultFormatKeys(), &error);
  ASSERT_TRUE(back) << error;
  // Must stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(back->files.size(), inMemory->files.size());
  for (size_t i = 0; i < back->files.size(); ++i) {
    EXPECT_EQ(back->files[i].name, inMemory->files[i].name);
    EXPECT_TRUE(back->files[i].data == inMemory->files[i].data) << back->files[i].name;
  }
}

TEST(GameTree, UnpackingADamagedEntryFailsAndLeavesNoPartOfIt) {
  files::PrivateTempFolder dir("zuktree");
  ASSERT_TRUE(dir.ok());
  tools::GameTree tree = testing::FixtureGame();
  std::vector<uint8_t> big(300000);
  // Runs of five equal bytes make the entry compress, which the damage below depends on.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i / 5);
  tree.files.push_back({1, "big.bin", big});
  std::string error;
  auto archive = tools::BuildArchive(tree, DefaultFormatKeys(), &error);
  ASSERT_TRUE(archive) << error;
  // The lambda writes the undamaged archive and returns its path, so that the directory can be
  // read for the entry's position and stored size.
  const auto dirEntries = ReadPackDirectory([&] {
    const std::string p = dir.path() + "/whole.pck";
    files::AtomicWriteFile(p, *archive);
    return p;
  }(), DefaultFormatKeys());
  ASSERT_TRUE(dirEntries);
  // Points into dirEntries, which must stay alive and unchanged while the pointer is used.
  const PackDirEntry* e = nullptr;
  for (const PackDirEntry& x : dirEntries->tables[1].entries)
    if (x.name == "big.bin") e = &x;
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->flags);
  // The stream cut short inside the entry: it unpacks to too few bytes.
  std::fill(archive->begin() + e->position + e->storedSize / 2, archive->begin() + e->position + e->storedSize, 0xFF);
  const std::string path = dir.path() + "/cut.pck";
  ASSERT_TRUE(files::AtomicWriteFile(path, *archive));
  EXPECT_FALSE(tools::ExtractArchive(path, dir.path() + "/out", DefaultFormatKeys(), nullptr, &error));
  // The error has to name the entry, so that a user can tell which file is damaged.
  EXPECT_NE(error.find("big.bin"), std::string::npos) << error;
  const auto folder = files::ResolveUnder(dir.path() + "/out/Top", tools::LooseKindFolder(tree.config, 1));
  // If the kind's folder was never made, there is nowhere a partial file could be.
  if (folder) {
    EXPECT_FALSE(files::FindInFolder(*folder, "big.bin")) << "a part of the entry was left";
  }
}

}  // namespace
}  // namespace zuk
