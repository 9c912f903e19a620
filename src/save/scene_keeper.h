// What a save and a load need of the parts of the engine that keep scene
// state outside the interpreter (pictures, sounds, the message window): the
// main form implements it.
#pragma once

#include "script/scenario_state.h"

namespace zuk::save {

class SceneKeeper {
 public:
  virtual ~SceneKeeper() = default;
  // Writes the scene records kept elsewhere into the live state, before a
  // save copies it.
  virtual void CaptureScene(ScenarioState& live) = 0;
  // A slot was accepted and its script reloaded: clears the message window
  // and the layout objects before the scene is rebuilt.
  virtual void PrepareLoad() = 0;
  // Replays the loaded state's scene: 0, -2 a sound failed, -3 a picture
  // failed, -1 another record was broken.
  virtual int RestoreScene(const ScenarioState& state) = 0;
  // After the restore: the backlog starts again.
  virtual void FinishLoad() = 0;
};

// Save data with no keeper attached (save tests, before the owner attaches
// its own): no scene is kept outside the interpreter, so a save captures
// nothing more and a load rebuilds only the script.
class NoSceneKeeper final : public SceneKeeper {
 public:
  void CaptureScene(ScenarioState&) override {}
  void PrepareLoad() override {}
  int RestoreScene(const ScenarioState&) override { return 0; }
  void FinishLoad() override {}
};

}  // namespace zuk::save
