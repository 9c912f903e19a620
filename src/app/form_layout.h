// The main form's object layer: the layout objects drawn into every frame
// (through the stage's overlays), with the layout commands (opcodes 95 to
// 121 of the object layer) installed and answered by the form: pictures
// through the image loader, the caption fonts, the mouse, the display.
#pragma once

#include <array>
#include <memory>

#include "commands/layout_commands.h"
#include "commands/object_layer.h"

namespace zuk {

class FormMessageWindow;
class FormStage;
class MaterialReport;
class TEngineMainForm;
namespace platform {
struct Platform;
}

class FormLayout final : public LayoutCommandHost {
 public:
  FormLayout(TEngineMainForm& form, platform::Platform& platform, FormStage& stage, FormMessageWindow& messageWindow,
             ZUKScript& script, MaterialReport& report, Extent display);
  FormLayout(const FormLayout&) = delete;
  FormLayout& operator=(const FormLayout&) = delete;

  LayoutCommands& commands() { return *commands_; }
  CaptionDrawing& drawing() { return drawing_; }
  // The composition's call: the layer where it meets the rectangle.
  void DrawObjectLayer(TBitmap& target, const TRect& rect);

  // --- LayoutCommandHost ---
  bool LoadObjectPicture(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey, int32_t target,
                         int& width, int& height) override;
  bool ReportMissing(std::string_view name) override;
  void PresentStage(const TRect& rect) override;
  void PresentFilledRect(int x, int y, int w, int h, TColor colour, uint8_t alpha) override;
  void SetDisplayBounds(int left, int top, int width, int height) override;
  Extent DisplaySize() override { return display_; }
  std::optional<std::string> FindFontFace(std::string_view name) override;
  void SetCaptionFace(int index, const std::string& face) override;
  int CaptionTextWidth(const LayoutCaption& caption, std::string_view line) override;
  std::string TypingText(int kind, int line) override;
  void SetTypingText(int kind, int line, std::string_view text) override;
  void CursorPosition(int& x, int& y) override;
  void MoveCursor(int x, int y) override;
  bool MouseButtonDown() override;
  int32_t HitTestAtCursor(int kind) override;
  void StartButtonWait(uint16_t variable) override;

 private:
  TEngineMainForm& form_;
  platform::Platform& platform_;
  FormStage& stage_;
  FormMessageWindow& messageWindow_;
  ZUKScript& script_;
  MaterialReport& report_;
  Extent display_;
  CaptionDrawing drawing_;
  std::unique_ptr<LayoutCommands> commands_;
};

}  // namespace zuk
