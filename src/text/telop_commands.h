// The script commands of the telop strip (opcode 78): sub-op 0 starts a
// strip from a ".tsf" file, 1 halts it where it is, 2 moves it to its end
// and stops it, 3 writes into a variable whether one runs. Other sub-ops do
// nothing. A failure of the player is result 3; the player has already
// shown any message.
#pragma once

#include <cstdint>

#include "script/zuk_script.h"
#include "text/telop_player.h"

namespace zuk {

class TelopCommands {
 public:
  TelopCommands(ZUKScript& script, TelopPlayer& player) : script_(script), player_(player) {}
  TelopCommands(const TelopCommands&) = delete;
  TelopCommands& operator=(const TelopCommands&) = delete;

  // Installs the handler of opcode 78.
  void Install();

  // The handler (the whole command, the instruction pointer past it).
  int32_t TelopCommand(const uint8_t* cmd);

  // The six values of a start: value operands at 16, 14, 6, 8, 10 and 12,
  // immediate by bits 0 to 5 of byte 18, each taken modulo 65536.
  TelopStartValues StartValues(const uint8_t* cmd);

 private:
  ZUKScript& script_;
  TelopPlayer& player_;
};

}  // namespace zuk
