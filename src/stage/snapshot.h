// The screen snapshot behind save thumbnails: a small 32-bit copy of the
// stage, made when the script turns snapshots on and freed when it turns
// them off, captured from a fresh composition of the stage (area-averaged or
// stretched down to the thumbnail size) and greyed or tinted before it is
// stored.
#pragma once

#include <cstdint>
#include <memory>

#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk {

// The main form's snapshot fields.
struct ScreenSnapshot {
  std::unique_ptr<TBitmap> bitmap;  // the thumbnail, while snapshots are on
  TRect rect{};                     // (0, 0, thumbnail width, height)
  bool taken = false;               // a capture is held
  bool scaled = false;              // the thumbnail is smaller than the display
  bool filtered = false;            // the held capture was filtered
  uint8_t filterFlags = 0;          // the script's filter bits: 0 grey, 1 tint
};

inline constexpr uint8_t kSnapshotGrey = 1;
inline constexpr uint8_t kSnapshotTint = 2;

// The configured thumbnail size cut to the display on each side where it is
// larger; a size with a side of 0 (snapshots off) stays as it is.
Extent CutThumbnailSize(Extent thumbnail, Extent display);

// On: makes the thumbnail bitmap (cut to the display) unless it exists;
// true when it exists afterwards (false for a thumbnail side of 0 or no
// memory). Off: frees it; true. Either way no capture is held afterwards.
bool SetSnapshotBuffer(ScreenSnapshot& snapshot, bool on, Extent thumbnail, Extent display);

// Greys or tints the held capture by its filter bits (both: sepia; grey
// only: plain grey; tint only: grey with the warm tint) and marks it
// filtered. Nothing without a capture.
void FilterSnapshot(ScreenSnapshot& snapshot);

// Drops the held capture (and its filtered mark).
inline void ClearSnapshotCapture(ScreenSnapshot& snapshot) {
  snapshot.taken = false;
  snapshot.filtered = false;
}

}  // namespace zuk
