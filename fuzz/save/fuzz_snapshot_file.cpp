// Reads arbitrary bytes as a thumbnail file (".snp"). The byte functions
// test the fit against a few configured layouts and the layout the bytes'
// own header names (kept small), read every record, write a thumbnail into
// a fitting file and read it back, which must give the same pixels. Then
// the same bytes lie beside a save file on disk: the save data checks the
// file (recreating one that does not fit), stores a capture into a slot and
// reads the slots back, which must never reach outside the file.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "platform/files.h"
#include "save/save_data.h"
#include "save/snapshot_file.h"
#include "scripthost/quiet_script_hosts.h"
#include "script/script_data.h"
#include "script/zuk_script.h"

namespace {

using zuk::save::SnapshotLayout;

zuk::TBitmap Thumbnail(int w, int h, uint8_t seed) {
  zuk::TBitmap b(w, h, zuk::TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < b.Stride(); ++x) b.ScanLine(y)[x] = static_cast<uint8_t>(seed + 7 * x + 13 * y);
  return b;
}

bool SamePixels(const zuk::TBitmap& a, const zuk::TBitmap& b, int w, int h) {
  for (int y = 0; y < h; ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), 4 * static_cast<size_t>(w)) != 0) return false;
  return true;
}

void TryLayout(const std::vector<uint8_t>& bytes, const SnapshotLayout& layout) {
  const bool fits = zuk::save::SnapshotFileFits(bytes, layout);
  for (int slot = -1; slot <= layout.slotCount; ++slot) {
    const auto picture = zuk::save::ReadSnapshotRecord(bytes, layout, slot);
    if (picture && (!fits || picture->Width() != layout.width || picture->Height() != layout.height)) std::abort();
  }
  std::vector<uint8_t> copy = bytes;
  const zuk::TBitmap thumb = Thumbnail(layout.width, layout.height, bytes.empty() ? 0 : bytes[0]);
  const int slot = layout.slotCount > 0 ? static_cast<int>(bytes.size() % static_cast<size_t>(layout.slotCount)) : 0;
  const bool written = zuk::save::WriteSnapshotRecord(copy, layout, slot, thumb);
  if (written != (fits && layout.slotCount > 0)) std::abort();
  if (!written) {
    if (copy != bytes) std::abort();  // a refused write changes nothing
    return;
  }
  const auto back = zuk::save::ReadSnapshotRecord(copy, layout, slot);
  if (!back || !SamePixels(*back, thumb, layout.width, layout.height)) std::abort();
}

// The held capture the save data stores.
class Capture final : public zuk::save::SnapshotSource {
 public:
  zuk::TBitmap picture;
  bool held = true;
  explicit Capture(zuk::TBitmap p) : picture(std::move(p)) {}
  bool CaptureHeld() override { return held; }
  void TakeSnapshot() override { held = true; }
  void ClearSnapshotCapture() override { held = false; }
  const zuk::TBitmap* ThumbnailToStore() override { return held ? &picture : nullptr; }
};

// Whole-file writes without the flush to disk (many per second here): a
// temporary renamed over the file, as the save data's own writer does.
bool QuickWrite(const std::string& path, std::span<const uint8_t> bytes) {
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) return false;
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

// One interpreter for every input (making one is costly); the save data
// is made afresh each time.
struct Folder {
  zuk::files::PrivateTempFolder dir{"zukfuzzsnp"};
  zuk::scripthost::QuietScriptHosts hosts;
  zuk::MemoryScriptData files;
  zuk::ZUKScript script{hosts.hosts(), files};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  for (const SnapshotLayout& layout : {SnapshotLayout{160, 120, 10}, SnapshotLayout{161, 3, 2}, SnapshotLayout{1, 1, 1},
                                       SnapshotLayout{6, 4, 3}, SnapshotLayout{0, 4, 3}})
    TryLayout(bytes, layout);
  if (size >= zuk::save::kSnapshotHeaderSize) {
    // The layout the header names, kept to a small file.
    const SnapshotLayout own{zuk::LoadLE16(&data[8]) % 64, zuk::LoadLE16(&data[10]) % 64, data[3] % 16};
    if (own.fileSize() <= (1u << 20)) TryLayout(bytes, own);
  }

  // On disk beside a save file, for a game with 6 x 4 thumbnails, 3 slots.
  static Folder folder;
  if (!folder.dir.ok()) return 0;
  zuk::SystemConfig config{};
  std::strcpy(config.shortName, "Game");
  config.saveSlotCount = 3;
  config.thumbWidth = 6;
  config.thumbHeight = 4;
  zuk::save::SaveData saves(folder.script, config);
  saves.SetFileWriter(&QuickWrite);
  saves.SetSavePath(folder.dir.path() + "/Game.dat");
  const std::string path = saves.SnapshotPath();
  if (path.empty() || !QuickWrite(path, bytes)) return 0;
  const SnapshotLayout layout = saves.snapshotLayout();
  const bool fitted = zuk::save::SnapshotFileFits(bytes, layout);
  Capture capture(Thumbnail(6, 4, size ? data[size - 1] : 1));
  saves.SetSnapshotSource(&capture);
  for (int slot = -1; slot <= 3; ++slot) saves.ReadSnapshot(slot);
  const int slot = size ? data[0] % 4 : 0;
  saves.SaveSnapshot(slot, true);
  const auto after = zuk::files::ReadWholeFile(path);
  if (!after) std::abort();
  if (!fitted && *after != bytes) std::abort();  // a file that does not fit is never written into
  if (fitted && slot < 3) {
    const auto stored = saves.ReadSnapshot(slot);
    if (!stored || !SamePixels(*stored, capture.picture, 6, 4)) std::abort();
  }
  if (!saves.ValidateSnapshotFile(true)) return 0;
  const auto checked = zuk::files::ReadWholeFile(path);
  if (!checked || !zuk::save::SnapshotFileFits(*checked, layout)) std::abort();
  return 0;
}
