// The text of every debug journal ("DebugJournal*.txt") in a game folder,
// one after another, for tests that check the road a run took.
#pragma once

#include <dirent.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace zuk::testing_support {

inline std::string JournalText(const std::string& folder) {
  std::string all;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  while (const dirent* e = dir ? readdir(dir.get()) : nullptr) {
    if (std::string_view(e->d_name).rfind("DebugJournal", 0) != 0) continue;
    std::ifstream in(folder + "/" + e->d_name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    all += s.str();
  }
  return all;
}

}  // namespace zuk::testing_support
