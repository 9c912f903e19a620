// The script's whole-screen and dialog commands: fading the stage (61),
// fading to black or white and cutting to black (62), the screen flash (67)
// and shake (68) with their presets, restarting the elapsed-time clock (74)
// and the message, question and settings boxes (128). The waits of opcode
// 130 and the key scan of 111 are the interpreter's own.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"
#include "raster/types.h"
#include "script/zuk_script.h"

namespace zuk {

// A flash preset: fade-in steps of 10 ms, the hold and the colour (its
// opacity in the top byte over a Windows colour, red lowest).
struct FlashPreset {
  int fadeInSteps;
  int holdMs;
  uint32_t argb;
  friend bool operator==(const FlashPreset&, const FlashPreset&) = default;
};
FlashPreset FlashPresetOf(int preset);

// A shake preset: the time a move takes, its amplitude and its sub-steps.
struct ShakePreset {
  int stepMs;
  int amplitude;
  int subSteps;
  friend bool operator==(const ShakePreset&, const ShakePreset&) = default;
};
ShakePreset ShakePresetOf(int preset);

// The question box's answer as the script reads it: OK 4096, Cancel 4097,
// Abort 4098, Retry 4099, Ignore 4100, Yes 1, All 4101, No and anything
// else 0.
int32_t QuestionAnswerValue(platform::MessageAnswer answer);

// The buttons of a question box from the script's mask (bits 0-7: Yes, No,
// OK, Cancel, Abort, Retry, Ignore, All, shown in that order) and the
// answer of a box closed otherwise (Cancel or No where offered, else the
// first button). An empty mask gets OK, so the box can always be closed.
struct QuestionButtons {
  std::vector<platform::MessageAnswer> buttons;
  platform::MessageAnswer dismissed;
};
QuestionButtons QuestionButtonsOf(uint8_t mask);

// What the commands do to the screen and the player; the main form
// implements it.
class ScreenCommandHost {
 public:
  virtual ~ScreenCommandHost() = default;
  // Crossfades to the newly composed stage at `speed` (the object layer's
  // automatic show applied first).
  virtual void FadeStage(int speed) = 0;
  // Composes and paints the frame now.
  virtual void RepaintStage() = 0;
  // Fades the stage, the message window baked in, out to black or white;
  // the window is closed.
  virtual void FadeToColour(bool white, int speed) = 0;
  // Black at once, the window closed without baking.
  virtual void CutToBlack() = 0;
  virtual void FlashScreen(const FlashPreset& preset) = 0;
  virtual void ShakeScreen(const ShakePreset& preset) = 0;
  // The elapsed-time clock counts from now.
  virtual void ResetElapsedTime() = 0;
  // A modal question box; the engine stands still while it is up.
  virtual platform::MessageAnswer AskQuestion(int type, uint8_t buttonMask, std::string_view text) = 0;
  // The typing and sound settings dialogs.
  virtual void ShowTypingConfig() = 0;
  virtual void ShowSoundConfig() = 0;
};

class ScreenCommands {
 public:
  ScreenCommands(ZUKScript& script, ScreenCommandHost& host) : script_(script), host_(host) {}
  ScreenCommands(const ScreenCommands&) = delete;
  ScreenCommands& operator=(const ScreenCommands&) = delete;

  // Installs the handlers of opcodes 61, 62, 67, 68, 74 and 128.
  void Install();

  int32_t FadeCommand(const uint8_t* cmd);        // 61
  int32_t FadeToCommand(const uint8_t* cmd);      // 62
  int32_t FlashScreenCommand(const uint8_t* cmd);  // 67
  int32_t ShakeScreenCommand(const uint8_t* cmd);  // 68
  int32_t ResetElapsedTimeCommand(const uint8_t* cmd);  // 74
  int32_t DialogCommand(const uint8_t* cmd);      // 128

 private:
  int32_t AskMessageBoxCommand(const uint8_t* cmd);

  ZUKScript& script_;
  ScreenCommandHost& host_;
};

}  // namespace zuk
