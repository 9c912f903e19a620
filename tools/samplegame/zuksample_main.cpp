// zuksample ROOT [--packed]: writes the sample game (ROOT/Top or
// ROOT/ZUKDatas.pck), to be run with `zukengine /d ROOT`.
#include <cstdio>
#include <string>

#include "samplegame/sample_game.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--packed")) {
    std::fprintf(stderr, "usage: zuksample ROOT [--packed]\n");
    return 2;
  }
  std::string error;
  if (!zuk::tools::WriteSampleGame(argv[1], argc == 3, {}, &error)) {
    std::fprintf(stderr, "zuksample: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
