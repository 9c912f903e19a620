/*
 * Loads part animations from the game data, draws them as a layer of the stage and presents their
 * changes. A stage frame enters through DrawLayer, which may tick the player before it draws; a
 * change outside a frame comes through the player's callback and makes the stage present the dirty
 * rectangle. The drawing_ flag keeps these two paths from nesting.
 */
#include "app/form_part_anime.h"

#include <cstdint>

#include "script/script_data.h"

namespace zuk {
namespace {

constexpr char kCategoryAnime[] = "ANIME";

}  // namespace

int64_t FormPanFiles::PanFileSize(PackFileRef& ref, std::string_view fileName) {
  // The match goes into a copy, and ref takes it over only once the file is found.
  PackFileRef found = ref;
  if (!files_.DataFileExists(ref.kind(), &ref, nullptr, &found, fileName)) return -1;
  ref = found;
  int64_t size = files_.GetDataFileSize(ref.kind(), &ref, fileName);
  // A compressed archive entry is held unpacked.
  const int32_t handle = files_.OpenDataFile(ref.kind(), &ref, kOpenRead, fileName);
  // If the open fails, the size already read stands.
  if (handle >= 0) {
    int filler = 0;
    if (files_.archiveMode() && files_.IsEntryCompressed(handle, &filler))
      size = files_.GetEntryUnpackedSize(handle);
    files_.CloseDataFile(handle);
  }
  return size;
}

int FormPanFiles::ReadPanFile(PackFileRef& ref, std::string_view fileName, std::vector<uint8_t>& out) {
  ZukFileScriptData reader(files_);
  return reader.ReadDataBytes(ref.kind(), &ref, fileName, UINT32_MAX, out);
}

bool FormPanFiles::ReportMissing(std::string_view fileName) {
  if (!report_.materialCheck()) return false;
  report_.ReportMissingMaterial(fileName, kCategoryAnime);
  return true;
}

FormPartAnime::FormPartAnime(platform::Platform& platform, Stage& stage, ZUKScript& script, ZUKFile& files,
                             MaterialReport& report, Extent display)
    : stage_(stage),
      script_(script),
      files_(files, report),
      player_([&platform] { return platform.clock ? platform.clock->Now() : 0u; }, display),
      commands_(script, player_, files_) {
  commands_.Install();
  player_.changedCallback = [this] { PresentAnimationChange(); };
}

void FormPartAnime::DrawLayer(TBitmap& target, const TRect& rect, int depth, bool tick) {
  if (depth != script_.switches().animationDepth || player_.loadedMask == 0) return;
  drawing_ = true;
  if (tick && player_.tick) player_.tick();
  // The target is lent for this one draw; clearing it afterwards leaves no pointer to a bitmap
  // that may be gone.
  player_.target = &target;
  player_.DrawPartAnimes(rect);
  player_.target = nullptr;
  drawing_ = false;
}

void FormPartAnime::PresentAnimationChange() {
  if (drawing_ || !player_.changed) return;
  // Nothing loaded has nothing to show; the flag would otherwise stay set.
  if (player_.loadedMask == 0) {
    player_.changed = 0;
    return;
  }
  // Copied because presenting can lead back into DrawLayer, where the player may change its own
  // rectangle.
  const TRect dirty = player_.dirty;
  stage_.PresentStage(false, dirty);
}

void FormPartAnime::HoldPartAnimes(bool hold) {
  if (hold) {
    // A second hold would save the forced 1s as the slots' own flags, and the release would then
    // leave them all hidden.
    if (held_ || player_.loadedMask == 0) return;
    held_ = true;
    for (int i = 0; i < kAnimeSlotCount; ++i) {
      heldHidden_[static_cast<size_t>(i)] = player_.slots[static_cast<size_t>(i)].hidden;
      player_.slots[static_cast<size_t>(i)].hidden = 1;
    }
    heldRunning_ = player_.running;
    player_.running = 0;
    return;
  }
  if (!held_) return;
  held_ = false;
  for (int i = 0; i < kAnimeSlotCount; ++i)
    player_.slots[static_cast<size_t>(i)].hidden = heldHidden_[static_cast<size_t>(i)];
  player_.running = heldRunning_;
}

}  // namespace zuk
