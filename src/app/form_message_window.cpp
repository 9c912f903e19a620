/*
 * Stands between the message window with its typewriter and the rest of the form: calls from the
 * script commands and the interpreter arrive here and go on to the window, the typewriter, the
 * stage, the loader or the form. The open state is held twice, as the form's messageWindowOpen and
 * the window's windowOpen, and the methods here that change it leave the two equal. DrawWindows
 * tests only the form's flags. The clock, message loop, platform window and plate may be absent,
 * and calls that need them then do nothing or, for the time, give 0.
 */
#include "app/form_message_window.h"

#include "app/engine_main_form.h"
#include "script/journal.h"

namespace zuk {
namespace {

constexpr char kCategoryGraph[] = "GRAPH";

}  // namespace

FormMessageWindow::FormMessageWindow(TEngineMainForm& form, platform::Platform& platform, FormStage& stage,
                                     WorkSurfaces& surfaces, ZUKScript& script, platform::Fonts* fonts,
                                     MaterialReport& report, Extent stageSize)
    : form_(form),
      platform_(platform),
      stage_(stage),
      surfaces_(surfaces),
      script_(script),
      report_(report),
      standInFonts_(0),
      fonts_(fonts ? fonts : &standInFonts_) {
  // Built in order of dependence: the typewriter takes the window, and the commands take both.
  window_ = std::make_unique<text::MessageWindow>(*this, script, *fonts_, stageSize,
                                                  surfaces.stageWork, surfaces.baseStage, form.messageParts);
  typewriter_ = std::make_unique<text::Typewriter>(*window_);
  commands_ = std::make_unique<MessageWindowCommands>(script, *window_, *typewriter_, *this);
  commands_->Install();
}

void FormMessageWindow::AdvanceMessage() { typewriter_->AdvanceMessage(false); }

void FormMessageWindow::DrawWindows(TBitmap& target, const TRect& rect, const TRect* rect2) {
  // Hiding by the player stops the drawing but leaves the open flag as it is, so the window can
  // come back unchanged.
  if (!form_.messageWindowOpen || form_.hiddenByPlayer) return;
  window_->DrawMessageWindow(target, rect, rect2, true, true);
}

// The pointers lead into the window's own part, so writing through them changes the window
// directly. The caller does not own the bitmaps.
FramePartBitmaps FormMessageWindow::FramePart(bool front) {
  text::FramePart& p = front ? window_->frontPart : window_->backPart;
  return FramePartBitmaps{&p.image, &p.mask, &p.alpha};
}

bool FormMessageWindow::AcceptPartPicture(int32_t target, std::unique_ptr<TBitmap> picture,
                                          std::unique_ptr<TBitmap> mask) {
  // Message parts use offsets 0 to 10 from kTargetMessagePart, so offset 3 gives index 3; the face
  // and info plates have targets of their own. An unmatched target leaves -1, and the bitmaps
  // passed in are freed on return.
  int index = -1;
  if (target >= kTargetMessagePart && target < kTargetMessagePart + 11) index = target - kTargetMessagePart;
  if (target == kTargetFaceplate) index = text::kFaceplatePart;
  if (target == kTargetInfoplate) index = text::kInfoplatePart;
  if (index < 0) return false;
  window_->partImages[static_cast<size_t>(index)] = std::move(picture);
  window_->partMasks[static_cast<size_t>(index)] = std::move(mask);
  return true;
}

uint32_t FormMessageWindow::Now() { return platform_.clock ? platform_.clock->Now() : 0; }

void FormMessageWindow::SpinPause() {
  if (platform_.clock) platform_.clock->SpinPause();
}

void FormMessageWindow::ProcessMessages() {
  if (platform_.loop) platform_.loop->ProcessMessages();
}

void FormMessageWindow::PresentStage(const TRect& rect) { stage_.stage().PresentStage(false, rect); }

void FormMessageWindow::Present(const TBitmap& picture, const TRect& rect) {
  // The address of the first row is handed straight to the platform window, so an empty bitmap or
  // one that is not 32-bit is skipped.
  if (!platform_.window || picture.Empty() || picture.PixelFormat() != TPixelFormat::pf32bit) return;
  platform_.window->Present(platform::PixelView{picture.ScanLine(0), picture.Width(), picture.Height(), picture.Stride()},
                            platform::Rect{rect.Left, rect.Top, rect.Right, rect.Bottom});
}

void FormMessageWindow::ShowWaitIcon(bool redraw) {
  ImageButton& icon = window_->part(0);
  if (!icon.image) return;
  SetButtonHighlight(icon, 0);
  // HideProgressIcon uses 0 for an icon that is not running, so a clock reading of 0, as with no
  // clock at all, is stored as 1.
  icon.startTime = Now() == 0 ? 1 : Now();
  if (redraw) PresentStage(icon.dest);
}

void FormMessageWindow::ShowProgressIcon(bool redraw) {
  ImageButton& icon = window_->part(1);
  if (!icon.image) return;
  SetButtonHighlight(icon, 0);
  icon.startTime = Now() == 0 ? 1 : Now();
  if (redraw) PresentStage(icon.dest);
}

void FormMessageWindow::HideProgressIcon(bool redraw) {
  ImageButton& icon = window_->part(1);
  // Remembered before the reset, so the area is presented only if the icon was showing.
  const bool wasShown = icon.shown;
  icon.shown = false;
  icon.cell = -1;
  icon.startTime = 0;
  if (redraw && wasShown && icon.image) PresentStage(icon.dest);
}

void FormMessageWindow::StartAutoModeTimer(uint32_t ms) { form_.StartAutoModeTimer(ms); }

void FormMessageWindow::SetWaitState(int32_t code) { script_.setWaitState(code); }

bool FormMessageWindow::UserHidden() { return form_.hiddenByPlayer; }

bool FormMessageWindow::LoadFramePart(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey,
                                      bool front, int& width, int& height) {
  uint8_t maskFlag = colourKey ? 1 : 0;
  int32_t h = 0, w = 0;
  text::FramePart& p = front ? window_->frontPart : window_->backPart;
  // The part is emptied before the load, so the test at the end cannot succeed on an earlier
  // picture. Here p refers to the window's part itself, not to a copy.
  p = text::FramePart{};
  stage_.loader().LoadImageToBuffer(ref, name, nullptr, colourKey.value_or(TColor{}), maskFlag, h, w, 0, 0,
                                    front ? kTargetFrameFront : kTargetFrameBack);
  width = w;
  height = h;
  return w > 0 && h > 0 && !p.image.Empty();
}

bool FormMessageWindow::LoadPartPicture(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey,
                                        int target, int& width, int& height) {
  uint8_t maskFlag = colourKey ? 1 : 0;
  int32_t h = 0, w = 0;
  const bool ok = stage_.loader().LoadImageToBuffer(ref, name, nullptr, colourKey.value_or(TColor{}), maskFlag, h,
                                                    w, 0, 0, target);
  width = w;
  height = h;
  return ok;
}

bool FormMessageWindow::ReportMissing(std::string_view name) {
  if (!report_.materialCheck()) return false;
  report_.ReportMissingMaterial(name, kCategoryGraph);
  return true;
}

void FormMessageWindow::JournalLine(std::string_view text) {
  // Lines are dropped while the journal is closed.
  if (Journal().isOpen()) Journal().WriteJournalLine(text);
}

bool FormMessageWindow::SetButtonHighlight(ImageButton& b, int cell) { return form_.SetButtonHighlight(b, cell); }

void FormMessageWindow::ComputePartsBounds() { form_.ComputePartsBounds(); }

void FormMessageWindow::UpdateMuteButton(bool redraw) { form_.UpdateMuteButton(redraw); }

void FormMessageWindow::MessageFontSet(uint8_t style) {
  if (plate_) plate_->MessageFontSet(window_->messageFont, style);
}

void FormMessageWindow::InfoPlateLoaded() {
  if (plate_) plate_->PlaceInfoPlateLabels();
}

void FormMessageWindow::RepaintWindow() {
  // The window's state is copied to the form before presenting, because DrawWindows looks at the
  // form's flag. The whole display is then presented, not just the window's area.
  form_.messageWindowOpen = window_->windowOpen;
  stage_.stage().PresentStage(false, stage_.stage().displayRect());
}

void FormMessageWindow::ServiceSoundFades() { form_.sound().ServiceSoundFades(); }

// --- The interpreter's message command --------------------------------------

bool FormMessageWindow::NamePlateInUse() { return window_->decorations && window_->decorations->NamePlateEnabled(); }

std::string FormMessageWindow::SetNamePlate(std::string_view line) {
  text::MessageDecorations* d = window_->decorations;
  // Without decorations the whole line comes back unchanged. Otherwise only the name written by
  // SetNamePlate is returned, which is empty if it writes none.
  if (!d) return std::string(line);
  std::string name;
  d->SetNamePlate(line, true, &name);
  return name;
}

void FormMessageWindow::ClearMessageWindow() { typewriter_->ClearMessageWindow(); }

// Empties only the current memo, while ClearMessageWindow goes through the typewriter.
void FormMessageWindow::ClearMessageText() { window_->currentMemo.clear(); }

bool FormMessageWindow::MessageWindowShown() { return form_.messageWindowOpen; }

void FormMessageWindow::SetMessageWindowShown(bool shown) {
  // Both flags change together. Nothing is presented here, so the caller has to see to that.
  form_.messageWindowOpen = shown;
  window_->windowOpen = shown;
}

void FormMessageWindow::SetFaceplateVisible(bool visible, bool redraw) {
  ImageButton& face = window_->part(text::kFaceplatePart);
  // Without a picture the shown flag is left as it was.
  if (!face.image) return;
  face.shown = visible;
  if (redraw) stage_.stage().PresentStage(false, face.dest);
}

void FormMessageWindow::PresentMessageArea() {
  text::MessageWindow& w = *window_;
  stage_.stage().PresentStage(false, w.messageAreaRect);
  // The plate has its own rectangle, so presenting the message area alone could leave it out of
  // date.
  const ImageButton& info = w.part(text::kInfoplatePart);
  if (info.shown && info.image) stage_.stage().PresentStage(false, info.dest);
}

// The unnamed last argument is ignored.
void FormMessageWindow::StartMessageText(const std::vector<std::string>& lines, bool continued, bool) {
  typewriter_->StartMessageText(lines, continued);
}

void FormMessageWindow::ShowPageAtOnce() {
  // One typewriter step comes first, then the advance with true, where AdvanceMessage in this
  // class passes false.
  typewriter_->StepTypewriter();
  typewriter_->AdvanceMessage(true);
}

}  // namespace zuk
