// Bounds-checked reading of a byte buffer. A read past the end yields zero and
// marks the reader failed, so a parser checks ok() once after a group of
// fields instead of testing every read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "base/byte_order.h"

namespace zuk {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t remaining() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }

  // Moves to an absolute offset; an offset past the end fails the reader.
  void seek(size_t pos) {
    if (pos > data_.size()) {
      ok_ = false;
      return;
    }
    pos_ = pos;
  }
  void skip(size_t n) { seek(n <= remaining() ? pos_ + n : data_.size() + 1); }

  uint8_t u8() { return take(1) ? data_[pos_ - 1] : 0; }
  uint16_t be16() { return take(2) ? LoadBE16(&data_[pos_ - 2]) : 0; }
  uint32_t be32() { return take(4) ? LoadBE32(&data_[pos_ - 4]) : 0; }
  uint16_t le16() { return take(2) ? LoadLE16(&data_[pos_ - 2]) : 0; }
  uint32_t le32() { return take(4) ? LoadLE32(&data_[pos_ - 4]) : 0; }

  // The next n bytes, or an empty span (and a failed reader) when fewer remain.
  std::span<const uint8_t> bytes(size_t n) {
    if (!take(n)) return {};
    return data_.subspan(pos_ - n, n);
  }

 private:
  bool take(size_t n) {
    if (!ok_ || n > remaining()) {
      ok_ = false;
      return false;
    }
    pos_ += n;
    return true;
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace zuk
