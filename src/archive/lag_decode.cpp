/*
 * Decodes "LA" pictures from bytes in memory into a pixel buffer with optional palette, mask and
 * cell record. DecodeLagPicture checks the header, then pulls rows through BlockReader, which
 * joins consecutive stored or zlib blocks into one byte stream and removes the key XOR on the way.
 * Each row then passes through up to three filters in fixed order (LZSS, packed deltas, running
 * sum) before its colour planes are interleaved. TLADGDecode wraps this for callers that decode
 * one picture after another, and carries the palette from one to the next.
 */
#include "archive/lag_decode.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "archive/lzss.h"
#include "base/byte_order.h"

namespace zuk {
namespace {

using H = LagHeaderLayout;

// Packed rows: LZSS into the other row buffer, never past its end.
// A stream cut inside a match is left to the row-length check, as the
// format has no end marker to tell it from a short row.
std::optional<size_t> UnpackLzssRow(std::span<const uint8_t> in, uint8_t* out, size_t capacity) {
  LzssDecodeResult r = LzssDecode(in.data(), in.size(), out, capacity);
  if (r.overflow) return std::nullopt;
  return r.produced;
}

// zlib blocks go straight into the block buffer in one inflate call: the
// staged path of RunZlib makes zlib keep its own window and copy every
// piece, which costs a fifth of the decode. Same contract: at most
// `capacity` bytes, bytes after the end of the stream ignored, a stream
// that needs more room or ends early fails.
class BlockInflater {
 public:
  BlockInflater() { ok_ = inflateInit(&zs_) == Z_OK; }
  ~BlockInflater() {
    if (ok_) inflateEnd(&zs_);
  }
  // A copy would share zlib's internal state, and both destructors would then release it.
  BlockInflater(const BlockInflater&) = delete;
  BlockInflater& operator=(const BlockInflater&) = delete;

  std::optional<size_t> Inflate(std::span<const uint8_t> in, uint8_t* out, size_t capacity) {
    // One z_stream serves all blocks of a picture. The reset drops what the previous block left
    // behind, so each block must be a complete zlib stream.
    if (!ok_ || inflateReset(&zs_) != Z_OK) return std::nullopt;
    zs_.next_in = const_cast<Bytef*>(in.data());
    zs_.avail_in = static_cast<uInt>(in.size());
    zs_.next_out = out;
    zs_.avail_out = static_cast<uInt>(capacity);
    if (inflate(&zs_, Z_FINISH) != Z_STREAM_END) return std::nullopt;
    // avail_out now holds the room left over, so the difference is the byte count produced, which
    // may be below the capacity.
    return capacity - zs_.avail_out;
  }

 private:
  z_stream zs_{};
  bool ok_ = false;
};

// Lets each check end with `return fail("...")`: the reason is stored when the caller passed a
// string, and the result is an empty optional. On success the caller's string is left as it was.
struct Failure {
  std::string* error;
  template <typename T = LagPicture>
  std::optional<T> operator()(const char* reason) const {
    if (error) *error = reason;
    return std::nullopt;
  }
};

// The block stream: hands out the unpacked bytes of consecutive blocks.
class BlockReader {
 public:
  BlockReader(std::span<const uint8_t> bytes, size_t start, size_t end, const LagHeader& header,
              std::string_view key)
      : bytes_(bytes), pos_(start), end_(end), header_(header), key_(key) {}

  // Copies n bytes of the row stream; false (with the reason) when they
  // cannot all be had.
  bool Read(uint8_t* dst, size_t n) {
    while (n > 0) {
      // Rows and row heads may straddle blocks, so the copy goes on into the next one. An empty
      // block gives a take of 0 and leads to another refill; this ends because each refill
      // consumes at least the four-byte block word.
      if (cur_ == curEnd_ && !Refill()) return false;
      size_t take = std::min(n, static_cast<size_t>(curEnd_ - cur_));
      std::memcpy(dst, cur_, take);
      cur_ += take;
      dst += take;
      n -= take;
    }
    return true;
  }

  // The offset just behind the last block fetched, not behind the last byte handed out. Unread
  // bytes of that block count as consumed.
  size_t position() const { return pos_; }
  const char* failure() const { return failure_; }

