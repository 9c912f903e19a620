/*
 * Answers the name plate's requests from the form and its message window, and owns the plate
 * together with its script commands. The Infoplate is one of the window's parts, so its button and
 * pictures are reached there and no copy is kept here. Visibility is read from the form at each
 * call.
 */
#include "app/form_name_plate.h"

#include "app/caption_fonts.h"
#include "app/engine_main_form.h"
#include "app/form_message_window.h"

namespace zuk {

FormNamePlate::FormNamePlate(TEngineMainForm& form, FormMessageWindow& window, ZUKScript& script,
                             platform::Fonts& fonts)
    : form_(form), window_(window), script_(script) {
  // The commands refer to the plate, so it is made first; as the later member, commands_ is
  // destroyed first.
  plate_ = std::make_unique<text::NamePlate>(*this, fonts);
  commands_ = std::make_unique<NamePlateCommands>(script, *plate_);
  commands_->Install();
}

void FormNamePlate::PresentStage(const TRect& rect) { window_.PresentStage(rect); }

bool FormNamePlate::ApplyReservedFaceplate(int32_t slot, int32_t pattern) {
  return window_.commands().ApplyReservedFaceplate(slot, pattern);
}

void FormNamePlate::SetFaceplateVisible(bool visible, bool redraw) { form_.SetFaceplateVisible(visible, redraw); }

ImageButton& FormNamePlate::InfoPlate() { return window_.window().part(text::kInfoplatePart); }

void FormNamePlate::FreeInfoPlatePicture() {
  text::MessageWindow& w = window_.window();
  const auto index = static_cast<size_t>(text::kInfoplatePart);
  w.partImages[index].reset();
  w.partMasks[index].reset();
  w.part(text::kInfoplatePart) = ImageButton{};
}

// The shown flag is set even while the message window is closed or hidden; true means the plate
// was also presented.
bool FormNamePlate::SetInfoplateVisible(bool visible, bool redraw) {
  ImageButton& plate = InfoPlate();
  if (!plate.image) return false;
  plate.shown = visible;
  if (!redraw || !MessageWindowVisible()) return false;
  PresentStage(plate.dest);
  return true;
}

bool FormNamePlate::SetButtonHighlight(ImageButton& button, int cell) { return form_.SetButtonHighlight(button, cell); }

bool FormNamePlate::MessageWindowVisible() { return form_.messageWindowOpen && !form_.hiddenByPlayer; }

// Only the low two bits of index count, so 5 picks font 1.
text::CanvasFont FormNamePlate::CaptionFont(int index) {
  // The caption fonts are the object layer's, which the script may change.
  if (FormLayout* layout = form_.layout()) return layout->drawing().fonts[static_cast<size_t>(index & 3)];
  text::CanvasFont f;
  f.name = kCaptionFaces[index & 3];
  f.size = kCaptionPoints;
  return f;
}

text::GlyphScratch& FormNamePlate::Scratch() { return window_.window().glyphScratch(); }

}  // namespace zuk
