/*
 * Wraps the platform's file calls for command-line tools: a failure is reported on stderr under
 * the tool's name and comes back as nullopt or false, so the caller decides how to end.
 */
#include "cli/tool_files.h"

#include <cstdio>

#include "platform/files.h"

namespace zuk::tools {

std::optional<std::vector<uint8_t>> ReadToolInput(const char* tool, const std::string& path, size_t headerSize) {
  auto bytes = files::ReadWholeFile(path);
  if (!bytes) {
    std::fprintf(stderr, "%s: cannot read %s\n", tool, path.c_str());
    return std::nullopt;
  }
  // With the default headerSize of 0 this never fires, so an empty file passes.
  if (bytes->size() < headerSize) {
    std::fprintf(stderr, "%s: %s: %zu bytes, shorter than the %zu-byte header\n", tool, path.c_str(), bytes->size(),
                 headerSize);
    return std::nullopt;
  }
  return bytes;
}

bool WriteToolOutput(const char* tool, const std::string& path, std::span<const uint8_t> bytes) {
  if (files::AtomicWriteFile(path, bytes)) return true;
  std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
  return false;
}

}  // namespace zuk::tools
