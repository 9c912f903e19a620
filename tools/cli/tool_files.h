// The reads and writes of the command-line tools, with the messages they
// all give: "TOOL: cannot read PATH", "TOOL: PATH: N bytes, shorter than the
// M-byte header", "TOOL: cannot write PATH" (on stderr).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zuk::tools {

// The whole file, when it reads and holds at least `headerSize` bytes.
std::optional<std::vector<uint8_t>> ReadToolInput(const char* tool, const std::string& path, size_t headerSize = 0);

// Writes the file through a temporary renamed into place.
bool WriteToolOutput(const char* tool, const std::string& path, std::span<const uint8_t> bytes);

}  // namespace zuk::tools
