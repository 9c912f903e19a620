/*
 * Carries out three script commands: measuring how far the cursor moved between two samples,
 * pressing keys or ending a page wait, and packing four values into one integer. The cursor
 * samples are kept between commands: one sub-operation takes a new sample from the host and the
 * others compare the last two. Measured and packed results go to the script variable named in the
 * command, while the page wait operations return a wait state.
 */
#include "commands/key_cursor_commands.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace zuk {
namespace {

template <int32_t (KeyCursorCommands::*Method)(const uint8_t*)>
int32_t Handler(ZUKScript&, const uint8_t* cmd, void* context) {
  return (static_cast<KeyCursorCommands*>(context)->*Method)(cmd);
}

// Bytes past the command's length read as 0.
uint8_t At(const uint8_t* cmd, int k) { return k < cmd[0] ? cmd[k] : 0; }
// High byte first. Each byte is checked on its own, so a command that ends after a high byte of
// 0x12 gives 0x1200.
uint16_t At16(const uint8_t* cmd, int k) { return static_cast<uint16_t>((At(cmd, k) << 8) | At(cmd, k + 1)); }
uint32_t At32(const uint8_t* cmd, int k) { return (uint32_t{At16(cmd, k)} << 16) | At16(cmd, k + 2); }

// Converting a double outside the 32-bit range to an integer is undefined, so such values stop at
// the nearest limit.
int32_t Clamp32(double v) {
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Distance along one axis in hundredths of a pixel: from 10 to 13 is 300. The difference is taken
// in double because two 32-bit positions can lie further apart than an int32_t holds.
int32_t Travel100(int32_t from, int32_t to) {
  return Clamp32(std::fabs(static_cast<double>(to) - static_cast<double>(from)) * 100.0);
}

}  // namespace

// Straight-line distance in hundredths, cut to a whole number: a move of 3 and 4 gives 500, one of
// 1 and 1 gives 141.
int32_t MeasureCursorTravel(CursorSample previous, CursorSample latest) {
  const float dx = static_cast<float>(static_cast<double>(latest.x) - previous.x);
  const float dy = static_cast<float>(static_cast<double>(latest.y) - previous.y);
  const float distance = std::sqrt(dx * dx + dy * dy);
  return Clamp32(std::trunc(static_cast<double>(distance * 100.0f)));
}

int32_t MeasureCursorTravelX(CursorSample previous, CursorSample latest) { return Travel100(previous.x, latest.x); }
int32_t MeasureCursorTravelY(CursorSample previous, CursorSample latest) { return Travel100(previous.y, latest.y); }

// Only the low byte of each value counts, so -1 adds 0xFF; a top byte of 0x80 or more makes the
// result negative.
int32_t PackBytes(int32_t top, int32_t high, int32_t middle, int32_t low) {
  const uint32_t v = (static_cast<uint32_t>(top) & 0xFF) << 24 | (static_cast<uint32_t>(high) & 0xFF) << 16 |
                     (static_cast<uint32_t>(middle) & 0xFF) << 8 | (static_cast<uint32_t>(low) & 0xFF);
  return static_cast<int32_t>(v);
}

void KeyCursorCommands::Install() {
  script_.SetCommandHandler(77, &Handler<&KeyCursorCommands::CursorTravelCommand>, this);
  script_.SetCommandHandler(135, &Handler<&KeyCursorCommands::KeyCommand>, this);
  script_.SetCommandHandler(140, &Handler<&KeyCursorCommands::PackBytesCommand>, this);
}

int32_t KeyCursorCommands::CursorTravelCommand(const uint8_t* cmd) {
  const uint16_t dest = At16(cmd, 6);
  switch (At(cmd, 5)) {
    case 0:
      // The old sample must be moved before it is overwritten. Both samples are cursor positions
      // taken here once this has run twice.
      previous_ = latest_;
      latest_ = host_.CursorPosition();
      return 0;
    case 1: return script_.SetScriptVariable(dest, MeasureCursorTravel(previous_, latest_));
    case 2: return script_.SetScriptVariable(dest, MeasureCursorTravelX(previous_, latest_));
    case 3: return script_.SetScriptVariable(dest, MeasureCursorTravelY(previous_, latest_));
    default: return 0;
  }
}

int32_t KeyCursorCommands::KeyCommand(const uint8_t* cmd) {
  switch (At(cmd, 5)) {
    case 0: {
      const bool immediate = (At(cmd, 6) & 1) != 0;
      const uint16_t operand = At16(cmd, 10);
      const int32_t key = immediate ? operand : script_.GetVariable(operand);
      // Only the low eight bits of the operand select the key.
      host_.PressKey(static_cast<uint8_t>(key & 0xFF));
      return kScriptEndPass;
    }
    case 1: return EndPageWaitCommand();
    case 129: return SetSavedWaitStateCommand();
    default: return 0;
  }
}

int32_t KeyCursorCommands::EndPageWaitCommand() {
  if (script_.HandlerRunning()) {
    // Inside a handler the page wait is the interrupted scenario's, kept
    // aside: only that one ends; the handler's own state stays, so a choice
    // or button wait of the scenario is not overwritten.
    int32_t& saved = script_.params().savedWaitState;
    saved = host_.EndPageWait(saved);
    return script_.waitState();
  }
  return host_.EndPageWait(script_.waitState());
}

int32_t KeyCursorCommands::SetSavedWaitStateCommand() {
  // Outside a handler nothing is saved, and the current wait state is returned unchanged.
  if (script_.HandlerRunning()) script_.params().savedWaitState = script_.waitState();
  return script_.waitState();
}

int32_t KeyCursorCommands::PackBytesCommand(const uint8_t* cmd) {
  const uint16_t dest = At16(cmd, 8);
  if (At(cmd, 5) != 0) return script_.SetScriptVariable(dest, 0);
  const uint16_t flags = At16(cmd, 10);
  int32_t v[4];
  static constexpr uint16_t kBits[4] = {1, 2, 4, 8};
  for (int i = 0; i < 4; ++i) {
    const uint32_t word = At32(cmd, 12 + 4 * i);
    // An immediate uses all 32 bits, a variable number only the low 16: 0x00010005 without its
    // flag reads variable 5.
    v[i] = (flags & kBits[i]) ? static_cast<int32_t>(word) : script_.GetVariable(static_cast<uint16_t>(word));
  }
  // The fourth operand becomes the top byte, ahead of the first three: 0x10, 0x20, 0x30, 0x40 give
  // 0x40102030.
  return script_.SetScriptVariable(dest, PackBytes(v[3], v[0], v[1], v[2]));
}

}  // namespace zuk
