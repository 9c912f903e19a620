// zuksample ROOT [--packed] [--wait] [--pictures] [--messages]: writes the sample game (ROOT/Top or
// ROOT/ZUKDatas.pck), to be run with `zukengine /d ROOT`. With --wait the
// game waits for the window to be closed instead of ending by itself; with
// --pictures it shows a crossfaded picture scene and waits; with --messages
// it types two messages, each waiting for a click, and then waits.
#include <cstdio>
#include <string>

#include "samplegame/sample_game.h"

int main(int argc, char** argv) {
  bool packed = false;
  zuk::tools::SampleGameOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--packed") packed = true;
    else if (flag == "--wait") options.waitForClose = true;
    else if (flag == "--pictures") options.pictureScene = true;
    else if (flag == "--messages") options.messageScene = true;
    else argc = 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: zuksample ROOT [--packed] [--wait] [--pictures] [--messages]\n");
    return 2;
  }
  std::string error;
  if (!zuk::tools::WriteSampleGame(argv[1], packed, options, &error)) {
    std::fprintf(stderr, "zuksample: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
