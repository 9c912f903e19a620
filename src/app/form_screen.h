// The main form's side of the whole-screen and dialog commands: fades and
// cuts over the stage and the picture layers, the message window baked in
// or closed, the flash and the shake, the question box, the elapsed-time
// clock.
#pragma once

#include "commands/screen_commands.h"

namespace zuk {

class TEngineMainForm;

class FormScreen final : public ScreenCommandHost {
 public:
  FormScreen(TEngineMainForm& form, ZUKScript& script);
  FormScreen(const FormScreen&) = delete;
  FormScreen& operator=(const FormScreen&) = delete;

  void FadeStage(int speed) override;
  void RepaintStage() override;
  void FadeToColour(bool white, int speed) override;
  void CutToBlack() override;
  void FlashScreen(const FlashPreset& preset) override;
  void ShakeScreen(const ShakePreset& preset) override;
  void ResetElapsedTime() override;
  platform::MessageAnswer AskQuestion(int type, uint8_t buttonMask, std::string_view text) override;
  // The typing and sound settings dialogs, modal; OK applies the choices to
  // the running engine.
  void ShowTypingConfig() override;
  void ShowSoundConfig() override;

 private:
  void RestartCdOnNewDrive();
  TEngineMainForm& form_;
  ScreenCommands commands_;
};

}  // namespace zuk
