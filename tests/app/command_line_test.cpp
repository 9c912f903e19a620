#include "app/command_line.h"

#include <gtest/gtest.h>

namespace zuk {
namespace {

TEST(CommandLine, FolderAndSwitches) {
  struct Case {
    std::vector<std::string> params;
    std::string folder;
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
    for (const auto& p : c.params) shown += p + " ";
    const CommandLine cl = ParseCommandLine(c.params);
    EXPECT_EQ(cl.dataFolder, c.folder) << shown;
    EXPECT_EQ(cl.archiveSwitch, c.g) << shown;
    EXPECT_EQ(cl.journalSwitch, c.j) << shown;
    EXPECT_EQ(cl.materialCheck, c.material) << shown;
    EXPECT_EQ(cl.materialForced, c.forced) << shown;
  }
}

}  // namespace
}  // namespace zuk
