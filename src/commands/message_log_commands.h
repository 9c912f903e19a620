// The script commands of the message log and the backlog (opcode 75, the
// sub-op in byte 5): starting, stopping, pausing and resuming the
// recording, skipping one message, adding texts and picked choices, reading
// entries and sizes, saving and loading the log of slot 0, opening the
// backlog, and the whole look of the backlog view (panel, text area, base
// image, buttons, pictures, font, colours).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/zuk_file.h"
#include "raster/types.h"
#include "save/message_log.h"
#include "script/zuk_script.h"
#include "text/backlog_view.h"

namespace zuk {

// "ログパーツのベース画像の読み込みに失敗しました"
inline constexpr char kMsgLogBaseLoadFailed[] =
    "\x83\x8D\x83O\x83p\x81[\x83" "c\x82\xCC\x83x\x81[\x83X\x89\xE6\x91\x9C\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82"
    "\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "Log Formatコマンドで未サポートのパーツが指定されました"
inline constexpr char kMsgLogPartUnsupported[] =
    "Log Format\x83R\x83}\x83\x93\x83h\x82\xC5\x96\xA2\x83T\x83|\x81[\x83g\x82\xCC\x83p\x81[\x83" "c\x82\xAA\x8Ew"
    "\x92\xE8\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// "指定されたログパーツは設定値が不正です"
inline constexpr char kMsgLogPartInvalid[] =
    "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83\x8D\x83O\x83p\x81[\x83" "c\x82\xCD\x90\xDD\x92\xE8\x92l\x82\xAA\x95s"
    "\x90\xB3\x82\xC5\x82\xB7";

// What the commands need of the main form.
class MessageLogCommandHost {
 public:
  virtual ~MessageLogCommandHost() = default;
  // The log store; null when the game keeps none.
  virtual save::MessageLog* LogStore() = 0;
  // The log of slot n saved or loaded.
  virtual bool SaveLog(int n) = 0;
  virtual bool LoadLog(int n) = 0;
  // Opens (the wait code) or closes (0) the backlog.
  virtual int32_t ShowBacklog(bool open) = 0;
  // Loads a picture (load target 16000) into `image` and a 1-bit `mask`
  // (all black without a colour key); false when it cannot be loaded.
  virtual bool LoadLogBaseImage(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey,
                                std::unique_ptr<TBitmap>& image, std::unique_ptr<TBitmap>& mask) = 0;
  // The last picked choice's text and the typing game's two strings
  // (nullopt: not set).
  virtual std::string LastChoiceText() = 0;
  virtual std::optional<std::string> TypingString(int which) = 0;
};

class MessageLogCommands {
 public:
  // `logSize` is the configured log buffer size (0: the game has no log).
  MessageLogCommands(ZUKScript& script, text::BacklogView& view, MessageLogCommandHost& host, uint32_t logSize);
  MessageLogCommands(const MessageLogCommands&) = delete;
  MessageLogCommands& operator=(const MessageLogCommands&) = delete;

  // Installs opcode 75.
  void Install();
  int32_t LogCommand(const uint8_t* cmd);

  bool logEnabled() const { return logEnabled_; }
  uint32_t logDropSize() const { return logDropSize_; }

  void StartMessageLog();
  void StopMessageLog();
  void SkipNextLogMessage();
  void PauseMessageLog();
  void ResumeMessageLog();
  // Empties the log keeping its enabled state (also after a game is
  // loaded).
  void ResetMessageLog();
  // Adds a picked choice (kind 0) or typing strings (kinds 1 to 3) while
  // the log is enabled: `givenText` when the caller has it ready, else the
  // host's last choice or typing strings. Other kinds add nothing.
  void LogSelection(int kind, std::optional<std::string_view> givenText = std::nullopt);

 private:
  int32_t Value(const uint8_t* cmd, int offset, bool immediate);
  int32_t Value32(const uint8_t* cmd, int offset, bool immediate);
  int32_t GetLogText(const uint8_t* cmd);
  int32_t LoadLogBaseImage(const uint8_t* cmd);
  int32_t SetLogPart(const uint8_t* cmd);
  void SetLogFont(const uint8_t* cmd);
  void SetLogColours(const uint8_t* cmd);
  void AddEntry(std::string_view text);

  ZUKScript& script_;
  text::BacklogView& view_;
  MessageLogCommandHost& host_;
  uint32_t logSize_;
  uint32_t logDropSize_;
  bool logEnabled_ = false;
};

}  // namespace zuk
