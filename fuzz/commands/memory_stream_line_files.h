// Stream-line files held in memory for the fuzz targets: one file under
// every name, its bytes the given ones; the largest data size is the file's
// size, so the buffer holds whatever the file's data can be.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

#include "commands/stream_line_commands.h"

namespace zuk::fuzz {

class MemoryStreamLineFiles final : public StreamLineFiles {
 public:
  explicit MemoryStreamLineFiles(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::unique_ptr<Reader> Open(PackFileRef&, std::string_view) override {
    return std::make_unique<SpanReader>(bytes_);
  }
  bool ReportMissingFileOrError(std::string_view, std::string_view) override { return false; }
  uint32_t LargestDataSize() override { return static_cast<uint32_t>(bytes_.size()); }

 private:
  class SpanReader final : public Reader {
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
  std::span<const uint8_t> bytes_;
};

}  // namespace zuk::fuzz
