// The part-animation commands of the script: opcode 46 (sub-op in byte 5:
// load, play, rewind, finish, loop count, part, pause, frame, show, hide,
// unload, move and the three queries) and opcode 47 (the state of one
// animation). A script names an animation by a data number of its own
// (0-32767); the commands bind numbers to the player's four slots and keep
// loaded ".PAN" files in the four parts of the interpreter's animation
// buffer, so one file loaded under two numbers is read once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zuk_file.h"
#include "commands/frame_animation.h"
#include "commands/pan_file.h"
#include "script/zuk_script.h"

namespace zuk {

// "パート指定に失敗しました"
inline constexpr char kMsgPartSelectFailed[] =
    "\x83\x70\x81\x5B\x83\x67\x8E\x77\x92\xE8\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "不正なストック番号指定"
inline constexpr char kMsgBadStockNumber[] =
    "\x95\x73\x90\xB3\x82\xC8\x83\x58\x83\x67\x83\x62\x83\x4E\x94\xD4\x8D\x86\x8E\x77\x92\xE8";
// "パートアニメの情報取得に失敗しました"
inline constexpr char kMsgAnimeInfoFailed[] =
    "\x83\x70\x81\x5B\x83\x67\x83\x41\x83\x6A\x83\x81\x82\xCC\x8F\xEE\x95\xF1\x8E\xE6\x93\xBE\x82\xC9"
    "\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "アニメデータが１つもロードされていません"
inline constexpr char kMsgNoAnimeLoaded[] =
    "\x83\x41\x83\x6A\x83\x81\x83\x66\x81\x5B\x83\x5E\x82\xAA\x82\x50\x82\xC2\x82\xE0\x83\x8D\x81\x5B"
    "\x83\x68\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";
// "指定した番号のアニメデータが見つかりませんでした"
inline constexpr char kMsgAnimeNumberNotFound[] =
    "\x8E\x77\x92\xE8\x82\xB5\x82\xBD\x94\xD4\x8D\x86\x82\xCC\x83\x41\x83\x6A\x83\x81\x83\x66\x81\x5B"
    "\x83\x5E\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD";
// "パートアニメ用のバッファーメモリの確保が行われていません"
inline constexpr char kMsgNoAnimeBuffer[] =
    "\x83\x70\x81\x5B\x83\x67\x83\x41\x83\x6A\x83\x81\x97\x70\x82\xCC\x83\x6F\x83\x62\x83\x74\x83\x40"
    "\x81\x5B\x83\x81\x83\x82\x83\x8A\x82\xCC\x8A\x6D\x95\xDB\x82\xAA\x8D\x73\x82\xED\x82\xEA\x82\xC4"
    "\x82\xA2\x82\xDC\x82\xB9\x82\xF1";
// "ロードするアニメのデータ番号は正の値で指定してください"
inline constexpr char kMsgAnimeNumberNegative[] =
    "\x83\x8D\x81\x5B\x83\x68\x82\xB7\x82\xE9\x83\x41\x83\x6A\x83\x81\x82\xCC\x83\x66\x81\x5B\x83\x5E"
    "\x94\xD4\x8D\x86\x82\xCD\x90\xB3\x82\xCC\x92\x6C\x82\xC5\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD"
    "\x82\xBE\x82\xB3\x82\xA2";
// "アニメデータ'"
inline constexpr char kMsgAnimeDataPrefix[] =
    "\x83\x41\x83\x6A\x83\x81\x83\x66\x81\x5B\x83\x5E\x27";
// "'の中身が不正です"
inline constexpr char kMsgAnimeBadContent[] =
    "\x27\x82\xCC\x92\x86\x90\x67\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7";
// "'の初期化に失敗しました"
inline constexpr char kMsgAnimeInitFailed[] =
    "\x27\x82\xCC\x8F\x89\x8A\xFA\x89\xBB\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "'が見つかりません"
inline constexpr char kMsgAnimeNotFound[] =
    "\x27\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// "'の格納バッファーの確保に失敗しました"
inline constexpr char kMsgAnimeNoStore[] =
    "\x27\x82\xCC\x8A\x69\x94\x5B\x83\x6F\x83\x62\x83\x74\x83\x40\x81\x5B\x82\xCC\x8A\x6D\x95\xDB\x82"
    "\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "'のオープンに失敗しました"
inline constexpr char kMsgAnimeOpenFailed[] =
    "\x27\x82\xCC\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82"
    "\xBD";
// "'の読み込みに失敗しました"
inline constexpr char kMsgAnimeReadFailed[] =
    "\x27\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82"
    "\xBD";

// Where ".PAN" files come from: the game's data files in the engine, an
// in-memory set in tests.
class PanFileSource {
 public:
  virtual ~PanFileSource() = default;
  // The file's size in bytes (unpacked), or -1 when it does not exist. A
  // found directory index is cached into `ref`.
  virtual int64_t PanFileSize(PackFileRef& ref, std::string_view fileName) = 0;
  // The whole file: 0, or -1 when it cannot be opened, -3 when fewer bytes
  // than its size could be read, -4 when a packed entry is damaged.
  virtual int ReadPanFile(PackFileRef& ref, std::string_view fileName, std::vector<uint8_t>& out) = 0;
  // In material-check mode: notes the missing file (category "ANIME") and
  // answers true; else false.
  virtual bool ReportMissing(std::string_view fileName) = 0;
};

// One part of the animation buffer and the file it holds.
struct AnimeCacheEntry {
  bool inUse = false;
  uint32_t offset = 0;    // of the part in the animation buffer
  uint32_t capacity = 0;  // bytes
  uint32_t fileKey = 0;   // the file's directory index + 1 (0 for loose files)
  std::string name;       // without its extension
  uint32_t size = 0;      // bytes of the file held
  PanData data;
};

// A player slot's data number: -1 free, -2 while a load is in progress.
struct AnimeSlotBinding {
  int32_t number = -1;
  int32_t entry = 0;  // cache entry index + 1, 0 none
  bool unloadAtEnd = false;
};

// FindAnimeSlot's answers besides a slot number.
inline constexpr int kAnimeAllSlots = -1;
inline constexpr int kAnimeLookupFailed = -4;

class PartAnimeCommands {
 public:
  PartAnimeCommands(ZUKScript& script, oFrameAnimation& player, PanFileSource& files);
  PartAnimeCommands(const PartAnimeCommands&) = delete;
  PartAnimeCommands& operator=(const PartAnimeCommands&) = delete;

