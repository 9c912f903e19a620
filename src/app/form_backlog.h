// The main form's backlog: the view over the message log with the log
// commands (opcode 75) installed, wired to the form's log store, the stage
// (the page background, recomposing on leaving), the image loader (the
// parts' base picture), the window (presenting the page) and the input
// handlers, which it takes over while the view is open.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/input_host.h"
#include "app/work_surfaces.h"
#include "commands/message_log_commands.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "text/backlog_view.h"

namespace zuk {

class FormStage;
class TEngineMainForm;

class FormBacklog final : public MessageLogCommandHost, public InputLogHost {
 public:
  FormBacklog(TEngineMainForm& form, platform::Platform& platform, FormStage& stage, WorkSurfaces& surfaces,
              ZUKScript& script, platform::Fonts& fonts, const text::CanvasFont& defaultFont, uint32_t logSize,
              Extent stageSize);
  FormBacklog(const FormBacklog&) = delete;
  FormBacklog& operator=(const FormBacklog&) = delete;

  text::BacklogView& view() { return view_; }
  MessageLogCommands& commands() { return *commands_; }
  bool open() const { return view_.open(); }
  void LogSelection(std::string_view text, int kind) override;

  // An event while the view is open: keys, characters, the mouse and the
  // wheel are the view's (true when consumed); nullopt for what the form's
  // own handlers keep (key releases, menus, the close request).
  std::optional<bool> HandleInputEvent(const platform::InputEvent& e);
  // The image loader's backlog target (16000 and above).
  bool AcceptBasePicture(std::unique_ptr<TBitmap> picture, std::unique_ptr<TBitmap> mask);

  // --- MessageLogCommandHost ---
  save::MessageLog* LogStore() override;
  bool SaveLog(int n) override;
  bool LoadLog(int n) override;
  int32_t ShowBacklog(bool open) override;
  bool LoadLogBaseImage(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey,
                        std::unique_ptr<TBitmap>& image, std::unique_ptr<TBitmap>& mask) override;
  std::string LastChoiceText() override;
  // The typing game keeps no strings for the log yet: the journal says so
  // and the strings are not set.
  std::optional<std::string> TypingString(int which) override;

 private:
  void Enter();
  void Leave();
  // The whole page, or one rectangle of it, painted from the background
  // and presented.
  void PaintPage();
  void RepaintRect(const TRect& rect);
  void Present(const TRect& rect);

  TEngineMainForm& form_;
  platform::Platform& platform_;
  FormStage& stage_;
  WorkSurfaces& surfaces_;
  ZUKScript& script_;
  text::GlyphScratch scratch_;
  text::BacklogView view_;
  std::unique_ptr<MessageLogCommands> commands_;
  TBitmap background_, page_;
  std::unique_ptr<TBitmap> loadedPicture_, loadedMask_;
};

}  // namespace zuk
