// The sample game with its picture scene as the first scenario: GameInit
// calls "Scene" (the scene's own script), so the buffers that the first
// scenario call makes from the game's data are there when the scene runs.
// Data files of the kind "folder7" names ("alpha") are added by the test.
#pragma once

#include "archive/zuk_file.h"
#include "packtool/game_tree.h"
#include "samplegame/sample_game.h"
#include "scriptasm/script_assembler.h"

namespace zuk::test_support {

inline tools::GameTree SceneFirstSampleGame() {
  tools::SampleGameOptions options;
  options.pictureScene = true;
  options.configFields = {{"folder7", "alpha"}};
  tools::GameTree tree = tools::SampleGame(options);
  for (tools::GameFile& f : tree.files)
    if (f.name == "GameInit.bsd") f.name = "Scene.bsd";
  scriptasm::ScriptAssembler init;
  init.CallScript("Scene");
  tree.files.push_back({kKindScript, "GameInit.bsd", init.Finish(), tools::EntryStorage::kAuto});
  return tree;
}

}  // namespace zuk::test_support