  // Installs the handlers of opcodes 46 and 47 and the player's end
  // callback (UnloadFinishedPartAnime).
  void Install();

  // The handlers (the whole command): 0 go on, 1 end the pass, 3 error.
  int32_t PartAnimeCommand(const uint8_t* cmd);       // 46
  int32_t GetPartAnimeStateCommand(const uint8_t* cmd);  // 47

  // Slot 0-3, or a negative code: -1 open failed, -2 no buffer part free,
  // -3 short read, -5 not found, -6 no free slot, -7 bad content.
  int LoadPanFile(PackFileRef ref, std::string_view name, bool unloadAtEnd, int32_t x, int32_t y);
  // A slot, kAnimeAllSlots for -1, or kAnimeLookupFailed (with its error
  // box when `report`).
  int FindAnimeSlot(int32_t number, bool report);
  void ReleaseAnimeBinding(int slot);
  // Unloads every slot bound to a data number (also the load-game restore).
  void UnloadAllPartAnimes();
  // The end callback: unloads a finished slot loaded with the
  // unload-at-end flag.
  void UnloadFinishedPartAnime(int slot);
  void UnloadAnimeSlot(int slot);

  const std::array<AnimeCacheEntry, 4>& cache() const { return cache_; }
  const std::array<AnimeSlotBinding, kAnimeSlotCount>& bindings() const { return bindings_; }
  oFrameAnimation& player() { return player_; }

 private:
  int32_t Load(const uint8_t* cmd);
  int32_t Operand(const uint8_t* cmd, int offset, int bit);
  // Sets the cache entries' places from the interpreter's buffer.
  void SyncCacheLayout();
  // The target slots of a command: one, or every loaded one for -1.
  std::vector<int> Targets(int found) const;
  void RestartTiming(int slot);

  ZUKScript& script_;
  oFrameAnimation& player_;
  PanFileSource& files_;
  std::array<AnimeCacheEntry, 4> cache_{};
  std::array<AnimeSlotBinding, kAnimeSlotCount> bindings_{};
  size_t syncedBufferSize_ = 0;
};

}  // namespace zuk
