// The record of one region mosaic (opcode 50 form 6): what the picture
// command builds, the stage applies to a layer and a saved game keeps per
// layer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zuk {

// Flag bits of MosaicRegion::flags.
inline constexpr uint8_t kMosaicMaskFlag = 1;      // the compose picture was loaded as a mask
inline constexpr uint8_t kMosaicMergedFlag = 128;  // kind 12: the layers were merged into the background first

// The longest compose-picture name a record keeps (as the compose picture's
// own record does).
inline constexpr size_t kMosaicNameMax = 37;

struct MosaicRegion {
  // 0 whole shown part, 1 rectangle, 2 ellipse, 3 soft ellipse, 4 frame,
  // 5 outside the ellipse, 6 outside the soft ellipse, above 6 nothing.
  uint8_t shape = 0;
  uint8_t flags = 0;
  uint8_t blockSize = 0;  // 2 to 64 in powers of two; 0 only for a merge without a mosaic
  // Stage coordinates, left <= right, top <= bottom.
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  // The compose picture in force when the record was built (name empty
  // when none was loaded).
  std::array<uint8_t, 4> ref{};
  std::string name;
  friend bool operator==(const MosaicRegion&, const MosaicRegion&) = default;
};

}  // namespace zuk
