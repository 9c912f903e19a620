// The save slots as the interpreter sees them, answered by the save data.
#pragma once

#include <cstdint>
#include <string>

namespace zuk {

class SaveSlotHost {
 public:
  virtual ~SaveSlotHost() = default;
  virtual bool SlotsReady() = 0;
  // Saves slot 0 after a script error.
  virtual void SaveErrorSlot() = 0;
  virtual std::string SlotText(int32_t slot) = 0;
  virtual int32_t SlotCount() = 0;
};

}  // namespace zuk
