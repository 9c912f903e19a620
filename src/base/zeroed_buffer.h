// A byte buffer that starts zeroed. Large buffers are mapped straight from
// the kernel's fresh zero pages (calloc would do so only while malloc's
// mapping threshold is low, and it rises after the first large free), so
// making a stage-sized bitmap costs nothing until its rows are first
// written; a zero-filled vector touches every page at once. Small ones come
// from calloc. Copies are deep.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define ZUK_ZEROED_BUFFER_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define ZUK_ZEROED_BUFFER_HEAP_ONLY 1
#endif
#endif

namespace zuk {

class ZeroedBuffer {
 public:
  // From this size on the pages are mapped, not taken from the heap. Under
  // the address sanitizer everything comes from the heap, so that every
  // overrun still meets a guarded edge.
#ifdef ZUK_ZEROED_BUFFER_HEAP_ONLY
  static constexpr size_t kMapFrom = SIZE_MAX;
#else
  static constexpr size_t kMapFrom = size_t{128} << 10;
#endif

  ZeroedBuffer() = default;
  // Empty (and empty() true) when the memory cannot be had.
  explicit ZeroedBuffer(size_t size) {
    if (size == 0) return;
    if (size >= kMapFrom) {
      void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) return;
      data_ = static_cast<uint8_t*>(p);
    } else {
      data_ = static_cast<uint8_t*>(std::calloc(size, 1));
      if (!data_) return;
    }
    size_ = size;
  }
  ZeroedBuffer(const ZeroedBuffer& other) : ZeroedBuffer(other.size_) {
    if (size_ == other.size_ && size_) std::memcpy(data_, other.data_, size_);
  }
  // A copy of the same size goes into the pages this buffer holds already
  // (a scratch picture assigned at every transition touches no new page).
  ZeroedBuffer& operator=(const ZeroedBuffer& other) {
    if (this == &other) return *this;
    if (size_ == other.size_) {
      if (size_) std::memcpy(data_, other.data_, size_);
    } else {
      *this = ZeroedBuffer(other);
    }
    return *this;
  }
  ZeroedBuffer(ZeroedBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  ZeroedBuffer& operator=(ZeroedBuffer&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~ZeroedBuffer() { Release(); }

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  void Release() {
    if (!data_) return;
    if (size_ >= kMapFrom)
      munmap(data_, size_);
    else
      std::free(data_);
    data_ = nullptr;
    size_ = 0;
  }

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace zuk
