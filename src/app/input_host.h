// What the keyboard and mouse handlers of the main form need from the parts
// of the engine around them, one small interface per part, each answered by
// its owner: the typewriter (FormMessageWindow), the stage's presenting
// (FormStage), the choice window (FormChoiceWindow), the backlog
// (FormBacklog), the typing game (FormTyping), sound (SoundChannels, through
// audio/sound_input_host.h), the in-memory save (save::SaveData, through
// save/save_input_host.h) and the variable-list window (FormVariableList).
// The form wires them as the owners are made; tests put their own in.
#pragma once

#include <cstdint>
#include <string_view>

#include "audio/sound_input_host.h"
#include "raster/types.h"
#include "save/save_input_host.h"

namespace zuk {

class InputTextHost {
 public:
  virtual ~InputTextHost() = default;
  // Completes the text being typed out, or goes on to the next page.
  virtual void AdvanceMessage() = 0;
};

class InputStageHost {
 public:
  virtual ~InputStageHost() = default;
  // Shows `rect` of the stage picture in the window.
  virtual void PresentStage(const TRect& rect) = 0;
};

class InputChoiceHost {
 public:
  virtual ~InputChoiceHost() = default;
  virtual void CloseChoiceWindow() = 0;
  // The click sound of the picture-chip choices (the chip's button sound).
  virtual void PlayChoiceClickSound() = 0;
};

class InputLogHost {
 public:
  virtual ~InputLogHost() = default;
  // Adds a picked choice's or a typed answer's text to the backlog (kind 0
  // for a choice).
  virtual void LogSelection(std::string_view text, int kind) = 0;
};

class InputTypingHost {
 public:
  virtual ~InputTypingHost() = default;
  // The typing game takes a character; what comes back is left for the
  // other handlers (0 when consumed).
  virtual uint8_t ProcessTypingKey(uint8_t ch) = 0;
};

class InputVariableListHost {
 public:
  virtual ~InputVariableListHost() = default;
  virtual void HideVariableList() = 0;
};

// The parts the input handlers call. A part not made yet (before the stage
// exists, after tear-down) is null: the input has nothing to do there.
struct InputHosts {
  InputTextHost* text = nullptr;
  InputStageHost* stage = nullptr;
  InputChoiceHost* choices = nullptr;
  InputLogHost* log = nullptr;
  InputTypingHost* typing = nullptr;
  SoundInputHost* sound = nullptr;
  save::SaveInputHost* save = nullptr;
  InputVariableListHost* variableList = nullptr;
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
