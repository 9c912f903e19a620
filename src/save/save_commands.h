// The script's save-data commands: opcode 132 with byte 5 = 135 (load a
// slot), 136 (save a slot), 137 (end the game), 138 (clear the variables),
// 139 (a common-data integer), 144 and 145 (take or drop the in-memory
// save), 140 (a slot's save date into six variables), 141
// (the slot text of the live state), 142 and 143 (nothing), 146 (play time
// into a variable) and 147 (reset, remember or restore the clock), and
// opcode 134 (a slot's eight values into variables, or the live state's
// values from operands), and opcode 133 (the used-slot bits into a
// variable). Other sub-operations of opcode 132 go on unchanged.
#pragma once

#include <cstdint>

#include "save/save_data.h"
#include "script/zuk_script.h"

namespace zuk::save {

class SaveCommands {
 public:
  SaveCommands(ZUKScript& script, SaveData& saves) : script_(script), saves_(saves) {}
  // Installs the handlers of opcodes 132, 133 and 134.
  void Install();

  int32_t SlotCommand(const uint8_t* cmd);
  int32_t SlotValuesCommand(const uint8_t* cmd);
  int32_t UsedSlotsCommand(const uint8_t* cmd);
  // Saves slot n (-1: the in-memory save); a failure gives its box. 0.
  int32_t SaveSlotCommand(int slot);

 private:
  int32_t LoadSlotCommand(const uint8_t* cmd);
  int32_t AccessCommonData(const uint8_t* cmd);
  void ClearScriptVariables(bool alsoLocals);
  int32_t PlayTimeClockCommand(const uint8_t* cmd);
  int32_t UpdatePlayTimeCommand(const uint8_t* cmd);
  int32_t GetSlotSummaryCommand(const uint8_t* cmd);
  int32_t StoreScenarioTextCommand(const uint8_t* cmd);
  int32_t Error(const char* text);

  ZUKScript& script_;
  SaveData& saves_;
};

}  // namespace zuk::save
