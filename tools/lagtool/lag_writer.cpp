/*
 * Turns a Picture into the bytes of a LAG file. WriteLag splits each row into byte planes, runs
 * the chosen filters over it, and joins the results, each with a small row header, into one
 * stream. That stream is then cut into blocks, which are optionally compressed and XORed with the
 * key. The file header is filled in along the way and stored last, because it describes the final
 * block and the total length. WriteLagChain repeats this for several pictures and joins the
 * results.
 */
#include "lagtool/lag_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "archive/lzss.h"
#include "base/byte_order.h"

namespace zuk::lagtool {
namespace {

std::optional<std::vector<uint8_t>> Fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return std::nullopt;
}

// Picks the narrowest signed width that holds the byte: class 0 is 2 bits, 1 is 4, 2 is 6 and 3 is
// the whole byte. For example, 0xFE is -2 and gets class 0, while 2 needs class 1.
int DeltaClass(uint8_t byte) {
  int v = static_cast<int8_t>(byte);
  if (v >= -2 && v <= 1) return 0;
  if (v >= -8 && v <= 7) return 1;
  if (v >= -32 && v <= 31) return 2;
  return 3;
}

// The stored planes of row y, as the decoder expects them after filtering.
std::vector<uint8_t> RowPlanes(const Picture& pic, int32_t y, size_t rowBytes, bool mask) {
  const uint8_t* src = pic.row(y);
  const size_t w = static_cast<size_t>(pic.width);
  std::vector<uint8_t> row;
  switch (pic.bitsPerPixel) {
    case 1:
    case 4:
    case 8:
      row.assign(rowBytes, 0);
      std::memcpy(row.data(), src, pic.stride);
      break;
    case 16:
      row.resize(2 * w);
      // All high bytes come first, then all low bytes, so that similar bytes lie next to each
      // other for the filters.
      for (size_t x = 0; x < w; ++x) {
        row[x] = src[2 * x + 1];
        row[w + x] = src[2 * x];
      }
      break;
    default: {
      const size_t step = pic.bitsPerPixel == 32 ? 4 : 3;
      row.resize(3 * w + (mask ? w : 0));
      // Pixels hold blue, green, red, but the planes go red, green, blue. With w = 2, the first
      // pixel's red lands at 0, its green at 2 and its blue at 4.
      for (size_t x = 0; x < w; ++x) {
        row[x] = src[step * x + 2];
        row[w + x] = src[step * x + 1];
        row[2 * w + x] = src[step * x];
      }
      if (mask) std::memcpy(row.data() + 3 * w, pic.mask.data() + static_cast<size_t>(y) * w, w);
      break;
    }
  }
  return row;
}

}  // namespace

std::vector<uint8_t> PackLagDeltas(std::span<const uint8_t> row) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < row.size()) {
    // The first byte sets the class of the run, and the run goes on while later bytes fit that
    // width, so a narrower byte inside it is stored at the wider size. The limit of 64 comes from
    // the control byte, which has six bits for n - 1: class 1 with three values gives 0x42.
    int cls = DeltaClass(row[i]);
    size_t n = 1;
    while (n < 64 && i + n < row.size() && DeltaClass(row[i + n]) <= cls) ++n;
    out.push_back(static_cast<uint8_t>((cls << 6) | (n - 1)));
    const uint8_t* v = &row[i];
    switch (cls) {
      case 0:
        // Four values go in a byte, the first in the top bits; 1 and -1 alone give 0x70. Places
        // left over in the last byte stay 0.
        for (size_t k = 0; k < n; k += 4) {
          uint8_t b = 0;
          for (size_t j = 0; j < 4 && k + j < n; ++j) b |= static_cast<uint8_t>((v[k + j] & 3) << (6 - 2 * j));
          out.push_back(b);
        }
        break;
      case 1:
        for (size_t k = 0; k < n; k += 2)
          out.push_back(static_cast<uint8_t>(((v[k] & 15) << 4) | (k + 1 < n ? (v[k + 1] & 15) : 0)));
        break;
      case 2: {
        uint32_t acc = 0;
        int bits = 0;
        // Six-bit values are joined from the top bit down and leave as whole bytes. Three values
        // make 18 bits: two full bytes, then a third with the last 2 bits at its top. Old bits
        // shifted out of acc have already been written.
        for (size_t k = 0; k < n; ++k) {
          acc = (acc << 6) | (v[k] & 63u);
          bits += 6;
          while (bits >= 8) {
            out.push_back(static_cast<uint8_t>(acc >> (bits - 8)));
            bits -= 8;
          }
        }
        if (bits > 0) out.push_back(static_cast<uint8_t>(acc << (8 - bits)));
        break;
      }
      default:
        out.insert(out.end(), v, v + n);
        break;
    }
    i += n;
  }
  return out;
}

