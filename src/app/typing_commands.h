// The typing game's script commands: a question set inline or from a string
// buffer (80), up to four question lines (79), the typing sounds (81),
// captions bound to the typing texts (82), questions from a question file
// (83), the result (85), the end of typing mode and the question cache (86)
// and the right-click button (94).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/typing_game.h"
#include "app/typing_questions.h"
#include "archive/zuk_file.h"
#include "script/script_data.h"
#include "script/zuk_script.h"

namespace zuk {

class LayoutObjectTables;

// "指定されたキャプションが存在しません"
inline constexpr char kMsgTypingCaptionMissing[] =
    "\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83\x4C\x83\x83\x83\x76\x83\x56\x83\x87\x83\x93\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1";

// "指定された文字列バッファーは、タイピングの問題としては不正なフォーマットの内容です"
inline constexpr char kMsgBadQuestionBuffer[] =
    "\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x95\xB6\x8E\x9A\x97\xF1\x83\x6F\x83\x62\x83\x74\x83\x40\x81\x5B\x82\xCD\x81\x41\x83\x5E\x83\x43\x83\x73\x83\x93\x83\x4F"
    "\x82\xCC\x96\xE2\x91\xE8\x82\xC6\x82\xB5\x82\xC4\x82\xCD\x95\x73\x90\xB3\x82\xC8\x83\x74\x83\x48\x81\x5B\x83\x7D\x83\x62\x83\x67\x82\xCC\x93\xE0\x97\x65\x82\xC5"
    "\x82\xB7";

// "指定された文字列バッファーは、マルチモードのタイピングの問題としては不正なフォーマットの内容です"
inline constexpr char kMsgBadMultiBuffer[] =
    "\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x95\xB6\x8E\x9A\x97\xF1\x83\x6F\x83\x62\x83\x74\x83\x40\x81\x5B\x82\xCD\x81\x41\x83\x7D\x83\x8B\x83\x60\x83\x82\x81\x5B"
    "\x83\x68\x82\xCC\x83\x5E\x83\x43\x83\x73\x83\x93\x83\x4F\x82\xCC\x96\xE2\x91\xE8\x82\xC6\x82\xB5\x82\xC4\x82\xCD\x95\x73\x90\xB3\x82\xC8\x83\x74\x83\x48\x81\x5B"
    "\x83\x7D\x83\x62\x83\x67\x82\xCC\x93\xE0\x97\x65\x82\xC5\x82\xB7";

// "制限数以上のフレーズを設定しようとしました"
inline constexpr char kMsgTooManyPhrases[] =
    "\x90\xA7\x8C\xC0\x90\x94\x88\xC8\x8F\xE3\x82\xCC\x83\x74\x83\x8C\x81\x5B\x83\x59\x82\xF0\x90\xDD\x92\xE8\x82\xB5\x82\xE6\x82\xA4\x82\xC6\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD";

// "問題テーブルを読み込んでいないか、問題テーブルから問題を読み込む前にタイピングモードに入ろうとしています"
inline constexpr char kMsgNoQuestionLoaded[] =
    "\x96\xE2\x91\xE8\x83\x65\x81\x5B\x83\x75\x83\x8B\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xC8\x82\xA2\x82\xA9\x81\x41\x96\xE2\x91\xE8\x83\x65"
    "\x81\x5B\x83\x75\x83\x8B\x82\xA9\x82\xE7\x96\xE2\x91\xE8\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDE\x91\x4F\x82\xC9\x83\x5E\x83\x43\x83\x73\x83\x93\x83\x4F\x83\x82"
    "\x81\x5B\x83\x68\x82\xC9\x93\xFC\x82\xEB\x82\xA4\x82\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7";

// "指定した番号の問題が見つかりませんでした"
inline constexpr char kMsgQuestionNotFound[] =
    "\x8E\x77\x92\xE8\x82\xB5\x82\xBD\x94\xD4\x8D\x86\x82\xCC\x96\xE2\x91\xE8\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD";

// "未キャッシュの問題データファイルにアクセスしようとした"
inline constexpr char kMsgUncachedQuestions[] =
    "\x96\xA2\x83\x4C\x83\x83\x83\x62\x83\x56\x83\x85\x82\xCC\x96\xE2\x91\xE8\x83\x66\x81\x5B\x83\x5E\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x83\x41\x83\x4E\x83\x5A"
    "\x83\x58\x82\xB5\x82\xE6\x82\xA4\x82\xC6\x82\xB5\x82\xBD";

// "問題データファイルのオープンに失敗しました"
inline constexpr char kMsgQuestionOpenFailed[] =
    "\x96\xE2\x91\xE8\x83\x66\x81\x5B\x83\x5E\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD";

// "問題データ一時格納バッファーの確保に失敗しました"
inline constexpr char kMsgQuestionBufferFailed[] =
    "\x96\xE2\x91\xE8\x83\x66\x81\x5B\x83\x5E\x88\xEA\x8E\x9E\x8A\x69\x94\x5B\x83\x6F\x83\x62\x83\x74\x83\x40\x81\x5B\x82\xCC\x8A\x6D\x95\xDB\x82\xC9\x8E\xB8\x94\x73"
    "\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// "問題データファイルの読み込みに失敗しました"
inline constexpr char kMsgQuestionReadFailed[] =
    "\x96\xE2\x91\xE8\x83\x66\x81\x5B\x83\x5E\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD";

// "問題データファイルの内容が不正です"
inline constexpr char kMsgQuestionBadContent[] =
    "\x96\xE2\x91\xE8\x83\x66\x81\x5B\x83\x5E\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x93\xE0\x97\x65\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7";

// "問題データファイルの中身が不正です"
inline constexpr char kMsgQuestionBrokenEntry[] =
    "\x96\xE2\x91\xE8\x83\x66\x81\x5B\x83\x5E\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x92\x86\x90\x67\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7";

// What the commands need of the main form.
class TypingCommandHost {
 public:
  virtual ~TypingCommandHost() = default;
  // The layout captions (null before the stage exists).
  virtual LayoutObjectTables* TypingLayout() = 0;
  // Loads "<name>.wav" into typing sound buffer 0-3. The command's result
  // (a missing file shows its error or is reported as missing material);
  // *loaded is set when the buffer now holds the sound.
  virtual int32_t LoadTypingSoundBuffer(int buffer, PackFileRef ref, std::string_view name, bool* loaded) = 0;
  virtual void ReleaseTypingSoundBuffer(int buffer) = 0;
  virtual void SetRightClickButton(int32_t id) = 0;
  virtual void PresentTypingStage() = 0;
};

class TypingCommands {
 public:
  TypingCommands(ZUKScript& script, ScriptDataFiles& data, TypingGame& game, TypingCommandHost& host)
      : script_(script), data_(data), game_(game), host_(host) {}
  TypingCommands(const TypingCommands&) = delete;
  TypingCommands& operator=(const TypingCommands&) = delete;

