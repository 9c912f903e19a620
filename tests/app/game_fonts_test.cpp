/*
 * Checks how GameFonts registers a game's fonts and takes them away again, on a fake font registry
 * with recorded dialogs. Open builds a small game, either packed or as loose files, and opens it
 * through files_, which also gives the configuration that InstallGameFonts reads. Fonts marked for
 * extraction are unpacked to a temporary folder, and the others are used from Ex_data. The last
 * test leaves such a folder behind with a child process and checks that the next start clears only
 * that one.
 */
#include "app/game_fonts.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "packtool/config_writer.h"
#include "packtool/game_tree.h"
#include "platform/files.h"

namespace zuk {
namespace {

// A loose game whose Ex_data holds two fonts and whose archive form also
// carries a third one to extract.
class GameFontsTest : public ::testing::Test {
 protected:
  // Each pair is a font name and whether it is to be extracted. A test must call this before it
  // installs fonts, as config_ is all zero until the game has been opened.
  void Open(const std::vector<std::pair<std::string, bool>>& fonts, bool packed) {
    tools::GameTree tree;
    tree.config = tools::NewSystemConfig();
    std::string error;
    tools::SetConfigField(tree.config, "short_name", "fontgame", &error);
    uint8_t mask = 0;
    for (size_t i = 0; i < fonts.size(); ++i) {
      tools::SetConfigField(tree.config, "font" + std::to_string(i), fonts[i].first, &error);
      // Bit i belongs to font i: for {a.ttf, false}, {b.ttf, true} only bit 1 is set and the mask
      // is 2.
      if (fonts[i].second) mask |= static_cast<uint8_t>(1u << i);
    }
    tree.config.fontExtractBits = mask;
    // These three files go into the game whatever the configuration names, so a name such as
    // "zz.ttf" is configured but has no data.
    for (const char* name : {"a.ttf", "b.ttf", "c.ttf"})
      tree.files.push_back({8, name, {1, 2, 3}, tools::EntryStorage::kPlain});
    root_ = dir_.path() + (packed ? "/packed" : "/loose");
    if (packed) {
      mkdir(root_.c_str(), 0755);
      auto archive = tools::BuildArchive(tree, DefaultFormatKeys(), &error);
      ASSERT_TRUE(archive) << error;
      ASSERT_TRUE(files::AtomicWriteFile(root_ + "/ZUKDatas.pck", *archive));
      // Fonts not marked for extraction come from Ex_data beside the game.
      mkdir((root_ + "/Ex_data").c_str(), 0755);
      ASSERT_TRUE(files::AtomicWriteFile(root_ + "/Ex_data/a.ttf", std::vector<uint8_t>{1, 2, 3}));
    } else {
      ASSERT_TRUE(tools::WriteLooseTree(tree, root_, DefaultFormatKeys(), &error)) << error;
    }
    files_.CreateDataFileSystem(root_ + "/Top/");
    ASSERT_TRUE(files_.OpenDataFileSystem(root_, config_, 0, false));
  }