 private:
  bool Fail(const char* reason) {
    failure_ = reason;
    return false;
  }

  // Fetches the next block: a big-endian word with the zlib flag and the stored length, then the
  // data. The checks build on each other: pos_ below end_ and four bytes left must hold before the
  // word is read and before the unsigned subtractions below, which would otherwise wrap.
  bool Refill() {
    if (pos_ >= end_) return Fail("row data past the end of the picture");
    if (end_ - pos_ < 4) return Fail("block word past the end of the picture");
    uint32_t word = LoadBE32(&bytes_[pos_]);
    size_t stored = word & ~kLagBlockZlibFlag;
    bool zlib = (word & kLagBlockZlibFlag) != 0;
    if (stored > (zlib ? kLagReadBufferSize : kLagBlockSize)) return Fail("block larger than its buffer");
    if (stored > end_ - pos_ - 4) return Fail("block past the end of the picture");
    const uint8_t* data = &bytes_[pos_ + 4];
    if (header_.keyed()) {
      if (key_.empty()) return Fail("keyed picture without a key");
      // The input is read-only, so the XOR is undone in a private copy. It comes before inflating
      // because the key was applied to the stored, packed bytes.
      std::memcpy(read_.data(), data, stored);
      XorLagBlock(std::span<uint8_t>(read_.data(), stored), blockIndex_, key_);
      data = read_.data();
    }
    if (zlib) {
      // The block with the header's last index may unpack to lastBlockLength at most, the others
      // to a full block. DecodeLagPicture has already refused a lastBlockLength above
      // kLagBlockSize, so block_ cannot be overrun.
      size_t capacity = blockIndex_ == header_.lastBlockIndex ? header_.lastBlockLength : kLagBlockSize;
      std::optional<size_t> got = inflater_.Inflate(std::span<const uint8_t>(data, stored), block_.data(), capacity);
      if (!got) return Fail("zlib block does not unpack into its share");
      cur_ = block_.data();
      curEnd_ = cur_ + *got;
    } else {
      // A stored block is read in place, from the caller's bytes or from read_, so the input must
      // outlive the reader.
      cur_ = data;
      curEnd_ = data + stored;
    }
    pos_ += stored + 4;
    ++blockIndex_;
    return true;
  }

