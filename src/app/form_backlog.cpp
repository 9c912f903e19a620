/*
 * Shows the message log as a page over the stage and takes the player's input while it is open.
 * ShowBacklog opens and closes it: Enter reads the log texts and builds background_, the still
 * picture behind the text, and PaintPage composes that and the log into page_, which Present sends
 * to the window. HandleInputEvent passes events to view_ and repaints whatever it reports as
 * changed. The page bitmaps hold pixels only between Enter and Leave, so the paint methods do
 * nothing on an empty page_.
 */
#include "app/form_backlog.h"

#include "script/journal.h"

#include <algorithm>

#include "app/engine_main_form.h"
#include "app/stage_host.h"
#include "platform/font_sizes.h"

namespace zuk {
namespace {

std::unique_ptr<TBitmap> CopyOf(const TBitmap& b, TPixelFormat format) {
  auto out = std::make_unique<TBitmap>(b.Width(), b.Height(), format);
  out->CopyRect(out->BoundsRect(), b, b.BoundsRect());
  return out;
}

// A 1-bit mask (0 bits hit) from what the loader made: 8-bit planes below
// half opacity become see-through; no mask at all hits everywhere.
std::unique_ptr<TBitmap> OneBitMask(const TBitmap* mask, int width, int height) {
  auto out = std::make_unique<TBitmap>(width, height, TPixelFormat::pf1bit);
  // A mask whose size differs from the picture's is treated like a missing one, so the blank
  // bitmap is returned.
  if (!mask || mask->Width() != width || mask->Height() != height) return out;
  if (mask->PixelFormat() == TPixelFormat::pf1bit) {
    out->CopyRect(out->BoundsRect(), *mask, mask->BoundsRect());
    return out;
  }
  if (mask->PixelFormat() != TPixelFormat::pf8bit) return out;
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = mask->ScanLine(y);
    uint8_t* dst = out->ScanLine(y);
    // Bits are only ever set here, leftmost pixel in the highest bit. For x = 10 that is byte 1,
    // bit 0x20; an opacity of 127 sets it, 128 leaves it 0.
    for (int x = 0; x < width; ++x)
      if (src[x] < 128) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
  return out;
}

}  // namespace

FormBacklog::FormBacklog(TEngineMainForm& form, platform::Platform& platform, FormStage& stage, WorkSurfaces& surfaces,
                         ZUKScript& script, platform::Fonts& fonts, const text::CanvasFont& defaultFont,
                         uint32_t logSize, Extent stageSize)
    : form_(form),
      platform_(platform),
      stage_(stage),
      surfaces_(surfaces),
      script_(script),
      scratch_(fonts, 2 * stageSize.Width, 2 * stageSize.Height),
      view_(scratch_) {
  // The default look: the engine's own button picture at the stage's right
  // edge, the rest of the stage the panel, the text inset by 8 pixels; a
  // 16-pixel font with the pitches the font command gives it, white text
  // on a half-dark panel.
  text::LogViewState& s = view_.state();
  const BacklogLayout& layout = surfaces_.backlog;
  if (!surfaces_.backlogPalette.Empty()) {
    s.logBaseImage = CopyOf(surfaces_.backlogPalette, TPixelFormat::pf32bit);
    s.logBaseMask = OneBitMask(&surfaces_.backlogPaletteMask, s.logBaseImage->Width(), s.logBaseImage->Height());
    s.logBaseLoaded = true;
    // The buttons borrow the bitmaps that the view state owns. Code that replaces logBaseImage or
    // logBaseMask must point the buttons at the new ones, or they dangle.
    for (int i = 0; i < text::kLogButtonCount; ++i) {
      s.logButtons[i] = layout.buttons[i];
      s.logButtons[i].image = s.logBaseImage.get();
      s.logButtons[i].mask = s.logBaseMask.get();
    }
  }
  s.logPanelRect = layout.textArea;
  s.logTextRect = layout.textInset;
  s.logPartsBounds = layout.buttonBounds;
  s.logFont = text::CanvasFont{defaultFont.name, 0, platform::PointsFromPixels(16), TColor{}};
  s.logLinePitch = 24;
  s.logScrollStep = 24;
  s.logEntryGap = 36;
  s.logPanelColour = 0x80000000u;
  s.logTextColour = 0xFFFFFFFFu;
  // Derived from the panel colour, so it has to follow that assignment.
  s.logBarColour = text::LogBarColourFor(s.logPanelColour);
  commands_ = std::make_unique<MessageLogCommands>(script, view_, *this, logSize);
  commands_->Install();
}

// Null while the form has no user data; callers must check before reading the log.
save::MessageLog* FormBacklog::LogStore() { return form_.userData() ? &form_.userData()->log() : nullptr; }

void FormBacklog::LogSelection(std::string_view text, int kind) { commands_->LogSelection(kind, text); }

bool FormBacklog::SaveLog(int n) { return form_.userData() && form_.userData()->SaveLog(n); }

bool FormBacklog::LoadLog(int n) { return form_.userData() && form_.userData()->LoadLog(n); }

std::string FormBacklog::LastChoiceText() { return form_.lastChoiceText; }

std::optional<std::string> FormBacklog::TypingString(int) {
  ReportNotAvailable("typing strings in the message log");
  return std::nullopt;
}

// Parks the picture and mask handed over during a load until LoadLogBaseImage, which started that
// load, collects them.
bool FormBacklog::AcceptBasePicture(std::unique_ptr<TBitmap> picture, std::unique_ptr<TBitmap> mask) {
  loadedPicture_ = std::move(picture);
  loadedMask_ = std::move(mask);
  return true;
}

// Returns false with image and mask untouched when the load fails or yields no pixels, so the
// caller's current picture survives.
bool FormBacklog::LoadLogBaseImage(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey,
                                   std::unique_ptr<TBitmap>& image, std::unique_ptr<TBitmap>& mask) {
  // Emptied first, so that a picture left by an earlier load can't pass for the result of this
  // one.
  loadedPicture_.reset();
  loadedMask_.reset();
  uint8_t maskFlag = colourKey ? 1 : 0;
  int32_t h = 0, w = 0;
  const bool ok = stage_.loader().LoadImageToBuffer(ref, name, nullptr, colourKey.value_or(TColor{}), maskFlag, h, w,
                                                    0, 0, kTargetBacklog);
  if (!ok || !loadedPicture_ || loadedPicture_->Empty()) return false;
  // A 32-bit picture is moved over as it is; other formats are converted into a new bitmap.
  image = loadedPicture_->PixelFormat() == TPixelFormat::pf32bit ? std::move(loadedPicture_)
                                                                  : CopyOf(*loadedPicture_, TPixelFormat::pf32bit);
  // Takes its size from image, so image must be set by now.
  mask = OneBitMask(loadedMask_.get(), image->Width(), image->Height());
  loadedPicture_.reset();
  loadedMask_.reset();
  return true;
}

// Returns the wait state that goes with the request: WaitBacklog for open, 0 for close. Repeating
// a request is harmless: a second open doesn't rebuild the page, and a close with no page open
// leaves menus and wait state alone.
int32_t FormBacklog::ShowBacklog(bool open) {
  if (open) {
    if (!view_.open()) {
      form_.SetMenusEnabled(false);
      Enter();
    }
    return WaitBacklog;
  }
  if (view_.open()) Leave();
  return 0;
}

void FormBacklog::Enter() {
  const ScriptSwitches& sw = script_.switches();
  text::LogViewState& s = view_.state();
  // The wheel switch keeps a negative sign as 255.
  s.logWheelSign = sw.backlogWheel == 0 ? 0 : (sw.backlogWheel == 1 ? 1 : -1);
  s.logAntiAliased = sw.backlogAntiAliased != 0;
  std::vector<std::string> texts;
  // An entry without text still adds an empty string, which keeps positions in texts equal to the
  // log's own indices.
  if (save::MessageLog* log = LogStore())
    for (uint32_t i = 0; i < log->count(); ++i) texts.push_back(log->GetLogEntryText(i).value_or(std::string()));
  // The page background: the stage as shown without its windows, the part
  // animations and the object layer, then the panel and the side bars.
  const TBitmap& base = surfaces_.baseStage;
  background_ = TBitmap(base.Width(), base.Height(), TPixelFormat::pf32bit);
  background_.CopyRect(background_.BoundsRect(), base, base.BoundsRect());
  StageOverlays& overlays = stage_.objectLayer();
  const TRect whole = background_.BoundsRect();
  overlays.DrawPartAnimes(background_, whole, 0, false);
  overlays.DrawPartAnimes(background_, whole, 4, false);
  if (overlays.ObjectLayerVisible()) overlays.DrawObjectLayer(background_, whole);
  overlays.DrawPartAnimes(background_, whole, 16, false);
  view_.DrawPageBackground(background_);
  page_ = TBitmap(base.Width(), base.Height(), TPixelFormat::pf32bit);
  // The view needs its texts before PaintPage asks it to draw them.
  view_.Enter(std::move(texts));
  PaintPage();
}

void FormBacklog::Leave() {
  view_.Leave();
  // Menus come back whichever scene opened the view: a scenario that opened
  // it would otherwise keep them greyed.
  form_.SetMenusEnabled(true);
  script_.setWaitState(0);
  background_ = TBitmap();
  page_ = TBitmap();
  // The window still shows the log page, so the stage is composed again and presented whole.
  stage_.stage().UpdateScreen(0, 0, 0, TColor{}, false);
  stage_.stage().PresentStage(false, surfaces_.baseStage.BoundsRect());
}

void FormBacklog::Present(const TRect& rect) {
  if (!platform_.window || page_.Empty()) return;
  // Clips to the page: a rectangle from -5 to 20 across becomes 0 to 20, and one wholly outside is
  // dropped.
  const TRect r{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, page_.Width()),
                std::min(rect.Bottom, page_.Height())};
  if (r.IsEmpty()) return;
  platform_.window->Present(platform::PixelView{page_.ScanLine(0), page_.Width(), page_.Height(), page_.Stride()},
                            platform::Rect{r.Left, r.Top, r.Right, r.Bottom});
}

