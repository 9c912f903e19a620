// Telop strips for the reader and player tests: strips whose lines are
// coloured by their number (so a pixel tells which strip line it shows), and
// a stream over memory that counts what is read and can be made to fail.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "telop/telop_writer.h"
#include "text/telop_file.h"

namespace zuk::text::testing {

// The colour of strip line n (counted from the edge that enters first):
// blue = n & 255, green = n >> 8, red 0x5A; opaque.
inline uint32_t TelopLineColour(uint32_t n) { return 0xFF5A0000u | ((n >> 8) & 0xFF) << 8 | (n & 0xFF); }

// A strip of `lines` lines across `cross` pixels, line n in TelopLineColour(n).
inline telop::TelopStrip LineStrip(uint32_t lines, uint32_t cross, bool horizontal, bool reverse, int log2Lines,
                                   telop::BlockForm form = telop::BlockForm::kSmallest) {
  telop::TelopStrip s;
  s.width = horizontal ? lines : cross;
  s.height = horizontal ? cross : lines;
  s.horizontal = horizontal;
  s.reverse = reverse;
  s.log2Lines = log2Lines;
  s.form = form;
  s.pixels.resize(size_t{s.width} * s.height * 4);
  for (uint32_t y = 0; y < s.height; ++y)
    for (uint32_t x = 0; x < s.width; ++x) {
      const uint32_t along = horizontal ? x : y;
      const uint32_t n = reverse ? lines - 1 - along : along;
      StoreLE32(s.pixels.data() + (size_t{y} * s.width + x) * 4, TelopLineColour(n));
    }
  return s;
}

class MemoryTelopStream final : public TelopStream {
 public:
  explicit MemoryTelopStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int32_t Read(void* buffer, int32_t count) override {
    ++reads;
    if (failReads) return -1;
    const int64_t n = std::clamp<int64_t>(static_cast<int64_t>(bytes_.size()) - position_, 0, count);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    bytesRead += n;
    return static_cast<int32_t>(n);
  }
  int64_t Seek(int64_t offset, int origin) override {
    ++seeks;
    if (failSeeks) return -1;
    const int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : static_cast<int64_t>(bytes_.size());
    position_ = std::clamp<int64_t>(origin == 2 ? base - offset : base + offset, 0,
                                    static_cast<int64_t>(bytes_.size()));
    return position_;
  }
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  int64_t position() const { return position_; }
  std::vector<uint8_t>& bytes() { return bytes_; }

  int reads = 0, seeks = 0;
  int64_t bytesRead = 0;
  bool failReads = false, failSeeks = false;

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

}  // namespace zuk::text::testing
