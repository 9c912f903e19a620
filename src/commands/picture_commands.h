// The picture and work-buffer commands of the script: pictures into the
// background and the character layers A and B (opcode 48), cell strips that
// animate part of a character layer (63), clearing layers (129), filling the
// background and the layer effects (50), the compose picture and the update
// speed (49), and the display update (45, 49) through the stage's screen
// update.
//
// What each layer shows is kept in the scene records, written only while no
// event handler runs (handler nesting depth 0), so a handler's pictures
// never reach a saved game.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zuk_file.h"
#include "raster/bitmap.h"
#include "raster/filters.h"
#include "stage/mosaic_region.h"
#include "stage/stage.h"
#include "script/zuk_script.h"

namespace zuk {

// "画像ファイルの読み込みに失敗しました"
inline constexpr char kMsgPictureLoadFailed[] =
    "\x89\xE6\x91\x9C\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9"
    "\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "OpeGraphで指定した画像の読み込みに失敗しました"
inline constexpr char kMsgOpeGraphLoadFailed[] =
    "\x4F\x70\x65\x47\x72\x61\x70\x68\x82\xC5\x8E\x77\x92\xE8\x82\xB5\x82\xBD\x89\xE6\x91\x9C\x82\xCC"
    "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "不正な画像バッファーが指定されました"
inline constexpr char kMsgBadPictureBuffer[] =
    "\x95\x73\x90\xB3\x82\xC8\x89\xE6\x91\x9C\x83\x6F\x83\x62\x83\x74\x83\x40\x81\x5B\x82\xAA\x8E\x77"
    "\x92\xE8\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";

// A character layer's cell strip: count 0 = none; x, y 0xFFFF = not placed.
struct CellStripRecord {
  uint16_t count = 0;
  uint16_t cell = 0;
  uint16_t x = 0xFFFF;
  uint16_t y = 0xFFFF;
  std::array<uint8_t, 4> ref{};  // the PackFileRef bytes
  std::string name;
  friend bool operator==(const CellStripRecord&, const CellStripRecord&) = default;
};

// What one picture layer shows, for a saved game to rebuild.
struct PictureLayerRecord {
  std::array<uint8_t, 4> ref{};  // the PackFileRef bytes
  std::string name;
  int16_t x = 0, y = 0;
  uint8_t tint = 0;         // preset + 1, 0 none
  uint8_t filter = 0;       // type + 1, 0 none
  uint8_t mosaicBlock = 0;  // block size of the layer's mosaic record
  // The layer's region mosaic (opcode 50 form 6), when one was recorded;
  // its block size is `mosaicBlock`.
  bool mosaicOn = false;
  MosaicRegion mosaic;
  CellStripRecord strip;    // character layers only
  bool fillOn = false;      // background only
  uint8_t fillRed = 0, fillGreen = 0, fillBlue = 0;
  friend bool operator==(const PictureLayerRecord&, const PictureLayerRecord&) = default;
};

struct PictureSceneRecords {
  PictureLayerRecord background, layerA, layerB;
  friend bool operator==(const PictureSceneRecords&, const PictureSceneRecords&) = default;
};

// The picture files behind the commands: the image loader in the engine, a
// fake in tests. Layer pictures go into the stage's bitmaps (through the
// loader's targets), strips into the given strip bitmaps.
class PictureSource {
 public:
  virtual ~PictureSource() = default;
  struct Loaded {
    bool ok = false;
    int width = 0, height = 0;
    // The picture carries its own cell-strip record.
    bool ownStrip = false;
    uint16_t ownStripCount = 0;
    int ownStripX = 0, ownStripY = 0;
  };
  // Loads `name` into image target `target` (0-6, 9, 10, 11).
  virtual Loaded LoadPicture(PackFileRef& ref, std::string_view name, int32_t target) = 0;
  // Loads a strip of `cells` cells (none: the count from the file's own
  // record) into strip 0 (A) or 1 (B); gives the count and cell height.
  virtual bool LoadStrip(PackFileRef& ref, std::string_view name, int strip, std::optional<int> cells, int& count,
                         int& cellHeight) = 0;
  // Whether a picture file of that exact name exists.
  virtual bool PictureExists(PackFileRef& ref, std::string_view name) = 0;
  // In material-check mode: notes the missing picture (category "GRAPH")
  // and answers true (play goes on); else false.
  virtual bool ReportMissing(std::string_view name) = 0;
  // Counts a use of the picture (use counters).
  virtual void CountUse(PackFileRef& ref, std::string_view name) = 0;
};

// The layer operations that other parts of the stage own: the region
// mosaic (opcode 50 form 6) and the object layer's automatic show before a
// display update.
class PictureEffects {
 public:
  virtual ~PictureEffects() = default;
  // The region mosaic of `record` on the layers of `kind` (0 background, A
  // and B; 1 background; 2 A and B; 3, 5 A; 4, 6 B; 12 the character
  // layers merged into the background first), recorded at depth 0.
  virtual void MosaicPictureLayers(const MosaicRegion& record, int kind) = 0;
  virtual void ApplyObjectLayerAutoShow() = 0;
};

// Picture commands with no effects attached (before the owner attaches
// them): the journal says the effects are missing; there is no object
// layer to show.
class NoPictureEffects final : public PictureEffects {
 public:
  void MosaicPictureLayers(const MosaicRegion& record, int kind) override;
  void ApplyObjectLayerAutoShow() override {}
};

class PictureCommands {
 public:
  // `strips` are the strip pictures and masks of layers A and B.
  PictureCommands(ZUKScript& script, Stage& stage, PictureSource& source, TBitmap& stripA, TBitmap& stripAMask,
                  TBitmap& stripB, TBitmap& stripBMask);
  PictureCommands(const PictureCommands&) = delete;
  PictureCommands& operator=(const PictureCommands&) = delete;

