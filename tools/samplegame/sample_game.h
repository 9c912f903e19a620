// A small sample game made from code: a configuration record, menus, the
// message-body script with its close handler, routine handlers and a
// scenario that shows two messages and ends play. The engine's start-up and
// end-to-end tests run it; `zuksample` writes it for people to try.
#pragma once

#include <string>

#include "packtool/game_tree.h"

namespace zuk::tools {

struct SampleGameOptions {
  bool gameMenu = true;
  bool routineHandlers = true;
  bool gameInit = true;
  bool closeHandler = true;
  bool configBin = true;
  int fontCount = 0;            // fonts named in the record, none present
  uint8_t ignoreFontFailure = 0;
  // The scenario waits for the close request instead of ending by itself.
  bool waitForClose = false;
};

GameTree SampleGame(const SampleGameOptions& options = {});

// Writes `root`/Top (loose) or `root`/ZUKDatas.pck (packed). False with a
// reason in *error.
bool WriteSampleGame(const std::string& root, bool packed, const SampleGameOptions& options, std::string* error);

}  // namespace zuk::tools
