/*
 * Plays up to four part animations at once by stepping frame numbers against a tick counter and
 * drawing the current images into a 32-bit bitmap. StartAnimeSlot binds a free slot to a part and
 * leaves it stopped; TickFrameAnimation turns clock time into ticks and lets StepSlot advance the
 * playing slots, which only records new images, dirty rectangles and end notices. Pixels are
 * unpacked when a slot is next drawn or prepared. A slot keeps pointers into the data and bytes it
 * was given, so both must outlive its use of them.
 */
#include "commands/frame_animation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "archive/lzss.h"

namespace zuk {
namespace {

// The clock is counted in ticks of 1/15 s with these two constants, so the
// fraction of a tick not yet counted stays between the clock and the last
// tick time.
constexpr float kTicksPerMs = 0.015f;
constexpr float kMsPerTick = 66.666664f;

// An empty rectangle is ignored; otherwise a dirty rectangle still at 0,0,0,0 would stretch every
// union to the stage's corner.
TRect Union(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

// Rectangles that only share an edge do not meet.
bool Meets(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

}  // namespace

oFrameAnimation::oFrameAnimation(Clock clock, Extent clip, Random random)
    : clock_(std::move(clock)), clip_(clip), random_(random ? std::move(random) : Random([] { return std::rand(); })) {
  for (AnimeSlot& s : slots) {
    s.frameBuffer = ZeroedBuffer(kAnimeFrameBufferSize);
    if (s.frameBuffer.empty()) throw std::bad_alloc();
  }
  RestoreDefaultTick();
  end = [](int) {};  // IgnoreAnimeEnd
  // Counting starts at the present clock value, so the time before construction yields no ticks.
  // Without a clock the time stays 0 and no tick ever passes.
  lastTickTime = clock_ ? clock_() : 0;
}

uint32_t oFrameAnimation::RandomFrameDuration(uint32_t min, uint32_t max) {
  // A range given the wrong way round is taken as the same range.
  if (min > max) std::swap(min, max);
  if (min == max) return min;
  const uint32_t value = static_cast<uint32_t>(random_() & 0x7FFFFFFF);
  // Both ends can come up: for 2 to 5, a random value of 7 gives 2 + 7 % 4 = 5.
  return min + value % (max - min + 1);
}

// The slot must have a part with at least one frame; a frame number past the part's end shows its
// last frame.
const PanFrame& oFrameAnimation::CurrentFrame(int i) const {
  const AnimeSlot& s = slots[static_cast<size_t>(i)];
  return s.part->frames[std::min<size_t>(s.frame, s.part->frames.size() - 1)];
}

// Must come before AddDirty for the same change, since the first mark after a draw empties the
// rectangle. DrawPartAnimes clears only the flag and leaves the old rectangle for this call to
// drop.
void oFrameAnimation::MarkChanged() {
  if (!changed) dirty = TRect{};
  changed = 1;
}

void oFrameAnimation::AddDirty(const TRect& r) { dirty = Union(dirty, r); }

bool oFrameAnimation::AnySlotPlaying(int except) const {
  for (int i = 0; i < kAnimeSlotCount; ++i)
    if (i != except && slots[static_cast<size_t>(i)].loaded && slots[static_cast<size_t>(i)].playing) return true;
  return false;
}

// With base 100 and part offset 20, kAnimePosBaseAndPart gives 120. Missing data or a missing part
// counts as 0, and kAnimePosKeep returns the position as PlaceSlot stored it, after clipping.
int32_t oFrameAnimation::ResolvePosition(int i, int axis, int32_t value) const {
  const AnimeSlot& s = slots[static_cast<size_t>(i)];
  const int32_t base = s.data ? (axis == 0 ? s.data->baseX : s.data->baseY) : 0;
  const int32_t offset = s.part ? (axis == 0 ? s.part->xOffset : s.part->yOffset) : 0;
  switch (value) {
    case kAnimePosBase: return base;
    case kAnimePosPart: return offset;
    case kAnimePosBaseAndPart: return base + offset;
    case kAnimePosKeep: return axis == 0 ? s.x : s.y;
    default: return value;
  }
}

// Cuts the slot to the stage and moves the start inside the image to match: a width of 100 at x
// -30 becomes 70 columns at x 0, read from source column 30. A slot wholly off the stage gets a
// size of zero or less, which DrawSlot skips.
void oFrameAnimation::PlaceSlot(int i, int32_t x, int32_t y) {
  AnimeSlot& s = slots[static_cast<size_t>(i)];
  s.sourceX = s.sourceY = 0;
  s.drawnWidth = s.width;
  s.drawnHeight = s.height;
  if (x < 0) {
    s.drawnWidth += x;
    s.sourceX = -x;
    x = 0;
  }
  if (x + s.drawnWidth > clip_.Width) s.drawnWidth = clip_.Width - x;
  if (y < 0) {
    s.drawnHeight += y;
    s.sourceY = -y;
    y = 0;
  }
  if (y + s.drawnHeight > clip_.Height) s.drawnHeight = clip_.Height - y;
  s.x = x;
  s.y = y;
  s.rect = TRect{x, y, x + s.drawnWidth, y + s.drawnHeight};
}

int oFrameAnimation::StartAnimeSlot(int partIndex, const PanData& data, std::span<const uint8_t> bytes, int32_t x,
                                    int32_t y, bool draw) {
  if (partIndex < 0 || static_cast<size_t>(partIndex) >= data.parts.size()) return -1;
  int i = 0;
  while (i < kAnimeSlotCount && (loadedMask & (1u << i))) ++i;
  if (i == kAnimeSlotCount) return -1;
  AnimeSlot& s = slots[static_cast<size_t>(i)];
  // The mask bit and the slot's loaded flag must change together: free slots are found by the
  // mask, stepping and drawing go by the flag.
  loadedMask = static_cast<uint8_t>(loadedMask | (1u << i));
  s.data = &data;
  s.bytes = bytes;
  s.part = &data.parts[static_cast<size_t>(partIndex)];
  const PanFrame& first = s.part->frames[0];
  s.duration = RandomFrameDuration(first.shortest, first.longest);
  s.changed = 1;
  s.prepared = 0;
  // The slot waits for its caller to set playing. StepSlot measures from startTick, which is not
  // set here, so that has to be set along with it.
  s.playing = 0;
  s.loaded = 1;
  s.pixels = s.frameBuffer.data();
  s.imageIndex = first.image;
  s.partIndex = static_cast<uint16_t>(partIndex);
  s.frame = 0;
  s.width = data.width;
  s.height = data.height;
  s.loopCount = s.part->loopCount;
  s.hidden = 0;
  s.endNotice = 0;
  // Has to follow the setting of data, part and size, because the position codes and the clipping
  // read them.
  PlaceSlot(i, ResolvePosition(i, 0, x), ResolvePosition(i, 1, y));
  if (draw) DrawSlot(i, s.rect);
  return i;
}

bool oFrameAnimation::SelectAnimePart(int i, int partIndex, int32_t frameValue, bool draw) {
  if (i < 0 || i >= kAnimeSlotCount) return false;
  AnimeSlot& s = slots[static_cast<size_t>(i)];
  if (!s.loaded || !s.data || partIndex < 0 || static_cast<size_t>(partIndex) >= s.data->parts.size()) return false;
  s.part = &s.data->parts[static_cast<size_t>(partIndex)];
  const int32_t count = static_cast<int32_t>(s.part->frames.size());
  int32_t frame = 0;
  if (frameValue != kAnimeFirstFrame) {
    // Counts on from the frame reached in the old part. The remainder can be negative: frame 3
    // with value -5 in a part of 4 frames gives -2, then 2.
    frame = (frameValue + static_cast<int32_t>(s.frame)) % count;
    if (frame < 0) frame += count;
  }
  s.frame = static_cast<uint16_t>(frame);
  const PanFrame& f = s.part->frames[static_cast<size_t>(frame)];
  s.duration = RandomFrameDuration(f.shortest, f.longest);
  s.changed = 1;
  s.prepared = 0;
  s.playing = 0;
  s.loaded = 1;
  s.pixels = s.frameBuffer.data();
  s.imageIndex = f.image;
  s.partIndex = static_cast<uint16_t>(partIndex);
  s.loopCount = s.part->loopCount;
  s.endNotice = 0;
  if (draw) DrawSlot(i, s.rect);
  return true;
}

void oFrameAnimation::UnloadSlot(int i) {
  AnimeSlot& s = slots[static_cast<size_t>(i)];
  if (s.playing) {
    s.playing = 0;
    if (AnySlotPlaying(i)) {
      running = 1;
      changed = 1;
    }
  }
  // The buffer is taken out before the slot is reset and put back after, since it is allocated
  // only in the constructor and the next start uses it as it is.
  ZeroedBuffer buffer = std::move(s.frameBuffer);
  s = AnimeSlot{};
  s.frameBuffer = std::move(buffer);
  loadedMask = static_cast<uint8_t>(loadedMask & ~(1u << i));
}

void oFrameAnimation::TickFrameAnimation() {
  const uint32_t now = clock_ ? clock_() : 0;
  // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 5 is 21 ms.
  const uint32_t elapsed = now - lastTickTime;
  if (elapsed > 66) {
    const auto n = static_cast<uint32_t>(static_cast<double>(elapsed) * static_cast<double>(kTicksPerMs));
    tickCount += n;
    // Only the counted time is taken off, so the rest carries over: 100 ms is 1 tick, the last
    // tick time moves on by 66, and 34 ms remain for the next call.
    lastTickTime += static_cast<uint32_t>(static_cast<double>(n) * static_cast<double>(kMsPerTick));
    if (running)
      for (int i = 0; i < kAnimeSlotCount; ++i)
        if (slots[static_cast<size_t>(i)].loaded && slots[static_cast<size_t>(i)].playing) StepSlot(i);
  }
  // Runs on every call while the flag is set, even if no tick passed, until a draw clears it.
  if (changed && changedCallback) changedCallback();
}

void oFrameAnimation::StepSlot(int i) {
  AnimeSlot& s = slots[static_cast<size_t>(i)];
  const std::vector<PanFrame>& frames = s.part->frames;
  const size_t count = frames.size();
  // Frames of 0 ticks are passed in the same tick; a part made only of such
  // frames would never stop, so after a whole round of them the stepping
  // rests on the frame it reached.
  size_t zeroRun = 0;
  while (tickCount - s.startTick >= s.duration) {
    MarkChanged();
    size_t frame = size_t{s.frame} + 1;
    if (frame >= count) {
      if (s.loopCount == 0) {
        frame = 0;
      } else if (s.loopCount == 1) {
        // The last pass is over: the slot stops on its last frame.
        s.playing = 0;
        s.frame = static_cast<uint16_t>(count - 1);
        s.changed = 1;
        const uint32_t image = frames[count - 1].image;
        // Frames may have been skipped on the way, so the last image may not be on screen yet.
        // Then the end is reported from DrawPartAnimes after drawing it; otherwise it is reported
        // at once.
        if (image != s.imageIndex) {
          s.imageIndex = image;
          s.prepared = 0;
          AddDirty(s.rect);
          s.endNotice = 1;
        } else if (end) {
          end(i);
        }
        return;
      } else {
        // A count of 3 drops to 2 and then 1 at the first two wraps, and the third pass ends in
        // the stop above.
        --s.loopCount;
        frame = 0;
      }
    }
    s.frame = static_cast<uint16_t>(frame);
    const PanFrame& f = frames[frame];
    // Moves on by the old duration, not to the present tick, so lateness is carried into the next
    // frame.
    s.startTick += s.duration;
    s.duration = f.longest;
    s.changed = 1;
    zeroRun = f.longest == 0 ? zeroRun + 1 : 0;
    // A late frame is skipped if even its longest time is over: 5 ticks into a frame of 2, a next
    // frame of 3 is passed. A noSkip frame is shown regardless, and the remaining lateness is
    // dealt with at a later tick.
    if (!f.noSkip && tickCount - s.startTick >= s.duration && zeroRun < count) continue;
    if (f.shortest != f.longest) s.duration = RandomFrameDuration(f.shortest, f.longest);
    s.prepared = 0;
    AddDirty(s.rect);
    s.imageIndex = f.image;
    return;
  }
}

void oFrameAnimation::PrepareSlot(int i) {
  AnimeSlot& s = slots[static_cast<size_t>(i)];
  if (s.prepared || !s.data) return;
  // Set before the checks, so an image number out of range is not tried again on each draw; its
  // null pixels make DrawSlot do nothing.
  s.prepared = 1;
  if (s.imageIndex >= s.data->images.size()) {
    s.pixels = nullptr;
    return;
  }
  const PanImage& image = s.data->images[s.imageIndex];
  if (!image.packed) {
    // An unpacked image is read straight from the file's bytes, without a copy.
    s.pixels = s.bytes.data() + image.dataOffset;
    return;
  }
  // A stream that ends early leaves the rest of the image transparent.
  const LzssDecodeResult r =
      LzssDecode(s.bytes.data() + image.dataOffset, image.packedSize, s.frameBuffer.data(), image.unpackedSize);
  const size_t produced = std::min<size_t>(r.produced, image.unpackedSize);
  std::memset(s.frameBuffer.data() + produced, 0, image.unpackedSize - produced);
  s.pixels = s.frameBuffer.data();
}

void oFrameAnimation::DrawSlot(int i, const TRect& clip) {
  AnimeSlot& s = slots[static_cast<size_t>(i)];
  PrepareSlot(i);
  if (!target || !s.pixels || !s.data || target->PixelFormat() != TPixelFormat::pf32bit) return;
  if (!s.changed && !Meets(s.rect, clip)) return;
  const PanImage& image = s.data->images[s.imageIndex];
  // The slot was clipped to the stage; the target may still be smaller.
  const int rows = std::min(s.drawnHeight, target->Height() - s.y);
  const int columns = std::min(s.drawnWidth, target->Width() - s.x);
  if (rows <= 0 || columns <= 0) return;
  // Whole pixels as little-endian words: blue, green, red kept, the alpha
  // byte cleared; a keyed image keeps the target where its alpha is 0.
  std::vector<uint32_t> row(static_cast<size_t>(columns)), under(image.opaque ? 0 : row.size());
  for (int r = 0; r < rows; ++r) {
    const uint8_t* src = s.pixels + size_t(s.sourceY + r) * image.stride + size_t(s.sourceX) * 4;
    uint8_t* dst = target->ScanLine(s.y + r) + size_t(s.x) * 4;
    const size_t bytes = size_t(columns) * 4;
    // Copying through a row buffer means that neither the file's pixels nor the target need 4-byte
    // alignment.
    std::memcpy(row.data(), src, bytes);
    if (image.opaque) {
      for (uint32_t& v : row) v &= 0x00FFFFFFu;
    } else {
      std::memcpy(under.data(), dst, bytes);
      for (size_t c = 0; c < row.size(); ++c) {
        // Alpha is a plain on/off key without blending: 0 keeps the target's pixel, and anything
        // from 1 to 255 replaces it fully.
        const uint32_t keep = 0u - static_cast<uint32_t>((row[c] >> 24) == 0);  // all ones where transparent
        row[c] = ((row[c] & 0x00FFFFFFu) & ~keep) | (under[c] & keep);
      }
    }
    std::memcpy(dst, row.data(), bytes);
  }
}

void oFrameAnimation::DrawPartAnimes(const TRect& clip) {
  for (int i = 0; i < kAnimeSlotCount; ++i) {
    AnimeSlot& s = slots[static_cast<size_t>(i)];
    if (!s.loaded) continue;
    PrepareSlot(i);
    // A hidden slot has its image prepared but keeps its changed flag and any end notice until it
    // is shown again.
    if (s.hidden) continue;
    DrawSlot(i, clip);
    s.changed = 0;
    if (s.endNotice) {
      // Cleared before the callback, so a callback that starts another draw does not get the same
      // notice twice.
      s.endNotice = 0;
      if (end) end(i);
    }
  }
  changed = 0;
}

}  // namespace zuk
