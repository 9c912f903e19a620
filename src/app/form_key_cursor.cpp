/*
 * Passes key presses, pointer reads and page-wait ends from the script commands on to the form and
 * its platform.
 */
#include "app/form_key_cursor.h"

#include "app/engine_main_form.h"

namespace zuk {

FormKeyCursor::FormKeyCursor(TEngineMainForm& form, ZUKScript& script) : form_(form), commands_(script, *this) {
  commands_.Install();
}

void FormKeyCursor::PressKey(uint8_t virtualKey) {
  if (form_.platform().loop) form_.platform().loop->PostKeyPress(virtualKey);
}

CursorSample FormKeyCursor::CursorPosition() {
  // Without an input device the caller gets a default sample.
  if (!form_.platform().input) return {};
  const platform::Point p = form_.platform().input->CursorPosition();
  return CursorSample{p.x, p.y};
}

int32_t FormKeyCursor::EndPageWait(int32_t state) { return form_.EndPageWaitState(state); }

}  // namespace zuk
