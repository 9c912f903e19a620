// The main form's side of the key, cursor-travel and byte-packing commands:
// key presses go into the form's own event queue, the pointer comes from the
// platform's input, page waits end as the form's click would end them.
#pragma once

#include "commands/key_cursor_commands.h"

namespace zuk {

class TEngineMainForm;

class FormKeyCursor final : public KeyCursorHost {
 public:
  FormKeyCursor(TEngineMainForm& form, ZUKScript& script);
  FormKeyCursor(const FormKeyCursor&) = delete;
  FormKeyCursor& operator=(const FormKeyCursor&) = delete;

  KeyCursorCommands& commands() { return commands_; }

  void PressKey(uint8_t virtualKey) override;
  CursorSample CursorPosition() override;
  int32_t EndPageWait(int32_t state) override;

 private:
  TEngineMainForm& form_;
  KeyCursorCommands commands_;
};

}  // namespace zuk