std::vector<uint8_t> PackLzssRow(std::span<const uint8_t> row) { return LzssEncode(row); }

std::optional<std::vector<uint8_t>> WriteLag(const Picture& pic, const LagWriteOptions& o, std::string* error) {
  const int bits = pic.bitsPerPixel;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Fail(error, "unsupported depth");
  if (pic.width <= 0 || pic.height <= 0 || pic.width > 65535 || pic.height > 65535)
    return Fail(error, "size does not fit the header");
  if (o.rowFilters.empty() || o.blockSize == 0 || o.blockSize > kLagBlockSize) return Fail(error, "bad options");
  const int depth = bits == 32 ? 24 : bits;
  const size_t w = static_cast<size_t>(pic.width);
  const bool mask = depth == 24 && o.maskPlane && pic.hasMask();
  size_t natural = depth <= 8 ? pic.stride : (depth == 16 ? 2 * w : 3 * w);
  // The default rounds up to a multiple of 4: five pixels at 24 bits need 15 bytes and get 16.
  size_t rowBytes = o.rowBytes ? o.rowBytes : (natural + 3) / 4 * 4;
  if (rowBytes > 65535) return Fail(error, "rows too long for the header");
  // A row with its mask plane may use up to twice rowBytes, the same limit the filtered row is
  // held to below.
  if (2 * rowBytes < natural + (mask ? w : 0)) return Fail(error, "row bytes too small");

  // The row stream.
  std::vector<uint8_t> stream;
  for (int32_t y = 0; y < pic.height; ++y) {
    std::vector<uint8_t> row = RowPlanes(pic, y, rowBytes, mask);
    // The filter list repeats down the picture, and bits above the lowest three are dropped.
    uint8_t filter = o.rowFilters[static_cast<size_t>(y) % o.rowFilters.size()] & 7;
    // Each filter works on the output of the one before, so a reader must undo them in the reverse
    // order. The differences are taken from the end backwards, so that row[i - 1] is still the
    // original value: 10, 12, 15 becomes 10, 2, 3.
    if (filter & kLagFilterRunningSum)
      for (size_t i = row.size(); i-- > 1;) row[i] = static_cast<uint8_t>(row[i] - row[i - 1]);
    if (filter & kLagFilterPackedDelta) row = PackLagDeltas(row);
    if (filter & kLagFilterLzss) row = PackLzssRow(row);
    // Packing can lengthen a row, so the limit is tested on the final form.
    if (row.size() > 2 * rowBytes) return Fail(error, "a filtered row outgrows the row buffer");
    // Row header: the stored length as three big-endian bytes, then the filter bits. A length of
    // 300 gives 00 01 2C.
    stream.push_back(static_cast<uint8_t>(row.size() >> 16));
    stream.push_back(static_cast<uint8_t>(row.size() >> 8));
    stream.push_back(static_cast<uint8_t>(row.size()));
    stream.push_back(filter);
    stream.insert(stream.end(), row.begin(), row.end());
  }

  LagHeader h;
  h.version = o.version;
  h.width = static_cast<uint16_t>(pic.width);
  h.height = static_cast<uint16_t>(pic.height);
  h.rowBytes = static_cast<uint16_t>(rowBytes);
  const bool palette = depth <= 8 && o.palette;
  h.pixelFlags = static_cast<uint8_t>(depth | (palette ? kLagPalettePresent : 0) | (mask ? kLagMaskPlane : 0));
  std::string_view key = LagKeyText(o.key);
  h.storeFlags = static_cast<uint8_t>((key.empty() ? 0 : kLagKeyed) | (o.cell ? kLagCellRecord : 0));
  h.extraLength = o.cell ? static_cast<uint32_t>(kLagCellRecordSize) : 0;
  h.chainFlags = o.anotherFollows ? kLagAnotherFollows : 0;

  // Keeps room for the header, which is copied in at the end once the block fields and the total
  // are known.
  std::vector<uint8_t> out(kLagHeaderSize);
  if (o.cell) out.insert(out.end(), o.cell->raw.begin(), o.cell->raw.end());
  if (palette) {
    // A palette shorter than the depth calls for is filled up with default entries, so the stored
    // table has its full size.
    for (uint32_t i = 0; i < h.paletteCount(); ++i) {
      PaletteEntry e = i < pic.palette.size() ? pic.palette[i] : PaletteEntry{};
      out.insert(out.end(), {e.red, e.green, e.blue});
    }
  }
  uint32_t index = 0;
  // Blocks are cut by size alone, so a row and even its header may run across two blocks.
  for (size_t at = 0; at < stream.size(); at += o.blockSize, ++index) {
    size_t n = std::min<size_t>(o.blockSize, stream.size() - at);
    bool zlib = o.blocks == LagBlockForm::kZlib || (o.blocks == LagBlockForm::kAlternate && index % 2 == 0);
    std::vector<uint8_t> stored(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                stream.begin() + static_cast<std::ptrdiff_t>(at + n));
    if (zlib) {
      uLongf packedLength = compressBound(static_cast<uLong>(n));
      std::vector<uint8_t> packed(packedLength);
      if (compress2(packed.data(), &packedLength, stored.data(), static_cast<uLong>(n), Z_DEFAULT_COMPRESSION) != Z_OK)
        return Fail(error, "zlib failed");
      packed.resize(packedLength);
      stored = std::move(packed);
    }
    // The XOR covers the bytes as stored, after compression, and leaves the length word readable.
    // A reader must undo it before inflating.
    XorLagBlock(stored, index, key);
    uint8_t word[4];
    StoreBE32(word, static_cast<uint32_t>(stored.size()) | (zlib ? kLagBlockZlibFlag : 0));
    out.insert(out.end(), word, word + 4);
    out.insert(out.end(), stored.begin(), stored.end());
    // Overwritten on each pass, so the last block's values remain. The length is the unpacked one,
    // unlike the length word above.
    h.lastBlockLength = static_cast<uint32_t>(n);
    h.lastBlockIndex = static_cast<uint16_t>(index);
  }
  // After the loop, index is the number of blocks; 65536 is allowed because the last index, 65535,
  // still fits 16 bits.
  if (index > 65536) return Fail(error, "too many blocks");
  if (o.totalLength) h.totalLength = static_cast<uint32_t>(out.size());
  std::array<uint8_t, kLagHeaderSize> head = StoreLagHeader(h);
  std::copy(head.begin(), head.end(), out.begin());
  return out;
}

// The options are a copy, so the flags can be changed for each picture; the key, cell and filters
// apply to every one. An empty list gives an empty result, and one failing picture discards the
// whole chain.
std::optional<std::vector<uint8_t>> WriteLagChain(const std::vector<Picture>& pictures, LagWriteOptions options,
                                                  std::string* error) {
  std::vector<uint8_t> out;
  options.totalLength = true;
  for (size_t i = 0; i < pictures.size(); ++i) {
    options.anotherFollows = i + 1 < pictures.size();
    std::optional<std::vector<uint8_t>> one = WriteLag(pictures[i], options, error);
    if (!one) return std::nullopt;
    out.insert(out.end(), one->begin(), one->end());
  }
  return out;
}

}  // namespace zuk::lagtool
