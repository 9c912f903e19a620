// Opcode 70 and the interpreter's stream line: the one data buffer (sized
// at the first scenario start), the ".slp" loader, the settings kept in the
// scenario state for the save data, and the running and visible switches
// that the idle pass and the composition read.
//
// A stream line counts as loaded while a file name is remembered in the
// scenario state. The name (with its file reference) is remembered only by
// a load outside event handlers, and a load inside one applies the saved
// settings instead of the file's, so that a handler cannot change what a
// saved game holds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "archive/zuk_file.h"
#include "commands/data_file_reader.h"
#include "raster/bitmap.h"
#include "script/zuk_script.h"
#include "stage/stream_line.h"

namespace zuk {

// "ストリームラインデータ用バッファーが確保されていません"
inline constexpr char kMsgStreamLineNoBuffer[] =
    "\x83\x58\x83\x67\x83\x8A\x81\x5B\x83\x80\x83\x89\x83\x43\x83\x93\x83\x66\x81\x5B\x83\x5E\x97\x70"
    "\x83\x6F\x83\x62\x83\x74\x83\x40\x81\x5B\x82\xAA\x8A\x6D\x95\xDB\x82\xB3\x82\xEA\x82\xC4\x82\xA2"
    "\x82\xDC\x82\xB9\x82\xF1";

// "ストリームラインファイルのオープンに失敗しました"
inline constexpr char kMsgStreamLineOpenFailed[] =
    "\x83\x58\x83\x67\x83\x8A\x81\x5B\x83\x80\x83\x89\x83\x43\x83\x93\x83\x74\x83\x40\x83\x43\x83\x8B"
    "\x82\xCC\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// "ストリームラインファイルからのヘッダー読み出しに失敗しました"
inline constexpr char kMsgStreamLineHeaderReadFailed[] =
    "\x83\x58\x83\x67\x83\x8A\x81\x5B\x83\x80\x83\x89\x83\x43\x83\x93\x83\x74\x83\x40\x83\x43\x83\x8B"
    "\x82\xA9\x82\xE7\x82\xCC\x83\x77\x83\x62\x83\x5F\x81\x5B\x93\xC7\x82\xDD\x8F\x6F\x82\xB5\x82\xC9"
    "\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// "不正なストリームラインファイルです"
inline constexpr char kMsgStreamLineBadFile[] =
    "\x95\x73\x90\xB3\x82\xC8\x83\x58\x83\x67\x83\x8A\x81\x5B\x83\x80\x83\x89\x83\x43\x83\x93\x83\x74"
    "\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xB7";

// "未サポートバージョンのストリームラインファイルです"
inline constexpr char kMsgStreamLineBadVersion[] =
    "\x96\xA2\x83\x54\x83\x7C\x81\x5B\x83\x67\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x82\xCC\x83\x58"
    "\x83\x67\x83\x8A\x81\x5B\x83\x80\x83\x89\x83\x43\x83\x93\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5"
    "\x82\xB7";

// "ストリームラインファイルの構造に異常があります"
inline constexpr char kMsgStreamLineBadStructure[] =
    "\x83\x58\x83\x67\x83\x8A\x81\x5B\x83\x80\x83\x89\x83\x43\x83\x93\x83\x74\x83\x40\x83\x43\x83\x8B"
    "\x82\xCC\x8D\x5C\x91\xA2\x82\xC9\x88\xD9\x8F\xED\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7";

// "ストリームラインファイルからの情報の読み出しに失敗しました"
inline constexpr char kMsgStreamLineInfoReadFailed[] =
    "\x83\x58\x83\x67\x83\x8A\x81\x5B\x83\x80\x83\x89\x83\x43\x83\x93\x83\x74\x83\x40\x83\x43\x83\x8B"
    "\x82\xA9\x82\xE7\x82\xCC\x8F\xEE\x95\xF1\x82\xCC\x93\xC7\x82\xDD\x8F\x6F\x82\xB5\x82\xC9\x8E\xB8"
    "\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// "ストリームラインデータ用バッファーが小さすぎます"
inline constexpr char kMsgStreamLineBufferTooSmall[] =
    "\x83\x58\x83\x67\x83\x8A\x81\x5B\x83\x80\x83\x89\x83\x43\x83\x93\x83\x66\x81\x5B\x83\x5E\x97\x70"
    "\x83\x6F\x83\x62\x83\x74\x83\x40\x81\x5B\x82\xAA\x8F\xAC\x82\xB3\x82\xB7\x82\xAC\x82\xDC\x82\xB7";

// "ストリームラインファイルの読み出しに失敗しました"
inline constexpr char kMsgStreamLineReadFailed[] =
    "\x83\x58\x83\x67\x83\x8A\x81\x5B\x83\x80\x83\x89\x83\x43\x83\x93\x83\x74\x83\x40\x83\x43\x83\x8B"
    "\x82\xCC\x93\xC7\x82\xDD\x8F\x6F\x82\xB5\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

inline constexpr char kCategoryStreamLine[] = "SLINE";
inline constexpr char kSlpExtension[] = ".slp";

// Why a header cannot be loaded from a file of `fileSize` bytes: the
// message, or null when it can. Beyond the magic, the version and the file
// size, the colour table must fit its 256 entries, the data size must be
// the data's width x height (the drawing reads that much), and packed
// strips are refused (their unpacking is not settled).
const char* CheckSlpHeader(const SlpHeader& h, int64_t fileSize);

// Where stream-line files come from: the game's data files in the engine,
// an in-memory set in tests.
class StreamLineFiles {
 public:
  virtual ~StreamLineFiles() = default;
  using Reader = DataFileReader;
  // The open file, or null when it cannot be opened. A found directory
  // index is cached into `ref`.
  virtual std::unique_ptr<Reader> Open(PackFileRef& ref, std::string_view fileName) = 0;
  // A file that cannot be opened: in material-check mode it is listed
  // under "SLINE" and the answer is true; else `errorText` goes to the
  // error box and the answer is false.
  virtual bool ReportMissingFileOrError(std::string_view fileName, std::string_view errorText) = 0;
  // The largest data size among the game's ".slp" files (0: none).
  virtual uint32_t LargestDataSize() = 0;
};

class StreamLineCommands {
 public:
  // `now` is the engine's millisecond clock.
  StreamLineCommands(ZUKScript& script, StreamLineFiles& files, std::function<uint32_t()> now);
  StreamLineCommands(const StreamLineCommands&) = delete;
  StreamLineCommands& operator=(const StreamLineCommands&) = delete;

