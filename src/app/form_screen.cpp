#include "app/form_screen.h"

#include "script/journal.h"

#include "app/engine_main_form.h"

namespace zuk {

FormScreen::FormScreen(TEngineMainForm& form, ZUKScript& script) : form_(form), commands_(script, *this) {
  commands_.Install();
}

void FormScreen::FadeStage(int speed) {
  FormStage* stage = form_.stage();
  if (!stage) return;
  stage->objectLayer().ApplyObjectLayerAutoShow();
  stage->stage().UpdateScreen(8, 0, static_cast<uint32_t>(speed), TColor{}, false);
}

void FormScreen::RepaintStage() {
  if (FormStage* stage = form_.stage()) stage->stage().DispImagePaint();
}

void FormScreen::FadeToColour(bool white, int speed) {
  FormStage* stage = form_.stage();
  if (!stage) return;
  stage->objectLayer().ApplyObjectLayerAutoShow();
  // An open message window goes into the picture first, so that it fades
  // out with the stage.
  if (form_.messageWindowOpen) {
    if (FormMessageWindow* window = form_.messageWindow()) window->window().RebuildMessageWindowImage(true);
  }
  form_.SetMessageWindowShown(false);
  PictureCommands& pictures = stage->commands();
  pictures.ClearPictureLayers(0);
  const uint8_t v = white ? 255 : 0;
  pictures.FillBaseLayer(v, v, v);
  stage->stage().UpdateScreen(8, 0, static_cast<uint32_t>(speed), TColor{}, false);
}

void FormScreen::CutToBlack() {
  FormStage* stage = form_.stage();
  if (!stage) return;
  stage->objectLayer().ApplyObjectLayerAutoShow();
  PictureCommands& pictures = stage->commands();
  pictures.ClearPictureLayers(0);
  pictures.FillBaseLayer(0, 0, 0);
  form_.SetMessageWindowShown(false);
  stage->stage().UpdateScreen(0, 0, 0, TColor{}, false);
}

// Both play over the whole display from the stage picture.
void FormScreen::FlashScreen(const FlashPreset& preset) {
  FormStage* stage = form_.stage();
  if (!stage) return;
  const TRect all = stage->stage().displayRect();
  stage->stage().FlashScreen(all, preset.argb, static_cast<uint32_t>(preset.holdMs), preset.fadeInSteps, all,
                             form_.surfaces().baseStage);
}

void FormScreen::ShakeScreen(const ShakePreset& preset) {
  FormStage* stage = form_.stage();
  if (!stage) return;
  const TRect all = stage->stage().displayRect();
  const uint32_t amplitudeAndSubSteps =
      (static_cast<uint32_t>(preset.subSteps) << 16) | static_cast<uint32_t>(preset.amplitude & 0xFFFF);
  stage->stage().ShakeScreen(all, static_cast<uint32_t>(preset.stepMs), amplitudeAndSubSteps, all,
                             form_.surfaces().baseStage);
}

void FormScreen::ResetElapsedTime() { form_.ResetElapsedTime(); }

void FormScreen::ShowTypingConfig() { ReportNotAvailable("typing settings dialog"); }

void FormScreen::ShowSoundConfig() { ReportNotAvailable("sound settings dialog"); }

platform::MessageAnswer FormScreen::AskQuestion(int type, uint8_t buttonMask, std::string_view text) {
  return form_.AskQuestion(type, buttonMask, text);
}

}  // namespace zuk
