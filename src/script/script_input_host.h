// The input state the interpreter reads, answered by the main form's input
// handlers.
#pragma once

#include <cstdint>

namespace zuk {

class ScriptInputHost {
 public:
  virtual ~ScriptInputHost() = default;
  // Whether a virtual key is down now; swapped mouse buttons.
  virtual bool IsKeyDown(int32_t virtualKey) = 0;
  virtual bool MouseButtonsSwapped() = 0;
  virtual bool IsAnyKeyDown() = 0;
  // The typing game's entry mode: the keyboard is its own and the run loop
  // waits.
  virtual bool TypingEntryActive() = 0;
  // The layout button under a left press (-1 none).
  virtual int32_t HeldLayoutButton() = 0;
};

}  // namespace zuk
