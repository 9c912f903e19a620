// The main form's side of saving and loading a game: the picture layers'
// scene records go into the saved state and come back from it, and a load
// clears the message window, plays the saved sound channels again and
// rebuilds the picture layers.
#pragma once

#include <string>
#include <vector>

#include "commands/picture_commands.h"
#include "save/scene_keeper.h"

namespace zuk {

class TEngineMainForm;

// The picture records in the saved state: the background and the two
// character layers (file, position, tint, filter, mosaic block, the base
// fill), the cell strips of the two character layers and the layers'
// region mosaics. A name longer than its 31-byte field is not kept (the
// layer comes back empty); its first 31 bytes go to `lostNames` so the load
// can say what it left out. The same for a mosaic's compose-picture name
// longer than 23 bytes (the layer comes back without that mosaic).
void StorePictureScene(const PictureSceneRecords& records, ScenarioState& state);
PictureSceneRecords LoadPictureScene(const ScenarioState& state, std::vector<std::string>* lostNames = nullptr);

class FormSceneKeeper final : public save::SceneKeeper {
 public:
  explicit FormSceneKeeper(TEngineMainForm& form) : form_(form) {}
  void CaptureScene(ScenarioState& live) override;
  void PrepareLoad() override;
  int RestoreScene(const ScenarioState& state) override;
  // The loaded game's backlog starts empty, recording as before.
  void FinishLoad() override;

 private:
  int RestoreSounds();
  int RestorePictures(const PictureSceneRecords& saved, const ScenarioState& state);
  void RestoreAlphaFade(const ScenarioState& state);
  int RestoreMosaics(const PictureSceneRecords& saved);
  TEngineMainForm& form_;
};

}  // namespace zuk
