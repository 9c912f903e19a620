// zukdemo ROOT [--packed]: writes the demo game (ROOT/Top, or ROOT/ZUKDatas.pck
// with --packed), to be played with `zukengine /d ROOT`.
#include <cstdio>
#include <string>

#include "demo/demo_game.h"

int main(int argc, char** argv) {
  bool packed = false;
  bool usage = argc < 2;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--packed") packed = true;
    else usage = true;
  }
  if (usage) {
    std::fprintf(stderr, "usage: zukdemo ROOT [--packed]\n");
    return 2;
  }
  std::string error;
  if (!zuk::tools::WriteDemoGame(argv[1], packed, &error)) {
    std::fprintf(stderr, "zukdemo: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
