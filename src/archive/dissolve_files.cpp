// The dissolve-pattern table read through the data-file system; kept apart
// from the pure builders so that they test without game data.
#include "archive/dissolve_patterns.h"
#include "archive/pack_archive.h"
#include "archive/zuk_file.h"

namespace zuk {

std::optional<DissolvePatternTable> LoadDissolvePatterns(ZUKFile& files, std::string* error) {
  if (files.archiveMode()) {
    std::optional<std::vector<uint8_t>> block = ReadDissolveBlock(files.archivePath());
    if (!block) {
      if (error) *error = "the archive's pattern block cannot be read";
      return std::nullopt;
    }
    return BuildDissolveTableFromBlock(*block, error);
  }
  std::optional<std::vector<uint8_t>> names = files.ReadWholeDataFile(kKindTop, nullptr, kDissNamesFile);
  if (!names) {
    if (error) *error = "\"dissNames.tbl\" is missing";
    return std::nullopt;
  }
  return BuildDissolveTableFromLoose(
      *names, [&](const std::string& name) { return files.ReadWholeDataFile(kKindPattern, nullptr, name); },
      error);
}

}  // namespace zuk
