// The pack archive "ZUKDatas.pck": three leading blocks (start-up picture,
// "Config.bin", dissolve-pattern table), a masked 104-byte header, and a
// directory with one table per resource kind. Every reader checks each
// field against the file before use: a malformed archive fails to open and
// is never read out of bounds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/format_keys.h"

namespace zuk {

inline constexpr int kPackKinds = 9;          // kinds 0-8 have tables
inline constexpr size_t kPackHeaderSize = 104;
inline constexpr size_t kPackDirTableHeaderSize = 16;
inline constexpr size_t kPackDirEntrySize = 56;
inline constexpr size_t kPackNameSize = 40;
// k of each leading block: 32-bit payload words before the length word.
inline constexpr int kSplashBlockWords = 1;
inline constexpr int kConfigBlockWords = 3;
inline constexpr int kDissolveBlockWords = 2;
inline constexpr int kDirectoryBlockWords = 8;
inline constexpr uint32_t kBlockPackedFlag = 0x80000000u;

// The header after unmasking, numbers in host order.
struct PackHeader {
  uint32_t seed = 0;                       // word 0, stored plainly
  std::array<uint8_t, 4> checkInput{};     // word 1 as four bytes
  std::array<uint32_t, kPackKinds> tableLength{};  // bytes of each kind's table
  uint32_t validityWord = 0;               // word 7
  uint32_t directoryPosition = 0;          // D
  std::array<uint16_t, 4> animationSizes{};  // units of 65536 bytes
  uint16_t streamLineSize = 0;             // units of 65536 bytes
  uint32_t largestAlphaFade = 0;           // bytes
  std::string startupText;                 // Shift-JIS, up to 31 bytes
};

// Positions of the leading blocks and the header, found by walking them.
struct PackLayout {
  uint32_t configBlock = 0;    // A
  uint32_t dissolveBlock = 0;  // B
  uint32_t headerPointer = 0;  // C
  uint32_t header = 0;         // H
};

// One directory entry, numbers in host order.
struct PackDirEntry {
  std::string name;  // Shift-JIS, at most 39 bytes
  uint32_t position = 0;
  uint32_t storedSize = 0;
  uint32_t flags = 0;  // non-zero: compressed
  uint32_t unpackedSize = 0;
};

struct PackDirTable {
  bool present = false;  // a kind whose table length is 0 has none
  uint16_t word6 = 0;
  uint32_t scrambleBase = 0;
  std::vector<PackDirEntry> entries;
};

struct PackDirectory {
  std::array<PackDirTable, kPackKinds> tables;
  std::array<uint32_t, 4> animationSizes{};  // bytes (header value × 65536)
  uint32_t streamLineSize = 0;               // bytes
  uint32_t largestAlphaFade = 0;             // bytes
  std::string startupText;
};

// A block's payload with the length word taken out.
struct PackBlock {
  std::vector<uint8_t> payload;
  uint32_t lengthWord = 0;  // bit 31: LZSS stream; bits 0-30: payload length
  bool packed() const { return (lengthWord & kBlockPackedFlag) != 0; }
};

// Masks or unmasks header words 1-25 in place (the same operation), with the
// KnuthRandom stream seeded from word 0.
void MaskPackHeader(std::span<uint8_t, kPackHeaderSize> header);

// Decodes a stored (masked) header. nullopt when the validity word fails.
std::optional<PackHeader> DecodePackHeader(std::span<const uint8_t, kPackHeaderSize> stored, const FormatKeys& keys);

// N, the filler position of entry `index` of a table: 1-8.
inline uint8_t PackFillerPosition(uint32_t index, uint32_t scrambleBase) {
  return static_cast<uint8_t>(8 - ((uint64_t{index} + scrambleBase) % 8));
}

// Parses an unpacked directory of the given table lengths. nullopt when the
// lengths do not add up to the directory, a count does not fit its table or
// an entry lies outside the archive of `archiveSize` bytes.
std::optional<std::array<PackDirTable, kPackKinds>> ParsePackDirectory(
    std::span<const uint8_t> directory, const std::array<uint32_t, kPackKinds>& tableLength, uint64_t archiveSize);

// File readers. Each opens the archive read-only, reads what it needs and
// closes it again.
std::optional<PackLayout> ReadPackLayout(const std::string& archivePath);
std::optional<PackHeader> ReadPackHeader(const std::string& archivePath, const FormatKeys& keys,
                                         PackLayout* layout = nullptr);
// A block with k words before the length word, at `position`.
std::optional<PackBlock> ReadPackBlock(const std::string& archivePath, int k, uint64_t position);
bool ReadFileBytesAt(const std::string& path, uint8_t* buffer, size_t count, uint64_t position);
std::optional<PackDirectory> ReadPackDirectory(const std::string& archivePath, const FormatKeys& keys);
// The 4096-byte "Config.bin" as stored (still big-endian and scrambled).
std::optional<std::vector<uint8_t>> ReadConfigBlock(const std::string& archivePath);
// The dissolve-pattern table without its leading size word.
std::optional<std::vector<uint8_t>> ReadDissolveBlock(const std::string& archivePath);

// The start-up picture of block 0: the bytes after its 8-byte head.
struct SplashPicture {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> data;
};
std::optional<SplashPicture> ReadSplashBlock(const std::string& archivePath);

// Up to 31 bytes of a small text file, cut at the first byte below 32.
std::optional<std::string> ReadShortTextFile(const std::string& path);

}  // namespace zuk