  files::PrivateTempFolder dir_{"zukfonts"};
  std::string root_;
  ZUKFile files_;
  SystemConfig config_{};
  platform::FakeFontRegistry registry_;
  platform::RecordingDialogs dialogs_;
};

TEST_F(GameFontsTest, FontsComeFromExDataOrTheTemporaryFolder) {
  Open({{"a.ttf", false}, {"b.ttf", true}}, true);
  GameFonts fonts(files_, registry_, dialogs_);
  ASSERT_TRUE(fonts.InstallGameFonts(config_));
  const std::string temp = files_.GetKindFolder(kKindExtract);
  ASSERT_FALSE(temp.empty());
  // The registry keeps the order of the configuration. The folder text already ends in a slash, so
  // the name is simply appended.
  EXPECT_EQ(registry_.registered(), (std::vector<std::string>{root_ + "/Ex_data/a.ttf", temp + "b.ttf"}));
  EXPECT_TRUE(files::IsRegularFile(temp + "b.ttf"));
  fonts.RemoveGameFonts();
  EXPECT_TRUE(registry_.registered().empty());
  EXPECT_FALSE(files::IsDirectory(temp));
}

TEST_F(GameFontsTest, AFailedThirdFontRemovesTheFirstTwo) {
  Open({{"a.ttf", false}, {"b.ttf", false}, {"c.ttf", false}}, false);
  registry_.FailOn(root_ + "/Ex_data/c.ttf");
  GameFonts fonts(files_, registry_, dialogs_);
  EXPECT_FALSE(fonts.InstallGameFonts(config_));
  EXPECT_TRUE(registry_.registered().empty());
  const auto& log = registry_.log();
  // An empty registry alone would also fit fonts that were never added; two "remove " entries show
  // that the first two were registered and then taken back. rfind with position 0 tests only the
  // start of the text.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("remove ", 0) == 0; }), 2);
  EXPECT_TRUE(dialogs_.shown().empty());  // start-up decides on the message
}

// A font missing from the data shows its own message here, whereas one that the registry refuses
// leaves the message to the caller.
TEST_F(GameFontsTest, AMissingDataFileShowsItsMessage) {
  Open({{"zz.ttf", true}}, true);
  GameFonts fonts(files_, registry_, dialogs_);
  EXPECT_FALSE(fonts.InstallGameFonts(config_));
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].text, "\x8F\x64\x97\x76\x83\x66\x81\x5B\x83\x5E\x82\xCC\x8F\x89\x8A\xFA\x89\xBB\x82"
                                      "\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42");
}

TEST_F(GameFontsTest, NamesNeverLeaveTheirFolder) {
  Open({{"..\\..\\etc\\fonts.conf", false}}, false);
  GameFonts fonts(files_, registry_, dialogs_);
  EXPECT_FALSE(fonts.InstallGameFonts(config_));
  // Not even a failed attempt is logged: the name is refused before the registry is asked.
  EXPECT_TRUE(registry_.log().empty());
}

TEST_F(GameFontsTest, FontsLeftByACrashedRunAreRemovedAtTheNextStart) {
  // The system's temporary folder is a private one here, so that what is
  // in it can be listed.
  files::PrivateTempFolder tmp("zukfonttmp");
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  // Set before the fork, so that the child and this process extract into the same folder.
  setenv("TMPDIR", tmp.path().c_str(), 1);
  auto entries = [&] {
    std::vector<std::string> names;
    if (DIR* d = opendir(tmp.path().c_str())) {
      while (const dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  };
  Open({{"b.ttf", true}}, true);
  // A run that extracts its font and dies without tidying up.
  const pid_t child = fork();
  if (child == 0) {
    GameFonts fonts(files_, registry_, dialogs_);
    // _exit runs no destructors, so the extracted font stays on disk as after a crash, and the
    // child does not delete the fixture's folder that the parent still needs.
    _exit(fonts.InstallGameFonts(config_) ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A status of 0 means a normal exit with code 0, so the font was installed and the child was not
  // ended by a signal.
  ASSERT_EQ(status, 0);
  const std::vector<std::string> left = entries();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(files::IsRegularFile(tmp.path() + "/" + left[0] + "/b.ttf"));
  // Another game's folder and a running run's folder stay.
  files::PrivateTempFolder other("othergame_EXs");
  ZUKFile running;
  running.CreateDataFileSystem(root_ + "/Top/");
  SystemConfig runningConfig{};
  ASSERT_TRUE(running.OpenDataFileSystem(root_, runningConfig, 0, false));
  GameFonts runningFonts(running, registry_, dialogs_);
  ASSERT_TRUE(runningFonts.InstallGameFonts(runningConfig));
  const std::string runningFolder = running.GetKindFolder(kKindExtract);

  GameFonts fonts(files_, registry_, dialogs_);
  fonts.ClearLeftoverTempFolders();
  EXPECT_FALSE(files::IsDirectory(tmp.path() + "/" + left[0]));
  EXPECT_TRUE(files::IsDirectory(other.path()));
  EXPECT_TRUE(files::IsRegularFile(runningFolder + "b.ttf"));
  // Three folders stood here before the clearing: the dead child's, the other game's and the
  // running one's. Only the first may go.
  EXPECT_EQ(entries().size(), 2u);
  runningFonts.RemoveGameFonts();
  if (before) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
}

}  // namespace
}  // namespace zuk
