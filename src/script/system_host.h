// The interpreter's dialogs and clock, answered by the main form (which owns
// the platform's dialogs, the clock and the game's start stamp).
#pragma once

#include <cstdint>
#include <string_view>

namespace zuk {

struct LocalDateTime {
  int year = 2001, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class ScriptSystemHost {
 public:
  virtual ~ScriptSystemHost() = default;
  // A modal box with one OK button (type 0 warning, 1 error, 2 information,
  // 3 confirmation, else plain). The text has CR LF breaks.
  virtual void ShowMessageBox(int type, std::string_view text) = 0;
  virtual void Beep(uint32_t frequency, uint32_t milliseconds) = 0;
  virtual void MessageBeep(uint32_t kind) = 0;
  // The 1 ms tick, milliseconds since the game's start stamp, the local date
  // and time.
  virtual uint32_t NowMs() = 0;
  virtual uint32_t ElapsedMs() = 0;
  virtual LocalDateTime LocalTime() = 0;
};

}  // namespace zuk
