// The one loader of the pictures that scripts name: the name is tried as an
// engine picture (".lag") and then as a Windows bitmap (".bmp", with its
// "_m.bmp" mask), decoded with its mask into the two loading bitmaps, and
// placed into a load target: a picture buffer of the stage, a message-frame
// part, or the picture and mask of a stage object. Missing files are
// reported by the caller.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archive/zuk_file.h"
#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk {

// Load targets.
enum ImageTarget : int32_t {
  kTargetLayersAndBackground = 0,  // both character layers reset, then as 1
  kTargetBackground = 1,
  kTargetLayerA = 2,               // 2, 3, 5: layer A (2 also resets layer B)
  kTargetLayerB = 4,               // 4, 6
  kTargetFrameFront = 7,
  kTargetFrameBack = 8,
  kTargetBaseStage = 9,
  kTargetOpeGraph = 10,
  kTargetOpeGraphMask = 11,
  kTargetNone = 12,
  kTargetStripA = 13,
  kTargetStripB = 14,
  kTargetLayoutBackground = 10000,  // 10000-10999
  kTargetLayoutPart = 11000,        // + 0..47
  kTargetLayoutButton = 12000,      // + 0..63
  kTargetMessagePart = 13000,       // + 0..10
  kTargetMenuChip = 13500,          // 13500-14999
  kTargetFaceplate = 15000,
  kTargetInfoplate = 15001,         // 15001-15999
  kTargetBacklog = 16000,           // and above
};

inline constexpr int kLayoutPartCount = 48;
inline constexpr int kLayoutButtonCount = 64;
inline constexpr int kMessagePartCount = 11;

// A picture with its mask, owned by the target's owner.
struct TargetBitmaps {
  TBitmap* picture = nullptr;
  TBitmap* mask = nullptr;
};

// A message-frame part: a 32-bit picture, a one-bit mask, or the mask in
// the picture's fourth bytes when `alpha` is set.
struct FramePartBitmaps {
  TBitmap* picture = nullptr;
  TBitmap* mask = nullptr;
  bool* alpha = nullptr;
};

// The owners of the load targets (the stage, the message window, the layout
// objects, the backlog) implement this. A target whose owner does not exist
// returns nulls, and nothing is placed there.
class ImageTargetHost {
 public:
  virtual ~ImageTargetHost() = default;
  // Target 1: the stage's background bitmap.
  virtual TBitmap* PictureLayer() = 0;
  // Resizes and clears the character layers (target 2 both, 3 and 5 layer
  // A, 4 and 6 layer B); absent sizes take the owner's defaults.
  virtual void ResetWorkBuffers(int target, std::optional<int> layerAWidth, std::optional<int> layerAHeight,
                                std::optional<int> layerBWidth, std::optional<int> layerBHeight) = 0;
  // Character layer 0 (A) or 1 (B): a 32-bit picture and its 8-bit alpha.
  virtual TargetBitmaps CharacterLayer(int layer) = 0;
  // Cell strip 0 (A, target 13) or 1 (B, target 14).
  virtual TargetBitmaps CellStrip(int strip) = 0;
  // Target 9 and targets 10, 11.
  virtual TBitmap* BaseStage() = 0;
  virtual TBitmap* OpeGraph() = 0;
  // Targets 7 (front) and 8 (back).
  virtual FramePartBitmaps MessageFramePart(bool front) = 0;
  // Targets from 10000: the object takes the new bitmaps (the mask may be
  // null). False when no object of that target exists; nothing is stored.
  virtual bool AcceptObjectPicture(int32_t target, std::unique_ptr<TBitmap> picture,
                                   std::unique_ptr<TBitmap> mask) = 0;
};

// True for the targets from 10000 that name an object (parts beyond 47,
// buttons beyond 63 and message parts beyond 10 name none).
bool IsObjectTarget(int32_t target);

class ImageLoader {
 public:
  ImageLoader(ZUKFile& files, ImageTargetHost& host) : files_(files), host_(host) {}

  // The key text of key-XORed pictures ("Config.bin").
  void SetKeyText(std::span<const uint8_t> key) { key_.assign(key.begin(), key.end()); }
  // With alpha masks off, message-frame parts keep one-bit masks.
  void SetAlphaMasksEnabled(bool on) { alphaMasks_ = on; }

  // Loads `name` (its extension replaced by ".lag", then ".bmp") of the
  // reference's kind into `target`. `maskFlag` in: 1 asks for a colour-key
  // mask (for ".lag" only when the picture has no mask plane; for ".bmp"
  // always, and no "_m.bmp" is looked for); out: the picture has a mask.
  // `nextPicture`, when given and set, continues with the picture that
  // follows the last one decoded in the same file, and receives whether yet
  // another follows. x or y of -10000 mean 0; for the strip targets x is the
  // cell count. False for a missing or undecodable file and for targets 7,
  // 8 and 12 (whose callers ignore it).
  bool LoadImageToBuffer(PackFileRef& ref, std::string_view name, uint8_t* nextPicture, TColor colourKey,
                         uint8_t& maskFlag, int32_t& height, int32_t& width, int32_t y, int32_t x, int32_t target);

  // The strip targets 13 and 14 with `cells` cells of height picture height
  // / cells; without a count a ".lag" must carry a cell record (checked
  // before decoding), whose count is used.
  bool LoadCellStripImage(PackFileRef& ref, std::string_view name, uint8_t* nextPicture, TColor colourKey,
                          uint8_t& maskFlag, int32_t& height, int32_t& width, int32_t y,
                          std::optional<int32_t> cells, int32_t target);

  // The last picture's 16-byte cell record (first byte "v" when it had one).
  const std::array<uint8_t, 16>& cellRecord() const { return cellRecord_; }
  // The cell height of strip 0 (A) or 1 (B).
  int32_t cellHeight(int strip) const { return cellHeight_[strip & 1]; }
  // The loading bitmaps of the last picture.
  const TBitmap& loadedPicture() const { return picture_; }
  const TBitmap& loadedMask() const { return mask_; }

 private:
  struct Found {
    bool lag = false;
    std::string name;  // with its extension
  };
  std::optional<Found> Find(PackFileRef& ref, std::string_view name);
  bool Decode(const Found& found, PackFileRef& ref, uint8_t* nextPicture, TColor colourKey, uint8_t& maskFlag,
              bool stripCountFromRecord, int32_t& cells);
  bool Place(int32_t target, int32_t x, int32_t y, int32_t cells, bool hasMask, bool lag);
  bool CopyImageToTarget(int left, int top, bool hasMask, TBitmap* maskDest, TBitmap& dest, int height);

  ZUKFile& files_;
  ImageTargetHost& host_;
  std::string key_;
  bool alphaMasks_ = true;
  TBitmap picture_;                     // 32-bit
  TBitmap mask_{0, 0, TPixelFormat::pf1bit};  // 8-bit plane or one-bit mask
  std::array<uint8_t, 16> cellRecord_{};
  std::array<int32_t, 2> cellHeight_{};
  // Where the last decoded picture of a chained ".lag" ended.
  std::string lastFile_;
  uint64_t lastEnd_ = 0;
  bool lastLengthGiven_ = false;
};

}  // namespace zuk
