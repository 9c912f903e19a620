// The pixel transitions of the fade family that the stage runs itself: the
// crossfade and the tiled dissolve-pattern sequence.
#include <algorithm>
#include <array>

#include "raster/transition_blends.h"
#include "stage/stage.h"

namespace zuk {
void Stage::PresentFinal(const TransitionCall& c) {
  c.stage.CopyRect(c.dest, c.newPicture, c.dest);
  PresentStageWait(true, c.dest, 0);
}

bool Stage::CrossfadeTransition(const TransitionCall& c) {
  // The timing table never gives fewer than one step; a caller's 0 or less
  // counts as one.
  const int steps = std::clamp(c.timing.stepValue, 1, 256);
  const int delta = 256 / steps;
  const TRect local{0, 0, c.dest.Width(), c.dest.Height()};
  int alpha = delta;
  for (int pass = 0; pass < 256; ++pass) {
    const uint32_t deadline = services_.Now() + static_cast<uint32_t>(c.timing.stepTime);
    const int a = std::min(alpha, 255);
    const auto w = static_cast<uint8_t>(a);
    if (BlendImages(bm_.work, local, c.oldPicture, c.dest, c.newPicture, c.dest, MakeWeightWord(w, w, w, 0))) {
      c.stage.CopyRect(c.dest, bm_.work, local);
      if (PresentStageWait(a == 255, c.dest, deadline)) {
        PresentFinal(c);
        return true;
      }
    }
    if (a >= 255) return true;
    alpha += delta;
  }
  return true;
}

bool Stage::TintScreen(const TransitionCall& c, int subKind, uint32_t effect) {
  const ColourFilterPreset preset = GetColourFilterPreset(effect);
  // The fade runs between the stage and a filtered copy: the picture that
  // was on screen gives way to the stage itself.
  bm_.oldScreen.CopyRect(c.dest, bm_.stageBitmap, c.dest);
  TBitmap& target = subKind == 0 ? bm_.stageBitmap : bm_.oldScreen;
  ApplyColourFilterPreset(target, c.dest, preset);
  if (subKind == 0) stageFilter_ = preset;
  return CrossfadeTransition(TransitionCall{c.stage, c.dest, bm_.stageBitmap, bm_.oldScreen, c.timing});
}

bool Stage::TiledPatternSequence(const TransitionCall& c, uint32_t index) {
  if (!Is32BitDib(c.oldPicture) || !Is32BitDib(c.newPicture) || !Is32BitDib(bm_.work)) return false;
  if (!patterns_ || index >= patterns_->count()) return false;
  const DissolvePattern p = patterns_->pattern(index);
  const DissolvePatternHeader& h = p.header;
  // A pattern without stages or tile would divide by zero below; it is
  // refused like an empty entry.
  if (p.bytes.empty() || h.stages == 0 || h.tileRows == 0 || h.bytesPerRow == 0) return false;
  const int stages = h.stages;
  const int steps = std::clamp(c.timing.stepValue, 1, stages);
  const int stride = stages / steps;
  const TRect local{0, 0, c.dest.Width(), c.dest.Height()};
  const size_t stageBytes = size_t{h.tileRows} * h.bytesPerRow;
  // 1-bit tiles wider than 32 pixels or larger than the selector buffer are
  // shown by their first 1024 selectors' worth of rows only.
  std::array<uint8_t, 1024> selectors{};
  const int tileWidth1 = 8 * h.bytesPerRow;
  const int rows1 = std::min<int>(h.tileRows, static_cast<int>(selectors.size()) / tileWidth1);
  int u = stride - 1;
  for (int pass = 0; pass < stages; ++pass) {
    const uint32_t deadline = services_.Now() + static_cast<uint32_t>(c.timing.stepTime);
    u = std::min(u, stages - 1);
    bool drawn;
    if (h.maskKind != 0) {
      const auto tile = p.bytes.subspan(kDissolveHeaderSize + size_t(u) * stageBytes, stageBytes);
      drawn = BlendByTiledPattern(bm_.work, local, c.newPicture, c.dest, c.oldPicture, c.dest, tile,
                                  Extent{h.bytesPerRow, h.tileRows});
    } else {
      uint8_t* out = selectors.data();
      for (int i = 0; i < rows1; ++i) {
        for (uint8_t byte : p.stageRow(static_cast<uint32_t>(u), static_cast<uint32_t>(i))) {
          for (int nibble : {byte >> 4, byte & 15}) {
            const auto& four = patternNibbles_[static_cast<size_t>(nibble)];
            out = std::copy(four.begin(), four.end(), out);
          }
        }
      }
      // A set bit keeps the old picture: its selector is 0, which takes the
      // second picture of the selection.
      drawn = SelectByTiledPattern(bm_.work, local, c.newPicture, c.dest, c.oldPicture, c.dest,
                                   std::span<const uint8_t>(selectors.data(), size_t(tileWidth1) * rows1),
                                   Extent{tileWidth1, rows1});
    }
    if (drawn) {
      c.stage.CopyRect(c.dest, bm_.work, local);
      if (PresentStageWait(false, c.dest, deadline)) break;
    }
    if (u >= stages - 1) break;
    u += stride;
  }
  PresentFinal(c);
  return true;
}

}  // namespace zuk
