// ".lag", the engine's own picture format: a big-endian 32-byte header, an
// optional cell record, an optional palette, then the pixel rows, filtered
// one by one (LZSS, packed deltas, running sum) and carried in blocks of at
// most 64 KiB that may be zlib streams and may be XORed with a key text.
//
// The decoder works on bytes in memory and fills the plain picture record;
// every size in the picture is checked before use, so a malformed picture
// fails to decode and is never read or written out of bounds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/picture.h"

namespace zuk {

inline constexpr size_t kLagHeaderSize = 32;
inline constexpr size_t kLagCellRecordSize = 16;
inline constexpr uint32_t kLagBlockSize = 65536;       // unpacked block, at most
inline constexpr uint32_t kLagReadBufferSize = 65600;  // stored block, at most
inline constexpr uint32_t kLagBlockZlibFlag = 0x80000000u;
inline constexpr uint16_t kLagMinVersion = 1;
inline constexpr uint16_t kLagMaxVersion = 272;
inline constexpr size_t kLagKeyMax = 16;

// Row filter bits, undone in the order LZSS, packed deltas, running sum.
inline constexpr uint8_t kLagFilterRunningSum = 0x01;
inline constexpr uint8_t kLagFilterPackedDelta = 0x02;
inline constexpr uint8_t kLagFilterLzss = 0x04;

// Byte positions in the header.
struct LagHeaderLayout {
  static constexpr size_t kVersion = 0;
  static constexpr size_t kMagic = 2;  // "LA"
  static constexpr size_t kWidth = 4;
  static constexpr size_t kHeight = 6;
  static constexpr size_t kRowBytes = 8;
  static constexpr size_t kPixelFlags = 10;  // bit 7 palette, bit 5 mask plane, bits 0-4 depth
  static constexpr size_t kStoreFlags = 11;  // bit 0 keyed blocks, bit 1 cell record
  static constexpr size_t kTotalLength = 16;
  static constexpr size_t kLastBlockLength = 20;
  static constexpr size_t kLastBlockIndex = 24;
  static constexpr size_t kChainFlags = 26;  // bit 0 another picture follows
  static constexpr size_t kExtraLength = 28;
};
static_assert(LagHeaderLayout::kExtraLength + 4 == kLagHeaderSize);

inline constexpr uint8_t kLagPalettePresent = 0x80;
inline constexpr uint8_t kLagMaskPlane = 0x20;
inline constexpr uint8_t kLagDepthBits = 0x1F;
inline constexpr uint8_t kLagKeyed = 0x01;
inline constexpr uint8_t kLagCellRecord = 0x02;
inline constexpr uint8_t kLagAnotherFollows = 0x01;

// The header's fields in host order.
struct LagHeader {
  uint16_t version = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t rowBytes = 0;
  uint8_t pixelFlags = 0;
  uint8_t storeFlags = 0;
  uint32_t totalLength = 0;  // 0: the picture runs to the end of the bytes given
  uint32_t lastBlockLength = 0;
  uint16_t lastBlockIndex = 0;
  uint8_t chainFlags = 0;
  uint32_t extraLength = 0;

  int depth() const { return pixelFlags & kLagDepthBits; }
  bool hasPalette() const { return (pixelFlags & kLagPalettePresent) != 0; }
  // Only 24-bit pictures carry a mask plane; the flag means nothing below.
  bool hasMaskPlane() const { return (pixelFlags & kLagMaskPlane) != 0 && depth() == 24; }
  bool keyed() const { return (storeFlags & kLagKeyed) != 0; }
  bool hasCellRecord() const { return (storeFlags & kLagCellRecord) != 0; }
  bool anotherFollows() const { return (chainFlags & kLagAnotherFollows) != 0; }
  // Palette entries stored after the extra records: 2^depth, at most 256.
  uint32_t paletteCount() const { return hasPalette() ? (depth() >= 8 ? 256u : (1u << depth())) : 0u; }
};

// Reads the 32 header bytes (no checks beyond the length and "LA").
std::optional<LagHeader> ParseLagHeader(std::span<const uint8_t> bytes);
// The header as stored.
std::array<uint8_t, kLagHeaderSize> StoreLagHeader(const LagHeader& header);

// The 16-byte cell record: "v", "i", the cell count (0 means 1), a byte not
// used, two big-endian u32 values, 4 bytes not used.
struct LagCellRecord {
  std::array<uint8_t, kLagCellRecordSize> raw{};

