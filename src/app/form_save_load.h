// The main form's side of saving and loading a game: a load clears the
// message window and plays the saved sound channels again.
#pragma once

#include "save/scene_keeper.h"

namespace zuk {

class TEngineMainForm;

class FormSceneKeeper final : public save::SceneKeeper {
 public:
  explicit FormSceneKeeper(TEngineMainForm& form) : form_(form) {}
  void PrepareLoad() override;
  int RestoreScene(const ScenarioState& state) override;

 private:
  TEngineMainForm& form_;
};

}  // namespace zuk
