// What the keyboard and mouse handlers of the main form need from the parts
// of the engine around them: the typewriter, the stage presenter, the choice
// window, sound, the typing game and the save code. Each later subsystem
// overrides its calls; until then the defaults do nothing and answer
// neutrally, and tests record them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raster/types.h"
#include "text/choice_window.h"

namespace zuk {

class InputHost {
 public:
  virtual ~InputHost() = default;
  // Completes the text being typed out, or goes on to the next page.
  virtual void AdvanceMessage() = 0;
  // Shows `rect` of the stage picture in the window.
  virtual void PresentStage(const TRect& rect) = 0;
  virtual void CloseChoiceWindow() = 0;
  // Adds a picked choice's text to the backlog (kind 0).
  virtual void LogSelection(std::string_view text, int kind) = 0;
  // Sound channels 1-4.
  virtual bool IsSoundChannelPlaying(int channel) = 0;
  virtual void StopSoundChannel(int channel) = 0;
  // Category -2 is every sound.
  virtual void SetSoundMute(int category, bool on) = 0;
  // Every sound or the music muted (the mute button's look).
  virtual bool EverythingOrMusicMuted() = 0;
  virtual bool SystemSoundMuted() = 0;
  // Click buffer 1-7, rewound, once.
  virtual void PlayClickSound(int buffer) = 0;
  virtual void PlayChoiceClickSound() = 0;
  // The typing game takes a character; what comes back is left for the
  // other handlers (0 when consumed).
  virtual uint8_t ProcessTypingKey(uint8_t ch) = 0;
  virtual void DiscardMemorySaveOnInput() = 0;
  virtual void HideVariableList() = 0;
};

// The key a script hooked to routine handlers 16 (down) and 17 (up), with
// what a matching key-down does besides.
struct KeyHook {
  uint32_t key = 0;  // virtual-key code; 0 no hook; 16-18 and 160-165 stand for their modifier
  bool stopChannel2 = false;
  bool stopChannels134 = false;
  bool endAutoWait = false;
  bool keepAutoWait = false;  // wins over endAutoWait
  bool endWaits = false;      // click, key-or-click and timed waits
};

}  // namespace zuk
