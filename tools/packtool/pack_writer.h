// Writes pack archives: the three leading blocks, the entry data, the
// directory and the masked header, byte for byte as the engine reads them.
// The archive goes to a PackOutput (memory, or a file written as it goes);
// entries given by a file's path are read, packed and written a piece at a
// time, so an archive of any size needs little memory.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/format_keys.h"
#include "archive/pack_archive.h"

namespace zuk::tools {

enum class EntryStorage {
  kAuto,        // LZSS when that makes the entry smaller, else plain
  kPlain,
  kCompressed,  // LZSS even when it does not pay (for tests)
};

struct PackWriterEntry {
  std::string name;  // Shift-JIS, at most 39 bytes
  std::vector<uint8_t> data;
  EntryStorage storage = EntryStorage::kAuto;
  uint32_t filler = 0;  // value of the filler word of compressed entries
  // When set, the entry's bytes are the file's (`sourceSize` of them), read
  // as they are packed; `data` is then unused.
  std::string sourcePath = {};
  uint64_t sourceSize = 0;
};

struct PackWriterKind {
  bool present = false;  // false: table length 0
  uint32_t scrambleBase = 0;
  uint16_t word6 = 0;
  std::vector<PackWriterEntry> entries;
};

struct PackWriterInput {
  // Block 0: the start-up picture's 8-byte head is made from width and height.
  uint16_t splashWidth = 0;
  uint16_t splashHeight = 0;
  std::vector<uint8_t> splashData;
  // Block 1: the 4096 bytes of "Config.bin" as stored.
  std::vector<uint8_t> config;
  // Block 2: the dissolve-pattern table in its stored (big-endian) form.
  std::vector<uint8_t> dissolveTable;
  std::string startupText;  // at most 31 bytes
  std::array<PackWriterKind, kPackKinds> kinds;
  std::array<uint16_t, 4> animationSizes{};  // units of 65536 bytes
  uint16_t streamLineSize = 0;               // units of 65536 bytes
  uint32_t largestAlphaFade = 0;
  uint32_t seed = 0x2468ACE1u;               // header masking seed, never 0
  std::array<uint8_t, 4> checkInput = {0x13, 0x57, 0x9B, 0xDF};
  bool packBlocks = true;  // LZSS for the leading blocks and the directory
};

// Where an archive's bytes go, in order; the header's position word is
// written over at the end, and an entry that packing does not make smaller
// is cut off again and stored plain.
class PackOutput {
 public:
  virtual ~PackOutput() = default;
  virtual bool Write(std::span<const uint8_t> bytes) = 0;
  virtual uint64_t size() const = 0;
  virtual bool Overwrite(uint64_t at, std::span<const uint8_t> bytes) = 0;
  virtual bool Truncate(uint64_t at) = 0;
};

// Writes the archive to `out`; false with a reason in *error (a name too
// long, a seed of 0, a config record that is not 4096 bytes, data over
// 4 GiB, a source file that cannot be read or changed its size).
bool WritePackArchive(const PackWriterInput& input, const FormatKeys& keys, PackOutput& out, std::string* error);

// The archive's bytes in memory, or nullopt with a reason in *error.
std::optional<std::vector<uint8_t>> WritePackArchive(const PackWriterInput& input, const FormatKeys& keys,
                                                     std::string* error);

// The stored form of one compressed entry: LZSS stream, key XOR over its
// first 16 bytes, filler word after the first N words (or at the end of a
// shorter stream).
std::vector<uint8_t> StoreCompressedEntry(const std::vector<uint8_t>& lzssStream, uint8_t fillerPosition,
                                          uint32_t filler, const FormatKeys& keys);

}  // namespace zuk::tools
