/*
 * Checks command-line handling with tables of inputs and expected results, each test looping over
 * its rows. ParseCommandLine and CheckCommandLine take the same parameter list: the first fills in
 * the fields and passes over words it does not know, the second returns the help flag and an error
 * text about them. ResolveFolder and GameFolderProblem cover the data folder that was named, the
 * first with paths given as text, the second with real folders built under a private temporary
 * one.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"

namespace zuk {
namespace {

TEST(CommandLine, FolderAndSwitches) {
  struct Case {
    std::vector<std::string> params;
    std::string folder;
    // "/M" sets only material, while "/MF" sets both flags by itself: the row {"/d", "g", "/mf"}
    // expects true, true. Switches match in either case but only as whole words, so "/Jx" sets
    // nothing.
    bool g, j, material, forced;
  } cases[] = {
      {{}, "", false, false, false, false},
      {{"/J"}, "", false, true, false, false},
      {{"/j", "/g"}, "", true, true, false, false},
      {{"/d", "game"}, "game", false, false, false, false},
      {{"/D", "game", "/J"}, "game", false, true, false, false},
      {{"/d", "game", "-J"}, "game", false, false, false, false},     // a minus is no switch
      {{"/d", "a", "/d", "b"}, "b", false, false, false, false},      // a later /d wins
      {{"/J", "/d"}, "", false, true, false, false},                  // /d as the last parameter is ignored
      {{"/d"}, "", false, false, false, false},                       // one parameter: no folder, no switch "d"
      {{"/MF", "/M"}, "", false, false, true, true},
      {{"/m"}, "", false, false, true, false},
      {{"/d", "g", "/mf"}, "g", false, false, true, true},
      {{"/Jx", "/GG"}, "", false, false, false, false},
      {{"/d", "/J"}, "/J", false, false, false, false},               // the folder itself is not looked up as a switch
  };
  for (const auto& c : cases) {
    std::string shown;
    // The joined parameters label a failure, as the row's index is not printed: {"/d", "a"} shows
    // as "/d a ".
    for (const auto& p : c.params) shown += p + " ";
    const CommandLine cl = ParseCommandLine(c.params);
    EXPECT_EQ(cl.dataFolder, c.folder) << shown;
    EXPECT_EQ(cl.archiveSwitch, c.g) << shown;
    EXPECT_EQ(cl.journalSwitch, c.j) << shown;
    EXPECT_EQ(cl.materialCheck, c.material) << shown;
    EXPECT_EQ(cl.materialForced, c.forced) << shown;
  }
}

TEST(CommandLine, CheckNamesWhatTheEngineDoesNotKnow) {
  struct Case {
    std::vector<std::string> params;
    bool help;
    std::string error;  // a part of the message; empty: none
  } cases[] = {
      {{}, false, ""},
      {{"/d", "game", "/J", "/mf", "/G", "/M"}, false, ""},
      {{"/d", "/J"}, false, ""},  // the folder after /d is never a switch
      {{"--help"}, true, ""},
      {{"/d", "game", "-h"}, true, ""},
      {{"/X"}, false, "unknown switch \"/X\""},
      {{"/d", "game", "-J"}, false, "unknown switch \"-J\""},
      {{"--verbose"}, false, "\"--verbose\""},
      {{"game"}, false, "unexpected parameter \"game\""},
      {{"/J", "/d"}, false, "\"/d\" needs a folder"},
      {{"/X", "--help"}, true, "unknown switch"},  // help wins in the program
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& p : c.params) shown += p + " ";
    const CommandLineCheck check = CheckCommandLine(c.params);
    EXPECT_EQ(check.help, c.help) << shown;
    // An empty text is found in any string, so find() would pass whatever the message was; rows
    // without an error need the exact comparison.
    if (c.error.empty()) EXPECT_EQ(check.error, "") << shown;
    else EXPECT_NE(check.error.find(c.error), std::string::npos) << shown << ": " << check.error;
  }
}

// Slashes at the end of either part are not doubled, and an absolute folder ignores the start
// folder. An empty folder stays empty, so "none given" is still distinct from ".".
TEST(CommandLine, RelativeFolderIsResolvedAgainstTheStartFolder) {
  struct Case {
    const char* folder;
    const char* cwd;
    const char* want;
  } cases[] = {
      {"game", "/home/p", "/home/p/game"},
      {"./game/", "/home/p/", "/home/p/game"},
      {"a/b", "/", "/a/b"},
      {".", "/home/p", "/home/p"},
      {"/abs/game", "/home/p", "/abs/game"},
      {"", "/home/p", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveFolder(c.folder, c.cwd), c.want) << c.folder;
}

TEST(CommandLine, GameFolderProblemNamesTheFolderAndWhatWasLookedFor) {
  files::PrivateTempFolder tmp("zukcl");
  const std::string root = tmp.path();
  // With an empty root the paths below would become "/empty", "/top" and so on, at the top of the
  // real file system.
  ASSERT_FALSE(root.empty());
  const std::string empty = root + "/empty", topOnly = root + "/toponly", loose = root + "/loose",
                    packed = root + "/packed";
  // mkdir makes one level at a time, so each parent stands before its child in this list.
  for (const std::string& d : {empty, topOnly, topOnly + "/Top", loose, loose + "/top", packed})
    ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
  const uint8_t byte = 0;
  // One zero byte is no valid configuration or archive, yet both folders are expected to pass: the
  // names decide here, not the contents.
  ASSERT_TRUE(files::AtomicWriteFile(loose + "/top/config.BIN", {&byte, 1}));
  ASSERT_TRUE(files::AtomicWriteFile(packed + "/zukdatas.pck", {&byte, 1}));
  struct Case {
    std::string folder;
    std::string want;  // a part of the message; empty: no problem
  } cases[] = {
      {root + "/missing", "there is no folder \"" + root + "/missing\""},
      {empty, "\"" + empty + "\" holds no game: neither \"ZUKDatas.pck\" nor a \"Top\" folder"},
      {topOnly, "\"Top\" folder without \"Config.bin\""},
      {loose, ""},   // names in any case, as the data files are looked up
      {packed, ""},
  };
  for (const auto& c : cases) {
    const std::string got = GameFolderProblem(c.folder);
    if (c.want.empty()) EXPECT_EQ(got, "") << c.folder;
    else EXPECT_NE(got.find(c.want), std::string::npos) << c.folder << ": " << got;
  }
}

}  // namespace
}  // namespace zuk
