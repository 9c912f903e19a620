// zukdemo ROOT [--packed]: writes the demo game (ROOT/Top, or ROOT/ZUKDatas.pck
// with --packed), to be played with `zukengine /d ROOT`.
#include <cstdio>
#include <string>

#include "cli/tool_args.h"
#include "demo/demo_game.h"

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: zukdemo ROOT [--packed]\n";
  if (zuk::tools::WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  bool packed = false;
  // A root that looks like a switch is a mistake, not a folder to make.
  bool usage = argc < 2 || argv[1][0] == '-';
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--packed") packed = true;
    else usage = true;
  }
  if (usage) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string error;
  if (!zuk::tools::WriteDemoGame(argv[1], packed, &error)) {
    std::fprintf(stderr, "zukdemo: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
