// Modal message boxes and beeps. The engine passes CP932 texts; they are
// converted to UTF-8 at this edge. The answers are the Windows ones, so the
// engine's checks read as they were designed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_views.h"

namespace zuk::platform {

enum class MessageButtons : uint8_t { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageIcon : uint8_t { None, Error, Warning, Information, Question };
// The Windows answer codes (IDOK = 1 ...).
// All is the "all" button of the script's question boxes, which the
// system's own boxes do not have.
enum class MessageAnswer : uint8_t { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, All = 8 };
// MessageBeep's kinds: the default sound and the sounds of the icons.
enum class BeepKind : uint8_t { Default, Error, Warning, Information, Question };

// The answer of a box that was closed without a choice (Esc, the close
// button, or no display): Cancel, No or Ignore where the buttons offer it,
// otherwise the first button. It is always the answer that changes nothing.
MessageAnswer DismissAnswer(MessageButtons buttons);
// The buttons of a box, in the order they are shown.
std::vector<MessageAnswer> ButtonsOf(MessageButtons buttons);
// CP932 text as UTF-8 for the window system; a byte that is not valid CP932
// becomes U+FFFD instead of losing the whole text.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a modal box with the CP932 `text` and `caption` and returns the
  // button chosen (DismissAnswer when closed otherwise or when it cannot be
  // shown).
  virtual MessageAnswer ShowMessage(std::string_view text, std::string_view caption,
                                    MessageButtons buttons, MessageIcon icon) = 0;
  // A box with any of the answers as buttons, shown in the given order (a
  // script's question box); `dismissed` when it is closed otherwise or
  // cannot be shown. Enter answers `preferred` until another button is
  // chosen (the first button when `preferred` is not one of them).
  virtual MessageAnswer ShowQuestion(std::string_view text, std::string_view caption,
                                     const std::vector<MessageAnswer>& buttons, MessageAnswer dismissed,
                                     MessageIcon icon, MessageAnswer preferred) = 0;
  MessageAnswer ShowQuestion(std::string_view text, std::string_view caption,
                             const std::vector<MessageAnswer>& buttons, MessageAnswer dismissed, MessageIcon icon) {
    return ShowQuestion(text, caption, buttons, dismissed, icon, buttons.empty() ? dismissed : buttons.front());
  }
  // The settings dialogs, modal: the view is edited in place; true when the
  // player confirmed with OK (false for Cancel, closing, or no display).
  virtual bool ShowTypingConfig(TypingConfigView& view) = 0;
  virtual bool ShowSoundConfig(SoundConfigView& view) = 0;
  // A one-line text entry (`caption` and `prompt` CP932, `text` the first
  // value); the text entered on OK, nothing on Cancel or without a display.
  virtual std::optional<std::string> AskText(std::string_view caption, std::string_view prompt,
                                             std::string_view text) = 0;
  // The system sounds (MessageBeep) and a tone (Beep).
  virtual void MessageBeep(BeepKind kind) = 0;
  virtual void Beep(uint32_t frequencyHz, uint32_t durationMs) = 0;
};

// A dialog sink for tests: records every box and beep and answers from a
// script; with the script empty, a box gets DismissAnswer.
class RecordingDialogs final : public Dialogs {
 public:
  struct Shown {
    std::string text;     // CP932, as passed
    std::string caption;  // CP932
    MessageButtons buttons;  // Ok for a question box
    MessageIcon icon;
    MessageAnswer answer;
    std::vector<MessageAnswer> offered;  // the buttons, in order
    MessageAnswer preferred;             // the one Enter answers
  };
  struct Beeped {
    bool tone;  // Beep rather than MessageBeep
    BeepKind kind;
    uint32_t frequencyHz;
    uint32_t durationMs;
  };

  // Queues the answer to the next box. An answer that is not one of that
  // box's buttons is taken as DismissAnswer.
  void Answer(MessageAnswer a) { answers_.push_back(a); }

  MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons,
                            MessageIcon icon) override;
  using Dialogs::ShowQuestion;
  MessageAnswer ShowQuestion(std::string_view text, std::string_view caption,
                             const std::vector<MessageAnswer>& buttons, MessageAnswer dismissed,
                             MessageIcon icon, MessageAnswer preferred) override;
  // The settings dialogs: each showing takes the next queued answer, which
  // edits the view as a player would and returns OK (true) or Cancel; with
  // none queued the dialog is cancelled. The views as shown are kept.
  using TypingAnswer = std::function<bool(TypingConfigView&)>;
  using SoundAnswer = std::function<bool(SoundConfigView&)>;
  void AnswerTyping(TypingAnswer a) { typingAnswers_.push_back(std::move(a)); }
  void AnswerSound(SoundAnswer a) { soundAnswers_.push_back(std::move(a)); }
  bool ShowTypingConfig(TypingConfigView& view) override;
  bool ShowSoundConfig(SoundConfigView& view) override;
  const std::vector<TypingConfigView>& typingShown() const { return typingShown_; }
  const std::vector<SoundConfigView>& soundShown() const { return soundShown_; }
  // Text entries: the next queued reply (nothing: Cancel); each is recorded.
  struct Asked {
    std::string caption, prompt, text;
  };
  void AnswerText(std::optional<std::string> reply) { textAnswers_.push_back(std::move(reply)); }
  std::optional<std::string> AskText(std::string_view caption, std::string_view prompt,
                                     std::string_view text) override;
  const std::vector<Asked>& asked() const { return asked_; }
  void MessageBeep(BeepKind kind) override { beeps_.push_back({false, kind, 0, 0}); }
  void Beep(uint32_t frequencyHz, uint32_t durationMs) override {
    beeps_.push_back({true, BeepKind::Default, frequencyHz, durationMs});
  }

  const std::vector<Shown>& shown() const { return shown_; }
  const std::vector<Beeped>& beeps() const { return beeps_; }
  void Clear() {
    shown_.clear();
    beeps_.clear();
  }

 private:
  std::deque<MessageAnswer> answers_;
  std::deque<TypingAnswer> typingAnswers_;
  std::deque<SoundAnswer> soundAnswers_;
  std::deque<std::optional<std::string>> textAnswers_;
  std::vector<TypingConfigView> typingShown_;
  std::vector<SoundConfigView> soundShown_;
  std::vector<Asked> asked_;
  std::vector<Shown> shown_;
  std::vector<Beeped> beeps_;
};

}  // namespace zuk::platform
