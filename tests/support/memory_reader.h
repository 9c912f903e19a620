// A file reader over bytes in memory for the fakes of the commands' file
// interfaces (each declares its own Reader with Size and Read). A read can be
// made to stop `shortBy` bytes before the end, as a cut-off file does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zuk::test_support {

template <class Base>
class MemoryReader final : public Base {
 public:
  MemoryReader(const std::vector<uint8_t>& bytes, int64_t shortBy)
      : bytes_(bytes), end_(static_cast<size_t>(std::max<int64_t>(0, static_cast<int64_t>(bytes.size()) - shortBy))) {}
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  int64_t Read(uint8_t* out, int64_t count) override {
    const size_t n = std::min(static_cast<size_t>(std::max<int64_t>(count, 0)), end_ - std::min(at_, end_));
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, out);
    at_ += n;
    return static_cast<int64_t>(n);
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t end_, at_ = 0;
};

}  // namespace zuk::test_support
