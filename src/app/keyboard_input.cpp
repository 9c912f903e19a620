// The main form's keyboard handlers: the script's key hook, the waits that
// keys end, the choice highlight, the message window's hot keys and the
// typing game's keys.
#include "app/engine_main_form.h"

namespace zuk {

using namespace platform;

namespace {

// A modifier hook is matched by the shift state and not by the key, so with hook 16 a press of A
// while Shift is held matches too, and hook 160 takes either Shift key. Hook 0 is turned away
// first, so that a key of 0 cannot match it.
bool HookMatches(uint32_t hook, uint16_t key, ShiftState shift) {
  switch (hook) {
    case 0: return false;
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: return (shift & kShiftKey) != 0;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return (shift & kCtrlKey) != 0;
    case VK_MENU: case VK_LMENU: case VK_RMENU: return (shift & kAltKey) != 0;
    default: return hook == key;
  }
}

}  // namespace

bool TEngineMainForm::InputAllowed() const { return !hiddenByPlayer || script_->switches().inputWhileHidden; }

// The cell is read before HideWaitIcon, because afterwards it could no longer tell whether there
// was an icon on screen to wipe.
void TEngineMainForm::HideWaitIconRedrawn() {
  ImageButton& icon = messageParts[0];
  const bool shown = icon.cell != -1;
  HideWaitIcon();
  icon.shown = false;
  if (shown) PresentForInput(icon.dest);
}

// Returns true when the key was the hook's, and FormKeyDown then skips its own handling. The wait
// state is changed step by step, so the order of the tests matters.
bool TEngineMainForm::RunKeyDownHook(uint16_t key, ShiftState shift) {
  if (!HookMatches(keyHook.key, key, shift)) return false;
  if (script_->waitState() == WaitPageEnd) {
    HideWaitIconRedrawn();
    script_->setWaitState(WaitTyping);
  }
  // A page end has just become WaitTyping above, so one hooked key both leaves the page end and
  // advances the message.
  if (script_->waitState() == WaitTyping) AdvanceMessageForInput();
  SoundInputHost* sound = inputHosts_->sound;
  if (keyHook.stopChannel2 && sound && sound->ChannelPlays(2)) sound->StopChannelForInput(2);
  if (keyHook.stopChannels134)
    for (int channel : {1, 3, 4})
      if (sound && sound->ChannelPlays(channel)) sound->StopChannelForInput(channel);
  // Read again here because the steps above may have changed the state.
  const int32_t state = script_->waitState();
  if (keyHook.endAutoWait && !keyHook.keepAutoWait && state == WaitAutoPage) script_->setWaitState(0);
  if (keyHook.endWaits &&
      (state == WaitClick || state == WaitClickOrTime || state == WaitKeyOrClick || state == WaitTime))
    script_->setWaitState(0);
  // Started last, after the sounds and waits have been dealt with.
  script_->StartRoutineHandler(16);
  return true;
}

bool TEngineMainForm::RunKeyUpHook(uint16_t key, ShiftState shift) {
  if (!HookMatches(keyHook.key, key, shift)) return false;
  script_->StartRoutineHandler(17);
  return true;
}

void TEngineMainForm::FormKeyUp(uint16_t& key, ShiftState shift) {
  if (!typingEntry && RunKeyUpHook(key, shift)) key = 0;
}

// Sets `key` to 0 when it is used up; HandleInputEvent reads that as consumed. The hook comes
// before the WaitTime test, since a hook with endWaits may end a timed wait that other keys
// cannot.
void TEngineMainForm::FormKeyDown(uint16_t& key, ShiftState shift) {
  if (!typingEntry && RunKeyDownHook(key, shift)) {
    key = 0;
    return;
  }
  const int32_t state = script_->waitState();
  if (state == WaitTime) return;
  // Played from the archive, Alt+F4 does not close the window.
  if (fileEng_->archiveMode() && (shift & kAltKey) && key == VK_F4) {
    key = 0;
    return;
  }
  if (key == VK_PAUSE && !fileEng_->archiveMode()) {
    varListWatch = !varListWatch;
    if (!varListWatch && inputHosts_->variableList) inputHosts_->variableList->HideVariableList();
    key = 0;
    return;
  }
  // Row 4 lies within the strip's 20 rows. A pointer left further down would reach FormMouseMove
  // at its next move, which hides the strip again.
  if (display_->IsFullScreen() && key == VK_MENU) {
    menuForm.Show();
    PushMenuBar();
    if (platform_.input) {
      const Point p = platform_.input->CursorPosition();
      platform_.input->SetCursorPosition(Point{p.x, 4});
    }
    return;
  }
  if (typingEntry) return;
  if (InputAllowed() && state == WaitKeyOrClick) {
    script_->setWaitState(0);
    key = 0;
    return;
  }
  // Only a running text is advanced at key-down. Page end, auto page, choice and movie waits are
  // left to FormKeyPress, which gets the same keys as characters.
  if (key == VK_RETURN || key == VK_SPACE) {
    if (state == WaitTyping) {
      key = 0;
      AdvanceMessageForInput();
    }
    return;
  }
  // Arrow keys produce no character, so their codes are handed to FormKeyPress directly: Up goes
  // in as 38, moves the highlight by -1 and comes back as 0.
  if (key >= VK_LEFT && key <= VK_DOWN) {
    uint8_t ch = static_cast<uint8_t>(key);
    FormKeyPress(ch);
    key = ch;
    return;
  }
  if (key >= VK_F1 && key <= VK_F24) key = MapFunctionKey(key);
}

// The first shown part whose hot key equals the low byte of `key` takes it, and the result is 0
// even if the current wait gives that part nothing to do. A key without a match comes back
// unchanged.
uint16_t TEngineMainForm::MapFunctionKey(uint16_t key) {
  if (!messageWindowOpen || hiddenByPlayer) return key;
  for (int part = 0; part < static_cast<int>(messageParts.size()); ++part) {
    ImageButton& b = messageParts[part];
    if (!b.shown || b.hotKey != (key & 0xFF)) continue;
    switch (part) {
      case 0:
        if (script_->waitState() == WaitTyping) AdvanceMessageForInput();
        break;
      case 1:
        if (script_->waitState() == WaitKeyOrClick) script_->setWaitState(0);
        break;
      case 2:
        // Bit 1 of the cell is the muted look, so cells 0 and 1 pass true and cells 2 and 3 pass
        // false: the key toggles.
        if (inputHosts_->sound) inputHosts_->sound->MuteFromInput(-2, (b.cell & 2) == 0);
        UpdateMuteButton(false);
        break;
      default:
        // Parts from 3 on are numbered from 0 for the script: part 5 starts message body 2.
        script_->StartMessageBody(part - 3, false);
        break;
    }
    return 0;
  }
  return key;
}

// The in-memory save is discarded before any test, so even a key that a timed wait ignores drops
// it.
void TEngineMainForm::FormKeyPress(uint8_t& key) {
  DiscardMemorySaveForInput();
  const int32_t state = script_->waitState();
  if (state == WaitTime) return;
  if (typingEntry) {
    if (key == '.') key = 8;  // the typing game's Backspace
    // With no typing host the character stays as it is and counts as not consumed.
    if (inputHosts_->typing) key = inputHosts_->typing->ProcessTypingKey(key);
    return;
  }
  if (InputAllowed() && state == WaitKeyOrClick) {
    script_->setWaitState(0);
    return;
  }
  if (hiddenByPlayer && !script_->switches().inputWhileHidden) return;
  switch (key) {
    case 13:
    case 32:
      if (state == WaitPageEnd) {
        HideWaitIconRedrawn();
        script_->setWaitState(WaitTyping);
      } else if (state == WaitAutoPage) {
        HideWaitIconRedrawn();
        script_->setWaitState(0);
      } else if (state == WaitChoice) {
        if (choice.highlighted >= 0) PickChoice(choice.highlighted);
      } else if (state == WaitMovie) {
        script_->setWaitState(0);
      }
      key = 0;
      break;
    case 27:
      if (state == WaitMovie) script_->setWaitState(0);
      key = 0;
      break;
    case 38:
    case 40:
      if (state == WaitChoice) MoveChoiceHighlight(key == 38 ? -1 : 1);
      key = 0;
      break;
    default:
      break;
  }
}

// Steps to the next selectable entry and wraps at both ends. With three entries of which entry 1
// is not selectable, a step of 1 from 0 passes 1 and stops at 2; from -1, a step of -1 lands on
// the last entry.
void TEngineMainForm::MoveChoiceHighlight(int step) {
  const int n = static_cast<int>(choice.entries.size());
  if (n >= 2 || (n == 1 && choice.entries[0].selectable)) {
    bool any = false;
    // Without a selectable entry the loop below would never end, so that case is sorted out first.
    for (const ChoiceEntry& e : choice.entries) any = any || e.selectable;
    if (!any) {
      choice.highlighted = -1;
    } else {
      int i = choice.highlighted;
      do {
        i += step;
        if (i < 0) i = n - 1;
        if (i >= n) i = 0;
      } while (!choice.entries[static_cast<size_t>(i)].selectable);
      choice.highlighted = i;
    }
  }
  PresentForInput(choice.window);
}

void TEngineMainForm::PickChoice(int index) {
  if (index < 0 || index >= static_cast<int>(choice.entries.size())) return;
  // The entry's id, which the script gave it, is the answer.
  script_->SetScriptVariable(script_->waitVariables().choice, choice.entries[static_cast<size_t>(index)].id);
  // Taken from the entry before CloseChoiceWindow runs, so the backlog line does not depend on the
  // entries outliving the window.
  lastChoiceText = choice.entries[static_cast<size_t>(index)].text;
  if (script_->switches().logPickedChoices && inputHosts_->log) inputHosts_->log->LogSelection(lastChoiceText, 0);
  if (inputHosts_->choices) inputHosts_->choices->CloseChoiceWindow();
  script_->setWaitState(0);
  choice.highlighted = -1;
  DiscardMemorySaveForInput();
}

}  // namespace zuk
