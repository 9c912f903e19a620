// Stream-line files held in memory for the fuzz targets: one file under
// every name, its bytes the given ones; the largest data size is the file's
// size, so the buffer holds whatever the file's data can be.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

#include "commands/span_reader.h"
#include "commands/stream_line_commands.h"

namespace zuk::fuzz {

class MemoryStreamLineFiles final : public StreamLineFiles {
 public:
  explicit MemoryStreamLineFiles(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::unique_ptr<Reader> Open(PackFileRef&, std::string_view) override {
    return std::make_unique<SpanReader<Reader>>(bytes_);
  }
  bool ReportMissingFileOrError(std::string_view, std::string_view) override { return false; }
  uint32_t LargestDataSize() override { return static_cast<uint32_t>(bytes_.size()); }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace zuk::fuzz
