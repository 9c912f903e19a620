// Telop strip files (".tsf"): one long picture (credits, captions) stored in
// blocks of a fixed number of lines, each raw or LZSS-packed, so that the
// player decodes only the part it is about to show and can jump to any
// block. All integers are little-endian.
//
// Header (64 bytes): "ERTf", two bytes that must be 0, byte 8 = log2 of the
// block length L in lines (low five bits), byte 9 = flags (bit 0 horizontal:
// a block is L columns of the strip's full height; bit 1 reverse), byte 10 a
// pixel format code (always read as 32 bits), bytes 12-15 kept, then u32
// width, height, block count N, unpacked block size and largest packed
// block size at 16, 20, 24, 28, 32. The index follows at 64: N entries of 8
// bytes, a u32 block offset from the file's start and 4 unread bytes. A
// block: "Eh", lines - 1, block flags (bit 0 handed to the caller), 8 unread
// bytes, u32 stored size S; then S bytes, the pixels themselves when S is
// the unpacked size, else an LZSS stream that unpacks to it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "archive/zuk_file.h"

namespace zuk {

inline constexpr size_t kTelopHeaderSize = 64;
inline constexpr size_t kTelopIndexEntrySize = 8;
inline constexpr size_t kTelopBlockHeaderSize = 16;
inline constexpr uint32_t kTelopMaxCrossExtent = 16384;
inline constexpr int32_t kTelopMaxBlockLength = 256;

// The reader's results; 0 and above are a block's status bits.
inline constexpr int32_t kTelopShortBlock = 1;      // fewer lines than L
inline constexpr int32_t kTelopBlockFlag = 2;       // bit 0 of the block flags
inline constexpr int32_t kTelopReadFailed = -1;     // the stream failed or ended early
inline constexpr int32_t kTelopBadMagic = -10;      // not "Eh" (or not "ERTf")
inline constexpr int32_t kTelopBadByte4 = -11;
inline constexpr int32_t kTelopBadByte5 = -12;
inline constexpr int32_t kTelopBadHeader = -13;     // sizes the reader refuses
inline constexpr int32_t kTelopNoMemory = -14;
inline constexpr int32_t kTelopStoredTooLarge = -20;
inline constexpr int32_t kTelopPackedTooLarge = -21;
inline constexpr int32_t kTelopUnpackFailed = -24;
inline constexpr int32_t kTelopNoSuchBlock = -11000;
inline constexpr int32_t kTelopSeekFailed = -11001;

// What the reader reads through: the data-file stream in the engine, a
// counting stream in tests.
class TelopStream {
 public:
  virtual ~TelopStream() = default;
  // Bytes read, fewer at the end; -1 when the stream fails.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  // Origin 0 start, 1 current, 2 end; the new position, -1 on failure.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t Size() = 0;
};

// A telop strip in the game data.
class ZUKFileTelopStream final : public TelopStream {
 public:
  // Throws EFOpenError when the file cannot be opened.
  ZUKFileTelopStream(ZUKFile& files, std::string_view name, PackFileRef ref) : stream_(files, name, ref) {}
  int32_t Read(void* buffer, int32_t count) override { return stream_.Read(buffer, count); }
  int64_t Seek(int64_t offset, int origin) override { return stream_.Seek(offset, origin); }
  int64_t Size() override { return stream_.Size(); }

 private:
  ZUKFileStream stream_;
};

struct TelopReader {
  int32_t blockLength = 0;  // L
  uint8_t flags = 0;
  uint8_t pixelFormat = 0;
  uint8_t kept[4] = {};
  uint32_t width = 0, height = 0, blockCount = 0, unpackedSize = 0, largestPacked = 0;
  int32_t log2Length = 0;
  int32_t lastBlock = -1;  // N - 1
  int32_t bitsPerPixel = 32;
  TelopStream* stream = nullptr;  // not owned
  int64_t fileStart = 0;  // where the file begins in the stream
  int64_t position = 0;   // relative to fileStart, after every read
};

inline bool TelopHorizontal(uint8_t flags) { return (flags & 1) != 0; }
inline bool TelopReverse(uint8_t flags) { return (flags & 2) != 0; }

// Every code decodes to 32 bits per pixel.
inline int32_t TelopBitsPerPixel(uint8_t) { return 32; }

// 0 when the header can be played from a file of `fileSize` bytes, else
// the refusal: the magic -10, byte 4 or 5 not 0 -11 or -12; -13 unless
// L <= 256, the extent across the strip is 1 to 16384, the unpacked size is
// L x that extent x 4, N >= 1, the index fits the file and the largest
// packed size is at most the unpacked size.
int32_t CheckTelopHeader(std::span<const uint8_t, kTelopHeaderSize> header, int64_t fileSize);

// Fills the reader's fields from a header CheckTelopHeader accepted; the
// stream and the positions stay.
void ReadTelopHeader(TelopReader& reader, std::span<const uint8_t, kTelopHeaderSize> header);

// Reads the N x 8 bytes of the index into `index`, or moves past them
// without one. False when the stream fails or ends.
bool ReadTelopIndex(TelopReader& reader, uint8_t* index);

// Reads the block at the stream's position into `output` (the unpacked
// block size); `packed` holds the largest packed size. The status bits or
// an error code; `lines` (when given) receives the block's line count.
// After an error the stream stands wherever the failing read left it.
int32_t ReadTelopBlock(TelopReader& reader, uint8_t* output, uint8_t* packed, int32_t* lines);

// Block `i` through the index (N x 8 bytes). After an error the reader and
// the stream stand where they stood.
int32_t ReadTelopBlockAt(TelopReader& reader, int64_t i, const uint8_t* index, uint8_t* output, uint8_t* packed,
                         int32_t* lines);

}  // namespace zuk
