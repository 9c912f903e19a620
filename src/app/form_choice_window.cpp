/*
 * Connects the choice window to the form: it builds the window with its commands, draws it into
 * frames, and opens and closes it along with the message window. Whether it is drawn depends on
 * flags shared with the form, so they are changed before PresentStage is called, because
 * DrawWindows reads them. The chip picture is requested through LoadChipPicture and handed over
 * through AcceptChipPicture.
 */
#include "app/form_choice_window.h"

#include <algorithm>

#include "app/engine_main_form.h"
#include "app/form_message_window.h"

namespace zuk {
namespace {

// The comparisons are strict, so rectangles that only share an edge do not meet: Right 10 against
// Left 10 tests 10 < 10, which is false.
bool Meets(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

}  // namespace

FormChoiceWindow::FormChoiceWindow(TEngineMainForm& form, FormStage& stage, FormMessageWindow& messageWindow,
                                   ZUKScript& script, TBitmap& textBitmap)
    : form_(form), stage_(stage), messageWindow_(messageWindow), script_(script) {
  // The commands take the window by reference, so it is built first. Its fonts come from the
  // message window, which must already exist.
  window_ = std::make_unique<text::ChoiceWindow>(script, messageWindow.fonts(), textBitmap, form.choice);
  commands_ = std::make_unique<ChoiceCommands>(script, *window_, *this);
  commands_->Install();
}

void FormChoiceWindow::PresentStage(const TRect& rect) { stage_.stage().PresentStage(false, rect); }

void FormChoiceWindow::DrawWindows(TBitmap& target, const TRect& rect, const TRect* rect2) {
  text::ChoiceWindow& w = *window_;
  if (!w.choiceWindowOpen || !form_.messageWindowOpen || form_.hiddenByPlayer) return;
  TRect rects[2] = {rect, {}};
  int count = 1;
  if (rect2) {
    // Overlapping rectangles are drawn as one, so nothing is blended twice.
    if (Meets(rect, *rect2)) {
      // The bounding box of both: (0, 0, 10, 10) and (5, 5, 20, 20) become (0, 0, 20, 20).
      rects[0] = TRect{std::min(rect.Left, rect2->Left), std::min(rect.Top, rect2->Top),
                       std::max(rect.Right, rect2->Right), std::max(rect.Bottom, rect2->Bottom)};
    } else {
      rects[count++] = *rect2;
    }
  }
  for (int i = 0; i < count; ++i)
    if (Meets(rects[i], w.choiceFrameRect)) w.DrawChoiceWindow(target, rects[i]);
}

bool FormChoiceWindow::AcceptChipPicture(std::unique_ptr<TBitmap> picture, std::unique_ptr<TBitmap> mask) {
  window_->chip.image = std::move(picture);
  window_->chip.mask = std::move(mask);
  return true;
}

void FormChoiceWindow::PlayChoiceClickSound() { form_.sound().PlayButtonSound(window_->chip.clickSound); }

void FormChoiceWindow::CloseChoiceWindow() {
  text::ChoiceWindow& w = *window_;
  w.choiceWindowOpen = false;
  ScriptSwitches& sw = script_.switches();
  // The bit is cleared as it is acted on, so a later close does not hide the message window again.
  if (sw.choiceWindowFlags & 0x80) {
    // The message window was shown only for the choices.
    sw.choiceWindowFlags &= ~0x80;
    form_.hiddenByPlayer = true;
    PresentStage(messageWindow_.window().messageAreaRect);
    // The info plate has a rectangle of its own, so it is presented separately from the message
    // area.
    const ImageButton& info = messageWindow_.window().part(text::kInfoplatePart);
    if (info.shown && info.image) PresentStage(info.dest);
  }
  PresentStage(w.choiceFrameRect);
}

bool FormChoiceWindow::LoadChipPicture(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey) {
  uint8_t maskFlag = colourKey ? 1 : 0;
  int32_t h = 0, w = 0;
  return stage_.loader().LoadImageToBuffer(ref, name, nullptr, colourKey.value_or(TColor{}), maskFlag, h, w, 0, 0,
                                           kTargetMenuChip);
}

TRect FormChoiceWindow::MessageWindowRect() { return messageWindow_.window().windowRect; }

int FormChoiceWindow::MessageFontPoints() { return messageWindow_.window().messageFont.size; }

void FormChoiceWindow::ClearLastChoiceText() { form_.lastChoiceText.clear(); }

bool FormChoiceWindow::WindowHiddenByPlayer() { return form_.hiddenByPlayer; }

void FormChoiceWindow::ShowHiddenWindow() { form_.ShowHiddenWindow(); }

void FormChoiceWindow::SetSystemButtonsEnabled(bool on) { form_.SetSystemButtonsEnabled(on); }

void FormChoiceWindow::ChoiceWindowOpened(const TRect& frame) {
  // DrawWindows draws nothing while the form's flag is false, so both flags are set before the
  // frame is presented.
  messageWindow_.window().windowOpen = true;
  form_.messageWindowOpen = true;
  PresentStage(frame);
}

}  // namespace zuk
