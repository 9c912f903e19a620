// Alpha-fade patterns: the ".afb" file (magic "af", big-endian fields: a
// 288-byte header with the frame size and the step table, then the 8-bit
// frames at half the stage size), the interpreter's one pattern buffer, and
// opcode 71, which loads a pattern into it. The pattern dissolves of the
// stage play what is loaded.
//
// A pattern counts as loaded while the buffer exists and a pattern name is
// remembered. The name (with its file reference) is remembered only by a
// load outside event handlers and goes into the scenario state for the save
// data, so a pattern loaded inside a handler neither arms the dissolves by
// itself nor reaches a saved game.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archive/zuk_file.h"
#include "commands/data_file_reader.h"
#include "raster/types.h"
#include "script/zuk_script.h"
#include "stage/alpha_fade_pattern.h"

namespace zuk {

// "αフェードパターン用バッファーが確保されていません"
inline constexpr char kMsgAlphaFadeNoBuffer[] =
    "\x83\xBF\x83\x74\x83\x46\x81\x5B\x83\x68\x83\x70\x83\x5E\x81\x5B\x83\x93\x97\x70\x83\x6F\x83\x62"
    "\x83\x74\x83\x40\x81\x5B\x82\xAA\x8A\x6D\x95\xDB\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9"
    "\x82\xF1";

// "αフェードパターンファイルのオープンに失敗しました"
inline constexpr char kMsgAlphaFadeOpenFailed[] =
    "\x83\xBF\x83\x74\x83\x46\x81\x5B\x83\x68\x83\x70\x83\x5E\x81\x5B\x83\x93\x83\x74\x83\x40\x83\x43"
    "\x83\x8B\x82\xCC\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD";

// "αフェードパターンファイルからのヘッダー読み出しに失敗しました"
inline constexpr char kMsgAlphaFadeHeaderReadFailed[] =
    "\x83\xBF\x83\x74\x83\x46\x81\x5B\x83\x68\x83\x70\x83\x5E\x81\x5B\x83\x93\x83\x74\x83\x40\x83\x43"
    "\x83\x8B\x82\xA9\x82\xE7\x82\xCC\x83\x77\x83\x62\x83\x5F\x81\x5B\x93\xC7\x82\xDD\x8F\x6F\x82\xB5"
    "\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// "不正なαフェードパターンファイルです"
inline constexpr char kMsgAlphaFadeBadFile[] =
    "\x95\x73\x90\xB3\x82\xC8\x83\xBF\x83\x74\x83\x46\x81\x5B\x83\x68\x83\x70\x83\x5E\x81\x5B\x83\x93"
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xB7";

// "未サポートバージョンのαフェードパターンファイルです"
inline constexpr char kMsgAlphaFadeBadVersion[] =
    "\x96\xA2\x83\x54\x83\x7C\x81\x5B\x83\x67\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x82\xCC\x83\xBF"
    "\x83\x74\x83\x46\x81\x5B\x83\x68\x83\x70\x83\x5E\x81\x5B\x83\x93\x83\x74\x83\x40\x83\x43\x83\x8B"
    "\x82\xC5\x82\xB7";

// "現在のステージサイズに合わないαフェードパターンを読み込もうとしました"
inline constexpr char kMsgAlphaFadeWrongSize[] =
    "\x8C\xBB\x8D\xDD\x82\xCC\x83\x58\x83\x65\x81\x5B\x83\x57\x83\x54\x83\x43\x83\x59\x82\xC9\x8D\x87"
    "\x82\xED\x82\xC8\x82\xA2\x83\xBF\x83\x74\x83\x46\x81\x5B\x83\x68\x83\x70\x83\x5E\x81\x5B\x83\x93"
    "\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xE0\x82\xA4\x82\xC6\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// "αフェードパターンファイルの構造に異常があります"
inline constexpr char kMsgAlphaFadeBadStructure[] =
    "\x83\xBF\x83\x74\x83\x46\x81\x5B\x83\x68\x83\x70\x83\x5E\x81\x5B\x83\x93\x83\x74\x83\x40\x83\x43"
    "\x83\x8B\x82\xCC\x8D\x5C\x91\xA2\x82\xC9\x88\xD9\x8F\xED\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7";

// "αフェードパターン用バッファーが小さすぎます"
inline constexpr char kMsgAlphaFadeBufferTooSmall[] =
    "\x83\xBF\x83\x74\x83\x46\x81\x5B\x83\x68\x83\x70\x83\x5E\x81\x5B\x83\x93\x97\x70\x83\x6F\x83\x62"
    "\x83\x74\x83\x40\x81\x5B\x82\xAA\x8F\xAC\x82\xB3\x82\xB7\x82\xAC\x82\xDC\x82\xB7";

// "αフェードパターンファイルの読み出しに失敗しました"
inline constexpr char kMsgAlphaFadeReadFailed[] =
    "\x83\xBF\x83\x74\x83\x46\x81\x5B\x83\x68\x83\x70\x83\x5E\x81\x5B\x83\x93\x83\x74\x83\x40\x83\x43"
    "\x83\x8B\x82\xCC\x93\xC7\x82\xDD\x8F\x6F\x82\xB5\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD";

inline constexpr size_t kAfbHeaderSize = 288;
inline constexpr char kCategoryAlpha[] = "ALPHA";
inline constexpr char kAfbExtension[] = ".afb";

// The fields of an ".afb" header that the engine reads.
struct AfbHeader {
  bool magicOk = false;  // "af"
  uint8_t version = 0;   // must be 0
  uint8_t stepCount = 0;
  uint8_t byte7 = 0;
  uint16_t width = 0, height = 0;
  uint32_t totalSize = 0;  // of the whole file
  std::array<uint8_t, kAlphaFadeStepTableSize> steps{};
};

AfbHeader ParseAfbHeader(std::span<const uint8_t, kAfbHeaderSize> bytes);

// Why a header cannot be loaded on a stage of `stage` size from a file of
// `fileSize` bytes: the message, or null when it can. The step count and
// every step in use must name a frame that the file holds.
const char* CheckAfbHeader(const AfbHeader& h, Extent stage, int64_t fileSize);

// Where pattern files come from: the game's data files in the engine, an
// in-memory set in tests.
class AlphaFadeFiles {
 public:
  virtual ~AlphaFadeFiles() = default;
  using Reader = DataFileReader;
  // The open file, or null when it cannot be opened. A found directory
  // index is cached into `ref`.
  virtual std::unique_ptr<Reader> Open(PackFileRef& ref, std::string_view fileName) = 0;
  // In material-check mode: notes the missing file (category "ALPHA") and
  // answers true; else false.
  virtual bool ReportMissing(std::string_view fileName) = 0;
  // The largest pattern size of the game's data (0: none).
  virtual uint32_t LargestPatternSize() = 0;
};

class AlphaFadeCommands {
 public:
  // `stage` is the configured display size, `live` the scenario state the
  // remembered pattern is written into.
  AlphaFadeCommands(ZUKScript& script, AlphaFadeFiles& files, Extent stage);
  AlphaFadeCommands(const AlphaFadeCommands&) = delete;
  AlphaFadeCommands& operator=(const AlphaFadeCommands&) = delete;