  uint32_t cellCount() const { return raw[2] == 0 ? 1u : raw[2]; }
  uint32_t value1() const;
  uint32_t value2() const;
  static LagCellRecord Make(uint8_t cells, uint32_t value1 = 0, uint32_t value2 = 0);
};

// True when `bytes` start with a header carrying "LA" and the cell-record bit.
bool LagHasCellRecord(std::span<const uint8_t> bytes);
// The same for the picture at `position` of a file; false when the file
// cannot be read there.
bool LagHasCellRecord(const std::string& path, uint64_t position);

struct LagDecodeOptions {
  // 24-bit pictures come out as 32 bits (blue, green, red, 0).
  bool to32Bit = false;
  // Keep a picture's mask plane in Picture::mask; without it the plane is
  // ignored.
  bool wantMask = false;
  // The key text of keyed pictures: at most 16 bytes up to the first NUL.
  std::string_view key;
};

struct LagPicture {
  Picture picture;
  LagHeader header;
  std::optional<LagCellRecord> cell;
  uint32_t paletteCount = 0;  // entries the picture stored, 0 for none
  // Offset of the byte after this picture within the bytes given: the
  // header's total length when it has one, else after the last block read.
  uint64_t endOffset = 0;
  bool lengthGiven = false;
  bool anotherFollows = false;
};

// Decodes the picture that starts at bytes[0]. Fails (nullopt, with the
// reason in *error when given) for a version outside 1-272, no "LA", a depth
// other than 1, 4, 8, 16, 24, a size of 0 or beyond kMaxPicturePixels, row
// bytes too small for the pixels, a bad cell record, a keyed picture without
// a key, a block that leaves the bytes, is larger than its buffer or unpacks
// to more than its share, and any row that is malformed or too short.
// Indexed pictures without a palette get an empty palette.
std::optional<LagPicture> DecodeLagPicture(std::span<const uint8_t> bytes, const LagDecodeOptions& options,
                                           std::string* error = nullptr);

// Undoes the packed-delta form of one row into out (at most `limit` bytes).
// The number of bytes produced, or nullopt when a run head is the last input
// byte, a run's data lie past the input or a run would pass the limit.
std::optional<size_t> UnpackLagDeltas(std::span<const uint8_t> in, uint8_t* out, size_t limit);

// The running sum over a whole row: each byte gets the one before it added.
void ApplyLagRunningSum(uint8_t* row, size_t length);

// The key XOR of one stored block (its own inverse).
void XorLagBlock(std::span<uint8_t> block, uint32_t blockIndex, std::string_view key);

// The key as the decoder uses it: at most 16 bytes, up to the first NUL.
std::string_view LagKeyText(std::string_view key);

// The engine's one picture decoder. It keeps the palette between pictures:
// a grey ramp at first, replaced by each picture that brings its own, and
// given to indexed pictures that carry none.
class TLADGDecode {
 public:
  TLADGDecode();

  // Decodes the picture whose first byte is `bytes[0]`, found at `position`
  // of its file. `length` (0: all of `bytes`) bounds a picture whose header
  // gives no total length. With `flag32` 24-bit pictures come out as 32 bits.
  // On success the results below describe the picture.
  bool DecodeLag(std::span<const uint8_t> bytes, uint64_t position, bool flag32, std::string_view key,
                 bool wantMask, uint64_t length = 0, std::string* error = nullptr);

  // Reads from a file: the picture at `position`, `length` bytes (0: to the
  // end of the file) or the header's total length. False when the file
  // cannot be read or the picture does not decode.
  bool DecodeLagFile(const std::string& path, uint64_t position, bool flag32, std::string_view key, bool wantMask,
                     uint64_t length = 0, std::string* error = nullptr);

  const Picture& picture() const { return picture_; }
  Picture takePicture() { return std::move(picture_); }
  const std::array<PaletteEntry, 256>& palette() const { return palette_; }
  int32_t width() const { return picture_.width; }
  int32_t height() const { return picture_.height; }
  uint64_t endPosition() const { return endPosition_; }
  uint32_t paletteCount() const { return paletteCount_; }
  int bitsPerPixel() const { return bitsPerPixel_; }
  bool maskPresent() const { return maskPresent_; }
  bool lengthGiven() const { return lengthGiven_; }
  bool cellRecordPresent() const { return cell_.has_value(); }
  bool anotherFollows() const { return anotherFollows_; }
  const std::optional<LagCellRecord>& cellRecord() const { return cell_; }

 private:
  std::array<PaletteEntry, 256> palette_{};
  Picture picture_;
  uint64_t endPosition_ = 0;
  uint32_t paletteCount_ = 0;
  int bitsPerPixel_ = 0;
  bool maskPresent_ = false;
  bool lengthGiven_ = false;
  bool anotherFollows_ = false;
  std::optional<LagCellRecord> cell_;
};

// The process-wide decoder, made on first use.
TLADGDecode& GlobalLagDecoder();

}  // namespace zuk
