// Writer of telop strip files (".tsf"): a strip picture cut into blocks of
// 2^n lines along its running axis, each block raw or LZSS-packed. Used for
// test fixtures, fuzz seeds and by authors (zuktelop); the engine only reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zuk::telop {

// How the blocks are stored.
enum class BlockForm : uint8_t {
  kSmallest,  // LZSS where it is smaller than the raw pixels, else raw
  kRaw,       // always the pixels themselves
  kPacked,    // always LZSS, even where it is not smaller
};

struct TelopStrip {
  // width x height pixels of 4 bytes (blue, green, red, alpha = opacity),
  // row after row, as the picture looks. Block 0 is the edge that enters
  // the window first: the top rows of a vertical strip (the bottom ones in
  // reverse), the left columns of a horizontal one (the right ones in
  // reverse); a short last block lies at the block's far end in reverse.
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  bool horizontal = false;
  bool reverse = false;
  int log2Lines = 5;  // 0 to 8
  BlockForm form = BlockForm::kSmallest;
  uint8_t blockFlags = 0;  // written into every block
};

// The file's bytes. A short last block is filled with white pixels to the
// full block size. Empty when the strip is empty, its pixels do not match
// its size or log2Lines is outside 0 to 8.
std::vector<uint8_t> WriteTelop(const TelopStrip& strip);

// One block as the file holds it, for `zuktelop info` and the tests.
struct TelopBlockInfo {
  uint32_t offset = 0;
  int lines = 0;
  uint8_t flags = 0;
  uint32_t storedSize = 0;
  bool packed = false;
};
struct TelopFileInfo {
  uint32_t width = 0, height = 0;
  int blockLength = 0;
  uint8_t flags = 0;
  uint8_t pixelFormat = 0;
  uint32_t blockCount = 0, unpackedSize = 0, largestPacked = 0;
  std::vector<TelopBlockInfo> blocks;
};

// The header and each block's header; nullopt with `error` set when the
// bytes are not a telop strip the engine would play.
std::optional<TelopFileInfo> DescribeTelop(const std::vector<uint8_t>& file, std::string* error);

// Where block i starts (through the index); 0 when there is no such entry.
uint32_t TelopBlockOffset(const std::vector<uint8_t>& file, uint32_t i);

}  // namespace zuk::telop