  // Installs the handler of opcode 71.
  void Install();
  // At the first scenario start: a new buffer of the largest pattern size
  // (none when there are no patterns); outside event handlers the
  // remembered pattern is forgotten. False only when a buffer of a nonzero
  // size cannot be had.
  bool AllocAlphaFadeBuffer();
  // Loads the pattern named `name` (its extension becomes ".afb"): 0, or 3
  // after the error box. A file that fails a check leaves the buffer as it
  // was. Opcode 71 and the load of a saved game call it.
  int32_t LoadAlphaFadeCommand(PackFileRef ref, std::string_view name);
  // Opcode 71, the whole command.
  int32_t AlphaFadeCommand(const uint8_t* cmd);

  // The buffer exists and a pattern name is remembered.
  bool PatternLoaded() const { return pattern_.allocated() && !rememberedName_.empty(); }
  const AlphaFadePattern& pattern() const { return pattern_; }
  const std::string& rememberedName() const { return rememberedName_; }
  // Forgets the remembered pattern (a loaded game without one).
  void Forget();

 private:
  bool AtDepth0() const { return script_.params().handlerNesting == 0; }
  void Remember(PackFileRef ref, std::string_view name);
  int32_t Fail(const char* message);

  ZUKScript& script_;
  AlphaFadeFiles& files_;
  Extent stage_;
  AlphaFadePattern pattern_;
  std::string rememberedName_;
};

// The alpha-fade record of the scenario state: the file reference and the
// name (a name of 32 bytes or more is not saved, so a load finds no pattern
// rather than a wrong one). Empty when no pattern is remembered.
void StoreAlphaFadeRecord(PackFileRef ref, std::string_view name, ScenarioState& state);
std::string AlphaFadeRecordName(const ScenarioState& state);
PackFileRef AlphaFadeRecordRef(const ScenarioState& state);

}  // namespace zuk
