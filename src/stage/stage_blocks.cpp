// Random blocks, the screen shake and the screen flash.
#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "raster/composite.h"
#include "raster/clip.h"
#include "stage/stage.h"

namespace zuk {
namespace {

bool HasPixels(const TBitmap& b) { return b.HandleType() == TBitmapHandleType::bmDIB && !b.Empty(); }

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

void Stage::ShuffleIndices(std::span<uint32_t> entries) {
  for (size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<uint32_t>(i);
  for (size_t i = entries.size(); i-- > 1;) std::swap(entries[i], entries[RuntimeRand() % i]);
}

bool Stage::RandomBlockTransition(const TransitionCall& c) {
  if (!Is32BitDib(c.oldPicture) || !Is32BitDib(c.newPicture) || !Is32BitDib(bm_.work)) return false;
  const int w = c.dest.Width(), h = c.dest.Height();
  if (w <= 0 || h <= 0) {
    PresentFinal(c);
    return true;
  }
  // At least 8, at most a quarter of the smaller side; a side below 4
  // pixels still gets blocks of one pixel.
  const int b = std::max(std::min(std::max(c.timing.stepValue, 8), std::min(w, h) / 4), 1);
  const int cols = CeilDiv(w, b), rows = CeilDiv(h, b);
  const size_t count = size_t(cols) * size_t(rows);
  std::vector<uint32_t> order;
  try {
    order.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ShuffleIndices(order);
  const TRect local{0, 0, w, h};
  bm_.work.CopyRect(local, c.oldPicture, c.dest);
  std::array<TRect, 4> blocks{};
  for (size_t first = 0; first < count; first += 4) {
    const uint32_t deadline = services_.Now() + static_cast<uint32_t>(std::max(c.timing.stepTime, 0));
    size_t n = 0;
    for (size_t e = first; e < std::min(first + 4, count); ++e) {
      const int x = static_cast<int>(order[e] % cols), y = static_cast<int>(order[e] / cols);
      const TRect block = detail::ClipTo(Bounds(b * x, b * y, b, b), local);
      bm_.work.CopyRect(block, c.newPicture,
                        Bounds(c.dest.Left + block.Left, c.dest.Top + block.Top, block.Width(), block.Height()));
      blocks[n++] = block;
    }
    const bool last = first + 4 >= count;
    // After the first step only the step's (distinct) blocks change; the
    // last step shows the whole area clean.
    bool skip;
    if (first > 0 && !last && StepsShowChangedRects()) {
      skip = PresentChangedRects(c, std::span<const TRect>(blocks.data(), n), deadline);
    } else {
      c.stage.CopyRect(c.dest, bm_.work, local);
      skip = PresentStageWait(last, c.dest, deadline);
    }
    if (skip) {
      PresentFinal(c);
      break;
    }
  }
  return true;
}

namespace {

// The view positions of the shake in the bordered picture, in units of the
// amplitude; (1, 1) is the rest position.
constexpr std::array<std::array<int, 2>, 8> kScreenShakeOffsets{
    {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}};

}  // namespace

bool Stage::ShakeScreen(const TRect& dest, uint32_t stepTime, uint32_t word, const TRect& source,
                        const TBitmap& picture) {
  if (!HasPixels(picture)) return false;
  const int64_t a = word & 0xFFFF;
  const int m = std::max(static_cast<int32_t>(word) >> 16, 1);
  std::array<uint32_t, 8> order{};
  ShuffleIndices(order);
  const TColor black = RGBColor(0, 0, 0);
  for (int jump = 2; jump >= 0; --jump) {
    const auto& xy = kScreenShakeOffsets[order[static_cast<size_t>(jump)] & 7];
    for (int i = 1; i <= m; ++i) {
      // The view at (x, y) of the picture framed by a black border of the
      // amplitude: the picture shows moved by (a - x, a - y).
      const int64_t x = ((10 * a * xy[0]) / m) * i / 10, y = ((10 * a * xy[1]) / m) * i / 10;
      const uint32_t deadline = services_.Now() + stepTime;
      bm_.baseStage.FillRect(dest, black);
      const TRect moved{static_cast<int>(std::clamp<int64_t>(dest.Left + a - x, INT32_MIN / 2, INT32_MAX / 2)),
                        static_cast<int>(std::clamp<int64_t>(dest.Top + a - y, INT32_MIN / 2, INT32_MAX / 2)), 0, 0};
      TRect to{moved.Left, moved.Top, moved.Left + source.Width(), moved.Top + source.Height()};
      TRect shown;
      if (IntersectRects(&shown, to, dest)) {
        const TRect from = Bounds(source.Left + (shown.Left - to.Left), source.Top + (shown.Top - to.Top),
                                  shown.Width(), shown.Height());
        bm_.baseStage.CopyRect(shown, picture, from);
      }
      PresentStageWait(false, dest, deadline);
    }
  }
  bm_.baseStage.CopyRect(dest, picture, source);
  PresentStageWait(true, dest, 0);
  return true;
}

bool Stage::FlashScreen(const TRect& dest, uint32_t colourWord, uint32_t holdTime, int steps, const TRect& source,
                        const TBitmap& picture) {
  if (!HasPixels(picture)) return false;
  overlays_->HoldPartAnimes(true);
  const int o10 = 10 * static_cast<int>(colourWord >> 24);
  const TColor colour = static_cast<TColor>(colourWord & 0xFFFFFF);
  // No ramp below one step (the count divides the opacity).
  const int n = std::max(steps, 1);
  for (int i = 1; i < n; ++i) {
    const uint32_t start = services_.Now();
    bm_.baseStage.CopyRect(dest, picture, source);
    FillAlpha(bm_.baseStage, dest, colour, Opacity(static_cast<uint8_t>((o10 / n) * i / 10)));
    PresentStageWait(false, dest, start + 10);
  }
  if (o10 == 2550) {
    bm_.baseStage.FillRect(dest, colour);
  } else {
    bm_.baseStage.CopyRect(dest, picture, source);
    FillAlpha(bm_.baseStage, dest, colour, Opacity(static_cast<uint8_t>(o10 / 10)));
  }
  PresentStageWait(false, dest, 0);
  const uint32_t t = services_.Now();
  bm_.baseStage.CopyRect(dest, picture, source);
  PresentStageWait(false, dest, t + holdTime);
  overlays_->HoldPartAnimes(false);
  return true;
}

}  // namespace zuk
