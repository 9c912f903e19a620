// The script menus on the window's bar and on the full-screen strip, the
// switch between window and full screen, and the full-screen backdrop.
#include "app/engine_main_form.h"
#include "script/journal.h"

namespace zuk {

using namespace platform;

namespace {
constexpr uint32_t kMenuTagUnit = 65536;
}

int32_t TEngineMainForm::MenuItemStateCommand(ZUKScript& script, const uint8_t* c, void* form) {
  // Item, state kind and menu, each a 16-bit value immediate by its bit of
  // byte 6; a command shorter than 16 bytes has no menu and means menu 0.
  auto value = [&](int offset, int bit) {
    return static_cast<int16_t>(script.Value16(c + offset, (c[6] >> bit) & 1));
  };
  const int item = value(8, 0), kind = value(10, 1), menu = c[0] >= 16 ? value(12, 2) : 0;
  static_cast<TEngineMainForm*>(form)->SetMenuItemState(menu, item, kind);
  return 0;
}

void TEngineMainForm::SetMenuTexts(int menu, const std::vector<std::string>& texts) {
  if (menu >= 0 && menu < static_cast<int>(scriptMenuLists.size())) scriptMenuLists[static_cast<size_t>(menu)] = texts;
}

void TEngineMainForm::BuildScriptMenuBar(std::vector<MenuView>& bar) {
  bar.clear();
  for (int i = 0; i < static_cast<int>(scriptMenuLists.size()); ++i) {
    const std::vector<std::string>& lines = scriptMenuLists[static_cast<size_t>(i)];
    if (lines.empty()) break;  // a missing menu ends the bar
    MenuView m;
    m.caption = lines[0];
    m.checked = script_->MenuItemChecked(i, 0);
    m.enabled = script_->MenuItemEnabled(i, 0);
    for (size_t j = 1; j < lines.size(); ++j) {
      MenuItemView item;
      item.caption = lines[j];
      item.checked = script_->MenuItemChecked(i, static_cast<int>(j));
      item.enabled = script_->MenuItemEnabled(i, static_cast<int>(j)) && lines[j] != "-";
      item.tag = static_cast<uint32_t>(j) + static_cast<uint32_t>(i) * kMenuTagUnit;
      m.items.push_back(std::move(item));
    }
    bar.push_back(std::move(m));
  }
}

void TEngineMainForm::PushMenuBar() {
  MenuBar* bar = platform_.menuBar;
  if (!bar) return;
  const bool full = display_->IsFullScreen();
  bar->SetMenus(full ? menuForm.MainMenu1 : MainMenu1);
  bar->SetStripMode(full);
  bar->SetStripShown(full && menuForm.visible());
}

void TEngineMainForm::RefreshVariableList(std::string_view scriptName, uint32_t nameSerial) {
  if (!varListWatch || !varList_) return;
  varList_->Refresh(scriptName, nameSerial);
}

void TEngineMainForm::HideVariableList() {
  if (varList_) varList_->Hide();
}

void TEngineMainForm::RebuildMenuBars() {
  if (!display_->IsFullScreen()) BuildScriptMenuBar(MainMenu1);
  BuildScriptMenuBar(menuForm.MainMenu1);
  // The band above the stage grows or shrinks with the bar; the stage keeps
  // its size.
  PushMenuBar();
}

void TEngineMainForm::OnScriptMenuClick(uint32_t tag) {
  if (script_->HandlerRunning()) return;
  script_->StartMenuItem(static_cast<int>(tag / kMenuTagUnit), static_cast<int>(tag % kMenuTagUnit));
}

void TEngineMainForm::SetMenuItemState(int menu, int item, int kind) {
  if (menu < 0 || menu >= static_cast<int>(menuForm.MainMenu1.size()) || item < 0) return;
  if (item > static_cast<int>(menuForm.MainMenu1[static_cast<size_t>(menu)].items.size())) return;
  if (kind != 0 && kind != 1 && kind != 2 && kind != 4) return;
  auto apply = [&](std::vector<MenuView>& bar) {
    if (menu >= static_cast<int>(bar.size())) return;
    MenuView& m = bar[static_cast<size_t>(menu)];
    if (item == 0) {
      if (kind <= 1) m.checked = kind == 1;
      else m.enabled = kind == 4;
      return;
    }
    if (item > static_cast<int>(m.items.size())) return;
    MenuItemView& it = m.items[static_cast<size_t>(item - 1)];
    if (kind <= 1) it.checked = kind == 1;
    else it.enabled = kind == 4 && it.caption != "-";
  };
  apply(menuForm.MainMenu1);
  if (!display_->IsFullScreen()) apply(MainMenu1);
  if (kind <= 1) script_->SetMenuItemChecked(menu, item, kind == 1);
  else script_->SetMenuItemEnabled(menu, item, kind == 4);
  PushMenuBar();
}

void TEngineMainForm::SetMenusEnabled(bool on) {
  for (size_t i = 0; i < menuForm.MainMenu1.size(); ++i) {
    const bool enabled = on && script_->MenuItemEnabled(static_cast<int>(i), 0);
    menuForm.MainMenu1[i].enabled = enabled;
    if (!display_->IsFullScreen() && i < MainMenu1.size()) MainMenu1[i].enabled = enabled;
  }
  PushMenuBar();
  SetWindowCloseEnabled(on);
}

void TEngineMainForm::SetSystemButtonsEnabled(bool on) {
  // With the game's button switch the buttons also show and hide with it.
  const bool showToo = script_->switches().windowButtonSwitch != 0;
  for (size_t part = 3; part < messageParts.size(); ++part) {
    messageParts[part].enabled = on;
    if (showToo) messageParts[part].shown = on;
  }
}

void TEngineMainForm::SetWindowCloseEnabled(bool on) {
  if (!systemMenu_) return;
  closeEnabled = on;
}

void TEngineMainForm::WindowCloseCommand() {
  // A greyed Close command does not close; the script's close handler
  // is not even asked.
  if (systemMenu_ && !closeEnabled) return;
  FormCloseQuery();
}

void TEngineMainForm::SwitchFullScreen(bool on) {
  Window* window = platform_.window;
  if (!window || on == display_->IsFullScreen()) return;
  // The window is not hidden meanwhile: the platform switches in one step,
  // and a window manager places a window that is shown again by its own
  // rules, not where the window was.
  const int w = config_.stageWidth, h = config_.stageHeight;
  if (on) {
    MainMenu1.clear();
    const Point p = window->Position();
    if (display_->SetDisplaySize(w, h)) {
      display_->savedLeft = p.x;
      display_->savedTop = p.y;
      fullScreenStripShown = true;
      BuildScriptMenuBar(menuForm.MainMenu1);
    } else {
      BuildScriptMenuBar(MainMenu1);  // refused: the window stays as it was
    }
  } else {
    display_->RestoreDisplayMode();
    window->SetPosition(Point{display_->savedLeft, display_->savedTop});
    fullScreenStripShown = false;
    menuForm.Hide();
    BuildScriptMenuBar(MainMenu1);
  }
  PushMenuBar();
  if (w > 0 && h > 0) PresentForInput(zuk::Rect(0, 0, w, h));
  window->Show();
  // The script reads the mode the screen is in, also after a refused switch.
  script_->switches().fullScreen = display_->IsFullScreen();
}

void TEngineMainForm::MDispOnFScrPBMouseMove() {
  if (!display_->IsFullScreen() || menuForm.visible()) return;
  menuForm.Show();
  PushMenuBar();
}

void TEngineMainForm::SetBackdrop(int flags) {
  if (flags & 1) {
    const ScriptSwitches& sw = script_->switches();
    const uint32_t a = static_cast<uint32_t>(sw.backdropColours[0]), b = static_cast<uint32_t>(sw.backdropColours[1]);
    if (flags & 2) hideBackForm.SetBackdropGradient((flags / 4) % 4, a, b);
    else hideBackForm.SetBackdropColour(a);
  }
  hideBackForm.visible = (flags & 1) != 0;
  if (Window* window = platform_.window) {
    const TBitmap& pic = hideBackForm.picture();
    const PixelView view{pic.ScanLine(0), pic.Width(), pic.Height(), pic.Stride()};
    window->SetBackdrop(hideBackForm.visible ? &view : nullptr);
  }
}

int32_t TEngineMainForm::ReadHostVariable(uint16_t code) {
  // The counters start again from 0 once the script has read them.
  auto take = [](int32_t& counter) {
    const int32_t v = counter;
    counter = 0;
    return v;
  };
  switch (code) {
    case 0xC038: return take(wheelNotchCount);
    case 0xC039: return take(leftClickCount);
    case 0xC03A: return take(rightClickCount);
    case 0xC007: return config_.stageWidth;
    case 0xC008: return config_.stageHeight;
    case 0xC009: return sound_ && sound_->device().device() ? 1 : 0;
    case 0xC03E: case 0xC03F: case 0xC040: return telop_ ? telop_->player().ReadVariable(code) : -1;
    default: {
      int32_t v = -1;
      if (typing_ && typing_->game().ReadVariable(code, &v)) return v;
      return -1;
    }
  }
}

int32_t TEngineMainForm::SystemVariableWritten(uint16_t code, int32_t stored) {
  switch (code) {
    case 0xE000: SwitchFullScreen(stored != 0); return 1;
    case 0xE01C:
      // Without the player's hide option a window the player hid comes back.
      if (!(stored & 1)) ShowHiddenWindow();
      return 0;
    case 0xE050: SetBackdrop(stored); return 0;
    case 0xE037: case 0xE038: case 0xE039:
      if (sound_) sound_->ReapplyChannelVolumes(code);
      return 0;
    case 0xE05B: SetWindowCloseEnabled(stored != 0); return 0;
    case 0xE001:
      // The message window shown or hidden, and the stage repainted.
      SetMessageWindowShown(stored != 0);
      if (stage_) stage_->stage().PresentStage(false, stage_->stage().displayRect());
      return 1;
    case 0xE04D: return namePlate_ ? namePlate_->plate().SetInfoPlatePage(stored) : 0;
    case 0xE021:
      // The window's drawing switched on or off: the stage shows the change.
      messageWindowShown = script_->switches().windowEnabled != 0;
      if (stage_) stage_->stage().PresentStage(false, stage_->stage().displayRect());
      return 0;
    default: return 0;
  }
}

}  // namespace zuk
