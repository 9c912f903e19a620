// The script commands of the choice menu: clearing the list (opcode 38),
// adding an entry (39), showing the choices and waiting for the pick (40),
// the choice colours and font (41), the choice area, the chip insets and
// the "Menu Pict Chip" picture (42). The choices are laid out and drawn by
// text::ChoiceWindow; the input handlers store the picked entry's id into
// the result variable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/zuk_file.h"
#include "raster/types.h"
#include "script/zuk_script.h"
#include "text/choice_window.h"

namespace zuk {

// "Menu Pict Chipコマンドで、規定外のグリフ数で画像を設定しようとしています"
inline constexpr char kMsgBadChipGlyphCount[] =
    "Menu Pict Chip\x83R\x83}\x83\x93\x83h\x82\xC5\x81" "A\x8BK\x92\xE8\x8AO\x82\xCC\x83O\x83\x8A\x83t\x90\x94\x82"
    "\xC5\x89\xE6\x91\x9C\x82\xF0\x90\xDD\x92\xE8\x82\xB5\x82\xE6\x82\xA4\x82\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xDC"
    "\x82\xB7";
// "Menu Pict Chipで指定した画像の読み込みに失敗しました"
inline constexpr char kMsgChipLoadFailed[] =
    "Menu Pict Chip\x82\xC5\x8Ew\x92\xE8\x82\xB5\x82\xBD\x89\xE6\x91\x9C\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82"
    "\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// Choice texts keep at most this many bytes (never half a double-byte
// character).
inline constexpr size_t kChoiceTextLimit = 63;

// What the commands need of the main form.
class ChoiceCommandHost {
 public:
  virtual ~ChoiceCommandHost() = default;
  // Loads the chip picture (load target 13500) into the chip state's image
  // and mask; false when it cannot be loaded.
  virtual bool LoadChipPicture(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey) = 0;
  // The message window's rectangle on the stage and the size in points of
  // its plain text font.
  virtual TRect MessageWindowRect() = 0;
  virtual int MessageFontPoints() = 0;
  virtual void ClearLastChoiceText() = 0;
  // The player hid the message window with the right button; and showing
  // it again (presented).
  virtual bool WindowHiddenByPlayer() = 0;
  virtual void ShowHiddenWindow() = 0;
  virtual void SetSystemButtonsEnabled(bool on) = 0;
  // The choice and message windows are now open: present the frame.
  virtual void ChoiceWindowOpened(const TRect& frame) = 0;
};

class ChoiceCommands {
 public:
  ChoiceCommands(ZUKScript& script, text::ChoiceWindow& window, ChoiceCommandHost& host)
      : script_(script), window_(window), host_(host) {}
  ChoiceCommands(const ChoiceCommands&) = delete;
  ChoiceCommands& operator=(const ChoiceCommands&) = delete;

  // Installs opcodes 38 to 42.
  void Install();

  int32_t ClearChoicesCommand(const uint8_t* cmd);  // 38
  int32_t AddChoiceCommand(const uint8_t* cmd);     // 39
  int32_t ShowChoicesCommand(const uint8_t* cmd);   // 40
  int32_t ChoiceStyleCommand(const uint8_t* cmd);   // 41
  int32_t ChoiceWindowCommand(const uint8_t* cmd);  // 42

  void AddChoice(int32_t id, std::string_view text);
  int32_t ShowChoices(uint16_t resultVariable);
  int32_t SetChoiceColorCommand(const uint8_t* cmd);
  int32_t SetChoiceFontCommand(const uint8_t* cmd);
  int32_t SetMenuPictChipCommand(const uint8_t* cmd);

 private:
  int32_t Value(const uint8_t* cmd, int offset, bool immediate);

  ZUKScript& script_;
  text::ChoiceWindow& window_;
  ChoiceCommandHost& host_;
};

}  // namespace zuk
