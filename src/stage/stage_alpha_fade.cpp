// The alpha-fade pattern dissolves of the fade family: the loaded pattern's
// frames blend the new picture in step by step, plainly or under a
// scrolling rainbow wash that fades off at the end.
#include <algorithm>

#include "raster/pattern_blends.h"
#include "stage/stage.h"

namespace zuk {

const AlphaFadePattern* Stage::LoadedAlphaFade() {
  if (!alphaFade_ || !overlays_->AlphaFadePatternLoaded() || !alphaFade_->Playable()) return nullptr;
  return alphaFade_;
}

bool Stage::PatternDissolveHard(const TransitionCall& c) {
  const AlphaFadePattern* pattern = LoadedAlphaFade();
  if (!pattern) return CrossfadeTransition(c);
  const int64_t n = std::min(c.timing.stepValue, 256);
  const auto stepTime = static_cast<uint32_t>(std::max<int64_t>((int64_t{c.timing.stepTime} * n) >> 4, 0));
  const TRect local{0, 0, c.dest.Width(), c.dest.Height()};
  const uint32_t steps = pattern->head().stepCount;
  for (uint32_t i = 0; i < steps; ++i) {
    const uint32_t deadline = services_.Now() + stepTime;
    if (!BlendByPatternFrame(bm_.work, local, c.oldPicture, c.dest, c.newPicture, c.dest, pattern->StepFrame(i)))
      continue;
    c.stage.CopyRect(c.dest, bm_.work, local);
    if (PresentStageWait(false, c.dest, deadline)) break;
  }
  PresentFinal(c);
  return true;
}

bool Stage::PatternDissolveSoft(const TransitionCall& c, bool changedOnly, int direction) {
  const AlphaFadePattern* pattern = LoadedAlphaFade();
  if (!pattern) return CrossfadeTransition(c);
  const int d = direction < 0 ? -1 : 1;
  const int64_t n = std::min(c.timing.stepValue, 256);
  const int64_t sub = std::max<int64_t>(n >> 3, 1);
  const auto subTime =
      static_cast<uint32_t>(std::max<int64_t>(((int64_t{c.timing.stepTime} * n) >> 4) * 2 / 3 / sub, 0));
  const TRect local{0, 0, c.dest.Width(), c.dest.Height()};
  // An area at the stage's corner is drawn straight onto the stage: the
  // same pixels as through the work picture, without its copy at every
  // step.
  const bool direct = c.dest.Left == 0 && c.dest.Top == 0 && c.stage.Width() >= c.dest.Right &&
                      c.stage.Height() >= c.dest.Bottom && bm_.work.Width() >= c.dest.Right &&
                      bm_.work.Height() >= c.dest.Bottom;
  TBitmap& target = direct ? c.stage : bm_.work;
  // Pixels that are not written keep the old picture's value, never what
  // the picture drawn on held before.
  if (changedOnly) target.CopyRect(local, c.oldPicture, c.dest);
  int p = d > 0 ? 0 : -1;
  auto show = [&](bool drawn, uint32_t deadline) {
    if (!drawn) return false;
    if (!direct) c.stage.CopyRect(c.dest, bm_.work, local);
    return PresentStageWait(false, c.dest, deadline);
  };
  const uint32_t steps = pattern->head().stepCount;
  for (uint32_t i = 0; i < steps; ++i) {
    const PatternFrame frame = pattern->StepFrame(i);
    for (int64_t s = 0; s < sub; ++s) {
      const uint32_t deadline = services_.Now() + subTime;
      const bool drawn = BlendWashedByPatternFrame(target, local, c.oldPicture, c.dest, c.newPicture, c.dest,
                                                   frame, 4 * p, changedOnly);
      if (show(drawn, deadline)) {
        PresentFinal(c);
        return true;
      }
      p += d;
    }
    p += d;
  }
  for (int level = 255; level >= 31; level -= 16) {
    // Only the level's first sub-step waits.
    const uint32_t deadline = services_.Now() + subTime;
    for (int64_t s = 0; s < sub; ++s) {
      const bool drawn = FadeOutWash(target, local, c.oldPicture, c.dest, c.newPicture, c.dest,
                                     static_cast<uint8_t>(level), 4 * p, changedOnly);
      if (show(drawn, deadline)) {
        PresentFinal(c);
        return true;
      }
      p += d;
    }
    p += d;
  }
  PresentFinal(c);
  return true;
}

}  // namespace zuk
