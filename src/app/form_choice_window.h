// The main form's choice window: the window over the form's choice state
// and choice text bitmap, with the choice commands (opcodes 38 to 42)
// installed, wired to the message window (its rectangle and font), the
// stage (drawing and presenting) and the image loader (the chip picture).
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "app/input_host.h"
#include "commands/choice_commands.h"
#include "script/choice_host.h"
#include "text/choice_window.h"

namespace zuk {

class FormMessageWindow;
class FormStage;
class TEngineMainForm;

class FormChoiceWindow final : public ChoiceCommandHost, public ScriptChoiceHost, public InputChoiceHost {
 public:
  FormChoiceWindow(TEngineMainForm& form, FormStage& stage, FormMessageWindow& messageWindow, ZUKScript& script,
                   TBitmap& textBitmap);
  FormChoiceWindow(const FormChoiceWindow&) = delete;
  FormChoiceWindow& operator=(const FormChoiceWindow&) = delete;

  text::ChoiceWindow& window() { return *window_; }
  ChoiceCommands& commands() { return *commands_; }

  // The composition's call after the message window: the open choice
  // window where it meets the rectangles.
  void DrawWindows(TBitmap& target, const TRect& rect, const TRect* rect2);
  // The chip picture from the image loader (load targets 13500-14999).
  bool AcceptChipPicture(std::unique_ptr<TBitmap> picture, std::unique_ptr<TBitmap> mask);
  // Closes the window: a message window shown only for the choices is
  // hidden again; what changed is presented.
  void CloseChoiceWindow() override;
  // Picture-chip choices can be switched on: the chip layout is valid.
  bool ChipStateHasGlyphs() override { return window_->chip.valid; }
  // A click on a picture-chip choice: the chip's button sound.
  void PlayChoiceClickSound() override;

  // --- ChoiceCommandHost ---
  bool LoadChipPicture(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey) override;
  TRect MessageWindowRect() override;
  int MessageFontPoints() override;
  void ClearLastChoiceText() override;
  bool WindowHiddenByPlayer() override;
  void ShowHiddenWindow() override;
  void SetSystemButtonsEnabled(bool on) override;
  void ChoiceWindowOpened(const TRect& frame) override;

 private:
  void PresentStage(const TRect& rect);

  TEngineMainForm& form_;
  FormStage& stage_;
  FormMessageWindow& messageWindow_;
  ZUKScript& script_;
  std::unique_ptr<text::ChoiceWindow> window_;
  std::unique_ptr<ChoiceCommands> commands_;
};

}  // namespace zuk
