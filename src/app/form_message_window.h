// The main form's message window: the window with its typewriter and its
// commands, wired to the form's stage, clock, icons, timers and pictures.
// The stage draws it into every frame while it is open and not hidden by
// the player; the image loader puts the frame pictures and the message
// parts' pictures into it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/input_host.h"
#include "app/stage_host.h"
#include "app/work_surfaces.h"
#include "archive/image_loader.h"
#include "archive/material_report.h"
#include "commands/message_window_commands.h"
#include "platform/fake_font.h"
#include "platform/platform.h"
#include "text/message_window.h"
#include "text/name_plate.h"
#include "text/typewriter.h"

namespace zuk {

class TEngineMainForm;

class FormMessageWindow final : public text::MessageWindowHost,
                                public MessageCommandHost,
                                public MessageTextHost,
                                public InputTextHost {
 public:
  // `fonts` may be null: a fixed-width stand-in then measures and draws.
  FormMessageWindow(TEngineMainForm& form, platform::Platform& platform, FormStage& stage, WorkSurfaces& surfaces,
                    ZUKScript& script, platform::Fonts* fonts, MaterialReport& report, Extent stageSize);
  FormMessageWindow(const FormMessageWindow&) = delete;
  FormMessageWindow& operator=(const FormMessageWindow&) = delete;

  text::MessageWindow& window() { return *window_; }
  text::Typewriter& typewriter() { return *typewriter_; }
  // A click or key: the text being typed completes, or the next page comes.
  void AdvanceMessage() override;
  MessageWindowCommands& commands() { return *commands_; }
  // The faces the window measures and draws with.
  platform::Fonts& fonts() { return *fonts_; }
  // The name plate that follows the message font and the Infoplate (null:
  // none).
  void AttachNamePlate(text::NamePlate* plate) { plate_ = plate; }

  // The composition's call: the window when open and not hidden.
  void DrawWindows(TBitmap& target, const TRect& rect, const TRect* rect2);
  // The image loader's targets 7 and 8, and the part pictures (13000 to
  // 13010, 15000, 15001); false for other targets.
  FramePartBitmaps FramePart(bool front);
  bool AcceptPartPicture(int32_t target, std::unique_ptr<TBitmap> picture, std::unique_ptr<TBitmap> mask);

  // --- MessageWindowHost ---
  void ServiceSoundFades() override;
  uint32_t Now() override;
  void SpinPause() override;
  void ProcessMessages() override;
  void PresentStage(const TRect& rect) override;
  void Present(const TBitmap& picture, const TRect& rect) override;
  void ShowWaitIcon(bool redraw) override;
  void ShowProgressIcon(bool redraw) override;
  void HideProgressIcon(bool redraw) override;
  void StartAutoModeTimer(uint32_t ms) override;
  void SetWaitState(int32_t code) override;
  bool UserHidden() override;
  TBitmap* LayerABitmap() override { return &surfaces_.layer1; }
  TBitmap* LayerAMask() override { return &surfaces_.layer1Alpha; }
  void MergeOverlayLayers(bool clearLayerB) override { stage_.stage().MergeOverlayLayers(clearLayerB); }
  void UpdateScreenNow() override { stage_.stage().UpdateScreen(0, 0, 0, TColor{}, false); }

  // --- MessageTextHost (the interpreter's message command) ---
  bool NamePlateInUse() override;
  std::string SetNamePlate(std::string_view line) override;
  void ClearMessageWindow() override;
  void ClearMessageText() override;
  bool MessageWindowShown() override;
  void SetMessageWindowShown(bool shown) override;
  void SetFaceplateVisible(bool visible, bool redraw) override;
  void PresentMessageArea() override;
  void StartMessageText(const std::vector<std::string>& lines, bool continued, bool nameLine) override;
  void ShowPageAtOnce() override;

  // --- MessageCommandHost ---
  bool LoadFramePart(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey, bool front,
                     int& width, int& height) override;
  bool LoadPartPicture(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey, int target,
                       int& width, int& height) override;
  bool ReportMissing(std::string_view name) override;
  void JournalLine(std::string_view text) override;
  bool SetButtonHighlight(ImageButton& b, int cell) override;
  void ComputePartsBounds() override;
  void UpdateMuteButton(bool redraw) override;
  void RepaintWindow() override;
  void MessageFontSet(uint8_t style) override;
  void InfoPlateLoaded() override;

 private:
  TEngineMainForm& form_;
  platform::Platform& platform_;
  FormStage& stage_;
  WorkSurfaces& surfaces_;
  ZUKScript& script_;
  MaterialReport& report_;
  platform::FakeFonts standInFonts_;
  platform::Fonts* fonts_ = nullptr;
  text::NamePlate* plate_ = nullptr;
  std::unique_ptr<text::MessageWindow> window_;
  std::unique_ptr<text::Typewriter> typewriter_;
  std::unique_ptr<MessageWindowCommands> commands_;
};

}  // namespace zuk
