#include "platform/dialogs.h"

#include <gtest/gtest.h>

namespace zuk::platform {
namespace {

using A = MessageAnswer;
using B = MessageButtons;

TEST(Dialogs, RecordingSinkAnswersAsScripted) {
  RecordingDialogs dialogs;
  dialogs.Answer(A::Ok);
  dialogs.Answer(A::Yes);  // not a button of an OK/Cancel box: taken as dismissed
  dialogs.Answer(A::No);
  // "フォントの初期化に失敗しました。" and "確認" in CP932.
  const std::string fontText = "\x83\x74\x83\x48\x83\x93\x83\x67\x82\xCC\x8F\x89\x8A\xFA\x89\xBB"
                               "\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42";
  EXPECT_EQ(dialogs.ShowMessage("delete?", "\x8A\x6D\x94\x46", B::OkCancel, MessageIcon::Question), A::Ok);
  EXPECT_EQ(dialogs.ShowMessage("again?", "", B::OkCancel, MessageIcon::Question), A::Cancel);
  EXPECT_EQ(dialogs.ShowMessage("sure?", "", B::YesNo, MessageIcon::Question), A::No);
  EXPECT_EQ(dialogs.ShowMessage(fontText, "", B::Ok, MessageIcon::Error), A::Ok);  // script empty
  dialogs.MessageBeep(BeepKind::Error);
  dialogs.Beep(440, 100);

  ASSERT_EQ(dialogs.shown().size(), 4u);
  EXPECT_EQ(dialogs.shown()[0].caption, "\x8A\x6D\x94\x46");  // kept as CP932
  EXPECT_EQ(dialogs.shown()[3].text, fontText);
  EXPECT_EQ(dialogs.shown()[3].icon, MessageIcon::Error);
  ASSERT_EQ(dialogs.beeps().size(), 2u);
  EXPECT_FALSE(dialogs.beeps()[0].tone);
  EXPECT_EQ(dialogs.beeps()[0].kind, BeepKind::Error);
  EXPECT_TRUE(dialogs.beeps()[1].tone);
  EXPECT_EQ(dialogs.beeps()[1].frequencyHz, 440u);
}

TEST(Dialogs, ButtonsAndTheAnswerThatChangesNothing) {
  struct Case {
    B buttons;
    std::vector<A> shown;
    A dismissed;
  } cases[] = {
      {B::Ok, {A::Ok}, A::Ok},
      {B::OkCancel, {A::Ok, A::Cancel}, A::Cancel},
      {B::YesNo, {A::Yes, A::No}, A::No},
      {B::YesNoCancel, {A::Yes, A::No, A::Cancel}, A::Cancel},
      {B::RetryCancel, {A::Retry, A::Cancel}, A::Cancel},
      {B::AbortRetryIgnore, {A::Abort, A::Retry, A::Ignore}, A::Ignore},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ButtonsOf(c.buttons), c.shown);
    EXPECT_EQ(DismissAnswer(c.buttons), c.dismissed);
  }
  EXPECT_EQ(static_cast<int>(A::Ok), 1);  // the Windows codes
  EXPECT_EQ(static_cast<int>(A::Cancel), 2);
  EXPECT_EQ(static_cast<int>(A::Yes), 6);
}

TEST(Dialogs, Cp932TextBecomesUtf8AndBadBytesDoNotLoseTheRest) {
  // "確認" then a backslash: 0x5C stays a backslash.
  EXPECT_EQ(Cp932ToUtf8Lossy("\x8A\x6D\x94\x46\\"), "\xE7\xA2\xBA\xE8\xAA\x8D\\");
  // A lone lead byte in the middle becomes U+FFFD; the text around it stays.
  EXPECT_EQ(Cp932ToUtf8Lossy("ab\x85\x40" "cd"), "ab\xEF\xBF\xBD" "cd");
  EXPECT_EQ(Cp932ToUtf8Lossy("x\x81"), "x\xEF\xBF\xBD");
}

}  // namespace
}  // namespace zuk::platform
