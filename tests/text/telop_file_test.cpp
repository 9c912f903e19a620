// The telop strip reader on files the writer makes (and then damages): the
// header's refusals, every block form and status bit, the error codes, and
// where the reader stands after each.
#include <gtest/gtest.h>

#include <span>

#include "text/telop_fixture.h"

namespace zuk::text::testing {
namespace {

using telop::BlockForm;

// Owns one strip file with a reader already standing at its first block, plus buffers sized from
// the file's own header. The constructor expects a valid header and a readable index, so a test
// that damages a file may only break what comes after those checks. The reader keeps a pointer to
// this object's stream member, so a copied or moved Opened would still read through the old one.
struct Opened {
  MemoryTelopStream stream;
  TelopReader reader;
  std::vector<uint8_t> index, output, packed;
  explicit Opened(std::vector<uint8_t> file) : stream(std::move(file)) {
    reader.stream = &stream;
    uint8_t header[kTelopHeaderSize];
    EXPECT_EQ(stream.Read(header, sizeof header), 64);
    EXPECT_EQ(CheckTelopHeader(std::span<const uint8_t, 64>(header, 64), stream.Size()), 0);
    ReadTelopHeader(reader, std::span<const uint8_t, 64>(header, 64));
    // Positions count from the start of the file, so 64 is the first byte after the header.
    // ReadTelopIndex then moves on by 8 bytes a block, which leaves the reader at block 0.
    reader.position = 64;
    index.resize(reader.blockCount * kTelopIndexEntrySize);
    EXPECT_TRUE(ReadTelopIndex(reader, index.data()));
    // The 0xEE fill makes unwritten output visible: a pixel the reader skips reads 0xEEEEEEEE, so
    // the white rows of a short block have to come from the reader itself.
    output.assign(reader.unpackedSize, 0xEE);
    packed.resize(reader.largestPacked);
  }
  // Reads whichever block the reader stands at and overwrites the output, so look at the pixels
  // before reading again.
  int32_t Next(int32_t* lines = nullptr) { return ReadTelopBlock(reader, output.data(), packed.data(), lines); }
  int32_t At(int64_t i, int32_t* lines = nullptr) {
    return ReadTelopBlockAt(reader, i, index.data(), output.data(), packed.data(), lines);
  }
  uint32_t Pixel(size_t i) const { return LoadLE32(output.data() + i * 4); }
};

// The stored size is the little-endian word at byte 12 of a block's 16-byte header.
uint32_t StoredSize(const std::vector<uint8_t>& f, uint32_t block) {
  return LoadLE32(f.data() + telop::TelopBlockOffset(f, block) + 12);
}

TEST(TelopFile, BlocksComeOutAsTheirStripLinesWithTheirStatusBits) {
  struct Case {
    const char* what;
    uint32_t lines;
    BlockForm form;
    uint8_t blockFlags;
    uint32_t block;
    int32_t status, lineCount;
    bool packed;
  };
  // 8 pixels across, L = 4.
  const Case cases[] = {
      {"raw block though LZSS would shrink it", 8, BlockForm::kRaw, 0, 1, 0, 4, false},
      {"packed block", 8, BlockForm::kSmallest, 0, 1, 0, 4, true},
      {"short last block", 10, BlockForm::kSmallest, 0, 2, kTelopShortBlock, 2, true},
      {"block flag", 8, BlockForm::kRaw, 1, 0, kTelopBlockFlag, 4, false},
      {"short block with the flag", 9, BlockForm::kRaw, 3, 2, kTelopShortBlock | kTelopBlockFlag, 1, false},
  };
  for (const Case& c : cases) {
    telop::TelopStrip strip = LineStrip(c.lines, 8, false, false, 2, c.form);
    strip.blockFlags = c.blockFlags;
    const std::vector<uint8_t> file = telop::WriteTelop(strip);
    // Whether a block was packed shows only in its stored size: 4 lines of 8 pixels at 4 bytes
    // make 128, and any other size means LZSS was used.
    EXPECT_EQ(StoredSize(file, c.block) != 4 * 8 * 4, c.packed) << c.what;
    Opened o(file);
    int32_t status = 0, lines = 0;
    // Sequential reads can't skip, so the blocks before the wanted one are read too and only the
    // last status and line count are kept.
    for (uint32_t k = 0; k <= c.block; ++k) status = o.Next(&lines);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(lines, c.lineCount) << c.what;
    for (int32_t row = 0; row < 4; ++row)
      for (int x = 0; x < 8; ++x) {
        const uint32_t n = c.block * 4 + static_cast<uint32_t>(row);
        const uint32_t want = row < lines ? TelopLineColour(n) : 0xFFFFFFFFu;
        ASSERT_EQ(o.Pixel(static_cast<size_t>(row) * 8 + static_cast<size_t>(x)), want) << c.what << " row " << row;
      }
  }
}

TEST(TelopFile, ReverseAndHorizontalBlocksStartAtTheEnteringEdge) {
  // A horizontal reverse strip of 6 columns, 3 high, L = 4: block 0 holds
  // the 4 columns that enter first (lines 0-3, rightmost in the picture),
  // block 1 the last 2 lines at its far end (columns 2 and 3), white before.
  Opened o(telop::WriteTelop(LineStrip(6, 3, true, true, 2)));
  ASSERT_EQ(o.Next(), 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(o.Pixel(static_cast<size_t>(y * 4 + x)), TelopLineColour(3 - x));
  int32_t lines = 0;
  ASSERT_EQ(o.Next(&lines), kTelopShortBlock);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(o.Pixel(0), 0xFFFFFFFFu);
  EXPECT_EQ(o.Pixel(1), 0xFFFFFFFFu);
  EXPECT_EQ(o.Pixel(2), TelopLineColour(5));
  EXPECT_EQ(o.Pixel(3), TelopLineColour(4));
}

TEST(TelopFile, TheHeaderIsRefusedUnlessItCanBePlayed) {
  const std::vector<uint8_t> good = telop::WriteTelop(LineStrip(10, 8, false, false, 2));
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    int width;  // bytes written
    int32_t want;
  };
  const Case cases[] = {
      {"file magic", 0, 'X', 1, kTelopBadMagic},
      {"byte 4", 4, 1, 1, kTelopBadByte4},
      {"byte 5", 5, 1, 1, kTelopBadByte5},
      {"L = 512", 8, 9, 1, kTelopBadHeader},
      {"no width", 16, 0, 4, kTelopBadHeader},
      {"width 16385", 16, 16385, 4, kTelopBadHeader},
      {"no blocks", 24, 0, 4, kTelopBadHeader},
      {"an index past the end", 24, 0x10000000, 4, kTelopBadHeader},
      {"unpacked size not L x width x 4", 28, 4 * 8 * 4 + 4, 4, kTelopBadHeader},
      {"largest packed above the unpacked size", 32, 4 * 8 * 4 + 1, 4, kTelopBadHeader},
      {"horizontal: the height is the cross extent", 9, 1, 1, kTelopBadHeader},
  };
  // The undamaged header must pass first, otherwise a refusal below would prove nothing about the
  // field that was changed.
  ASSERT_EQ(CheckTelopHeader(std::span<const uint8_t, 64>(good.data(), 64), static_cast<int64_t>(good.size())), 0);
  // Each case damages a fresh copy in one place. Setting byte 9 alone is enough to refuse the
  // file: the cross extent becomes the height, 10, so a block would need 4 * 10 * 4 = 160 bytes
  // while the header still says 128.
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good;
    if (c.width == 1) f[c.at] = static_cast<uint8_t>(c.value);
    else StoreLE32(f.data() + c.at, c.value);
    EXPECT_EQ(CheckTelopHeader(std::span<const uint8_t, 64>(f.data(), 64), static_cast<int64_t>(f.size())), c.want)
        << c.what;
  }
  // Only the low five bits of byte 8 count: 37 is 5, L = 32.
  std::vector<uint8_t> f = telop::WriteTelop(LineStrip(40, 2, false, false, 5));
  f[8] = 37;
  ASSERT_EQ(CheckTelopHeader(std::span<const uint8_t, 64>(f.data(), 64), static_cast<int64_t>(f.size())), 0);
  // No stream is attached, as the fields come from the 64 header bytes alone. Forty lines in
  // blocks of 32 make two blocks, so the last is number 1.
  TelopReader r;
  ReadTelopHeader(r, std::span<const uint8_t, 64>(f.data(), 64));
  EXPECT_EQ(r.blockLength, 32);
  EXPECT_EQ(r.log2Length, 5);
  EXPECT_EQ(r.lastBlock, 1);
}

TEST(TelopFile, DamagedBlocksGiveTheirCodes) {
  // Has to stay a constant: the lambdas below use it without capturing it, and a lambda with a
  // capture would not convert to the plain function pointer in Case.
  const uint32_t unpacked = 4 * 8 * 4;
  struct Case {
    const char* what;
    BlockForm form;
    void (*damage)(std::vector<uint8_t>&);
    int32_t want;
  };
  const Case cases[] = {
      {"block magic", BlockForm::kRaw, [](std::vector<uint8_t>& f) { f[telop::TelopBlockOffset(f, 0) + 1] = 'x'; },
       kTelopBadMagic},
      {"stored size above the unpacked size", BlockForm::kRaw,
       [](std::vector<uint8_t>& f) { StoreLE32(f.data() + telop::TelopBlockOffset(f, 0) + 12, unpacked + 1); },
       kTelopStoredTooLarge},
      {"packed above the largest packed size", BlockForm::kSmallest,
       [](std::vector<uint8_t>& f) { StoreLE32(f.data() + 32, StoredSize(f, 0) - 1); }, kTelopPackedTooLarge},
      {"a packed stream cut short", BlockForm::kSmallest,
       [](std::vector<uint8_t>& f) { StoreLE32(f.data() + telop::TelopBlockOffset(f, 0) + 12, StoredSize(f, 0) - 2); },
       kTelopUnpackFailed},
      {"a packed stream one byte short", BlockForm::kSmallest,
       [](std::vector<uint8_t>& f) { StoreLE32(f.data() + telop::TelopBlockOffset(f, 0) + 12, StoredSize(f, 0) - 1); },
       kTelopUnpackFailed},
      {"a file cut inside the block", BlockForm::kRaw,
       [](std::vector<uint8_t>& f) { f.resize(telop::TelopBlockOffset(f, 0) + 16 + 10); }, kTelopReadFailed},
  };
  for (const Case& c : cases) {
    telop::TelopStrip strip = LineStrip(8, 8, false, false, 2, c.form);
    // One colour, so that LZSS packs the blocks well.
    for (size_t i = 0; i < strip.pixels.size(); i += 4) StoreLE32(strip.pixels.data() + i, 0xFF102030u);
    std::vector<uint8_t> f = telop::WriteTelop(strip);
    c.damage(f);
    // The packed buffer is sized from the damaged header. With the largest packed size lowered by
    // one it is a byte too small for block 0, so that block has to be refused before its data is
    // read.
    Opened o(f);
    EXPECT_EQ(o.Next(), c.want) << c.what;
  }
}

TEST(TelopFile, ReadingThroughTheIndexLeavesTheReaderWhereItStoodOnAnError) {
  std::vector<uint8_t> f = telop::WriteTelop(LineStrip(12, 8, false, false, 2));
  f[telop::TelopBlockOffset(f, 2)] = 'X';  // block 2's magic
  Opened o(f);
  ASSERT_EQ(o.Next(), 0);  // block 0
  // Both places are kept, since the reader's own position and the stream's could drift apart after
  // a failed jump.
  const int64_t position = o.reader.position, streamAt = o.stream.position();
  EXPECT_EQ(o.At(3), kTelopNoSuchBlock);
  EXPECT_EQ(o.At(-1), kTelopNoSuchBlock);
  // This failure comes only after the jump, once the block's header has been read, so the reader
  // has to go back to where it stood.
  EXPECT_EQ(o.At(2), kTelopBadMagic);
  o.stream.failSeeks = true;
  EXPECT_EQ(o.At(1), kTelopSeekFailed);
  o.stream.failSeeks = false;
  EXPECT_EQ(o.reader.position, position);
  EXPECT_EQ(o.stream.position(), streamAt);
  // The next sequential read is block 1.
  ASSERT_EQ(o.Next(), 0);
  EXPECT_EQ(o.Pixel(0), TelopLineColour(4));
  // A jump reads the one block it names and the reader follows it.
  const int reads = o.stream.reads;
  ASSERT_EQ(o.At(0), 0);
  EXPECT_EQ(o.Pixel(0), TelopLineColour(0));
  EXPECT_EQ(o.stream.reads - reads, 2);  // its header and its pixels
  // After the jump back to block 0 the reader stands at block 1, so the next sequential read gives
  // block 1 a second time.
  EXPECT_EQ(o.reader.position, int64_t{telop::TelopBlockOffset(f, 1)});
  ASSERT_EQ(o.Next(), 0);
  EXPECT_EQ(o.Pixel(0), TelopLineColour(4));
}

TEST(TelopFile, AFileInsideALargerStreamIsReadFromItsStart) {
  std::vector<uint8_t> f = telop::WriteTelop(LineStrip(8, 8, false, false, 2));
  std::vector<uint8_t> wrapped(100, 0x33);
  wrapped.insert(wrapped.end(), f.begin(), f.end());
  MemoryTelopStream stream(wrapped);
  TelopReader r;
  r.stream = &stream;
  stream.Seek(100, 0);
  uint8_t header[64];
  ASSERT_EQ(stream.Read(header, 64), 64);
  ReadTelopHeader(r, std::span<const uint8_t, 64>(header, 64));
  // Reader positions stay relative to the file: position 64 here is byte 164 of the stream.
  r.fileStart = 100;
  r.position = 64;
  std::vector<uint8_t> index(r.blockCount * 8), out(r.unpackedSize), packed(r.largestPacked);
  // With no buffer the index is passed over rather than kept, yet the stream still moves past its
  // two 8-byte entries.
  ASSERT_TRUE(ReadTelopIndex(r, nullptr));
  EXPECT_EQ(stream.position(), 100 + 64 + 16);
  // Stream and reader are set back together, so that the same index can be read again, this time
  // into the buffer.
  stream.Seek(164, 0);
  r.position = 64;
  ASSERT_TRUE(ReadTelopIndex(r, index.data()));
  ASSERT_EQ(ReadTelopBlockAt(r, 1, index.data(), out.data(), packed.data(), nullptr), 0);
  EXPECT_EQ(LoadLE32(out.data()), TelopLineColour(4));
}

}  // namespace
}  // namespace zuk::text::testing
