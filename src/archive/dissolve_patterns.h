// The dissolve-pattern table of the pattern transitions: four patterns built
// into the engine, then the game's ".pdat" patterns, listed in
// "dissNames.tbl" (loose files) or stored ready-made in the archive's
// pattern block. The table keeps the patterns in one buffer and addresses
// them by offset and size, so nothing in it depends on where it lies.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuk {

class ZUKFile;

inline constexpr size_t kDissolveHeaderSize = 80;
inline constexpr size_t kDissolveNameSize = 32;
inline constexpr uint32_t kBuiltInPatternCount = 4;
inline constexpr uint32_t kBuiltInPatternStages = 32;
inline constexpr uint8_t kDissolveFormat = 1;
inline constexpr uint8_t kDissolveBuiltInFlag = 0x01;  // byte 2, bit 0
inline constexpr char kDissNamesFile[] = "dissNames.tbl";

// Byte positions in a pattern's 80-byte header.
struct DissolvePatternLayout {
  static constexpr size_t kFormat = 0;
  static constexpr size_t kMaskKind = 1;
  static constexpr size_t kFlags = 2;
  static constexpr size_t kDisplayName = 12;
  static constexpr size_t kName = 44;
  static constexpr size_t kTileRows = 76;
  static constexpr size_t kBytesPerRow = 77;
  static constexpr size_t kStages = 78;  // u16: little-endian in ".pdat", big-endian in the archive
};
static_assert(DissolvePatternLayout::kName + kDissolveNameSize == DissolvePatternLayout::kTileRows);
static_assert(DissolvePatternLayout::kStages + 2 == kDissolveHeaderSize);

// A pattern's header fields, numbers in host order.
struct DissolvePatternHeader {
  uint8_t format = kDissolveFormat;
  // 0: one-bit masks (bit 7 leftmost, a set bit keeps the first picture);
  // 1: 8-bit weights (0 keeps the first picture, 255 gives the second).
  uint8_t maskKind = 0;
  uint8_t flags = 0;
  std::array<uint8_t, kDissolveNameSize> displayName{};  // Shift-JIS
  std::array<uint8_t, kDissolveNameSize> name{};
  uint8_t tileRows = 0;
  uint8_t bytesPerRow = 0;
  uint16_t stages = 0;

  bool builtIn() const { return (flags & kDissolveBuiltInFlag) != 0; }
  // Bytes the header and its masks need.
  size_t byteSize() const { return kDissolveHeaderSize + size_t{stages} * tileRows * bytesPerRow; }
};

// Parses and checks a pattern: a header of 80 bytes, at least one stage,
// row and byte a row, and masks that fit in `bytes` (trailing bytes are
// allowed). nullopt when it is malformed.
std::optional<DissolvePatternHeader> ParseDissolvePattern(std::span<const uint8_t> bytes, bool bigEndian);

// A pattern held by the table.
struct DissolvePattern {
  DissolvePatternHeader header;
  std::span<const uint8_t> bytes;  // as a ".pdat" file (little-endian)

  // The mask bytes of one row of one stage (bytesPerRow bytes).
  std::span<const uint8_t> stageRow(uint32_t stage, uint32_t row) const {
    return bytes.subspan(kDissolveHeaderSize + (size_t{stage} * header.tileRows + row) * header.bytesPerRow,
                         header.bytesPerRow);
  }
  // One pixel of a one-bit pattern: true when the first picture is kept.
  bool keepsFirst(uint32_t stage, uint32_t row, uint32_t column) const {
    return (stageRow(stage, row)[column >> 3] >> (7 - (column & 7))) & 1;
  }
};

class DissolvePatternTable {
 public:
  // Patterns usable by the transitions; entries 0-3 are the built-in ones.
  uint32_t count() const { return static_cast<uint32_t>(entries_.size()); }
  // index must be below count().
  DissolvePattern pattern(uint32_t index) const {
    const Entry& e = entries_.at(index);
    return DissolvePattern{e.header, std::span<const uint8_t>(storage_).subspan(e.offset, e.size)};
  }
  // Every pattern, one after another, in the ".pdat" byte order.
  std::span<const uint8_t> storage() const { return storage_; }

  // Adds a pattern given in ".pdat" order; false when it is malformed.
  bool Append(std::span<const uint8_t> pdat);

  // Same patterns in the same order, byte for byte.
  bool operator==(const DissolvePatternTable& other) const;

 private:
  struct Entry {
    size_t offset = 0;
    size_t size = 0;
    DissolvePatternHeader header;
  };
  std::vector<uint8_t> storage_;
  std::vector<Entry> entries_;
};

// Built-in pattern `index` (0-3) as a ".pdat" file, with its built-in flag
// set: "Dissolve", "DitherDissolve", "ShutterDissolve", "ScanDissolve".
std::vector<uint8_t> BuiltInDissolvePattern(uint32_t index);

// "dissNames.tbl": a big-endian u32 count N (the built-in patterns
// included), then N names of 32 bytes. Returns the N names, each cut at its
// first NUL; nullopt when the count does not fit the file.
std::optional<std::vector<std::string>> ParseDissNames(std::span<const uint8_t> bytes);

// Reads one listed pattern file (the name already ends in ".pdat"); nullopt
// when it is missing or unreadable.
using PatternFileReader = std::function<std::optional<std::vector<uint8_t>>(const std::string& fileName)>;

// Loose files: the four built-in patterns, then for names 4 to N-1 of
// "dissNames.tbl" the file named with its extension replaced by ".pdat".
// A table with fewer than four names still gets the four built-in ones. A
// missing, empty or malformed pattern file fails the whole build (nullopt,
// with the reason in *error).
std::optional<DissolvePatternTable> BuildDissolveTableFromLoose(std::span<const uint8_t> dissNames,
                                                                const PatternFileReader& readPattern,
                                                                std::string* error = nullptr);

// The archive's pattern block (without its leading size word), big-endian:
// u32 count N, N pairs (u32 size, u32 offset from the block's first byte),
// 32 spare bytes, the patterns with big-endian stage counts. The count, each
// entry's extent and each pattern's size against its entry are checked.
std::optional<DissolvePatternTable> BuildDissolveTableFromBlock(std::span<const uint8_t> block,
                                                                std::string* error = nullptr);
inline constexpr size_t kDissolveBlockSpare = 32;

// The start-up build through the data-file system: the archive's block in
// archive mode, else "dissNames.tbl" (kind 0) and the ".pdat" files (kind 4).
std::optional<DissolvePatternTable> LoadDissolvePatterns(ZUKFile& files, std::string* error = nullptr);

}  // namespace zuk
