// The script's commands on the play-time clock and the slot summaries:
// opcode 132 with byte 5 = 140 (a slot's save date into six variables), 141
// (the slot text of the live state), 142 and 143 (nothing), 146 (play time
// into a variable) and 147 (reset, remember or restore the clock), and
// opcode 134 (a slot's eight values into variables, or the live state's
// values from operands). Other sub-operations of opcode 132 go on unchanged.
#pragma once

#include <cstdint>

#include "save/save_data.h"
#include "script/zuk_script.h"

namespace zuk::save {

class SaveCommands {
 public:
  SaveCommands(ZUKScript& script, SaveData& saves) : script_(script), saves_(saves) {}
  // Installs the handlers of opcodes 132 and 134.
  void Install();

  int32_t SlotCommand(const uint8_t* cmd);
  int32_t SlotValuesCommand(const uint8_t* cmd);

 private:
  int32_t PlayTimeClockCommand(const uint8_t* cmd);
  int32_t UpdatePlayTimeCommand(const uint8_t* cmd);
  int32_t GetSlotSummaryCommand(const uint8_t* cmd);
  int32_t StoreScenarioTextCommand(const uint8_t* cmd);
  int32_t Error(const char* text);

  ZUKScript& script_;
  SaveData& saves_;
};

}  // namespace zuk::save
