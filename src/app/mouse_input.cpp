// The main form's mouse handlers and the button records' hit tests: clicks
// move the script on, press the message window's buttons and the script's
// layout buttons, pick choices and reach the script's mouse handlers; the
// right button hides and shows the message window; hovering lights buttons
// up; clicks and wheel notches are counted for the script.
#include <algorithm>
#include <cstdlib>

#include "app/engine_main_form.h"

namespace zuk {

using namespace platform;

namespace {

// The right and bottom edges are outside, so two adjoining rectangles never both hold a point, and
// an empty one holds none.
bool Holds(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

TRect MoveRect(TRect r, int dx, int dy) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// The place a press covers: the button's rectangle grown towards its
// displacement.
TRect PressArea(const TRect& r, int dx, int dy) {
  // Only the side the button moves towards grows: 10 to 50 with dx 2 becomes 10 to 52, with dx -2
  // it becomes 8 to 50.
  return TRect{dx < 0 ? r.Left + dx : r.Left, dy < 0 ? r.Top + dy : r.Top, dx > 0 ? r.Right + dx : r.Right,
               dy > 0 ? r.Bottom + dy : r.Bottom};
}

// Moves a pressed button by its displacement (back when `undo`); returns
// the place both positions cover.
TRect Displace(TRect& dest, int pressDx, int pressDy, bool undo) {
  const int dx = undo ? -pressDx : pressDx, dy = undo ? -pressDy : pressDy;
  // PressArea needs the rest position. On undo `dest` is still the pressed one, so it is moved
  // back first: 12 to 52 with a displacement of 2 returns to 10 to 50, and the area is 10 to 52
  // both ways.
  const TRect area = PressArea(undo ? MoveRect(dest, dx, dy) : dest, pressDx, pressDy);
  dest = MoveRect(dest, dx, dy);
  return area;
}

// A point on a button's shape: inside its rectangle and, unless masks are
// ignored or it has none, on a black pixel of its mask.
bool OnShape(const TRect& dest, const TRect& source, const TBitmap* mask, bool ignoreMasks, int x, int y) {
  if (!Holds(dest, x, y)) return false;
  if (ignoreMasks || !mask) return true;
  // The mask is read at the place of the current cell, not from its own corner: with dest.Left 100
  // and source.Left 40, x = 105 reads mask column 45.
  const PixelValue p = mask->GetPixel(x - dest.Left + source.Left, y - dest.Top + source.Top);
  return (static_cast<uint32_t>(p) & 0xFFFFFF) == 0;  // white: outside the button's shape
}

// A disabled button is never hit, though it may be drawn.
bool HitsLayoutButton(const LayoutButton& b, bool ignoreMasks, int x, int y) {
  return b.shown && b.enabled && OnShape(b.destRect, b.srcRect, b.mask.get(), ignoreMasks, x, y);
}

}  // namespace

// Picks one cell of the button's image strip; a negative cell hides the button and leaves srcRect
// alone. Returns false and changes nothing without an image or when the cell is past the last one.
// With cells side by side and 30 pixels wide, cell 2 gives columns 60 to 90.
bool TEngineMainForm::SetButtonHighlight(LayoutButton& b, int cell) {
  if (!b.image || cell >= b.cellCount) return false;
  if (cell < 0) {
    b.shown = 0;
    b.cell = static_cast<int16_t>(cell);
    return true;
  }
  b.shown = 1;
  b.cell = static_cast<int16_t>(cell);
  if (b.cellsAcross) {
    b.srcRect.Left = cell * b.cellWidth;
    b.srcRect.Right = b.srcRect.Left + b.cellWidth;
  } else {
    b.srcRect.Top = cell * b.cellHeight;
    b.srcRect.Bottom = b.srcRect.Top + b.cellHeight;
  }
  return true;
}

bool TEngineMainForm::SetButtonHighlight(ImageButton& b, int cell) { return ShowButtonCell(b, cell); }

// Goes from the last button down, so of overlapping buttons the later one wins. The result is an
// index into `buttons`; callers that test a single button compare it with 0. A nonzero mouseOption
// makes the whole rectangle count, not just the mask's shape.
int TEngineMainForm::HitTestButtons(int x, int y, int count, const ImageButton* buttons) {
  const bool ignoreMasks = script_->switches().mouseOption != 0;
  for (int i = count - 1; i >= 0; --i) {
    const ImageButton& b = buttons[i];
    if (b.shown && b.enabled && OnShape(b.dest, b.source, b.mask, ignoreMasks, x, y)) return i;
  }
  return -1;
}

int TEngineMainForm::HitTestLayoutButtons(int x, int y) {
  LayoutObjectTables* layout = layoutTables();
  if (!layout) return -1;
  const bool ignoreMasks = script_->switches().mouseOption != 0;
  const std::vector<LayoutButton>& buttons = layout->buttons();
  for (int i = static_cast<int>(buttons.size()) - 1; i >= 0; --i) {
    if (HitsLayoutButton(buttons[static_cast<size_t>(i)], ignoreMasks, x, y)) return i;
  }
  return -1;
}

// Returns the object's id, not its index, or -1 for no hit, no layout or an unknown kind. Kinds 3
// and 4 both look at buttons: 3 takes any shown one by its rectangle, 4 only enabled ones and by
// their shape.
int32_t TEngineMainForm::HitTestLayoutObject(int x, int y, int kind) {
  LayoutObjectTables* layout = layoutTables();
  if (!layout) return -1;
  // From the last object down: the first hit is the one drawn on top.
  auto last = [&](const auto& table, auto hits) -> int32_t {
    for (size_t i = table.size(); i-- > 0;)
      if (hits(table[i])) return table[i].id;
    return -1;
  };
  switch (kind) {
    case 2: return last(layout->parts(), [&](const LayoutPart& p) { return p.visible && Holds(p.destRect, x, y); });
    case 3:
      return last(layout->buttons(), [&](const LayoutButton& b) { return b.shown && Holds(b.destRect, x, y); });
    case 4: {
      const int i = HitTestLayoutButtons(x, y);
      // HitTestLayoutButtons gives an index, which is turned into the id here.
      return i < 0 ? -1 : layout->buttons()[static_cast<size_t>(i)].id;
    }
    case 5: return last(layout->captions(), [&](const LayoutCaption& c) { return Holds(c.destRect, x, y); });
    case 6: return last(layout->fills(), [&](const FillArea& f) { return Holds(f.baseRect, x, y); });
    default: return -1;
  }
}

// Covers each part that has an image, shown or not, so the bounds need no update when a part is
// merely hidden.
void TEngineMainForm::ComputePartsBounds() {
  TRect r{};
  for (const ImageButton& b : messageParts) {
    if (!b.image) continue;
    // The first rectangle replaces the empty start value; extending that one would draw the bounds
    // out to the origin.
    r = r.IsEmpty() ? b.dest : ExtendRect(r, b.dest);
  }
  partsBounds = r;
}

bool TEngineMainForm::UpdatePartHover(int index, int x, int y) {
  ImageButton& b = messageParts[static_cast<size_t>(index)];
  if (!b.shown) return false;
  // Bit 0 of the cell is the hover light and the higher bits are the look, so a muted button goes
  // between 2 and 3 and keeps its mute look.
  const int cell = (b.cell & ~1) + (HitTestButtons(x, y, 1, &b) == 0 ? 1 : 0);
  if (cell == b.cell) return false;
  return SetButtonHighlight(b, cell);
}

// hoverPending means a part is still lit. It lets the work go on after the pointer has left the
// bounds or the window was hidden, so that the part is put out.
void TEngineMainForm::TrackPartHover(int x, int y) {
  if (!hoverPending && (!messageWindowShown || !messageWindowOpen || hiddenByPlayer || !Holds(partsBounds, x, y)))
    return;
  bool changed = false;
  // The call stands left of ||, so each part is updated even after one has changed.
  for (int i = 0; i < static_cast<int>(messageParts.size()); ++i) changed = UpdatePartHover(i, x, y) || changed;
  if (!changed) return;
  PresentForInput(partsBounds);
  hoverPending = false;
  for (const ImageButton& b : messageParts) hoverPending = hoverPending || (b.shown && (b.cell & 1));
}

// Lights the message parts while waiting for `deadline`. Returns false at once, without handling
// messages, if the deadline has already passed, and true after a wait, including one cut short by
// closing.
bool TEngineMainForm::WaitWithButtonHover(uint32_t deadline) {
  Clock& clock = *platform_.clock;
  if (TickReached(clock.Now(), deadline)) return false;
  // ProcessMessages may close the form, so closed_ is tested on each round.
  while (!TickReached(clock.Now(), deadline) && !closed_) {
    if (platform_.input) {
      const Point p = CursorOnPaintBox();
      TrackPartHover(p.x, p.y);
    }
    platform_.loop->ProcessMessages();
    clock.SpinPause();
  }
  return true;
}

// Cells come in groups of groupCells: the first is the plain look, the second the hover look and,
// in groups of three, the third a kept look. Returns true only if the cell changed and needs
// presenting; hoverButton may be updated even when the result is false.
bool TEngineMainForm::SetLayoutButtonHover(int index, bool on) {
  LayoutObjectTables* layout = layoutTables();
  if (!layout || index < 0 || index >= static_cast<int>(layout->buttons().size())) return false;
  LayoutButton& b = layout->buttons()[static_cast<size_t>(index)];
  int32_t& hovered = layout->hoverButton;
  // A count below 1 is taken as 1, which means no hover look and also keeps the modulo from
  // dividing by 0.
  const int g = std::max<int>(1, b.groupCells);
  int target;
  if (g == 1) {
    hovered = -1;
    return false;
  }
  if (!b.shown) {
    hovered = -1;
    target = -1;
  } else if (g == 3 && b.cell % 3 == 2) {
    hovered = -1;
    return false;  // the kept look does not hover
  } else {
    hovered = on ? index : -1;
    // Goes to the start of the cell's group and adds the hover step: in groups of three, cell 3
    // becomes 4 when on and cell 4 becomes 3 when off.
    target = b.cell - b.cell % g + (on ? 1 : 0);
  }
  if (target == b.cell) return false;
  return SetButtonHighlight(b, target);
}

void TEngineMainForm::ShowWaitIcon(bool redraw) {
  ImageButton& icon = messageParts[0];
  SetButtonHighlight(icon, 0);
  icon.startTime = platform_.clock->Now();
  // `shown` is tested after the highlight call, so an icon that could not be shown is not
  // presented.
  if (redraw && icon.shown) PresentForInput(icon.dest);
}

void TEngineMainForm::ShowProgressIcon(bool redraw) {
  ImageButton& icon = messageParts[1];
  if (SetButtonHighlight(icon, 0) && redraw) PresentForInput(icon.dest);
}

void TEngineMainForm::HideProgressIcon(bool redraw) {
  ImageButton& icon = messageParts[1];
  if (SetButtonHighlight(icon, -1) && redraw) PresentForInput(icon.dest);
}

// Does not present part 1's place, so the caller has to redraw it.
void TEngineMainForm::HideMessageIcons() {
  HideWaitIcon();
  SetButtonHighlight(messageParts[1], -1);
}

bool TEngineMainForm::UpdateMuteButton(bool redraw) {
  ImageButton& b = messageParts[2];
  if (!b.image) return false;
  // Sets the look without the hover bit; the next TrackPartHover lights the button again if the
  // pointer is on it. Without a sound host it shows as not muted.
  SetButtonHighlight(b, inputHosts_->sound && inputHosts_->sound->EverythingOrMusicMuted() ? 2 : 0);
  if (redraw) PresentForInput(b.dest);
  return true;
}

// Returns the index of the selectable entry under the point, or -1. Chip choices are found by item
// pitch, text choices by line height; a pitch or height of 0 is refused before it is divided by.
int TEngineMainForm::ChoiceHitTest(int x, int y) {
  const int n = static_cast<int>(choice.entries.size());
  int entry;
  if (script_->switches().chipChoiceMode) {
    if (!Holds(choice.window, x, y) || choice.itemPitch <= 0) return -1;
    // With the window's top at 100 and a pitch of 40, y = 185 gives entry 2. The pitch includes
    // the gap between chips, so the item's own rectangle is tested next.
    entry = (y - choice.window.Top) / choice.itemPitch;
    if (entry >= n || !Holds(choice.entries[static_cast<size_t>(entry)].item, x, y)) return -1;
  } else {
    if (!Holds(choice.text, x, y) || choice.lineHeight <= 0) return -1;
    entry = (y - choice.text.Top) / choice.lineHeight;
    if (entry >= n) return -1;
  }
  return choice.entries[static_cast<size_t>(entry)].selectable ? entry : -1;
}

void TEngineMainForm::ChoiceHoverFromMouse(int x, int y) {
  if (script_->waitState() != WaitChoice) return;
  const int hit = ChoiceHitTest(x, y);
  if (hit == choice.highlighted) return;
  // A miss stores -1, so moving off the entries clears a highlight, one set by the keyboard
  // included.
  choice.highlighted = hit;
  PresentForInput(choice.window);
}

// Each press call needs one undo call, or the button stays shifted by its displacement.
void TEngineMainForm::DisplaceButton(ImageButton& b, bool undo) {
  PresentForInput(Displace(b.dest, b.pressDx, b.pressDy, undo));
}

void TEngineMainForm::DisplaceButton(LayoutButton& b, bool undo) {
  PresentForInput(Displace(b.destRect, b.pressDx, b.pressDy, undo));
}

void TEngineMainForm::ShowHiddenWindow() {
  if (!hiddenByPlayer) return;
  hiddenByPlayer = false;
  // The object layer comes back as a display update would show it.
  if (LayoutObjectTables* layout = layoutTables())
    layout->objectLayerVisible = layout->objectLayerFilled && layout->objectLayerAutoShow;
  PresentForInput(surfaces_.baseStage.BoundsRect());
}

void TEngineMainForm::HideWindowByPlayer() {
  // Only when the game allows it; otherwise nothing changes (the object
  // layer stays too).
  if (hiddenByPlayer || !(script_->switches().choiceWindowFlags & 1)) return;
  hiddenByPlayer = true;
  if (LayoutObjectTables* layout = layoutTables()) layout->objectLayerVisible = false;
  PresentForInput(surfaces_.baseStage.BoundsRect());
}

// A press mostly marks what was hit and shows it moved; FormMouseUp does the action. Exceptions
// are waits for a click, which end right here, and the script's routine handlers.
void TEngineMainForm::FormMouseDown(MouseButton button, ShiftState, int x, int y) {
  const int32_t state = script_->waitState();
  if (state == WaitTime) return;
  if (button == MouseButton::Right) {
    // Hiding the window and the right-click button wait for the release.
    script_->StartRoutineHandler(20);
    return;
  }
  if (InputAllowed() && (state == WaitKeyOrClick || state == WaitClick)) {
    script_->setWaitState(0);
    return;
  }
  if (state == WaitClickOrTime) return;  // the release ends it
  if (messageWindowShown && messageWindowOpen && !hiddenByPlayer && Holds(partsBounds, x, y)) {
    // May be -1 within the bounds, between the parts; the press then goes on to the switch below.
    pressedPart = HitTestButtons(x, y, static_cast<int>(messageParts.size()), messageParts.data());
    if (pressedPart >= 0) {
      ImageButton& b = messageParts[static_cast<size_t>(pressedPart)];
      if (ClickSoundsPlay() && b.clickSound > 0) inputHosts_->sound->PlayClickSound(b.clickSound);
      DisplaceButton(b, false);
      return;
    }
  } else {
    pressedPart = -1;
  }
  switch (state) {
    case WaitMouseButton:
    case WaitLayoutButton:
      // Only the index is kept; the button is answered if the release is on it too.
      pressedLayoutButton = HitTestLayoutButtons(x, y);
      if (pressedLayoutButton >= 0) {
        LayoutButton& b = layoutTables()->buttons()[static_cast<size_t>(pressedLayoutButton)];
        if (ClickSoundsPlay() && b.clickSound > 0) inputHosts_->sound->PlayClickSound(b.clickSound);
        DisplaceButton(b, false);
      }
      break;
    case WaitChoice:
      // Only the sound is played at the press; the choice is made at the release.
      if (script_->switches().chipChoiceMode && ChoiceHitTest(x, y) >= 0 && ClickSoundsPlay() && inputHosts_->choices)
        inputHosts_->choices->PlayChoiceClickSound();
      break;
    default:
      script_->StartRoutineHandler(18);
      break;
  }
}

void TEngineMainForm::FormMouseUp(MouseButton button, ShiftState, int x, int y) {
  DiscardMemorySaveForInput();
  LayoutObjectTables* layout = layoutTables();
  int rightButton = -1;  // the layout button a right click presses
  if (button == MouseButton::Right) {
    // Counted before the timed-wait test, so the script sees clicks made during a WaitTime as
    // well.
    ++rightClickCount;
    if (script_->waitState() == WaitTime) return;
    if (layout) rightButton = layout->FindButton(layout->rightClickButton);
    // Without a layout button for the right click, the click toggles the message window and goes
    // no further. With one, it runs on through the same steps as a left click.
    if (rightButton < 0) {
      if (hiddenByPlayer) ShowHiddenWindow();
      else HideWindowByPlayer();
      return;
    }
    script_->StartRoutineHandler(21);
  } else {
    ++leftClickCount;
    if (script_->waitState() == WaitTime) return;
  }
  const int32_t state = script_->waitState();
  if (state == WaitClickOrTime) {
    // The timer is stopped first, so it cannot fire for a wait that the click has already ended.
    // The variable's value 1 records that the click came.
    platform_.loop->SetTimerEnabled(waitTimer_, false);
    script_->SetScriptVariable(script_->waitVariables().timed, 1);
    script_->setWaitState(0);
    return;
  }
  if (InputAllowed() && (state == WaitKeyOrClick || state == WaitClick)) {
    script_->setWaitState(0);
    return;
  }
  if (pressedPart >= 0) {
    const int part = pressedPart;
    ImageButton& b = messageParts[static_cast<size_t>(part)];
    bool handled = false;
    // Part 2 is tested at its pressed place, before the displacement is undone; parts from 3 on
    // are tested below at their rest place.
    if (part == 2 && HitTestButtons(x, y, 1, &b) == 0) {
      if (inputHosts_->sound) inputHosts_->sound->MuteFromInput(-2, (b.cell & 2) == 0);
      UpdateMuteButton(false);
      handled = true;
    }
    // Runs wherever the release happens, so a press dragged off the button still puts it back.
    DisplaceButton(b, true);
    if (part >= 3 && HitTestButtons(x, y, 1, &b) == 0) {
      script_->StartMessageBody(part - 3, false);
      handled = true;
    }
    pressedPart = -1;
    // A release that set nothing off goes on to the wait state's own handling.
    if (handled) return;
  }
  switch (state) {
    case WaitMouseButton:
    case WaitLayoutButton:
      // A right click answers with its layout button wherever the pointer is, as long as no layout
      // button is held pressed.
      if (rightButton >= 0 && pressedLayoutButton < 0) {
        const LayoutButton& b = layout->buttons()[static_cast<size_t>(rightButton)];
        if (b.enabled) {
          script_->SetScriptVariable(script_->waitVariables().button, b.id);
          script_->setWaitState(0);
        }
      } else if (pressedLayoutButton >= 0 && layout &&
                 pressedLayoutButton < static_cast<int>(layout->buttons().size())) {
        LayoutButton& b = layout->buttons()[static_cast<size_t>(pressedLayoutButton)];
        // Put back before the hit test, so the release is judged at the button's rest place. A
        // release elsewhere only undoes the press and the wait goes on.
        DisplaceButton(b, true);
        if (HitsLayoutButton(b, script_->switches().mouseOption != 0, x, y)) {
          script_->SetScriptVariable(script_->waitVariables().button, b.id);
          script_->setWaitState(0);
        }
        pressedLayoutButton = -1;
      }
      break;
    case WaitTyping:
      AdvanceMessageForInput();
      break;
    case WaitPageEnd:
      // Only goes back to WaitTyping and does not advance the message itself, unlike the key hook.
      HideWaitIconRedrawn();
      script_->setWaitState(WaitTyping);
      break;
    case WaitAutoPage:
      if (InputAllowed()) {
        HideWaitIconRedrawn();
        script_->setWaitState(0);
      }
      break;
    case WaitChoice:
      // The highlight is taken anew from the release point, so a click beside the entries picks
      // nothing even if the keyboard had one highlighted.
      ChoiceHoverFromMouse(x, y);
      if (choice.highlighted >= 0) PickChoice(choice.highlighted);
      choice.highlighted = -1;
      break;
    case WaitMovie:
      if (InputAllowed()) script_->setWaitState(0);
      break;
    default:
      script_->StartRoutineHandler(19);
      break;
  }
}

void TEngineMainForm::FormMouseMove(ShiftState, int x, int y) {
  if (script_->waitState() == WaitTime) return;
  // In full screen HandleInputEvent sends moves in the top 20 rows elsewhere, so a move that
  // arrives here is below the strip.
  if (menuForm.visible()) {
    menuForm.Hide();
    PushMenuBar();
  }
  TrackPartHover(x, y);
  LayoutObjectTables* layout = layoutTables();
  if (layout && layout->objectLayerVisible) {
    const int h = HitTestLayoutButtons(x, y);
    // Copied, because SetLayoutButtonHover writes hoverButton itself.
    const int old = layout->hoverButton;
    // The old button is put out before the new one is lit; the other way round, the call with
    // false would set hoverButton to -1 and lose the new one.
    if (old >= 0 && h != old && SetLayoutButtonHover(old, false))
      PresentForInput(layout->buttons()[static_cast<size_t>(old)].destRect);
    if (h >= 0 && SetLayoutButtonHover(h, true))
      PresentForInput(layout->buttons()[static_cast<size_t>(h)].destRect);
  }
  ChoiceHoverFromMouse(x, y);
}

// Only the number of notches is kept, not the direction. If kWheelDelta is 120, a delta of -240
// adds 2, and 30 adds 1.
void TEngineMainForm::FormMouseWheel(ShiftState, int wheelDelta, bool& handled) {
  // A partial notch counts as one.
  wheelNotchCount += std::max(std::abs(wheelDelta), kWheelDelta) / kWheelDelta;
  handled = true;
}

void TEngineMainForm::FormDblClick() { leftClickCount += 2; }

// Takes client positions, not paint box ones. In a window nothing is backdrop.
bool TEngineMainForm::OnBackdrop(int x, int y) const {
  return display_->IsFullScreen() && (x < 0 || y < 0 || x >= config_.stageWidth || y >= config_.stageHeight);
}

// Returns whether the event was used up. The handlers take the key by reference and set it to 0
// when they consume it, hence the local copies below.
bool TEngineMainForm::HandleInputEvent(const InputEvent& clientEvent) {
  if (closed_) return false;
  // Pointer positions come in client-area pixels; the handlers take them
  // on the paint box. The backdrop is told by the client position.
  InputEvent e = clientEvent;
  // OnBackdrop and the menu strip test keep using clientEvent, since they are about the whole
  // client area.
  e.x -= paintBox_.Left;
  e.y -= paintBox_.Top;
  // The open backlog takes the keys, the mouse and the wheel.
  if (backlog_)
    if (const std::optional<bool> consumed = backlog_->HandleInputEvent(e)) return *consumed;
  switch (e.kind) {
    case EventKind::KeyDown: {
      uint16_t key = e.key;
      FormKeyDown(key, e.shift);
      if (key == VK_F4 && (e.shift & kAltKey)) {
        // Alt+F4 that the game left alone is the window's Close command.
        WindowCloseCommand();
        return true;
      }
      return key == 0;
    }
    case EventKind::KeyUp: {
      uint16_t key = e.key;
      FormKeyUp(key, e.shift);
      return key == 0;
    }
    case EventKind::Char: {
      uint8_t ch = e.ch;
      FormKeyPress(ch);
      return ch == 0;
    }
    case EventKind::MouseDown:
    case EventKind::MouseUp:
      if (OnBackdrop(clientEvent.x, clientEvent.y)) {
        // Around the stage in full screen lies the backdrop, not the game
        // window: its clicks are only counted.
        const bool down = e.kind == EventKind::MouseDown;
        // A press passes true for its button and a release passes false for both, which
        // CountBackdropClicks turns into one click. Nothing is counted unless the backdrop is
        // visible.
        hideBackForm.CountBackdropClicks(down && e.button != MouseButton::Right, down && e.button == MouseButton::Right,
                                         true, leftClickCount, rightClickCount);
        return true;
      }
      if (e.kind == EventKind::MouseDown) FormMouseDown(e.button, e.shift, e.x, e.y);
      else FormMouseUp(e.button, e.shift, e.x, e.y);
      return true;
    case EventKind::MouseMove:
      // In full screen the top edge calls the menu strip.
      if (display_->IsFullScreen() && clientEvent.y < TMenuForm::kBevelTop) MDispOnFScrPBMouseMove();
      else FormMouseMove(e.shift, e.x, e.y);
      return true;
    case EventKind::Wheel: {
      bool handled = false;
      FormMouseWheel(e.shift, e.wheelDelta, handled);
      return handled;
    }
    case EventKind::DoubleClick:
      FormDblClick();
      return true;
    case EventKind::MenuCommand:
      OnScriptMenuClick(e.tag);
      return true;
    case EventKind::CloseRequest:
      // A termination request (tag 1) is asked whatever the Close command's state.
      if (e.tag == 1) FormCloseQuery();
      else WindowCloseCommand();
      return true;
    default:
      return false;
  }
}

}  // namespace zuk
