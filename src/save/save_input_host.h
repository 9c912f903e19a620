// What the main form's input handlers ask of the save code: the player's
// input may drop the in-memory save (when the script asked for it).
// save::SaveData answers it.
#pragma once

namespace zuk::save {

class SaveInputHost {
 public:
  virtual ~SaveInputHost() = default;
  virtual void DiscardMemorySaveOnInput() = 0;
};

}  // namespace zuk::save