  std::span<const uint8_t> bytes_;
  size_t pos_;
  size_t end_;
  // Held by reference, as bytes_ and key_ are views: the header, the input and the key text must
  // all stay alive while rows are read.
  const LagHeader& header_;
  std::string_view key_;
  uint32_t blockIndex_ = 0;
  const uint8_t* cur_ = nullptr;
  const uint8_t* curEnd_ = nullptr;
  const char* failure_ = "";
  BlockInflater inflater_;
  std::vector<uint8_t> block_ = std::vector<uint8_t>(kLagBlockSize);
  std::vector<uint8_t> read_ = std::vector<uint8_t>(kLagReadBufferSize);
};

// Reads the low `bits` bits as two's complement by flipping the sign bit and subtracting its
// weight. With 2 bits, 3 becomes (3 ^ 2) - 2 = -1 and 1 becomes (1 ^ 2) - 2 = 1.
inline int SignExtend(unsigned v, int bits) {
  int sign = 1 << (bits - 1);
  return static_cast<int>(v ^ static_cast<unsigned>(sign)) - sign;
}

}  // namespace

// Checks the size and signature and nothing else. Version, depth and dimensions may still be out
// of range; DecodeLagPicture tests them before use.
std::optional<LagHeader> ParseLagHeader(std::span<const uint8_t> b) {
  if (b.size() < kLagHeaderSize || b[H::kMagic] != 'L' || b[H::kMagic + 1] != 'A') return std::nullopt;
  LagHeader h;
  h.version = LoadBE16(&b[H::kVersion]);
  h.width = LoadBE16(&b[H::kWidth]);
  h.height = LoadBE16(&b[H::kHeight]);
  h.rowBytes = LoadBE16(&b[H::kRowBytes]);
  h.pixelFlags = b[H::kPixelFlags];
  h.storeFlags = b[H::kStoreFlags];
  h.totalLength = LoadBE32(&b[H::kTotalLength]);
  h.lastBlockLength = LoadBE32(&b[H::kLastBlockLength]);
  h.lastBlockIndex = LoadBE16(&b[H::kLastBlockIndex]);
  h.chainFlags = b[H::kChainFlags];
  h.extraLength = LoadBE32(&b[H::kExtraLength]);
  return h;
}

// The inverse of ParseLagHeader for the fields it reads. Header bytes that belong to no field come
// out as zero, and values are written unchecked.
std::array<uint8_t, kLagHeaderSize> StoreLagHeader(const LagHeader& h) {
  std::array<uint8_t, kLagHeaderSize> b{};
  StoreBE16(&b[H::kVersion], h.version);
  b[H::kMagic] = 'L';
  b[H::kMagic + 1] = 'A';
  StoreBE16(&b[H::kWidth], h.width);
  StoreBE16(&b[H::kHeight], h.height);
  StoreBE16(&b[H::kRowBytes], h.rowBytes);
  b[H::kPixelFlags] = h.pixelFlags;
  b[H::kStoreFlags] = h.storeFlags;
  StoreBE32(&b[H::kTotalLength], h.totalLength);
  StoreBE32(&b[H::kLastBlockLength], h.lastBlockLength);
  StoreBE16(&b[H::kLastBlockIndex], h.lastBlockIndex);
  b[H::kChainFlags] = h.chainFlags;
  StoreBE32(&b[H::kExtraLength], h.extraLength);
  return b;
}

uint32_t LagCellRecord::value1() const { return LoadBE32(&raw[4]); }
uint32_t LagCellRecord::value2() const { return LoadBE32(&raw[8]); }

LagCellRecord LagCellRecord::Make(uint8_t cells, uint32_t value1, uint32_t value2) {
  LagCellRecord r;
  r.raw[0] = 'v';
  r.raw[1] = 'i';
  r.raw[2] = cells;
  StoreBE32(&r.raw[4], value1);
  StoreBE32(&r.raw[8], value2);
  return r;
}

// Answers from the header flag alone, without looking at the record, so a true result does not
// promise that DecodeLagPicture will accept it.
bool LagHasCellRecord(std::span<const uint8_t> bytes) {
  std::optional<LagHeader> h = ParseLagHeader(bytes);
  return h && h->hasCellRecord();
}

// Cuts the key to kLagKeyMax first and then at the first NUL, so a key starting with NUL becomes
// empty and counts as no key. The result is a view into the argument.
std::string_view LagKeyText(std::string_view key) {
  key = key.substr(0, std::min(key.size(), kLagKeyMax));
  size_t nul = key.find('\0');
  return nul == std::string_view::npos ? key : key.substr(0, nul);
}

// XORs each byte with its index plus key position and with the key character there; a second pass
// restores the data. The start position depends on the block: for block 7 and a 5-character key,
// byte 0 uses key[2], and byte 3 has wrapped round to key[0]. The early return also avoids a
// modulo by zero.
void XorLagBlock(std::span<uint8_t> block, uint32_t blockIndex, std::string_view key) {
  const size_t k0 = key.size();
  if (k0 == 0) return;
  size_t k = blockIndex % k0;
  for (size_t i = 0; i < block.size(); ++i) {
    block[i] ^= static_cast<uint8_t>(((i + k) & 0xFF) ^ static_cast<uint8_t>(key[k]));
    if (++k == k0) k = 0;
  }
}

// Turns differences into values in place, modulo 256: 5, 255, 2 becomes 5, 4, 6.
void ApplyLagRunningSum(uint8_t* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // A prefix sum of 16 bytes in four shifted adds, then the carry of the
  // previous 16 broadcast into every byte.
  __m128i carry = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Each step doubles the span already summed. On the first four bytes 1, 2, 3, 4, this add
    // gives 1, 3, 5, 7 and the next one 1, 3, 6, 10.
    x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
    x = _mm_add_epi8(x, carry);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), x);
    // Doubles byte 15 into the top word, then spreads that word over the upper half and finally
    // over the whole register.
    carry = _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_unpackhi_epi8(x, x), 0xFF), 0xFF);
  }
#endif
  // Continues from the last byte the vector loop wrote, or from 0 when it did not run.
  uint8_t prev = i > 0 ? p[i - 1] : 0;
  for (; i < n; ++i) {
    prev = static_cast<uint8_t>(prev + p[i]);
    p[i] = prev;
  }
}

