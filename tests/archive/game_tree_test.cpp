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
  tree.files.push_back({0, "dissNames.tbl", lagtool::WriteDissNames({"a", "b", "c", "d", "mine.bin"})});
  tree.files.push_back({4, "mine.pdat", pdat});
  std::string error;
  ASSERT_TRUE(tools::WriteLooseTree(tree, dir.path() + "/loose", DefaultFormatKeys(), &error)) << error;
  auto read = tools::ReadLooseTree(dir.path() + "/loose/Top", DefaultFormatKeys(), &error);
  ASSERT_TRUE(read) << error;
  auto archive = tools::BuildArchive(*read, DefaultFormatKeys(), &error);
  ASSERT_TRUE(archive) << error;
  mkdir((dir.path() + "/packed").c_str(), 0755);
  ASSERT_TRUE(files::AtomicWriteFile(dir.path() + "/packed/ZUKDatas.pck", *archive));

  const auto splash = ReadSplashBlock(dir.path() + "/packed/ZUKDatas.pck");
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->width, 3);
  EXPECT_EQ(splash->height, 2);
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
  ASSERT_TRUE(packed.archiveMode());
  const auto a = LoadDissolvePatterns(loose, &error);
  ASSERT_TRUE(a) << error;
  const auto b = LoadDissolvePatterns(packed, &error);
  ASSERT_TRUE(b) << error;
  EXPECT_EQ(a->count(), 5u);
  EXPECT_TRUE(*a == *b);
}

}  // namespace
}  // namespace zuk
