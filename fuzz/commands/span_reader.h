// A file reader over the fuzz input for the fakes of the commands' file
// interfaces (each declares its own Reader with Size and Read).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zuk::fuzz {

template <class Base>
class SpanReader final : public Base {
 public:
  explicit SpanReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  int64_t Read(uint8_t* out, int64_t count) override {
    const size_t n = std::min(bytes_.size() - at_, static_cast<size_t>(std::max<int64_t>(count, 0)));
    std::copy_n(bytes_.data() + at_, n, out);
    at_ += n;
    return static_cast<int64_t>(n);
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace zuk::fuzz