  // Installs the handlers of opcodes 45, 48, 49, 50, 63 and 129.
  void Install();
  void SetEffects(PictureEffects* effects) { effects_ = effects ? effects : &noEffects_; }

  // The handlers (the whole command; results 0, 1 redrawn, 3 error).
  int32_t LoadPictureCommand(const uint8_t* cmd);
  int32_t CellStripCommand(const uint8_t* cmd);
  int32_t ClearPictureLayersCommand(const uint8_t* cmd);
  int32_t LayerEffectCommand(const uint8_t* cmd);
  int32_t OpeGraphOrUpdateCommand(const uint8_t* cmd);
  int32_t UpdateScreenCommand(const uint8_t* cmd, bool changedPixelsOnly);

  // The operations behind them.
  int32_t LoadCellStrip(int strip, PackFileRef ref, std::string_view name, std::optional<int> count, bool quiet);
  int32_t ShowStripCell(int strip, bool positioned, int32_t x, int32_t y, int32_t cell);
  void ClearPictureLayers(int kind);
  void FillBaseLayer(uint8_t red, uint8_t green, uint8_t blue);
  // The colour filter over the source rectangles of the kind's layers (0
  // background, A and B; 1 background; 2 A and B; 4, 6 B; any other A).
  // With `record` at depth 0 each affected layer records preset + 1 (at
  // most 255).
  void TintPictureLayers(int kind, const ColourFilterPreset& preset, std::optional<uint32_t> record);
  // The blur of `type` (6 a 3 x 3 kernel, 7 a 7 x 7 one, any other 5 x 5)
  // over the kind's layers as for the tint, kinds above 6 none; at depth 0
  // type + 1 (at most 255) is recorded.
  void FilterPictureLayers(int kind, int type);
  // kind: 0-1 background, 2-3-5 layer A, 4-6 layer B.
  void SetPictureLayerRects(int kind, int x, int y, int width, int height);
  // The record of an opcode 50 form 6 command: the shape (byte 8), the
  // block size (operand at 10, low 7 bits: 2 to 63 down to a power of two,
  // 64 and more 64, 0 and 1 2, but 0 kept for kind 12), the corners
  // (operands at 12 to 18) sorted, and the compose picture while one is
  // loaded. An empty rectangle becomes the placement rectangle of the
  // kind's layer (1, 3 to 6) or the whole display (0, 2; shape 1 then 0).
  MosaicRegion BuildMosaicRegion(const uint8_t* cmd);
  // The mosaic operation behind the hook (see PictureEffects).
  void ApplyMosaicPictureLayers(const MosaicRegion& record, int kind);

  PictureSceneRecords& records() { return records_; }
  // The live strip of layer 0 (A) or 1 (B), kept also inside handlers.
  const CellStripRecord& liveStrip(int layer) const { return live_[layer & 1].record; }
  int32_t stageBottom = 0;        // where characters stand (the display height at start)
  int16_t backgroundYOffset = 0;  // added to the centred y of backgrounds
  uint8_t scriptUpdateSpeed = 0;  // the level an update of level 5 uses
  bool composePictureLoaded = false;
  std::array<uint8_t, 12> lastUpdateCommand{};
  struct OpeGraphRecord {
    PackFileRef ref{};
    bool mask = false;
    std::string name;  // at most 37 bytes
  } opeGraph;

 private:
  struct LiveStrip {
    CellStripRecord record;
    int cellHeight = 0;
  };
  bool AtDepth0() const { return script_.params().handlerNesting == 0; }
  int32_t Operand16(const uint8_t* cmd, int offset, bool immediate);
  std::string InlineName(const uint8_t* cmd);
  int32_t LoadFailure(std::string_view name, const char* message);
  void ClearLayerRecord(PictureLayerRecord& r);
  struct EffectLayer {
    TBitmap* picture;
    TRect source;
    PictureLayerRecord* record;
  };
  // The layers a tint or filter of `kind` reaches (at most three).
  std::vector<EffectLayer> EffectLayers(int kind);
  void ClearCharacterLayer(int layer);
  void SearchStrip(int kind, PackFileRef ref, const std::string& name, int32_t count);

  ZUKScript& script_;
  Stage& stage_;
  PictureSource& source_;
  std::array<TBitmap*, 2> strip_;
  std::array<TBitmap*, 2> stripMask_;
  NoPictureEffects noEffects_;
  PictureEffects* effects_ = &noEffects_;
  PictureSceneRecords records_;
  std::array<LiveStrip, 2> live_{};
};

}  // namespace zuk
