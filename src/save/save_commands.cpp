/*
 * Carries out the script commands that save, load and query save data. Install ties three opcodes
 * to their handlers, and SlotCommand branches further on byte 5. The handlers decode operands from
 * the raw command bytes, with flag bits in bytes 6 and 7 telling how to read them, and pass the
 * work to SaveData or the interpreter. A failed save or a common-data index out of range shows a
 * message but still returns 0, while other refused operands return kCommandError.
 */
#include "save/save_commands.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "base/byte_order.h"
#include "save/save_messages.h"

namespace zuk::save {

namespace {

constexpr int32_t kCommandError = 3;
// The code buffer is padded, so an operand below this offset can be read
// whatever the command's length.
constexpr size_t kInlineTextAt = 8;
// A slot number that SaveSlot refuses as it refuses every number outside
// the player slots.
constexpr int kNoSlot = kPlayerSlotLimit;

}  // namespace

// The interpreter gets a plain pointer to this object, so the object must stay alive and in place
// for as long as these handlers can be called.
void SaveCommands::Install() {
  script_.SetCommandHandler(
      132, [](ZUKScript&, const uint8_t* cmd, void* self) { return static_cast<SaveCommands*>(self)->SlotCommand(cmd); },
      this);
  script_.SetCommandHandler(
      133, [](ZUKScript&, const uint8_t* cmd, void* self) { return static_cast<SaveCommands*>(self)->UsedSlotsCommand(cmd); },
      this);
  script_.SetCommandHandler(
      134,
      [](ZUKScript&, const uint8_t* cmd, void* self) { return static_cast<SaveCommands*>(self)->SlotValuesCommand(cmd); },
      this);
}

int32_t SaveCommands::Error(const char* text) {
  script_.ShowScriptError(text);
  return kCommandError;
}

int32_t SaveCommands::SlotCommand(const uint8_t* cmd) {
  switch (cmd[5]) {
    case 135: return LoadSlotCommand(cmd);
    case 136: {
      // An operand of -1 names no slot: it is refused, not taken as the
      // in-memory save.
      const int slot = script_.Value16(cmd + 10, cmd[6] & 1);
      return SaveSlotCommand(slot < 0 ? kNoSlot : slot);
    }
    case 137: return kScriptEndPlay;
    case 138: ClearScriptVariables(true); return 0;
    case 139: return AccessCommonData(cmd);
    case 144: return SaveSlotCommand(-1);
    // The next slot save then captures the live state instead of writing the held copy.
    case 145: script_.params().memorySaveHeld = 0; return 0;
    case 140: return GetSlotSummaryCommand(cmd);
    case 141: return StoreScenarioTextCommand(cmd);
    case 146: return UpdatePlayTimeCommand(cmd);
    case 147: return PlayTimeClockCommand(cmd);
    default: return 0;  // 142, 143 do nothing; the others are not handled here
  }
}

int32_t SaveCommands::SaveSlotCommand(int slot) {
  script_.scenario().clearedBySave = 0;
  if (!saves_.SaveSlot(slot, false)) script_.ShowScriptError(kMsgSaveFailed);
  return 0;
}

int32_t SaveCommands::LoadSlotCommand(const uint8_t* cmd) {
  const int slot = script_.Value16(cmd + 10, cmd[6] & 1);
  std::optional<std::string> text;
  if (cmd[7] != 0) {
    // The System script's name follows the command; the read position
    // moves past it whatever the load does.
    ScriptContext* ctx = script_.currentContext();
    const uint32_t at = ctx->ip;
    // Testing the position first keeps the subtraction from wrapping. With a code size of 100, a
    // position of 90 and a 12-byte name, 10 bytes remain and the command is refused with the
    // position unmoved.
    if (at > ctx->codeSize || ctx->codeSize - at < cmd[7]) return Error(kMsgBadOperation);
    ctx->ip = at + cmd[7];
    const char* p = reinterpret_cast<const char*>(ctx->code + at);
    text.emplace(p, strnlen(p, cmd[7]));
  }
  PackFileRef ref{};
  std::memcpy(ref.bytes.data(), cmd + 12, 4);
  return saves_.LoadSlot(slot, ref, text);
}

int32_t SaveCommands::AccessCommonData(const uint8_t* cmd) {
  // The unsigned cast lets one comparison refuse negative numbers too: -1 becomes 4294967295.
  const uint32_t index = static_cast<uint32_t>(script_.Value16(cmd + 10, cmd[6] & 1));
  if (index > 63) {
    script_.ShowScriptError(kMsgCommonDataRange);
    return 0;
  }
  const int i = static_cast<int>(index);
  // Bit 0 of byte 7 picks writing; otherwise the value is read. The variable reference for a
  // written value is in bytes 12 and 13, but the destination of a read is in bytes 14 and 15.
  if (cmd[7] & 1) {
    const int32_t value = cmd[6] & 2 ? static_cast<int32_t>(LoadBE32(cmd + 12)) : script_.GetVariable(LoadBE16(cmd + 12));
    return saves_.WriteCommonData(i, value) ? 0 : kCommandError;
  }
  const auto value = saves_.ReadCommonData(i);
  if (!value) return kCommandError;
  // The destination is a 32-bit field whose low half is the reference.
  script_.SetScriptVariable(static_cast<uint16_t>(LoadBE32(cmd + 12)), *value);
  return 0;
}

void SaveCommands::ClearScriptVariables(bool alsoLocals) {
  std::fill_n(script_.globals(), kGlobalCount, 0);
  if (alsoLocals) std::fill_n(script_.currentContext()->locals, kLocalCount, 0);
}

int32_t SaveCommands::UsedSlotsCommand(const uint8_t* cmd) {
  // A failed open is stored as 0, so the script sees no used slot. OpenSaveData also refreshes the
  // slot tables and may create or convert the file.
  const int32_t used = saves_.OpenSaveData();
  return script_.SetScriptVariable(LoadBE16(cmd + 6), used == -1 ? 0 : used);
}

int32_t SaveCommands::PlayTimeClockCommand(const uint8_t* cmd) {
  PlayTimeClock& clock = saves_.clock();
  switch (cmd[7]) {
    case 0: clock.Reset(script_.hosts().system->NowMs()); return 0;
    case 1: clock.Remember(); return 0;
    case 2: clock.Restore(); return 0;
    default: return Error(kMsgBadOperation);
  }
}

int32_t SaveCommands::UpdatePlayTimeCommand(const uint8_t* cmd) {
  // Cutting to 16 signed bits makes 0xFFFF the -1 that asks for the running clock instead of a
  // slot.
  const int slot = static_cast<int16_t>(script_.Value16(cmd + 8, cmd[6] & 1));
  const uint16_t variable = LoadBE16(cmd + 10);
  if (slot == -1) {
    PlayTimeClock& clock = saves_.clock();
    clock.Fold(script_.hosts().system->NowMs());
    script_.SetScriptVariable(variable, static_cast<int32_t>(clock.seconds));
    return 0;
  }
  if (!saves_.tables().InRange(slot)) return Error(kMsgNoSuchSlot);
  script_.SetScriptVariable(variable, static_cast<int32_t>(saves_.tables().playTime(slot)));
  return 0;
}

int32_t SaveCommands::GetSlotSummaryCommand(const uint8_t* cmd) {
  const int32_t slot = script_.Value16(cmd + 8, cmd[6] & 1);
  SlotTables& tables = saves_.tables();
  if (!tables.InRange(slot)) return Error(kMsgNoSuchSlot);
  // A slot without a valid date makes the file be read again, and the date is fetched after that,
  // since opening refills the tables.
  if (!tables.date(slot).valid && saves_.OpenSaveData() == -1) return kCommandError;
  const SlotDate d = tables.date(slot);
  const int32_t parts[6] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
  for (int i = 0; i < 6; ++i) script_.SetScriptVariable(LoadBE16(cmd + 12 + 2 * i), parts[i]);
  return 0;
}

int32_t SaveCommands::StoreScenarioTextCommand(const uint8_t* cmd) {
  ScenarioState& live = script_.scenario();
  // A length byte of 20 allows 12 characters, and one of 8 or less allows none instead of wrapping
  // to a huge size.
  const size_t length = cmd[0] > kInlineTextAt ? cmd[0] - kInlineTextAt : 0;
  const char* text = reinterpret_cast<const char*>(cmd + kInlineTextAt);
  const size_t n = std::min({strnlen(text, length), sizeof live.slotText - 1});
  std::memset(live.slotText, 0, sizeof live.slotText);
  std::memcpy(live.slotText, text, n);
  return 0;
}

int32_t SaveCommands::SlotValuesCommand(const uint8_t* cmd) {
  // The state holds eight values; longer lists are cut there.
  if (cmd[6] & 0x80) {
    // With 0x83 in byte 6, three values go to the variables named at bytes 12, 14 and 16.
    const int32_t slot = script_.Value16(cmd + 10, cmd[7] & 1);
    if (!saves_.tables().InRange(slot)) return Error(kMsgNoSuchSlot);
    const int count = std::min(cmd[6] & 0x7F, kSlotValueCount);
    for (int i = 0; i < count; ++i) script_.SetScriptVariable(LoadBE16(cmd + 12 + 2 * i), saves_.tables().value(slot, i));
    return 0;
  }
  // Byte 7 here has one bit per value. For three values, 0x05 makes values 0 and 2 immediates,
  // from bytes 8 and 16, and value 1 a variable named at byte 12.
  const int count = std::min<int>(cmd[6], kSlotValueCount);
  for (int i = 0; i < count; ++i) {
    const uint8_t* operand = cmd + 8 + 4 * i;
    // An immediate is the whole big-endian word; a variable's reference is
    // the operand's first two bytes.
    script_.scenario().slotValues[i] = (cmd[7] >> i) & 1 ? static_cast<int32_t>(LoadBE32(operand))
                                                          : script_.GetVariable(LoadBE16(operand));
  }
  return 0;
}

}  // namespace zuk::save
