/*
 * Decodes the script's screen and dialog commands and passes the work to the host, or to the
 * script for plain message boxes. Install registers one trampoline per opcode with this object as
 * context, so the object must outlive any dispatch through those handlers. Each handler reads its
 * operands from the raw command bytes and returns a script result code: fades, the clock reset and
 * settings boxes let the script go on, while flash, shake and an answered question end the pass.
 */
#include "commands/screen_commands.h"

#include <vector>

#include "base/byte_order.h"
#include "script/command_layout.h"

namespace zuk {
namespace {

// The method is a template argument, so each opcode gets its own plain function pointer; context
// must be the ScreenCommands object that Install passed.
template <int32_t (ScreenCommands::*Method)(const uint8_t*)>
int32_t Handler(ZUKScript&, const uint8_t* cmd, void* context) {
  return (static_cast<ScreenCommands*>(context)->*Method)(cmd);
}

// Byte 0 holds the command's length, and operands beyond it read as 0, so a short command acts as
// if padded with zeros. Word needs both bytes inside: at offset 8 a length of 9 gives 0, a length
// of 10 the value.
uint8_t Byte(const uint8_t* cmd, int at) { return at < cmd[0] ? cmd[at] : 0; }
uint16_t Word(const uint8_t* cmd, int at) { return at + 2 <= cmd[0] ? LoadBE16(cmd + at) : 0; }

}  // namespace

FlashPreset FlashPresetOf(int preset) {
  constexpr uint32_t kWhite = 0xFFFFFFFFu;
  switch (preset) {
    case 0: return {1, 80, kWhite};
    case 1: return {4, 120, kWhite};
    case 2: return {4, 200, kWhite};
    case 3: return {1, 60, kWhite};
    case 4: return {1, 20, kWhite};
    case 6: return {3, 20, 0xC8FFFFFFu};  // alpha 200
    case 7: return {8, 500, kWhite};
    // Preset 5 and every value above 7 land here: ten 10 ms steps, then an 80 ms hold.
    default: return {10, 80, kWhite};
  }
}

ShakePreset ShakePresetOf(int preset) {
  switch (preset) {
    case 1: return {60, 10, 2};
    case 2: return {40, 12, 4};
    case 3: return {50, 10, 1};
    case 4: return {30, 10, 1};
    case 6: return {60, 6, 2};
    case 7: return {60, 24, 2};
    // Presets 0, 5 and those above 7 share this entry.
    default: return {80, 10, 1};
  }
}

int32_t QuestionAnswerValue(platform::MessageAnswer answer) {
  using A = platform::MessageAnswer;
  switch (answer) {
    case A::Ok: return 4096;
    case A::Cancel: return 4097;
    case A::Abort: return 4098;
    case A::Retry: return 4099;
    case A::Ignore: return 4100;
    case A::Yes: return 1;
    case A::All: return 4101;
    default: return 0;
  }
}

QuestionButtons QuestionButtonsOf(uint8_t mask) {
  using A = platform::MessageAnswer;
  // The index is the mask's bit number, so reordering this table changes which buttons scripts
  // get.
  static constexpr A kButtons[] = {A::Yes, A::No, A::Ok, A::Cancel, A::Abort, A::Retry, A::Ignore, A::All};
  QuestionButtons q{{}, A::Ok};
  for (int bit = 0; bit < 8; ++bit)
    if (mask & (1u << bit)) q.buttons.push_back(kButtons[bit]);
  // Must come before front(), which is undefined on an empty vector.
  if (q.buttons.empty()) q.buttons.push_back(A::Ok);
  q.dismissed = q.buttons.front();
  // Cancel wins over No: mask 0x0B (Yes, No, Cancel) is dismissed as Cancel, 0x03 as No, and 0x30
  // as its first button, Abort.
  if (mask & 0x08) q.dismissed = A::Cancel;
  else if (mask & 0x02) q.dismissed = A::No;
  return q;
}

void ScreenCommands::Install() {
  script_.SetCommandHandler(61, &Handler<&ScreenCommands::FadeCommand>, this);
  script_.SetCommandHandler(62, &Handler<&ScreenCommands::FadeToCommand>, this);
  script_.SetCommandHandler(67, &Handler<&ScreenCommands::FlashScreenCommand>, this);
  script_.SetCommandHandler(68, &Handler<&ScreenCommands::ShakeScreenCommand>, this);
  script_.SetCommandHandler(74, &Handler<&ScreenCommands::ResetElapsedTimeCommand>, this);
  script_.SetCommandHandler(128, &Handler<&ScreenCommands::DialogCommand>, this);
}

int32_t ScreenCommands::FadeCommand(const uint8_t* cmd) {
  switch (Byte(cmd, 7)) {
    case 0:
    case 1: host_.FadeStage(Byte(cmd, 6)); break;
    case 2: host_.RepaintStage(); break;
    default: break;
  }
  return kScriptGoOn;
}

int32_t ScreenCommands::FadeToCommand(const uint8_t* cmd) {
  switch (Byte(cmd, 7)) {
    case 0: host_.FadeToColour(false, Byte(cmd, 6)); break;
    case 1: host_.FadeToColour(true, Byte(cmd, 6)); break;
    case 2: host_.CutToBlack(); break;
    default: break;
  }
  return kScriptGoOn;
}

int32_t ScreenCommands::FlashScreenCommand(const uint8_t* cmd) {
  host_.FlashScreen(FlashPresetOf(Byte(cmd, 6)));
  return kScriptEndPass;
}

int32_t ScreenCommands::ShakeScreenCommand(const uint8_t* cmd) {
  host_.ShakeScreen(ShakePresetOf(Byte(cmd, 6)));
  return kScriptEndPass;
}

int32_t ScreenCommands::ResetElapsedTimeCommand(const uint8_t* cmd) {
  if (Byte(cmd, 6) == 0) host_.ResetElapsedTime();
  return kScriptGoOn;
}

int32_t ScreenCommands::DialogCommand(const uint8_t* cmd) {
  const uint8_t b6 = Byte(cmd, 6), b7 = Byte(cmd, 7);
  const int64_t inlineLength = InlineDataLength(cmd);
  // Negative lengths are clamped first, since -1 cast to uint32_t would become 4294967295.
  const auto length = static_cast<uint32_t>(inlineLength > 0 ? inlineLength : 0);
  // The top two bits pick the box and the rest are its own: 0x45 gives form 1, a question of type
  // 5.
  switch (b6 >> 6) {
    case 0: {
      // The text: an inline text, or string buffer n, n the operand at 8
      // (immediate unless bit 7 of byte 7) or named directly with both bits.
      const std::string text = script_.GetStringOperand(Word(cmd, 8), (b7 & 0x40) != 0, length, (b7 & 0x80) == 0);
      // A failed operand shows up in the wait state, not in the returned string, so this is
      // checked before any box opens.
      if (script_.waitState() == kScriptError) return kScriptError;
      script_.ShowMessageBox(b6 & 0x3F, text);
      return kScriptGoOn;
    }
    case 1: return AskMessageBoxCommand(cmd);
    case 2: host_.ShowTypingConfig(); return kScriptGoOn;
    default: host_.ShowSoundConfig(); return kScriptGoOn;
  }
}

int32_t ScreenCommands::AskMessageBoxCommand(const uint8_t* cmd) {
  const uint8_t b6 = Byte(cmd, 6);
  const int64_t inlineLength = InlineDataLength(cmd);
  const auto length = static_cast<uint32_t>(inlineLength > 0 ? inlineLength : 0);
  // Byte 7 holds the button mask here, so the two text flags sit in bits 4 and 5 of byte 6, and
  // the text operand moves to 10 because 8 names the result variable.
  const std::string text = script_.GetStringOperand(Word(cmd, 10), (b6 & 0x10) != 0, length, (b6 & 0x20) == 0);
  if (script_.waitState() == kScriptError) return kScriptError;
  const platform::MessageAnswer answer = host_.AskQuestion(b6 & 0x0F, Byte(cmd, 7), ExpandLineBreakEscapes(text));
  script_.SetScriptVariable(Word(cmd, 8), QuestionAnswerValue(answer));
  return kScriptEndPass;
}

}  // namespace zuk