  // Installs opcodes 79 to 83, 85, 86 and 94.
  void Install();

  int32_t MultiLineCommand(const uint8_t* cmd);      // 79
  int32_t QuestionCommand(const uint8_t* cmd);       // 80
  int32_t SoundCommand(const uint8_t* cmd);          // 81
  int32_t BindCaptionCommand(const uint8_t* cmd);    // 82
  int32_t QuestionTableCommand(const uint8_t* cmd);  // 83
  int32_t ResultCommand(const uint8_t* cmd);         // 85
  int32_t EndCommand(const uint8_t* cmd);            // 86
  int32_t RightClickCommand(const uint8_t* cmd);     // 94

  int32_t SetTypingQuestion(const std::string* reading, const std::string* display);
  int32_t StartMultiLineTyping(int32_t count, bool makeRomaji);
  int32_t BindTypingCaption(uint8_t roleAndLine, int32_t captionId);
  int32_t LoadTypingSound(int kind, PackFileRef ref, std::string_view name);
  // Question `index` into line 0, or the count (-1) or the count with the
  // file kept in the cache (-2). -1 after an error box, -2 no such question.
  int32_t LoadTypingQuestion(int32_t index, PackFileRef ref, std::string_view name);
  int32_t GetTypingResult(uint16_t finishedVariable, int32_t missesVariable);
  int32_t EndTypingMode();
  void ClearQuestionCache();

  bool questionsCached() const { return cached_; }
  int hitSoundCount() const { return hitSoundCount_; }
  // The caption bound to role 0-4 of line 0-3 (its id), -1 none.
  int32_t boundCaption(int role, int line) const { return bindings_[static_cast<size_t>(role)][static_cast<size_t>(line)]; }

 private:
  uint8_t Byte(const uint8_t* cmd, int at) const { return at < cmd[0] ? cmd[at] : 0; }
  std::string InlineText(uint32_t length);
  int32_t Fail(const char* message);

  ZUKScript& script_;
  ScriptDataFiles& data_;
  TypingGame& game_;
  TypingCommandHost& host_;
  std::array<std::array<int32_t, kTypingLines>, 5> bindings_ = [] {
    std::array<std::array<int32_t, kTypingLines>, 5> t{};
    for (auto& row : t) row.fill(-1);
    return t;
  }();
  int hitSoundCount_ = 0;
  bool cached_ = false;
  std::string cacheName_;
  std::vector<uint8_t> cache_;
  QuestionTable cacheTable_;
  std::vector<uint8_t> scratch_;
};

// Splits a typing text at its first tab into the reading and the display
// text (a second tab ends the display text); false when a part reaches 256
// bytes.
bool SplitTypingPair(std::string_view text, std::string* reading, std::string* display);

}  // namespace zuk