// Expands runs of small signed differences. The head's top two bits pick the width (2, 4, 6 or 8
// bits) and the low six hold the count less one: 0x45 means six 4-bit values in three bytes.
// Negative values are stored modulo 256, as the running sum expects. A run that would cross
// `limit` fails, while input left over once `limit` is reached is ignored.
std::optional<size_t> UnpackLagDeltas(std::span<const uint8_t> in, uint8_t* out, size_t limit) {
  size_t i = 0;
  size_t o = 0;
  const size_t n = in.size();
  while (i < n && o < limit) {
    uint8_t head = in[i++];
    if (i == n) return std::nullopt;  // a head with nothing after it
    size_t count = (head & 63u) + 1;
    if (count > limit - o) return std::nullopt;
    const uint8_t* d = &in[i];
    size_t used;
    switch (head >> 6) {
      case 0:
        used = (count + 3) / 4;
        if (used > n - i) return std::nullopt;
        for (size_t k = 0; k < count; ++k)
          out[o + k] = static_cast<uint8_t>(SignExtend((d[k / 4] >> (6 - 2 * (k % 4))) & 3u, 2));
        break;
      case 1:
        used = (count + 1) / 2;
        if (used > n - i) return std::nullopt;
        for (size_t k = 0; k < count; ++k)
          out[o + k] = static_cast<uint8_t>(SignExtend((k % 2 ? d[k / 2] : d[k / 2] >> 4) & 15u, 4));
        break;
      case 2:
        used = (6 * count + 7) / 8;
        if (used > n - i) return std::nullopt;
        for (size_t k = 0; k < count; ++k) {
          size_t bit = 6 * k;
          size_t b = bit / 8;
          // Six-bit values can straddle two bytes. Value 1 starts at bit 6, so the shift is 4 and
          // it takes two bits of d[0] and four of d[1]. The zero used past the last byte is
          // shifted out and never reaches a value.
          unsigned word = (unsigned{d[b]} << 8) | (b + 1 < used ? d[b + 1] : 0u);
          out[o + k] = static_cast<uint8_t>(SignExtend((word >> (10 - bit % 8)) & 63u, 6));
        }
        break;
      default:
        used = count;
        if (used > n - i) return std::nullopt;
        std::memcpy(out + o, d, count);
        break;
    }
    i += used;
    o += count;
  }
  return o;
}

