// The telop player: scrolls a telop strip through a window of the stage at a
// constant speed over a given time. It decodes the strip block by block into
// a ring picture a little longer than the window (character layer B's
// bitmaps: the colour in the picture, the opacity in its 8-bit mask), so it
// holds only what the window shows plus one block, and jumps straight to the
// block it needs after a long pause. The idle pass ticks it; the stage draws
// its one or two pieces in place of layer B. When it stops, the ring is
// turned so that the last window lies at its origin and layer B shows it
// from there.
//
// Directions (the file's flags): 0 up (enters at the bottom), 1 left (enters
// at the right), 2 down (enters at the top), 3 right (enters at the left).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "archive/zuk_file.h"
#include "raster/bitmap.h"
#include "raster/types.h"
#include "text/telop_file.h"

namespace zuk {

// "指定したテロップファイルが見つかりません"
inline constexpr char kTelopMsgNotFound[] =
    "\x8E\x77\x92\xE8\x82\xB5\x82\xBD\x83\x65\x83\x8D\x83\x62\x83\x76\x83\x74\x83\x40\x83\x43\x83\x8B"
    "\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// "テロップファイルのオープンに失敗しました"
inline constexpr char kTelopMsgOpenFailed[] =
    "\x83\x65\x83\x8D\x83\x62\x83\x76\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x83\x49\x81\x5B\x83\x76"
    "\x83\x93\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "テロップ処理のパラメーターが異常です"
inline constexpr char kTelopMsgBadParameters[] =
    "\x83\x65\x83\x8D\x83\x62\x83\x76\x8F\x88\x97\x9D\x82\xCC\x83\x70\x83\x89\x83\x81\x81\x5B\x83\x5E"
    "\x81\x5B\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7";
// "テロップ処理でエラーが発生しました"
inline constexpr char kTelopMsgError[] =
    "\x83\x65\x83\x8D\x83\x62\x83\x76\x8F\x88\x97\x9D\x82\xC5\x83\x47\x83\x89\x81\x5B\x82\xAA\x94\xAD"
    "\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

inline constexpr char kTelopCategory[] = "TELOP";
inline constexpr int32_t kTelopMaxDuration = 36000;  // tenths of a second
inline constexpr int32_t kTelopMaxExtra = 30000;

// What the player needs of the main window.
class TelopHost {
 public:
  virtual ~TelopHost() = default;
  // The 1 ms clock.
  virtual uint32_t Now() = 0;
  // The minimum time between ticks in ms (system variable 0xE061).
  virtual int32_t TickInterval() = 0;
  // The paint box's size.
  virtual Extent PaintBox() = 0;
  virtual bool TelopFileExists(PackFileRef& ref, std::string_view name) = 0;
  // Null when the file cannot be opened.
  virtual std::unique_ptr<TelopStream> OpenTelopFile(PackFileRef& ref, std::string_view name) = 0;
  // The missing-material report ("TELOP") with material checking on (true:
  // play goes on), else the error box with the text (false).
  virtual bool ReportMissingFileOrError(std::string_view name, std::string_view errorText) = 0;
  virtual void ShowScriptError(std::string_view text) = 0;
  // The interpreter's wait state (3 stops the script).
  virtual void SetWaitState(int32_t state) = 0;
  // Character layer B's destination on the stage and source in its picture.
  virtual void PlaceLayerB(const TRect& dest, const TRect& source) = 0;
  // Composes the stage and shows it at once.
  virtual void ShowStageNow() = 0;
};

// The six values of a start, unsigned 16-bit as the command gives them.
struct TelopStartValues {
  uint16_t duration = 0;  // tenths of a second
  uint16_t extra = 0;     // pixels scrolled after the strip's end has entered
  uint16_t x = 0, y = 0, width = 0, height = 0;
};

class TelopPlayer {
 public:
  // `ring` (32-bit) and `mask` (8-bit) are layer B's bitmaps.
  TelopPlayer(TelopHost& host, TBitmap& ring, TBitmap& mask) : host_(host), ring_(ring), mask_(mask) {}
  TelopPlayer(const TelopPlayer&) = delete;
  TelopPlayer& operator=(const TelopPlayer&) = delete;

  // Opens the strip and starts it. False when it failed (the command's 3);
  // true also when a missing file was only reported.
  bool StartTelop(PackFileRef ref, std::string_view name, TelopStartValues values);
  // One tick of the idle pass while running: true when the strip has ended
  // (its end reached or a read error); `changed` when the picture moved.
  bool TelopTick(bool* changed);
  // Stop where it is now, or at the end; both show the stage at once. False
  // when their tick met a read error.
  bool HaltTelop();
  bool FinishTelop();
  bool running() const { return running_; }

  // Draws the running strip's pieces into `target` (when given) with the
  // window's top-left at `dest`'s, clipped to `dest`, and lays their mask
  // over `maskTarget` (when given). False when no strip runs (layer B then
  // shows itself, which after a stop is the last window).
  bool DrawTelop(TBitmap* target, const TRect& dest, TBitmap* maskTarget);

  // 0xC03E the position D, 0xC03F the total length T, 0xC040 the ms since
  // the start while a strip runs; -1 otherwise.
  int32_t ReadVariable(uint16_t code);

  // Ends any strip: with `keep` the last window is kept in layer B.
  void ResetTelop(bool keep);

  struct Piece {
    TRect dest;    // in the window
    TRect source;  // in the ring
  };
  // The pieces shown now (one or two), for the tests.
  int pieceCount() const { return twoPieces_ ? 2 : 1; }
  const Piece& piece(int i) const { return pieces_[i & 1]; }
  int64_t position() const { return position_; }
  int64_t totalLength() const { return total_; }
  int32_t ringSize() const { return ringSize_; }
  const TelopReader& reader() const { return reader_; }

 private:
  int direction() const { return reader_.flags & 3; }
  bool horizontal() const { return TelopHorizontal(reader_.flags); }
  bool reverse() const { return TelopReverse(reader_.flags); }
  // Reads the next block in file order into the block surface; false on a
  // read error.
  bool ReadNextBlock();
  void FillBlockWhite();
  void BlankBlockTail(int32_t lines);
  void CopyBlockToRing();
  void StepWritePosition(int64_t steps);
  void UpdateTelopWindow(int64_t d);
  void StopTelop();
  // A read error while playing: stopped, the error box, the script stops.
  bool FailWhilePlaying(bool* changed);

  TelopHost& host_;
  TBitmap& ring_;
  TBitmap& mask_;

  std::unique_ptr<TelopStream> stream_;
  TelopReader reader_{};
  std::vector<uint8_t> block_;   // one block, 32-bit pixels
  std::vector<uint8_t> packed_;  // the largest packed block
  std::vector<uint8_t> index_;   // N x 8 bytes
  int32_t windowX_ = 0, windowY_ = 0, windowW_ = 0, windowH_ = 0;
  int64_t total_ = 0;        // T
  int32_t ringSize_ = 0;     // R, in lines
  int32_t ringBlocks_ = 0;
  int64_t blocksToPlay_ = 0;
  int32_t writeAt_ = 0;      // the ring line the next block goes to
  int64_t lastRead_ = 0, lastWritten_ = -1;
  bool pending_ = false, pastEnd_ = false;
  uint32_t start_ = 0, lastTick_ = 0, durationMs_ = 0;
  double speed_ = 0;
  Piece pieces_[2]{};
  bool twoPieces_ = false;
  int64_t firstSourceOrigin_ = 0;
  int64_t position_ = 0;  // D
  bool running_ = false;
  bool readError_ = false;
};

}  // namespace zuk
