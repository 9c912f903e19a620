/*
 * Cuts a strip into blocks and writes them behind a 64-byte header and an index of block offsets,
 * and reads such files back for listing. WriteTelop gets each block's pixels from CutBlock, packs
 * them when the chosen form allows, and fills in the header last. DescribeTelop finds the blocks
 * through TelopBlockOffset and checks bounds before it reads, so both sides must agree on the same
 * byte positions.
 */
#include "telop/telop_writer.h"

#include <algorithm>
#include <cstring>

#include "archive/lzss.h"
#include "base/byte_order.h"

namespace zuk::telop {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Block k's pixels: L lines across the strip, white where the strip ends.
std::vector<uint8_t> CutBlock(const TelopStrip& s, uint32_t k, uint32_t length, uint32_t& lines) {
  const uint32_t along = s.horizontal ? s.width : s.height;
  const uint32_t cross = s.horizontal ? s.height : s.width;
  const uint32_t first = k * length;
  lines = std::min(length, along - first);
  std::vector<uint8_t> block(size_t{length} * cross * 4);
  for (size_t i = 0; i < block.size(); i += 4) StoreLE32(block.data() + i, kWhite);
  // Line j of the block (0 = nearest the entering edge in forward strips).
  for (uint32_t j = 0; j < lines; ++j) {
    // The picture line and the block line it goes to.
    const uint32_t picture = s.reverse ? along - 1 - (first + j) : first + j;
    const uint32_t slot = s.reverse ? length - 1 - j : j;
    for (uint32_t c = 0; c < cross; ++c) {
      const uint32_t x = s.horizontal ? picture : c, y = s.horizontal ? c : picture;
      const uint32_t bx = s.horizontal ? slot : c, by = s.horizontal ? c : slot;
      const size_t blockWidth = s.horizontal ? length : cross;
      std::memcpy(block.data() + (by * blockWidth + bx) * 4, s.pixels.data() + (size_t{y} * s.width + x) * 4, 4);
    }
  }
  return block;
}

}  // namespace

std::vector<uint8_t> WriteTelop(const TelopStrip& s) {
  if (s.width == 0 || s.height == 0 || s.log2Lines < 0 || s.log2Lines > 8 ||
      s.pixels.size() != size_t{s.width} * s.height * 4)
    return {};
  const uint32_t length = 1u << s.log2Lines;
  const uint32_t along = s.horizontal ? s.width : s.height;
  const uint32_t cross = s.horizontal ? s.height : s.width;
  const uint32_t count = (along + length - 1) / length;
  const uint32_t unpacked = length * cross * 4;
  // Starts as zeros, so header and index bytes that are not set below stay 0.
  std::vector<uint8_t> out(64 + size_t{count} * 8);
  uint32_t largest = 0;
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t lines = 0;
    std::vector<uint8_t> block = CutBlock(s, k, length, lines);
    std::vector<uint8_t> stored;
    if (s.form != BlockForm::kRaw) {
      stored = LzssEncode(block);
      if (s.form == BlockForm::kSmallest && stored.size() >= block.size()) stored.clear();
      // A packed block must differ in size from a raw one to be read as packed.
      if (stored.size() == block.size()) stored.clear();
    }
    const bool packed = !stored.empty();
    if (!packed) stored = std::move(block);
    // Raw blocks do not count, so this stays 0 when no block is packed.
    if (packed) largest = std::max<uint32_t>(largest, static_cast<uint32_t>(stored.size()));
    // The offset is taken before the block is appended, and out.data() is fetched again each time
    // because the inserts can move the buffer.
    StoreLE32(out.data() + 64 + k * 8, static_cast<uint32_t>(out.size()));
    // The line count is stored as one less, so that 256 fits in a byte.
    uint8_t head[16] = {'E', 'h', static_cast<uint8_t>(lines - 1), s.blockFlags};
    StoreLE32(head + 12, static_cast<uint32_t>(stored.size()));
    out.insert(out.end(), head, head + 16);
    out.insert(out.end(), stored.begin(), stored.end());
  }
  uint8_t* h = out.data();
  std::memcpy(h, "ERTf", 4);
  h[8] = static_cast<uint8_t>(s.log2Lines);
  h[9] = static_cast<uint8_t>((s.horizontal ? 1 : 0) | (s.reverse ? 2 : 0));
  h[10] = 32;
  StoreLE32(h + 16, s.width);
  StoreLE32(h + 20, s.height);
  StoreLE32(h + 24, count);
  StoreLE32(h + 28, unpacked);
  StoreLE32(h + 32, largest);
  return out;
}

uint32_t TelopBlockOffset(const std::vector<uint8_t>& file, uint32_t i) {
  const size_t at = 64 + size_t{i} * 8;
  return at + 4 <= file.size() ? LoadLE32(file.data() + at) : 0;
}

std::optional<TelopFileInfo> DescribeTelop(const std::vector<uint8_t>& f, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<TelopFileInfo> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (f.size() < 64 || std::memcmp(f.data(), "ERTf", 4) != 0) return fail("not a telop strip (no \"ERTf\" header)");
  TelopFileInfo info;
  info.blockLength = 1 << (f[8] & 31);
  info.flags = f[9];
  info.pixelFormat = f[10];
  info.width = LoadLE32(f.data() + 16);
  info.height = LoadLE32(f.data() + 20);
  info.blockCount = LoadLE32(f.data() + 24);
  info.unpackedSize = LoadLE32(f.data() + 28);
  info.largestPacked = LoadLE32(f.data() + 32);
  // Widened to 64 bits so that a huge block count cannot wrap round and pass.
  if (64 + uint64_t{info.blockCount} * 8 > f.size()) return fail("the block index runs past the end of the file");
  for (uint32_t k = 0; k < info.blockCount; ++k) {
    TelopBlockInfo b;
    b.offset = TelopBlockOffset(f, k);
    // An index entry of 0 fails here too, because the file itself starts with "ER", not "Eh".
    if (uint64_t{b.offset} + 16 > f.size() || f[b.offset] != 'E' || f[b.offset + 1] != 'h')
      return fail("a block header is missing or damaged");
    b.lines = f[b.offset + 2] + 1;
    b.flags = f[b.offset + 3];
    b.storedSize = LoadLE32(f.data() + b.offset + 12);
    // No flag marks packing; the size alone tells, which is why WriteTelop never keeps a packed
    // block exactly as long as a raw one.
    b.packed = b.storedSize != info.unpackedSize;
    if (uint64_t{b.offset} + 16 + b.storedSize > f.size()) return fail("a block runs past the end of the file");
    info.blocks.push_back(b);
  }
  return info;
}

}  // namespace zuk::telop
