// The telop player's host for the fuzz targets: one strip file in memory
// under every name, a clock the target moves, a small paint box, and no
// messages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "text/telop_player.h"

namespace zuk::fuzz {

// Streams view the span without copying it, so the bytes must outlive this host and the streams it
// opens. Each open starts a new stream at position 0.
class MemoryTelopHost final : public TelopHost {
 public:
  explicit MemoryTelopHost(std::span<const uint8_t> file, Extent paint = {48, 32}) : file_(file), paint_(paint) {}
  // Nothing in this class moves the clock, so time stands still until the owner adds to it.
  uint32_t now = 1000;
  int32_t waitState = 0;
  TRect layerBDest{}, layerBSource{};

  uint32_t Now() override { return now; }
  int32_t TickInterval() override { return 10; }
  Extent PaintBox() override { return paint_; }
  bool TelopFileExists(PackFileRef&, std::string_view) override { return true; }
  std::unique_ptr<TelopStream> OpenTelopFile(PackFileRef&, std::string_view) override {
    return std::make_unique<SpanStream>(file_);
  }
  bool ReportMissingFileOrError(std::string_view, std::string_view) override { return false; }
  void ShowScriptError(std::string_view) override {}
  void SetWaitState(int32_t state) override { waitState = state; }
  void PlaceLayerB(const TRect& dest, const TRect& source) override {
    // Kept because the fuzz target passes the last placed rectangle to DrawTelop.
    layerBDest = dest;
    layerBSource = source;
  }
  void ShowStageNow() override {}

 private:
  class SpanStream final : public TelopStream {
   public:
    explicit SpanStream(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    int32_t Read(void* buffer, int32_t count) override {
      // A negative count reads nothing and a read past the end is cut: with 10 bytes and at_ at 8,
      // a count of 4 copies and returns 2.
      const int64_t n = std::clamp<int64_t>(static_cast<int64_t>(bytes_.size()) - at_, 0, std::max(count, 0));
      if (n > 0) std::memcpy(buffer, bytes_.data() + at_, static_cast<size_t>(n));
      at_ += n;
      return static_cast<int32_t>(n);
    }
    int64_t Seek(int64_t offset, int origin) override {
      const int64_t size = static_cast<int64_t>(bytes_.size());
      const int64_t base = origin == 0 ? 0 : origin == 1 ? at_ : size;
      // Origin 2 counts back from the end, so offset 16 in 100 bytes lands on 84. The clamp keeps
      // at_ within 0 to size, which Read relies on for its source pointer.
      at_ = std::clamp<int64_t>(origin == 2 ? base - offset : base + offset, 0, size);
      return at_;
    }
    int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

   private:
    std::span<const uint8_t> bytes_;
    int64_t at_ = 0;
  };

  std::span<const uint8_t> file_;
  Extent paint_;
};

}  // namespace zuk::fuzz