void FormBacklog::PaintPage() {
  if (page_.Empty()) return;
  page_.CopyRect(page_.BoundsRect(), background_, background_.BoundsRect());
  view_.PaintLogRect(page_, page_.BoundsRect());
  Present(page_.BoundsRect());
}

void FormBacklog::RepaintRect(const TRect& rect) {
  if (page_.Empty() || rect.IsEmpty()) return;
  // The background goes back first; otherwise the new text would be drawn over the old.
  page_.CopyRect(rect, background_, rect);
  view_.PaintLogRect(page_, rect);
  Present(rect);
}

// Empty means the event is not the log's: the page is closed or the kind isn't handled here. False
// means a key the view had no use for, true that the event was dealt with.
std::optional<bool> FormBacklog::HandleInputEvent(const platform::InputEvent& e) {
  using platform::EventKind;
  if (!view_.open()) return std::nullopt;
  const text::LogViewState& s = view_.state();
  switch (e.kind) {
    case EventKind::KeyDown:
      switch (view_.KeyDown(e.key)) {
        case text::LogAction::Close: ShowBacklog(false); return true;
        case text::LogAction::Repaint: PaintPage(); return true;
        case text::LogAction::None: return false;
      }
      return false;
    case EventKind::Char:
      return true;  // typing does nothing here
    case EventKind::MouseMove:
      for (const TRect& r : view_.MouseMove(form_.HitTestButtons(e.x, e.y, text::kLogButtonCount, s.logButtons.data())))
        RepaintRect(r);
      return true;
    case EventKind::MouseDown: {
      const auto press = view_.MouseDown(form_.HitTestButtons(e.x, e.y, text::kLogButtonCount, s.logButtons.data()));
      // A press that hits no button still counts as handled while the page is open.
      if (!press) return true;
      // A sound number of 0 or less is silent, and so is the system mute setting.
      if (press->sound > 0 && form_.sound().settings().systemMute == 0) form_.sound().PlayButtonSound(press->sound);
      RepaintRect(press->repaint);
      return true;
    }
    case EventKind::MouseUp: {
      std::optional<TRect> repaint;
      const bool ignoreMasks = script_.switches().mouseOption != 0;
      const text::LogAction action =
          view_.MouseUp(e.button == platform::MouseButton::Right, e.x, e.y, ignoreMasks, repaint);
      // Repaints before acting on Close, because Leave empties page_ and presents the stage.
      if (repaint) RepaintRect(*repaint);
      if (action == text::LogAction::Close) ShowBacklog(false);
      else if (action == text::LogAction::Repaint) PaintPage();
      return true;
    }
    case EventKind::Wheel:
      if (view_.Wheel(e.wheelDelta, (e.shift & (platform::kCtrlKey | platform::kMiddleButton)) != 0)) PaintPage();
      return true;
    default:
      return std::nullopt;
  }
}

}  // namespace zuk
