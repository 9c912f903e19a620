// Three small command groups: a key pressed on the script's behalf and the
// page wait ended from the script (135), how far the pointer travelled
// between two samples (77), and four bytes packed into one 32-bit value
// (140), as a colour with its alpha on top.
#pragma once

#include <cstdint>

#include "script/zuk_script.h"

namespace zuk {

// A pointer sample in stage coordinates.
struct CursorSample {
  int32_t x = 0;
  int32_t y = 0;
};

// The distance between two samples times 100, truncated toward zero, as
// single-precision values give it; the x and y travel times 100. Results
// beyond the 32-bit range are held at its end.
int32_t MeasureCursorTravel(CursorSample previous, CursorSample latest);
int32_t MeasureCursorTravelX(CursorSample previous, CursorSample latest);
int32_t MeasureCursorTravelY(CursorSample previous, CursorSample latest);

// The low 8 bits of each value: `top` in bits 24-31, then `high`, `middle`
// and `low`; -1 packs as 255.
int32_t PackBytes(int32_t top, int32_t high, int32_t middle, int32_t low);

// What the commands need from the main form.
class KeyCursorHost {
 public:
  virtual ~KeyCursorHost() = default;
  // Queues a press and release of the key for the game's own window, as
  // typed input reaches it after the running pass.
  virtual void PressKey(uint8_t virtualKey) = 0;
  // The pointer in stage coordinates, also where it lies outside the window.
  virtual CursorSample CursorPosition() = 0;
  // Ends the page wait `state` as a click would without the voice check: a
  // page wait (0x100000B) goes on typing (0x100000A), an auto-mode page
  // wait (0x1000010) ends (0), each hiding the click-wait icon; any other
  // state comes back unchanged.
  virtual int32_t EndPageWait(int32_t state) = 0;
};

class KeyCursorCommands {
 public:
  KeyCursorCommands(ZUKScript& script, KeyCursorHost& host) : script_(script), host_(host) {}
  KeyCursorCommands(const KeyCursorCommands&) = delete;
  KeyCursorCommands& operator=(const KeyCursorCommands&) = delete;

  // Installs the handlers of opcodes 77, 135 and 140.
  void Install();

  int32_t CursorTravelCommand(const uint8_t* cmd);  // 77
  int32_t KeyCommand(const uint8_t* cmd);           // 135
  int32_t PackBytesCommand(const uint8_t* cmd);     // 140

  // The two samples (zero at start).
  CursorSample previousSample() const { return previous_; }
  CursorSample latestSample() const { return latest_; }

 private:
  int32_t EndPageWaitCommand();
  int32_t SetSavedWaitStateCommand();

  ZUKScript& script_;
  KeyCursorHost& host_;
  CursorSample previous_, latest_;
};

}  // namespace zuk
