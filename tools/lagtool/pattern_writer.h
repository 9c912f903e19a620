// Writers of dissolve patterns: ".pdat" files, "dissNames.tbl" and the
// archive's pattern block.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/dissolve_patterns.h"

namespace zuk::lagtool {

// A pattern file: the 80-byte header (stage count little-endian, or
// big-endian for the archive's block) and the masks, which must hold
// stages × rows × bytes-per-row bytes.
std::vector<uint8_t> WritePdat(const DissolvePatternHeader& header, std::span<const uint8_t> masks,
                               bool bigEndian = false);

// A header with the names given as text (cut to 31 bytes).
DissolvePatternHeader MakePatternHeader(const std::string& name, const std::string& displayName, uint8_t maskKind,
                                        uint8_t tileRows, uint8_t bytesPerRow, uint16_t stages);

// "dissNames.tbl": the count, then each name in 32 bytes (cut to 31).
std::vector<uint8_t> WriteDissNames(const std::vector<std::string>& names);

// The archive's pattern block (without its leading size word) from patterns
// in ".pdat" order: entries 0-3 should be the built-in patterns.
std::vector<uint8_t> WriteDissolveBlock(const std::vector<std::vector<uint8_t>>& pdats);

}  // namespace zuk::lagtool