  // Installs the handler of opcode 70.
  void Install();
  // At the first scenario start: a new buffer of `configSize` bytes (the
  // configuration's value: -1 or another negative value none, 0 or -2 the
  // largest data size of the game's files), then cleared as sub-op 2.
  // False only when a buffer of a nonzero size cannot be had.
  bool AllocStreamLineBuffer(int32_t configSize);
  // Sub-op 3 (and the restore of a saved game): loads `name` with its
  // extension replaced by ".slp", stopped and not shown. 0, or 3 after the
  // error box; in material-check mode a missing file gives 0. Every failure
  // leaves no strip shown.
  int32_t LoadStreamLineCommand(PackFileRef ref, std::string_view name);
  // Opcode 70, the whole command.
  int32_t StreamLineCommand(const uint8_t* cmd);

  // The saved game's stream line back: loaded with the saved settings over
  // the file's and remembered, then started when it was running. A save
  // without one clears as sub-op 2.
  void RestoreStreamLine();

  // The idle pass while running(): the step due at `now`, a new pass when
  // one has ended. True when the strip must be drawn again.
  bool StepRunning(uint32_t now);
  // Milliseconds from `now` to the next step (at least 1).
  uint32_t MsToNextStep(uint32_t now) const;
  // The composition's part: the strip in its window while visible.
  void Draw(TBitmap& target) const;

  bool running() const { return running_; }
  bool visible() const { return visible_; }
  bool Loaded() const { return !RememberedName().empty(); }
  std::string RememberedName() const;
  const StreamLinePlayer& player() const { return player_; }
  size_t bufferSize() const { return bufferSize_; }

 private:
  struct LoadMode {
    bool savedSettings;  // the settings override the file's
    bool remember;       // the name goes into the scenario state
  };
  int32_t Load(PackFileRef ref, std::string_view name, LoadMode mode);
  int32_t Fail(const char* message, LoadMode mode);
  bool AtDepth0() const { return script_.params().handlerNesting == 0; }
  StreamLineSettings& settings() { return script_.params().live.streamLine; }
  void Start();
  void Stop();
  void Clear(bool forget);
  // The header copy takes the eight values from the settings.
  void ApplySettings();
  void SetUp() { SetUpStreamLine(player_, now_()); }
  void Remember(PackFileRef ref, std::string_view name);
  void Forget();

  ZUKScript& script_;
  StreamLineFiles& files_;
  std::function<uint32_t()> now_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t bufferSize_ = 0;
  StreamLinePlayer player_;
  bool running_ = false;
  bool visible_ = false;
};

}  // namespace zuk
