// The small commands the executor carries out itself: bits, tables, waits, beeps, counters and the overlay-layer motion.
#include "script/zuk_script.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/byte_order.h"
#include "base/cp932.h"
#include "base/safe_format.h"
#include "script/command_layout.h"
#include "script/journal.h"
#include "script/script_internal.h"

namespace zuk {

using namespace script_detail;

// Most modes compute from value and store the result in variable. Modes 3 and 5 instead change one
// bit of what variable already holds, with value as the on/off switch. With variable at 8, value 1
// and bit 0, mode 3 stores 9; mode 5 is its inverse and leaves 8.
int32_t ZUKScript::BitOperation(int mode, uint16_t variable, int32_t value, int32_t bit) {
  // Masking with 31 keeps the shift defined for any bit number: 33 addresses bit 1.
  const uint32_t mask = 1u << (static_cast<uint32_t>(bit) & 31);
  const uint32_t v = static_cast<uint32_t>(value);
  uint32_t out;
  switch (mode) {
    case 0: out = (v & mask) ? 1 : 0; break;
    case 1: out = v | mask; break;
    case 2: case 4: out = v & ~mask; break;
    case 3: {
      const uint32_t own = static_cast<uint32_t>(GetVariable(variable));
      out = value ? (own | mask) : (own & ~mask);
      break;
    }
    case 5: {
      const uint32_t own = static_cast<uint32_t>(GetVariable(variable));
      out = value ? (own & ~mask) : (own | mask);
      break;
    }
    case 6: out = v ^ mask; break;
    // An unknown mode returns before the store, so the variable keeps its value.
    default: return 0;
  }
  SetScriptVariable(variable, static_cast<int32_t>(out));
  return 0;
}

// Finds the smallest or largest of the listed variables and writes the positions of all ties back
// into the front of that same list.
int32_t ZUKScript::ExtremeIndex(const uint8_t* cmd) {
  const uint32_t len = cmd[0];
  // The count is cut to the entries the command really holds: length 20 gives at most 4. The
  // length is one byte, so n never passes (255 - 12) / 2 = 121 and fits values.
  const uint32_t n = std::min<uint32_t>(cmd[7], len >= 12 ? (len - 12) / 2 : 0);
  const bool maximum = cmd[6] & 0x80;
  int32_t values[128];
  // All values are read before anything is stored, because the results overwrite the listed
  // variables.
  for (uint32_t i = 0; i < n; ++i) values[i] = GetVariable(LoadBE16(cmd + 12 + 2 * i));
  uint32_t found = 0;
  if (n > 0) {
    int32_t best = values[0];
    for (uint32_t i = 1; i < n; ++i) best = maximum ? std::max(best, values[i]) : std::min(best, values[i]);
    // For values 5, 9, 9 and a maximum search, positions 1 and 2 go into the first two listed
    // variables and found ends at 2; the third stays 9.
    for (uint32_t i = 0; i < n; ++i)
      if (values[i] == best) SetScriptVariable(LoadBE16(cmd + 12 + 2 * found++), static_cast<int32_t>(i));
  }
  // Written last and also for an empty list, where it is 0.
  SetScriptVariable(LoadBE16(cmd + 10), static_cast<int32_t>(found));
  return 0;
}

// Treats the variable references from offset 16 on as an array, picks one by a run-time index and
// then reads it, writes it or uses it as right operand.
int32_t ZUKScript::IndexedAccess(const uint8_t* cmd) {
  const uint32_t len = cmd[0];
  const uint32_t n = std::min<uint32_t>(cmd[9], len >= 16 ? (len - 16) / 2 : 0);
  const uint32_t mode = cmd[8];
  const int32_t i = GetVariable(LoadBE16(cmd + 10));
  // An index outside the list makes the whole command do nothing; it is not a fault.
  if (i < 0 || static_cast<uint32_t>(i) >= n) return 0;
  const uint16_t operandRef = LoadBE16(cmd + 14);
  const uint16_t entry = LoadBE16(cmd + 16 + 2 * i);
  if (mode == 64) {
    SetScriptVariable(operandRef, GetVariable(entry));
  } else if (mode == 128) {
    SetScriptVariable(entry, Value32(cmd + 12, cmd[6] & 1));
  } else if (mode <= 18) {
    SetScriptVariable(operandRef, EvaluateBinaryOperator(GetVariable(operandRef), static_cast<int32_t>(mode),
                                                         GetVariable(entry)));
  }
  return 0;
}

// A skipKey of 0 switches the feature off, and the input host is then not asked.
bool ZUKScript::SkipKeyHeld() { return switches_.skipKey != 0 && hosts_.input->IsKeyDown(switches_.skipKey); }

void ZUKScript::SetUseCountSuppression(int bit, bool on) {
  // Only bits 0 to 10 are accepted; another number leaves the mask as it was.
  if (bit < 0 || bit > 10) return;
  if (on)
    useCountSuppression_ |= 1u << bit;
  else
    useCountSuppression_ &= ~(1u << bit);
}

// Returns the wait state to enter, or 0 when there is nothing to wait for.
int32_t ZUKScript::WaitCommand(const uint8_t* cmd) {
  // Option bit 1 of 0xE063 lets the skip key end page waits, bit 2 click and
  // timed waits.
  const bool pageSkip = switches_.inputOptions[1] && SkipKeyHeld();
  const bool clickSkip = switches_.inputOptions[2] && SkipKeyHeld();
  switch (cmd[5]) {
    case 0: return pageSkip ? 0 : hosts_.run->AutoModeWait(false);
    case 1: return hosts_.run->AutoModeWait(true);
    case 2: return hosts_.run->WaitButtonClick(*this, LoadBE16(cmd + 10));
    case 3: return clickSkip ? 0 : WaitClick;
    case 4: return hosts_.sound->WaitSoundEnd(LoadBE16(cmd + 10));
    case 5: return kScriptEndPass;
    case 6: return hosts_.movies->WaitMovieEnd();
    case 7: return clickSkip ? 0 : WaitKeyOrClick;
    case 8: return clickSkip ? 0 : hosts_.run->WaitSeconds(LoadBE16(cmd + 10));
    case 9: layerMotion_.runOn = false; return waitState_;
    case 10: {
      const uint16_t dest = LoadBE16(cmd + 8);
      const int32_t count = Value16(cmd + 10, cmd[6] & 1);
      // Cleared before the early returns, so a skipped or zero-length wait also leaves 0 in the
      // variable.
      SetScriptVariable(dest, 0);
      if (clickSkip) return 0;
      if (count == 0) return kScriptEndPass;
      timedWaitVariable_ = dest;
      // The count is scaled by ten for the timer: 150 passes 1500.
      hosts_.run->StartWaitTimer(static_cast<uint32_t>(count) * 10u);
      return WaitClickOrTime;
    }
    default: return 0;
  }
}

int32_t ZUKScript::LayerMotionCommand(const uint8_t* cmd) {
  LayerMotionState& m = layerMotion_;
  const int op = cmd[5] & 0x0F;
  const int selector = cmd[5] >> 4;
  // Selectors 0 to 2 name one layer, 8 takes all three, and 9 takes layers 1 and 2.
  auto selected = [](int sel, int layer) {
    return sel == layer || sel == 8 || (sel == 9 && layer >= 1);
  };
  // Gives all channels one common tick so that they move in step. With no active channel it
  // returns 0 and leaves run and runOn alone.
  auto start = [&](bool runOn) -> int32_t {
    const uint32_t now = hosts_.system->NowMs();
    bool any = false;
    for (LayerMotionChannel& c : m.channels) {
      c.startTick = c.secondTick = now;
      any = any || c.active;
    }
    if (!any) return 0;
    m.runOn = runOn;
    m.run = true;
    m.startTick = now;
    return WaitLayerMotion;
  };
  switch (op) {
    case 0: case 4: return start(op == 4);
    case 1: {
      const int dest = cmd[6] & 0x0F, source = cmd[6] >> 4;
      if (source > 2) return 0;
      // Copied by value, since the source channel may itself be among the destinations.
      const LayerMotionChannel copy = m.channels[source];
      for (int layer = 0; layer < 3; ++layer)
        if (selected(dest, layer)) m.channels[layer] = copy;
      return 0;
    }
    case 2: case 3: case 5: {
      const uint8_t b6 = cmd[6];
      const int32_t time = Value16(cmd + 8, b6 & 4);
      const uint16_t type = cmd[10];
      const int32_t w = hosts_.run->ReadHostVariable(0xC007), h = hosts_.run->ReadHostVariable(0xC008);
      for (int layer = 0; layer < 3; ++layer) {
        if (!selected(selector, layer)) continue;
        const LayerGeometry g = hosts_.layers->OverlayLayer(layer);
        int32_t dx = 0, dy = 0;
        if (b6 & 0x80) {
          // A preset that yields no displacement skips this layer only; the loop goes on with the
          // next.
          if (!LayerPresetDisplacement(LoadBE16(cmd + 12), g, w, h, &dx, &dy)) continue;
        } else {
          // Immediate operands are signed 16-bit: 0xFFF6 moves by -10.
          dx = (b6 & 1) ? static_cast<int16_t>(LoadBE16(cmd + 12)) : GetVariable(LoadBE16(cmd + 12));
          dy = (b6 & 2) ? static_cast<int16_t>(LoadBE16(cmd + 14)) : GetVariable(LoadBE16(cmd + 14));
        }
        SetUpLayerChannel(m.channels[layer], g, time, type, dx, dy);
      }
      // Op 3 only prepares the channels, so several can be set up with different values and then
      // started together by op 0 or 4.
      if (op == 3) return 0;
      return start(op == 5);
    }
    case 6: return SetScriptVariable(LoadBE16(cmd + 6), m.run ? 1 : 0);
    case 7:
      // Operand 0 has the layer host finish the motion and waits for it; any other value just
      // drops the run flags.
      if (LoadBE16(cmd + 6) == 0) {
        hosts_.layers->FinishLayerMotion();
        m.runOn = false;
        return WaitLayerMotion;
      }
      m.run = false;
      m.runOn = false;
      return 0;
    default: return 0;
  }
}

int32_t ZUKScript::BeepCommand(const uint8_t* cmd) {
  // The mask makes a negative operand large: -1 becomes 65535 and is clamped to 32767 below.
  const uint32_t a = static_cast<uint32_t>(Value16(cmd + 8, cmd[7] & 1)) & 0xFFFF;
  // Values 0 to 5 index the system sounds, so 6 to 36 count as frequencies and are raised to 37,
  // the lowest that Beep accepts.
  if (a >= 6) {
    const uint32_t b = static_cast<uint32_t>(Value16(cmd + 10, cmd[7] & 2)) & 0xFFFF;
    hosts_.system->Beep(std::clamp<uint32_t>(a, 37, 32767), std::min<uint32_t>(b, 60000));
    return 0;
  }
  static constexpr uint32_t kSounds[] = {0xFFFFFFFFu, 0x40, 0x30, 0x10, 0x20, 0x00};
  hosts_.system->MessageBeep(kSounds[a]);
  return 0;
}

int32_t ZUKScript::UseCounterCommand(uint8_t* cmd) {
  const uint8_t sub = cmd[5];
  std::string name;
  const int64_t inlineBytes = InlineDataLength(cmd);
  // Read ahead of the switch, so a failed read ends the command even for a sub command that uses
  // no name.
  if (inlineBytes > 0 && !ReadInline(static_cast<uint32_t>(inlineBytes), &name)) return kScriptError;
  switch (sub) {
    case 0: {
      // The four-byte file reference starts at offset 12, so a shorter command would hand the host
      // bytes of whatever follows it.
      if (cmd[0] < 16) return Fault(kErrBadCommand);
      auto* ref = reinterpret_cast<PackFileRef*>(cmd + 12);
      return SetScriptVariable(LoadBE16(cmd + 8), hosts_.userData->GetAccessCount(ref, name));
    }
    case 2: case 3: case 4: {
      if (cmd[0] < 12) return Fault(kErrBadCommand);
      // Points into the loaded code, so anything the host stores in the reference stays in the
      // command. Sub commands 2, 3 and 4 pass 0, 1 and 2.
      hosts_.userData->UpdateAccessCount(reinterpret_cast<PackFileRef*>(cmd + 8), name, sub - 2);
      return 0;
    }
    case 5: case 6: hosts_.userData->SetAccessNoInsert(sub == 5); return 0;
    case 7: case 8: SetUseCountSuppression(cmd[7], sub == 7); return 0;
    case 9: SetScriptVariable(LoadBE16(cmd + 6), hosts_.userData->LoadAccessTable() ? 1 : 0); return 0;
    default: return 0;
  }
}

// A counter width of 0 means no read counters: queries then answer 256, one above the largest
// count that can be set here, and writes are dropped.
int32_t ZUKScript::ReadCounterCommand(const uint8_t* cmd) {
  const int32_t width = hosts_.userData->ReadCounterWidth();
  const bool available = width != 0;
  switch (cmd[5]) {
    case 0: {
      const int32_t number = GetVariable(LoadBE16(cmd + 8));
      SetScriptVariable(LoadBE16(cmd + 10), available ? hosts_.userData->GetReadCount(number) : 256);
      return 0;
    }
    case 1: {
      const int32_t number = GetVariable(LoadBE16(cmd + 8));
      // Taken as unsigned, so a negative count ends at 255 as well.
      const uint32_t count = static_cast<uint32_t>(Value16(cmd + 10, cmd[6] & 1));
      if (available) hosts_.userData->SetReadCount(number, static_cast<int32_t>(std::min<uint32_t>(count, 255)));
      return 0;
    }
    case 2: {
      const int32_t number = GetVariable(LoadBE16(cmd + 8));
      if (available) hosts_.userData->SetReadCount(number, 0);
      return 0;
    }
    case 3: return SetScriptVariable(LoadBE16(cmd + 6), messageNumber_);
    case 4: return SetScriptVariable(LoadBE16(cmd + 6), messageNumber_ < 0 ? 256 : messageReadCount_);
    case 6: return SetScriptVariable(LoadBE16(cmd + 6), width);
    // The largest value the width can hold: 8 gives 255. The cap at 30 keeps the shift inside an
    // int.
    case 7: return SetScriptVariable(LoadBE16(cmd + 6), available ? (1 << std::min(width, 30)) - 1 : 0);
    case 8: readThreshold_ = std::min(Value16(cmd + 8, cmd[6] & 1), 255); return 0;
    case 9: {
      const int32_t number = static_cast<int32_t>(LoadBE32(cmd + 8));
      SetScriptVariable(LoadBE16(cmd + 6), available ? hosts_.userData->GetReadCount(number) : 256);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace zuk