std::optional<LagPicture> DecodeLagPicture(std::span<const uint8_t> bytes, const LagDecodeOptions& options,
                                           std::string* error) {
  Failure fail{error};
  if (bytes.size() < kLagHeaderSize) return fail("shorter than a picture header");
  std::optional<LagHeader> parsed = ParseLagHeader(bytes);
  if (!parsed) return fail("no \"LA\" signature");
  LagPicture out;
  const LagHeader& h = out.header = *parsed;
  if (h.version < kLagMinVersion || h.version > kLagMaxVersion) return fail("unknown picture version");
  const int depth = h.depth();
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24) return fail("unknown depth");
  const uint32_t w = h.width;
  if (w == 0 || h.height == 0 || uint64_t{w} * h.height > kMaxPicturePixels) return fail("bad picture size");
  if (h.lastBlockLength > kLagBlockSize) return fail("last block longer than a block");

  // Row sizes. Every stored and unpacked row lives in a buffer of twice the
  // row bytes; the header must leave room there for what the pixels need.
  const size_t rowBuffer = size_t{2} * h.rowBytes;
  const bool keepMask = options.wantMask && h.hasMaskPlane();
  size_t need;      // bytes a decoded row must at least have
  size_t rowPlane;  // the whole stored row, mask plane included
  if (depth <= 8) {
    need = PictureStride(static_cast<int32_t>(w), depth);
    if (h.rowBytes < need) return fail("row bytes too small for the width");
    rowPlane = h.rowBytes;
  } else if (depth == 16) {
    need = rowPlane = 2 * size_t{w};
  } else {
    // `need` leaves out a mask plane the caller does not want, while rowPlane still counts it. At
    // width 10 with a mask plane, rowPlane is 40 but a row of 30 bytes is enough when no mask is
    // kept.
    need = 3 * size_t{w} + (keepMask ? w : 0);
    rowPlane = 3 * size_t{w} + (h.hasMaskPlane() ? w : 0);
  }
  if (need > rowBuffer) return fail("row limit exceeds the row buffer");
  const size_t deltaLimit = std::min(rowPlane, rowBuffer);

  // Extent of the picture within the bytes given.
  const size_t available = bytes.size();
  out.lengthGiven = h.totalLength != 0;
  // A stated length beyond the bytes given is cut to what is there; decoding then succeeds if all
  // rows are found before that point.
  const size_t end = out.lengthGiven ? std::min<size_t>(h.totalLength, available) : available;
  const uint32_t paletteCount = h.paletteCount();
  // Computed in 64 bits so that a huge extraLength cannot wrap. The check that follows is what
  // allows the cell record and palette to be read below without further bounds tests.
  const uint64_t streamStart = kLagHeaderSize + uint64_t{h.extraLength} + 3ull * paletteCount;
  if (streamStart > end) return fail("extra records or palette past the end");
  if (h.hasCellRecord()) {
    if (h.extraLength < kLagCellRecordSize) return fail("cell record longer than the extra records");
    LagCellRecord cell;
    std::memcpy(cell.raw.data(), &bytes[kLagHeaderSize], kLagCellRecordSize);
    if (cell.raw[0] != 'v' || cell.raw[1] != 'i') return fail("cell record without \"vi\"");
    out.cell = cell;
  }
  std::string_view key = LagKeyText(options.key);
  if (h.keyed() && key.empty()) return fail("keyed picture without a key");

  const int outBits = depth == 24 && options.to32Bit ? 32 : depth;
  std::optional<Picture> made = MakePicture(static_cast<int32_t>(w), h.height, outBits);
  if (!made) return fail("bad picture size");
  Picture& pic = out.picture = std::move(*made);
  out.paletteCount = paletteCount;
  const size_t paletteAt = kLagHeaderSize + h.extraLength;
  if (depth <= 8) {
    // Left empty so that the caller can tell there was no palette; TLADGDecode fills in the one it
    // remembers.
    if (paletteCount == 0) {
      pic.palette.clear();
    } else {
      for (uint32_t i = 0; i < pic.palette.size(); ++i) {
        const uint8_t* e = &bytes[paletteAt + 3 * i];
        pic.palette[i] = PaletteEntry{e[0], e[1], e[2]};
      }
    }
  }
  if (keepMask) pic.mask.assign(size_t{w} * h.height, 0);

  BlockReader reader(bytes, static_cast<size_t>(streamStart), end, h, key);
  std::vector<uint8_t> bufA(rowBuffer + 16), bufB(rowBuffer + 16);
  for (uint32_t y = 0; y < h.height; ++y) {
    uint8_t head[4];
    if (!reader.Read(head, 4)) return fail(reader.failure());
    // The row head is a 24-bit big-endian length and a filter byte: 00 01 2C means 300 stored
    // bytes.
    size_t length = (size_t{head[0]} << 16) | (size_t{head[1]} << 8) | head[2];
    const uint8_t filter = head[3];
    if (length > rowBuffer) return fail("row longer than the row buffer");
    if (!reader.Read(bufA.data(), length)) return fail(reader.failure());
    uint8_t* cur = bufA.data();
    uint8_t* other = bufB.data();
    // Each unpacking step writes to the other buffer, since it cannot run in place, and the swap
    // makes its output the input of the next. `length` must follow along, as the later steps and
    // the final length check depend on it.
    if (filter & kLagFilterLzss) {
      std::optional<size_t> got = UnpackLzssRow(std::span<const uint8_t>(cur, length), other, rowBuffer);
      if (!got) return fail("LZSS row unpacks past the row buffer");
      length = *got;
      std::swap(cur, other);
    }
    if (filter & kLagFilterPackedDelta) {
      std::optional<size_t> got = UnpackLagDeltas(std::span<const uint8_t>(cur, length), other, deltaLimit);
      if (!got) return fail("malformed packed-delta row");
      length = *got;
      std::swap(cur, other);
    }
    // The sum runs over the whole row, mask plane included; its prefix does
    // not depend on what follows, so the colour planes are right whether or
    // not the mask plane is kept.
    if (filter & kLagFilterRunningSum) ApplyLagRunningSum(cur, length);
    // Without this check a short row would let the copies below pick up bytes left in the buffer
    // by earlier rows.
    if (length < need) return fail("row shorter than the pixels need");

    uint8_t* dst = pic.row(static_cast<int32_t>(y));
    if (depth <= 8) {
      std::memcpy(dst, cur, pic.stride);
    } else if (depth == 16) {
      // The plane of high bytes comes first, then the low bytes. High 0x7C and low 0x1F are stored
      // as 1F 7C, the little-endian form of 0x7C1F.
      const uint8_t* hi = cur;
      const uint8_t* lo = cur + w;
      for (uint32_t x = 0; x < w; ++x) {
        dst[2 * x] = lo[x];
        dst[2 * x + 1] = hi[x];
      }
    } else {
      const uint8_t* r = cur;
      const uint8_t* g = cur + w;
      const uint8_t* b = cur + 2 * size_t{w};
      if (outBits == 32) {
        for (uint32_t x = 0; x < w; ++x) {
          uint32_t v = (uint32_t{r[x]} << 16) | (uint32_t{g[x]} << 8) | b[x];
          std::memcpy(dst + 4 * x, &v, 4);  // little-endian: blue, green, red, 0
        }
      } else {
        for (uint32_t x = 0; x < w; ++x) {
          dst[3 * x] = b[x];
          dst[3 * x + 1] = g[x];
          dst[3 * x + 2] = r[x];
        }
      }
      if (keepMask) std::memcpy(pic.mask.data() + size_t{y} * w, cur + 3 * size_t{w}, w);
    }
  }
  out.endOffset = out.lengthGiven ? h.totalLength : reader.position();
  out.anotherFollows = h.anotherFollows();
  return out;
}

