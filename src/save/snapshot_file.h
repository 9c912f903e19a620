// The thumbnail file beside the save file: the game file name with ".snp",
// a 44-byte header ("Sp", the slot count, the record size, the thumbnail
// size and the row field) and one record per player slot (none for the
// error slot). A record is a 16-byte head ("bD", byte 3 = 1 when it holds a
// thumbnail) and the thumbnail's rows, top row first, each the 32-bit
// pixels of a scan line padded with zeros. Numbers are little-endian.
//
// The functions here work on the file's bytes; the file operations are
// SaveData's (save_data.h). A file that does not fit the configured layout
// in every field, or is cut short, is never read from or written into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "raster/bitmap.h"

namespace zuk::save {

inline constexpr size_t kSnapshotHeaderSize = 44;
inline constexpr size_t kSnapshotHeadSize = 16;

// The layout the configuration gives: thumbnail width and height (both
// non-zero, else snapshots are off) and the slot count.
struct SnapshotLayout {
  int width = 0;
  int height = 0;
  int slotCount = 0;

  bool enabled() const { return width > 0 && height > 0; }
  // 4 w rounded down to a multiple of 8, plus 8.
  size_t rowBytes() const { return ((4 * static_cast<size_t>(width)) & ~size_t{7}) + 8; }
  size_t recordSize() const { return kSnapshotHeadSize + static_cast<size_t>(height) * rowBytes(); }
  size_t recordOffset(int slot) const { return kSnapshotHeaderSize + static_cast<size_t>(slot) * recordSize(); }
  size_t fileSize() const { return recordOffset(slotCount); }
};

// A new file: the header and slot count empty records (head "bD", byte 3 = 0,
// zero rows).
std::vector<uint8_t> BuildNewSnapshotFile(const SnapshotLayout& layout);

// The file fits the layout: magic "Sp", slot count, record size, width,
// height and row field as the layout gives them, and long enough for every
// record.
bool SnapshotFileFits(std::span<const uint8_t> file, const SnapshotLayout& layout);

// Writes `thumbnail` (32-bit, at least width x height) into record `slot` of
// a fitting file and marks it held. False, the file unchanged, when the file
// does not fit, the slot is not a player slot or the picture is too small.
bool WriteSnapshotRecord(std::vector<uint8_t>& file, const SnapshotLayout& layout, int slot, const TBitmap& thumbnail);

// The thumbnail of record `slot` as a width x height 32-bit picture; nullopt
// when the file does not fit, the slot is no player slot, or the record's
// head is not "bD" with a thumbnail held.
std::optional<TBitmap> ReadSnapshotRecord(std::span<const uint8_t> file, const SnapshotLayout& layout, int slot);

// The screen's thumbnail as the save code sees it: the main form's snapshot
// bitmap with its capture-held flag.
class SnapshotSource {
 public:
  virtual ~SnapshotSource() = default;
  // A capture is held (taken since it was last stored or dropped).
  virtual bool CaptureHeld() = 0;
  // Captures the stage now.
  virtual void TakeSnapshot() = 0;
  // The capture is no longer held.
  virtual void ClearSnapshotCapture() = 0;
  // The held capture as it is to be stored (filtered first when the script's
  // filter bits ask and it is not filtered yet); null when none is held.
  virtual const TBitmap* ThumbnailToStore() = 0;
};

}  // namespace zuk::save
