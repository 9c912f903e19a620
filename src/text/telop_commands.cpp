/*
 * Decodes the telop script command and passes it to the player, turning the player's true or false
 * into a script result. Operands are read through the interpreter, because each may be an
 * immediate value or a variable.
 */
#include "text/telop_commands.h"

#include "base/byte_order.h"

namespace zuk {
namespace {

int32_t Handler(ZUKScript&, const uint8_t* cmd, void* context) {
  return static_cast<TelopCommands*>(context)->TelopCommand(cmd);
}

}  // namespace

// The handler gets this object back as its context pointer, so the object must outlive the
// registration.
void TelopCommands::Install() { script_.SetCommandHandler(78, &Handler, this); }

TelopStartValues TelopCommands::StartValues(const uint8_t* cmd) {
  // Byte 0 is the command's length. A command too short to hold byte 18 has no operand marked
  // immediate.
  const uint8_t flags = cmd[0] > 18 ? cmd[18] : 0;
  // Unsigned 16-bit: a variable holding -1 gives 65535, never a negative
  // width or duration.
  auto value = [&](int at, int bit) {
    return static_cast<uint16_t>(script_.CommandOperand16(cmd, at, (flags >> bit) & 1));
  };
  TelopStartValues v;
  v.duration = value(16, 0);
  v.extra = value(14, 1);
  v.x = value(6, 2);
  v.y = value(8, 3);
  v.width = value(10, 4);
  v.height = value(12, 5);
  return v;
}

int32_t TelopCommands::TelopCommand(const uint8_t* cmd) {
  switch (cmd[5]) {
    case 0: {
      const std::string name = script_.ReadInlineText(cmd);
      const PackFileRef ref = cmd[0] >= 24 ? PackFileRef::FromBytes(cmd + 20) : PackFileRef{};
      return player_.StartTelop(ref, name, StartValues(cmd)) ? kScriptGoOn : kScriptError;
    }
    case 1:
      return player_.HaltTelop() ? kScriptGoOn : kScriptError;
    case 2:
      return player_.FinishTelop() ? kScriptGoOn : kScriptError;
    case 3:
      // The variable number takes bytes 6 and 7; a shorter command is ignored without an error.
      if (cmd[0] < 8) return kScriptGoOn;
      return script_.SetScriptVariable(LoadBE16(cmd + 6), player_.running() ? 1 : 0);
    default:
      return kScriptGoOn;
  }
}

}  // namespace zuk
