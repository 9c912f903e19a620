// The loaded alpha-fade pattern: its head (step count, frame size and the
// table of which frame each step shows) and its frames of 8-bit weights at
// half the stage size. The pattern commands fill it from an ".afb" file; the
// pattern dissolves read it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "raster/pattern_blends.h"

namespace zuk {

// The buffer's head before the frames, in bytes (five 32-bit fields and the
// step table).
inline constexpr size_t kAlphaFadeHeadSize = 260;
inline constexpr size_t kAlphaFadeStepTableSize = 240;

struct AlphaFadeHead {
  uint32_t byte7 = 0;  // copied from the file; nothing reads it
  uint32_t stepCount = 0;
  uint32_t width = 0, height = 0;
  uint32_t frameSize = 0;  // width x height
  std::array<uint8_t, kAlphaFadeStepTableSize> steps{};
};

class AlphaFadePattern {
 public:
  // A buffer of `size` bytes (head included) with a zeroed head; false
  // when the memory cannot be had (the old buffer is gone then too).
  bool Allocate(size_t size) {
    Release();
    if (size == 0) return true;
    const size_t frames = size > kAlphaFadeHeadSize ? size - kAlphaFadeHeadSize : 0;
    if (frames > 0) {
      frames_.reset(new (std::nothrow) uint8_t[frames]);
      if (!frames_) return false;
    }
    size_ = size;
    return true;
  }
  void Release() {
    frames_.reset();
    size_ = 0;
    head_ = AlphaFadeHead{};
  }
  bool allocated() const { return size_ != 0; }
  // The buffer's size, head included.
  size_t size() const { return size_; }
  size_t frameCapacity() const { return size_ > kAlphaFadeHeadSize ? size_ - kAlphaFadeHeadSize : 0; }
  uint8_t* frames() { return frames_.get(); }
  const AlphaFadeHead& head() const { return head_; }
  void SetHead(const AlphaFadeHead& head) { head_ = head; }

  // True when the head describes frames that lie inside the buffer for
  // every step in use (a pattern the dissolves can play).
  bool Playable() const {
    const AlphaFadeHead& h = head_;
    if (!allocated() || h.stepCount > kAlphaFadeStepTableSize || h.width == 0 || h.height == 0) return false;
    if (uint64_t{h.width} * h.height != h.frameSize) return false;
    for (uint32_t i = 0; i < h.stepCount; ++i)
      if ((uint64_t{h.steps[i]} + 1) * h.frameSize > frameCapacity()) return false;
    return true;
  }
  // The frame of step i (i below the step count of a playable pattern).
  PatternFrame StepFrame(uint32_t i) const {
    const AlphaFadeHead& h = head_;
    const size_t at = size_t{h.steps[std::min<size_t>(i, kAlphaFadeStepTableSize - 1)]} * h.frameSize;
    return PatternFrame{frames_.get() + at, static_cast<int>(h.width), static_cast<int>(h.height)};
  }

 private:
  std::unique_ptr<uint8_t[]> frames_;
  size_t size_ = 0;
  AlphaFadeHead head_{};
};

}  // namespace zuk
