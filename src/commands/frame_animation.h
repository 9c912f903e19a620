// oFrameAnimation: the part-animation player. Up to four loaded animations,
// one per slot, advanced on the 1 ms clock at 15 ticks per second and drawn
// into whatever 32-bit bitmap the frame composition hands it. The player
// reports through callbacks that something changed and should be presented,
// and that a slot finished its last pass.
//
// Pure: the clock and the random source are given, drawing goes into the
// target bitmap only, so it runs the same without a window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/zeroed_buffer.h"
#include "commands/pan_file.h"
#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk {

inline constexpr int kAnimeSlotCount = 4;

// Position codes of the start and move operations (per axis); any other
// value is the position itself.
inline constexpr int32_t kAnimePosBase = -32001;      // the file's base position
inline constexpr int32_t kAnimePosPart = -32002;      // the part's offset
inline constexpr int32_t kAnimePosBaseAndPart = -32003;
inline constexpr int32_t kAnimePosKeep = -32006;      // the slot's previous position
// The part-selection frame value that means "frame 0".
inline constexpr int32_t kAnimeFirstFrame = 0x7FFF;

struct AnimeSlot {
  const PanData* data = nullptr;   // header and image table of the loaded file
  std::span<const uint8_t> bytes;  // the file's bytes (pixels by offset)
  const PanPart* part = nullptr;
  uint32_t startTick = 0;
  uint32_t duration = 0;  // ticks of the current frame
  uint8_t changed = 0;    // draw even outside the clip rectangle
  uint8_t prepared = 0;   // the current image's pixels are ready
  uint8_t playing = 0;
  uint8_t loaded = 0;
  const uint8_t* pixels = nullptr;
  ZeroedBuffer frameBuffer;  // kAnimeFrameBufferSize, kept across unloads; untouched pages cost nothing
  uint32_t imageIndex = 0;
  uint16_t partIndex = 0;
  uint16_t frame = 0;
  TRect rect{};
  int32_t width = 0, height = 0;
  int32_t x = 0, y = 0;
  int32_t sourceX = 0, sourceY = 0;
  int32_t drawnWidth = 0, drawnHeight = 0;
  int16_t loopCount = 0;  // 0 endless, 1 last pass, n passes left
  uint8_t hidden = 0;
  uint8_t endNotice = 0;
};

class oFrameAnimation {
 public:
  using Clock = std::function<uint32_t()>;
  using Random = std::function<int()>;

  // `clip` is the stage size the start and move operations clip against;
  // `random` stands for the run time's generator (non-negative values).
  oFrameAnimation(Clock clock, Extent clip, Random random = nullptr);
  oFrameAnimation(const oFrameAnimation&) = delete;
  oFrameAnimation& operator=(const oFrameAnimation&) = delete;

  // Slot 0-3 or -1 when all are loaded. The part index must be below the
  // data's part count (-1 otherwise). x and y may be position codes. The
  // slot is left stopped; with `draw` it is drawn into the target at once.
  int StartAnimeSlot(int partIndex, const PanData& data, std::span<const uint8_t> bytes, int32_t x, int32_t y,
                     bool draw);
  // Another part of a loaded slot; the frame is 0 for kAnimeFirstFrame,
  // else (frameValue + current frame) modulo the new part's frame count.
  // The slot is left stopped. False for a free slot or a part out of range.
  bool SelectAnimePart(int slot, int partIndex, int32_t frameValue, bool draw);
  // Counts the ticks since the last call and steps the playing slots; then
  // calls the changed callback when something needs presenting.
  void TickFrameAnimation();
  // Draws the loaded, shown slots into `target` (32-bit; others are left
  // alone): changed slots whole, the others where they meet `clip`; raises
  // pending end notices and clears the changed flag.
  void DrawPartAnimes(const TRect& clip);
  // min when min equals max, else a random value between them (inclusive).
  uint32_t RandomFrameDuration(uint32_t min, uint32_t max);

  // --- Operations the commands share ---
  // A position operand resolved against the slot's data (axis 0 x, 1 y).
  int32_t ResolvePosition(int slot, int axis, int32_t value) const;
  // Places a slot at (x, y), clipped to the stage; the slot rectangle.
  void PlaceSlot(int slot, int32_t x, int32_t y);
  // Zeroes a slot (its frame buffer kept) and clears its loaded bit; a
  // playing slot stops, and the player keeps running while another plays.
  void UnloadSlot(int slot);
  // Sets the changed flag, emptying the dirty rectangle first when it was
  // clear.
  void MarkChanged();
  void AddDirty(const TRect& r);
  bool AnySlotPlaying(int except = -1) const;
  // The frame record a slot shows now.
  const PanFrame& CurrentFrame(int slot) const;
  // The current image's pixels, unpacked once per image change.
  void PrepareSlot(int slot);

  // --- State (read and written by the commands, the flash, the form) ---
  TBitmap* target = nullptr;
  uint32_t lastTickTime = 0;
  uint32_t tickCount = 0;
  uint8_t running = 0;
  uint8_t loadedMask = 0;
  uint8_t changed = 0;
  std::array<AnimeSlot, kAnimeSlotCount> slots;
  TRect dirty{};
  // The tick callback (the animation timer and the idle pass call it), the
  // end callback (slot index) and the changed callback.
  std::function<void()> tick;
  std::function<void(int)> end;
  std::function<void()> changedCallback;
  // Puts the player's own tick back as the tick callback (after the
  // backlog view had SkipAnimationTick installed).
  void RestoreDefaultTick() { tick = [this] { TickFrameAnimation(); }; }

 private:
  void StepSlot(int slot);
  void DrawSlot(int slot, const TRect& clip);

  Clock clock_;
  Extent clip_;
  Random random_;
};

// The empty tick the backlog view installs while it is shown.
inline void SkipAnimationTick() {}

}  // namespace zuk