// Starts with a grey ramp, which serves pictures without a palette until one that has a palette is
// decoded.
TLADGDecode::TLADGDecode() {
  for (int i = 0; i < 256; ++i) {
    uint8_t v = static_cast<uint8_t>(i);
    palette_[i] = PaletteEntry{v, v, v};
  }
}

// `bytes` must begin at the picture itself; `position` is merely added to the end offset. A
// `length` of 0 means all bytes given. On failure the members keep the state of the previous
// picture.
bool TLADGDecode::DecodeLag(std::span<const uint8_t> bytes, uint64_t position, bool flag32, std::string_view key,
                            bool wantMask, uint64_t length, std::string* error) {
  if (length != 0 && length < bytes.size()) bytes = bytes.first(static_cast<size_t>(length));
  LagDecodeOptions options{flag32, wantMask, key};
  std::optional<LagPicture> got = DecodeLagPicture(bytes, options, error);
  if (!got) return false;
  picture_ = std::move(got->picture);
  if (got->paletteCount > 0) {
    // Overwrites as many entries as the picture brings. The rest keep their earlier colours, and
    // later pictures without a palette will use the mixture.
    for (uint32_t i = 0; i < got->paletteCount && i < 256; ++i) {
      const uint8_t* e = &bytes[kLagHeaderSize + got->header.extraLength + 3 * i];
      palette_[i] = PaletteEntry{e[0], e[1], e[2]};
    }
  }
  if (picture_.bitsPerPixel <= 8 && got->paletteCount == 0)
    picture_.palette.assign(palette_.begin(), palette_.begin() + (size_t{1} << picture_.bitsPerPixel));
  endPosition_ = position + got->endOffset;
  paletteCount_ = got->paletteCount;
  // A picture expanded to 32 bits leaves the previously recorded depth in place.
  if (picture_.bitsPerPixel != 32) bitsPerPixel_ = picture_.bitsPerPixel;
  // Taken from the header, so it is also true when the caller did not ask for the mask and none
  // was kept.
  maskPresent_ = got->header.hasMaskPlane();
  lengthGiven_ = got->lengthGiven;
  anotherFollows_ = got->anotherFollows;
  cell_ = got->cell;
  return true;
}

// One instance for the whole program: a decode replaces the picture of the previous caller, and
// the remembered palette passes between callers too.
TLADGDecode& GlobalLagDecoder() {
  static TLADGDecode decoder;
  return decoder;
}

}  // namespace zuk
