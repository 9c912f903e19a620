// The main form's name plate: the speaker's plate, the Infoplate with its
// labels and the Faceplate reservations, wired to the form's message window
// (its parts, its scratch, its Faceplate commands) and to the stage, with
// the name-plate and Infoplate commands (opcodes 106, 107) installed.
#pragma once

#include <memory>

#include "commands/name_plate_commands.h"
#include "text/name_plate.h"

namespace zuk {

class FormMessageWindow;
class TEngineMainForm;

class FormNamePlate final : public text::NamePlateHost {
 public:
  FormNamePlate(TEngineMainForm& form, FormMessageWindow& window, ZUKScript& script, platform::Fonts& fonts);
  FormNamePlate(const FormNamePlate&) = delete;
  FormNamePlate& operator=(const FormNamePlate&) = delete;

  text::NamePlate& plate() { return *plate_; }

  // --- NamePlateHost ---
  ZUKScript& Script() override { return script_; }
  void PresentStage(const TRect& rect) override;
  bool ApplyReservedFaceplate(int32_t slot, int32_t pattern) override;
  void SetFaceplateVisible(bool visible, bool redraw) override;
  ImageButton& InfoPlate() override;
  void FreeInfoPlatePicture() override;
  bool SetInfoplateVisible(bool visible, bool redraw) override;
  bool SetButtonHighlight(ImageButton& button, int cell) override;
  bool MessageWindowVisible() override;
  text::CanvasFont CaptionFont(int index) override;
  text::GlyphScratch& Scratch() override;

 private:
  TEngineMainForm& form_;
  FormMessageWindow& window_;
  ZUKScript& script_;
  std::unique_ptr<text::NamePlate> plate_;
  std::unique_ptr<NamePlateCommands> commands_;
};

}  // namespace zuk
