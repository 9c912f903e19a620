/*
 * Builds, checks and edits the thumbnail file as one block of bytes, then wraps that in SaveData's
 * file operations. A save reads the whole file, replaces one record in memory and writes the whole
 * file back, so the other slots keep their bytes. Both record functions go through
 * SnapshotFileFits first, because offsets come from the configured layout and not from the file.
 * An empty path means there is no place for the file.
 */
#include "save/snapshot_file.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "platform/files.h"
#include "save/save_data.h"
#include "save/save_messages.h"

namespace zuk::save {

namespace {

constexpr size_t kSlotCountAt = 3;
constexpr size_t kRecordSizeAt = 4;
constexpr size_t kWidthAt = 8;
constexpr size_t kHeightAt = 10;
constexpr size_t kRowFieldAt = 12;
// Counted from the start of a record's head, unlike the offsets above, which count from the start
// of the file.
constexpr size_t kHeldAt = 3;

bool InLayout(const SnapshotLayout& layout, int slot) {
  return layout.enabled() && slot >= 0 && slot < layout.slotCount;
}

void PutHead(uint8_t* head, bool held) {
  std::memset(head, 0, kSnapshotHeadSize);
  head[0] = 'b';
  head[1] = 'D';
  head[kHeldAt] = held ? 1 : 0;
}

}  // namespace

// The row field counts 32-bit units, padding included. For width 85 the pixels take 340 bytes and
// a row 336 + 8 = 344, so the field holds 86.
std::vector<uint8_t> BuildNewSnapshotFile(const SnapshotLayout& layout) {
  std::vector<uint8_t> file(layout.fileSize(), 0);
  file[0] = 'S';
  file[1] = 'p';
  file[kSlotCountAt] = static_cast<uint8_t>(layout.slotCount);
  StoreLE32(&file[kRecordSizeAt], static_cast<uint32_t>(layout.recordSize()));
  StoreLE16(&file[kWidthAt], static_cast<uint16_t>(layout.width));
  StoreLE16(&file[kHeightAt], static_cast<uint16_t>(layout.height));
  StoreLE32(&file[kRowFieldAt], static_cast<uint32_t>(layout.rowBytes() / 4));
  for (int i = 0; i < layout.slotCount; ++i) PutHead(&file[layout.recordOffset(i)], false);
  return file;
}

bool SnapshotFileFits(std::span<const uint8_t> file, const SnapshotLayout& layout) {
  // The size tests come before any field is read, so a short file is refused without indexing past
  // its end. A longer file than the layout needs still passes.
  if (!layout.enabled() || file.size() < kSnapshotHeaderSize || file.size() < layout.fileSize()) return false;
  return file[0] == 'S' && file[1] == 'p' && file[kSlotCountAt] == layout.slotCount &&
         LoadLE32(&file[kRecordSizeAt]) == layout.recordSize() && LoadLE16(&file[kWidthAt]) == layout.width &&
         LoadLE16(&file[kHeightAt]) == layout.height && LoadLE32(&file[kRowFieldAt]) == layout.rowBytes() / 4;
}

bool WriteSnapshotRecord(std::vector<uint8_t>& file, const SnapshotLayout& layout, int slot, const TBitmap& thumbnail) {
  if (!InLayout(layout, slot) || !SnapshotFileFits(file, layout)) return false;
  // A larger picture is accepted and cropped: the copy below takes the first width pixels of the
  // first height rows.
  if (thumbnail.PixelFormat() != TPixelFormat::pf32bit || thumbnail.Width() < layout.width ||
      thumbnail.Height() < layout.height)
    return false;
  uint8_t* record = &file[layout.recordOffset(slot)];
  PutHead(record, true);
  const size_t pixels = 4 * static_cast<size_t>(layout.width);
  for (int y = 0; y < layout.height; ++y) {
    uint8_t* row = record + kSnapshotHeadSize + static_cast<size_t>(y) * layout.rowBytes();
    std::memcpy(row, thumbnail.ScanLine(y), pixels);
    // The padding is 8 bytes for an even width and 4 for an odd one, so the subtraction cannot go
    // below zero.
    std::memset(row + pixels, 0, layout.rowBytes() - pixels);
  }
  return true;
}

std::optional<TBitmap> ReadSnapshotRecord(std::span<const uint8_t> file, const SnapshotLayout& layout, int slot) {
  if (!InLayout(layout, slot) || !SnapshotFileFits(file, layout)) return std::nullopt;
  const uint8_t* record = &file[layout.recordOffset(slot)];
  if (record[0] != 'b' || record[1] != 'D' || record[kHeldAt] == 0) return std::nullopt;
  TBitmap picture(layout.width, layout.height, TPixelFormat::pf32bit);
  // The rows are copied by the layout's size, so a bitmap that did not get that size must not be
  // written into.
  if (picture.Width() != layout.width || picture.Height() != layout.height) return std::nullopt;
  const size_t pixels = 4 * static_cast<size_t>(layout.width);
  for (int y = 0; y < layout.height; ++y)
    std::memcpy(picture.ScanLine(y), record + kSnapshotHeadSize + static_cast<size_t>(y) * layout.rowBytes(), pixels);
  return picture;
}

// --- The file beside the save file ---------------------------------------------

SnapshotLayout SaveData::snapshotLayout() const {
  return SnapshotLayout{config_.thumbWidth, config_.thumbHeight, config_.saveSlotCount};
}

std::string SaveData::SnapshotPath() const {
  const std::string name = gameName() + ".snp";
  if (savePath().empty() || !files::IsSafeComponent(name)) return {};
  return SaveFolder() + "/" + name;
}

// An existing file counts as success whatever it contains; checking its content is left to
// ValidateSnapshotFile. With snapshots off there is nothing to create, which is success too.
bool SaveData::CreateSnapshotFile(const std::string& folder) {
  const SnapshotLayout layout = snapshotLayout();
  if (!layout.enabled()) return true;
  const std::string name = gameName() + ".snp";
  if (!files::IsSafeComponent(name)) return false;
  // The root folder is dropped to an empty string so that the path becomes "/name" and not
  // "//name".
  const std::string path = (folder == "/" ? std::string() : folder) + "/" + name;
  if (files::IsRegularFile(path)) return true;
  const std::vector<uint8_t> bytes = BuildNewSnapshotFile(layout);
  if (write_(path, bytes)) return true;
  // The folder is made only after a first write has failed, and only when saves go to the
  // documents folder; then the write is tried once more.
  return config_.saveInDocuments && MakeSaveFolder(folder) && write_(path, bytes);
}

// Returns 0 when the file can be used, -2 when it exists and can be read but IsReplaceable refuses
// it, and -1 otherwise.
int SaveData::OpenSnapshotFile() {
  const std::string path = SnapshotPath();
  if (path.empty()) return -1;
  if (IsReplaceable(path)) return 0;
  if (config_.saveInDocuments && !files::IsDirectory(SaveFolder())) {
    const std::string folder = SaveFolder();
    // With the folder gone the save file is gone as well, so it is created first and the thumbnail
    // file beside it.
    if (MakeSaveFolder(folder) && CreateSaveFile(folder) && CreateSnapshotFile(folder) && IsReplaceable(path))
      return 0;
  }
  return files::IsRegularFile(path) && files::ReadWholeFile(path) ? -2 : -1;
}

// Call with recreate only while snapshots are on: a layout that is off never fits, so the file
// would be replaced at each call.
bool SaveData::ValidateSnapshotFile(bool recreate) {
  const std::string path = SnapshotPath();
  const auto bytes = path.empty() ? std::nullopt : files::ReadWholeFile(path);
  if (bytes && SnapshotFileFits(*bytes, snapshotLayout())) return true;
  if (!recreate || path.empty()) return false;
  // The new file replaces the old one in one rename: until it is written
  // the old one stays.
  return write_(path, BuildNewSnapshotFile(snapshotLayout()));
}

// Returns 3 when the request itself is wrong (snapshots off, no such slot). File trouble is shown
// to the player but still returns 0, and quiet does not silence it.
int32_t SaveData::SaveSnapshot(int slot, bool quiet) {
  constexpr int32_t kCommandError = 3;
  const SnapshotLayout layout = snapshotLayout();
  if (!layout.enabled()) {
    if (!quiet) ShowMessage(1, kMsgSnapshotOff);
    return kCommandError;
  }
  if (slot < 0 || slot >= layout.slotCount) {
    if (!quiet) ShowMessage(1, kMsgNoSuchSlot);
    return kCommandError;
  }
  // Tested before the file is opened, since opening may create the folder and both files.
  if (!snapshot_ || !snapshot_->CaptureHeld()) return 0;
  if (OpenSnapshotFile() != 0) {
    ShowMessage(1, kMsgSnapshotNoFile);
    return 0;
  }
  const std::string path = SnapshotPath();
  auto bytes = files::ReadWholeFile(path);
  if (!bytes || !SnapshotFileFits(*bytes, layout)) {
    ShowMessage(1, kMsgSnapshotBadFile);
    return 0;
  }
  const TBitmap* thumbnail = snapshot_->ThumbnailToStore();
  // The order matters: a missing or unsuitable thumbnail stops the chain before write_, so the
  // file on disk is left as it was.
  if (!thumbnail || !WriteSnapshotRecord(*bytes, layout, slot, *thumbnail) || !write_(path, *bytes))
    ShowMessage(1, kMsgSnapshotWriteFailed);
  return 0;
}

// Reads without OpenSnapshotFile, so showing a thumbnail creates no files and raises no message.
std::optional<TBitmap> SaveData::ReadSnapshot(int slot) {
  const SnapshotLayout layout = snapshotLayout();
  if (!InLayout(layout, slot)) return std::nullopt;
  const std::string path = SnapshotPath();
  const auto bytes = path.empty() ? std::nullopt : files::ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return ReadSnapshotRecord(*bytes, layout, slot);
}

bool SaveData::CheckSnapshotFile() {
  if (!snapshotLayout().enabled()) return true;
  if (OpenSnapshotFile() == 0 && ValidateSnapshotFile(true)) return true;
  // Reached when opening or replacing failed. CreateSnapshotFile leaves an existing file alone, so
  // its content is checked once more, this time without replacing it.
  return CreateSnapshotFile(SaveFolder()) && ValidateSnapshotFile(false);
}

}  // namespace zuk::save
