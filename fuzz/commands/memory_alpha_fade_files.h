// Alpha-fade pattern files held in memory for the fuzz targets: one file
// under every name, its bytes the input's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

#include "commands/span_reader.h"
#include "commands/alpha_fade_commands.h"

namespace zuk::fuzz {

class MemoryAlphaFadeFiles final : public AlphaFadeFiles {
 public:
  MemoryAlphaFadeFiles(std::span<const uint8_t> bytes, uint32_t largest) : bytes_(bytes), largest_(largest) {}
  std::unique_ptr<Reader> Open(PackFileRef&, std::string_view) override {
    return std::make_unique<SpanReader<Reader>>(bytes_);
  }
  bool ReportMissing(std::string_view) override { return false; }
  uint32_t LargestPatternSize() override { return largest_; }

 private:
  std::span<const uint8_t> bytes_;
  uint32_t largest_;
};

}  // namespace zuk::fuzz
