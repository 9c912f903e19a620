/*
 * Answers the layout commands for the form and draws the object layer into a target bitmap. The
 * caption fonts, size switches and glyph scratch sit in drawing_, which both drawing and
 * CaptionTextWidth use. Pictures go through the stage's loader, pointer and paint box changes
 * through the form, and typed texts through the typing game when there is one.
 */
#include "app/form_layout.h"

#include "app/caption_fonts.h"
#include "app/engine_main_form.h"
#include "app/form_message_window.h"
#include "app/stage_host.h"
#include "archive/material_report.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace zuk {
namespace {

constexpr char kCategoryGraph[] = "GRAPH";


}  // namespace

FormLayout::FormLayout(TEngineMainForm& form, platform::Platform& platform, FormStage& stage,
                       FormMessageWindow& messageWindow, ZUKScript& script, MaterialReport& report, Extent display)
    : form_(form),
      platform_(platform),
      stage_(stage),
      messageWindow_(messageWindow),
      script_(script),
      report_(report),
      display_(display) {
  for (int i = 0; i < 4; ++i) {
    drawing_.fonts[static_cast<size_t>(i)].name = kCaptionFaces[i];
    drawing_.fonts[static_cast<size_t>(i)].size = kCaptionPoints;
  }
  // Borrowed from the message window, which must be built before this object and outlive its use
  // of the scratch.
  drawing_.scratch = &messageWindow_.window().glyphScratch();
  commands_ = std::make_unique<LayoutCommands>(script, stage.layout(), *this);
  commands_->Install();
}

void FormLayout::DrawObjectLayer(TBitmap& target, const TRect& rect) {
  const ScenarioState& s = script_.scenario();
  // The switches are read again at each draw, so a script change shows in the next drawing without
  // a notification.
  drawing_.captionDoubleSize = s.textSwitches[1] != 0;
  drawing_.typingTextDoubleSize = s.textSwitches[2] != 0;
  // The prefix is needed: the bare name would find this member function instead of the free one.
  zuk::DrawObjectLayer(target, rect, stage_.layout(), drawing_);
}

bool FormLayout::LoadObjectPicture(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey,
                                   int32_t target, int& width, int& height) {
  // A key colour turns the mask flag on. The loader gives height before width, so the results are
  // put into the caller's order below.
  uint8_t maskFlag = colourKey ? 1 : 0;
  int32_t h = 0, w = 0;
  const bool ok = stage_.loader().LoadImageToBuffer(ref, name, nullptr, colourKey.value_or(TColor{}), maskFlag, h, w,
                                                    0, 0, target);
  width = w;
  height = h;
  return ok;
}

bool FormLayout::ReportMissing(std::string_view name) {
  // False means checking is off and nothing was reported; true follows only after a report.
  if (!report_.materialCheck()) return false;
  report_.ReportMissingMaterial(name, kCategoryGraph);
  return true;
}

void FormLayout::PresentStage(const TRect& rect) { stage_.stage().PresentStage(false, rect); }

void FormLayout::PresentFilledRect(int x, int y, int w, int h, TColor colour, uint8_t alpha) {
  stage_.stage().PresentFilledRect(x, y, w, h, colour, alpha);
}

void FormLayout::SetDisplayBounds(int left, int top, int width, int height) {
  // The stage limits and screen bitmaps take the new size before the paint box moves, so the
  // closing repaint finds them ready.
  stage_.commands().stageBottom = height;
  stage_.commands().backgroundYOffset = 0;
  stage_.stage().CreateScreenBitmaps(width, height);
  form_.SetPaintBoxBounds(left, top, width, height);
  // The paint box shows itself again at its new place.
  form_.RepaintFrame();
}

std::optional<std::string> FormLayout::FindFontFace(std::string_view name) {
  platform::Fonts* fonts = platform_.textFonts;
  if (!fonts || !fonts->HasFamily(name)) return std::nullopt;
  return std::string(name);
}

void FormLayout::SetCaptionFace(int index, const std::string& face) {
  // The mask keeps the index within the four fonts: 5 selects slot 1.
  drawing_.fonts[static_cast<size_t>(index & 3)].name = face;
}

int FormLayout::CaptionTextWidth(const LayoutCaption& caption, std::string_view line) {
  if (line.empty()) return 0;
  const text::CanvasFont f = CaptionCanvasFont(drawing_, caption);
  text::GlyphScratch& scratch = *drawing_.scratch;
  // The shared scratch must hold this caption's font before it can measure the line.
  text::PrepareGlyphFont(scratch, f);
  return scratch.font().TextWidth(line);
}

void FormLayout::CursorPosition(int& x, int& y) {
  // Zeroed first, so without an input device the caller reads 0, 0.
  x = y = 0;
  if (!platform_.input) return;
  const platform::Point p = form_.CursorOnPaintBox();
  x = p.x;
  y = p.y;
}

void FormLayout::MoveCursor(int x, int y) { form_.MoveCursorOnPaintBox(platform::Point{x, y}); }

bool FormLayout::MouseButtonDown() {
  return platform_.input &&
         (platform_.input->IsKeyDown(platform::VK_LBUTTON) || platform_.input->IsKeyDown(platform::VK_RBUTTON));
}

int32_t FormLayout::HitTestAtCursor(int kind) {
  int x = 0, y = 0;
  CursorPosition(x, y);
  return form_.HitTestLayoutObject(x, y, kind);
}

void FormLayout::StartButtonWait(uint16_t variable) {
  form_.buttonWaitVariable = variable;
  form_.pressedLayoutButton = -1;
}

// The typing game's texts of a bound caption (kind = role + 1).
std::string FormLayout::TypingText(int kind, int line) {
  FormTyping* typing = form_.typing();
  return typing ? typing->game().TypingCaptionText(static_cast<uint8_t>((line << 4) | (kind & 15))) : std::string();
}

void FormLayout::SetTypingText(int kind, int line, std::string_view text) {
  if (FormTyping* typing = form_.typing())
    typing->game().SetTypingCaptionText(static_cast<uint8_t>((line << 4) | (kind & 15)), text);
}

}  // namespace zuk
