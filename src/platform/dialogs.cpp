/*
 * Maps button sets to answers, converts text for display and plays the user's part in tests.
 * RecordingDialogs answers each request from the front of its queue for that kind, and falls back
 * to a dismissal or Cancel when that queue is empty. Message boxes and question boxes share one
 * queue and one record, since ShowMessage goes through ShowQuestion.
 */
#include "platform/dialogs.h"

#include <algorithm>

#include "base/cp932.h"

namespace zuk::platform {

std::vector<MessageAnswer> ButtonsOf(MessageButtons buttons) {
  using A = MessageAnswer;
  switch (buttons) {
    case MessageButtons::Ok: return {A::Ok};
    case MessageButtons::OkCancel: return {A::Ok, A::Cancel};
    case MessageButtons::YesNo: return {A::Yes, A::No};
    case MessageButtons::YesNoCancel: return {A::Yes, A::No, A::Cancel};
    case MessageButtons::RetryCancel: return {A::Retry, A::Cancel};
    case MessageButtons::AbortRetryIgnore: return {A::Abort, A::Retry, A::Ignore};
  }
  return {A::Ok};
}

MessageAnswer DismissAnswer(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel: return MessageAnswer::Cancel;
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::AbortRetryIgnore: return MessageAnswer::Ignore;
  }
  return MessageAnswer::Ok;
}

std::string Cp932ToUtf8Lossy(std::string_view text) {
  if (auto whole = cp932::ToUtf8(text)) return *whole;
  std::string out;
  // Reached only when the text as a whole does not convert; going character by character confines
  // the loss to the parts that fail.
  for (size_t i = 0; i < text.size();) {
    const size_t n = cp932::CharLength(text, i);
    if (auto one = cp932::ToUtf8(text.substr(i, n))) {
      out += *one;
    } else {
      out += "\xEF\xBF\xBD";
    }
    i += n;
  }
  return out;
}

MessageAnswer RecordingDialogs::ShowMessage(std::string_view text, std::string_view caption,
                                            MessageButtons buttons, MessageIcon icon) {
  const MessageAnswer a = ShowQuestion(text, caption, ButtonsOf(buttons), DismissAnswer(buttons), icon);
  // ShowQuestion has just appended the entry, with Ok as its button set, so back() is this box.
  shown_.back().buttons = buttons;
  return a;
}

MessageAnswer RecordingDialogs::ShowQuestion(std::string_view text, std::string_view caption,
                                             const std::vector<MessageAnswer>& offered, MessageAnswer dismissed,
                                             MessageIcon icon, MessageAnswer preferred) {
  MessageAnswer a = dismissed;
  if (!answers_.empty()) {
    const MessageAnswer wanted = answers_.front();
    // The answer is used up even when the box does not offer it: a queued Yes on an OkCancel box
    // yields Cancel and is gone.
    answers_.pop_front();
    if (std::find(offered.begin(), offered.end(), wanted) != offered.end()) a = wanted;
  }
  shown_.push_back({std::string(text), std::string(caption), MessageButtons::Ok, icon, a, offered, preferred});
  return a;
}

bool RecordingDialogs::ShowTypingConfig(TypingConfigView& view) {
  // Copied before the answer edits the view, so the record holds what was shown.
  typingShown_.push_back(view);
  if (typingAnswers_.empty()) return false;
  // Taken off the queue before it runs, so the answer itself can open another dialog or queue
  // more.
  const TypingAnswer a = std::move(typingAnswers_.front());
  typingAnswers_.pop_front();
  return a(view);
}

bool RecordingDialogs::ShowSoundConfig(SoundConfigView& view) {
  soundShown_.push_back(view);
  if (soundAnswers_.empty()) return false;
  const SoundAnswer a = std::move(soundAnswers_.front());
  soundAnswers_.pop_front();
  return a(view);
}

std::optional<std::string> RecordingDialogs::AskText(std::string_view caption, std::string_view prompt,
                                                     std::string_view text) {
  asked_.push_back({std::string(caption), std::string(prompt), std::string(text)});
  // An empty queue and a queued nullopt both come back as Cancel.
  if (textAnswers_.empty()) return std::nullopt;
  std::optional<std::string> reply = std::move(textAnswers_.front());
  textAnswers_.pop_front();
  return reply;
}

}  // namespace zuk::platform
