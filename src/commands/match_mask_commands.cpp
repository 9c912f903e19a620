/*
 * Decodes opcode 146 and applies it to the mask table owned by the command object. Install
 * registers a static handler with the object's address as context, so the object must outlive its
 * use by the script. Byte 5 selects the operation, and byte 6 carries the mask kind and the
 * immediate flags. Bad kinds, a full table and failed string operands end in the script error
 * code, while unknown ids and unknown operations are passed over quietly.
 */
#include "commands/match_mask_commands.h"

#include <string>

#include "base/byte_order.h"

namespace zuk {
namespace {

int32_t Handler(ZUKScript&, const uint8_t* cmd, void* context) {
  return static_cast<MatchMaskCommands*>(context)->MatchMaskCommand(cmd);
}

// The raw 16-bit word at `offset` (a variable or string number); 0 past the
// command's length.
uint16_t Word(const uint8_t* cmd, int offset) { return offset + 2 <= cmd[0] ? LoadBE16(cmd + offset) : 0; }

}  // namespace

void MatchMaskCommands::Install() { script_.SetCommandHandler(146, &Handler, this); }

int32_t MatchMaskCommands::MatchMaskCommand(const uint8_t* cmd) {
  const uint8_t sub = cmd[5];
  const uint8_t flags = cmd[6];
  const int kind = flags >> 4;
  auto value = [&](int offset, int bit) { return script_.CommandOperand16(cmd, offset, (flags >> bit) & 1); };
  // The texts of sub-ops 0 and 10 are read before anything else, so that an
  // inline text is stepped past whatever the command then does.
  std::string text;
  if (sub == 0 || sub == 10) {
    // Only an error raised by this read aborts the command; one that was already pending does not.
    const int32_t before = script_.waitState();
    // The same word is passed both as the string number and as the inline length; the flags say
    // which applies.
    text = script_.GetStringOperand(Word(cmd, 10), (flags & 8) != 0, Word(cmd, 10), (flags & 4) != 0);
    if (script_.waitState() == kScriptError && before != kScriptError) return kScriptError;
  }
  if (kind != 0) {
    script_.ShowScriptError(kMsgMatchBadKind);
    return kScriptError;
  }
  switch (sub) {
    case 0: {
      // An empty or overlong text comes back as kIgnored, which the script sees as success.
      const auto r = table_.RegisterMatchMask(static_cast<int16_t>(value(8, 0)), text);
      if (r == MatchMaskTable::Registered::kFull) {
        script_.ShowScriptError(kMsgMatchTableFull);
        return kScriptError;
      }
      return 0;
    }
    case 1:
      table_.DeleteAllMatchMasks();
      return 0;
    case 2:
      table_.DeleteMatchMask(static_cast<int16_t>(value(8, 0)));
      return 0;
    case 3:
    case 4:
      table_.matching = sub == 3;
      return 0;
    case 5:
      // The result is kept as one byte, so 256 is stored as 0. The default result of sub-op 8
      // keeps its full width.
      if (MatchMask* m = table_.Find(static_cast<int16_t>(value(8, 0)))) m->result = static_cast<uint8_t>(value(10, 1));
      return 0;
    case 6: {
      value(8, 0);  // read, not used
      const uint8_t result = static_cast<uint8_t>(value(10, 1));
      for (MatchMask& m : table_.masks)
        if (m.inUse()) m.result = result;
      return 0;
    }
    case 7:
      script_.SetScriptVariable(Word(cmd, 8), table_.lastMatch);
      return 0;
    case 8:
      table_.defaultResult = value(8, 0);
      return 0;
    case 9: {
      const MatchMask* m = table_.Find(static_cast<int16_t>(value(8, 0)));
      const int n = script_.SelectStringVariable(Word(cmd, 10), (flags & 8) != 0, false);
      if (n < 0) return kScriptError;
      // An id that is not registered stores an empty string.
      script_.SetStringVariable(n, m ? m->view() : std::string_view{});
      return 0;
    }
    case 10:
      // The test also updates the last match, which sub-op 7 then reports.
      script_.SetScriptVariable(Word(cmd, 8), table_.TestMatchMasks(0, text));
      return 0;
    case 11:
      // Only bit 1 changes, for example state 3 to 1, so the mask stays registered. The order list
      // needs no rebuild because the test checks the enabled bit itself.
      if (MatchMask* m = table_.Find(static_cast<int16_t>(value(8, 0)))) {
        if (value(10, 1) != 0)
          m->state |= 2;
        else
          m->state &= static_cast<uint8_t>(~2);
      }
      return 0;
    case 12: {
      const MatchMask* m = table_.Find(static_cast<int16_t>(value(8, 0)));
      script_.SetScriptVariable(Word(cmd, 10), m ? (m->enabled() ? 1 : 0) : kMatchMaskUnknown);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace zuk
