// A byte buffer that starts zeroed, taken from calloc: large buffers come
// straight from fresh, already-zero pages, so making a stage-sized bitmap
// costs nothing until its rows are first written (a zero-filled vector
// touches every page at once). Copies are deep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zuk {

class ZeroedBuffer {
 public:
  ZeroedBuffer() = default;
  // Empty (and false from ok()) when the memory cannot be had.
  explicit ZeroedBuffer(size_t size) : data_(size ? static_cast<uint8_t*>(std::calloc(size, 1)) : nullptr) {
    size_ = data_ ? size : 0;
  }
  ZeroedBuffer(const ZeroedBuffer& other) : ZeroedBuffer(other.size_) {
    if (size_ == other.size_ && size_) std::memcpy(data_.get(), other.data_.get(), size_);
  }
  ZeroedBuffer& operator=(const ZeroedBuffer& other) {
    if (this != &other) *this = ZeroedBuffer(other);
    return *this;
  }
  ZeroedBuffer(ZeroedBuffer&& other) noexcept = default;
  ZeroedBuffer& operator=(ZeroedBuffer&& other) noexcept = default;

  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, Free> data_;
  size_t size_ = 0;
};

}  // namespace zuk
