// Writes ".lag" pictures in every form the decoder reads: each depth, each
// row filter and their combinations, plain, zlib and key-XORed blocks, the
// mask plane, the cell record and pictures chained in one file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/lag_decode.h"
#include "archive/picture.h"

namespace zuk::lagtool {

enum class LagBlockForm { kPlain, kZlib, kAlternate };  // alternate: zlib, plain, zlib, ...

struct LagWriteOptions {
  uint16_t version = 1;
  // Row y is stored with filter bits rowFilters[y % size] (kLagFilter*).
  std::vector<uint8_t> rowFilters{0};
  LagBlockForm blocks = LagBlockForm::kPlain;
  std::string key;         // not empty: the blocks are XORed with it
  bool maskPlane = true;   // 24-bit pictures: store Picture::mask when present
  bool palette = true;     // indexed pictures: store the palette
  std::optional<LagCellRecord> cell;
  bool anotherFollows = false;
  bool totalLength = true;
  uint32_t blockSize = kLagBlockSize;  // unpacked bytes a block, 1 to 65536
  uint16_t rowBytes = 0;               // 0: the row rounded up to 4 bytes
};

// The picture as ".lag". Pictures of 1, 4, 8, 16 (5-5-5) and 24 bits are
// stored at their depth, 32-bit ones as 24 bits (the fourth byte dropped).
// nullopt (with the reason in *error) for a picture the format cannot hold.
std::optional<std::vector<uint8_t>> WriteLag(const Picture& picture, const LagWriteOptions& options,
                                             std::string* error = nullptr);

// Pictures one after another in one file: all but the last say that
// another follows; every one carries its total length.
std::optional<std::vector<uint8_t>> WriteLagChain(const std::vector<Picture>& pictures, LagWriteOptions options,
                                                  std::string* error = nullptr);

// The packed-delta form of a row (the inverse of UnpackLagDeltas).
std::vector<uint8_t> PackLagDeltas(std::span<const uint8_t> row);

// An LZSS stream of `row` (it may be longer than the row).
std::vector<uint8_t> PackLzssRow(std::span<const uint8_t> row);

}  // namespace zuk::lagtool
