/*
 * Writes LAG pictures with the lagtool writer, decodes them again and compares pixels, palette,
 * mask and end offset with the source. Sample makes the pictures, Write and Decode wrap the two
 * directions, and HandMade builds files whose row bytes the writer would not produce. The stateful
 * decoder is tested on its own, as it carries a palette from one picture to the next and reports
 * where the next one starts. Failure tests damage a file that is known to decode, so that a
 * rejection can only come from the damage. The last group calls the row filters and the key XOR
 * directly on small byte arrays.
 */
#include "archive/lag_decode.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/byte_order.h"
#include "lagtool/lag_writer.h"

namespace zuk {
namespace {

using lagtool::LagBlockForm;
using lagtool::LagWriteOptions;
using lagtool::WriteLag;

// Smooth ramps with a little noise, so that every packed-delta width and
// literal runs all occur.
Picture Sample(int32_t w, int32_t h, int bits, bool mask = false, uint32_t seed = 1) {
  Picture p = *MakePicture(w, h, bits);
  for (size_t i = 0; i < p.palette.size(); ++i)
    p.palette[i] = PaletteEntry{static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 3 + 1), static_cast<uint8_t>(255 - i)};
  uint32_t state = seed * 2654435761u + 1;
  auto noise = [&] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0xFF;
  };
  for (int32_t y = 0; y < h; ++y) {
    for (size_t i = 0; i < p.stride; ++i) {
      uint32_t n = noise();
      // The ramp rises by 2 a byte, which suits narrow deltas. Noise values below 40, some 16 in
      // 100, are added whole and force wider deltas or literals; the others add at most 4.
      uint32_t v = static_cast<uint32_t>(i * 2 + y * 3) + (n < 40 ? n : n % 5);
      p.row(y)[i] = static_cast<uint8_t>(v);
    }
    int used = static_cast<int>((static_cast<size_t>(w) * bits) % 8);
    // Clears the padding bits after the last pixel, which a comparison of whole rows would
    // otherwise see. With 37 one-bit pixels, used is 5 and 0xFF00 >> 5 ends in 0xF8, so the top
    // five bits stay.
    if (used) p.row(y)[p.stride - 1] &= static_cast<uint8_t>(0xFF00 >> used);
  }
  if (mask) {
    p.mask.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    // The test for 7 comes first, so entry 35 is 0 although 5 divides it too; entry 5 is 128 and
    // entry 1 is 255.
    for (size_t i = 0; i < p.mask.size(); ++i) p.mask[i] = (i % 7 == 0) ? 0 : (i % 5 == 0 ? 128 : 255);
  }
  return p;
}

std::vector<uint8_t> Write(const Picture& p, const LagWriteOptions& o) {
  std::string error;
  std::optional<std::vector<uint8_t>> bytes = WriteLag(p, o, &error);
  EXPECT_TRUE(bytes) << error;
  // A failed write is recorded but does not stop the test; the caller goes on with an empty file.
  return bytes ? *bytes : std::vector<uint8_t>{};
}

std::optional<LagPicture> Decode(std::span<const uint8_t> bytes, bool wantMask, std::string_view key = "",
                                 bool to32 = false, std::string* error = nullptr) {
  LagDecodeOptions o;
  o.wantMask = wantMask;
  o.key = key;
  o.to32Bit = to32;
  return DecodeLagPicture(bytes, o, error);
}

struct BlockCase {
  const char* name;
  LagBlockForm form;
  const char* key;
};
// The key lengths 16, 1 and 3 cover the longest key that LagKeyText keeps whole, a key that
// repeats at every byte, and one whose length does not divide the block size.
constexpr BlockCase kBlockForms[] = {{"plain", LagBlockForm::kPlain, ""},
                                     {"zlib", LagBlockForm::kZlib, ""},
                                     {"alternate", LagBlockForm::kAlternate, ""},
                                     {"keyed plain", LagBlockForm::kPlain, "SecretKeyText16!"},
                                     {"keyed zlib", LagBlockForm::kZlib, "k"},
                                     {"keyed alternate", LagBlockForm::kAlternate, "abc"}};

TEST(LagRoundTrip, EveryDepthFilterAndBlockFormWithAndWithoutMask) {
  for (int bits : {1, 4, 8, 16, 24}) {
    for (bool mask : {false, true}) {
      // Masks are tried with 24-bit pictures only, which leaves six pictures, each with 8 filters
      // and 6 block forms: 288 files.
      if (mask && bits != 24) continue;
      const Picture src = Sample(37, 11, bits, mask, static_cast<uint32_t>(bits));
      for (uint8_t filter = 0; filter < 8; ++filter) {
        for (const BlockCase& bc : kBlockForms) {
          SCOPED_TRACE(testing::Message() << bits << " bits, mask " << mask << ", filter " << int{filter} << ", "
                                          << bc.name);
          LagWriteOptions o;
          o.rowFilters = {filter};
          o.blocks = bc.form;
          o.key = bc.key;
          o.blockSize = 97;  // rows and row heads straddle blocks
          std::vector<uint8_t> bytes = Write(src, o);
          std::string error;
          std::optional<LagPicture> got = Decode(bytes, true, bc.key, false, &error);
          ASSERT_TRUE(got) << error;
          EXPECT_EQ(got->picture.bitsPerPixel, bits);
          EXPECT_EQ(got->picture.pixels, src.pixels);
          EXPECT_EQ(got->picture.palette, src.palette);
          EXPECT_EQ(got->picture.mask, src.mask);
          EXPECT_EQ(got->endOffset, bytes.size());
          if (mask) {
            // Asked without a mask, the plane is skipped and the colours stay right.
            std::optional<LagPicture> plain = Decode(bytes, false, bc.key, false, &error);
            ASSERT_TRUE(plain) << error;
            EXPECT_EQ(plain->picture.pixels, src.pixels);
            EXPECT_FALSE(plain->picture.hasMask());
          }
        }
      }
    }
  }
}

TEST(LagRoundTrip, MixedRowFiltersAndWholeBlocks) {
  const Picture src = Sample(300, 90, 24, true);
  LagWriteOptions o;
  o.rowFilters = {0, 1, 2, 3, 4, 5, 6, 7};
  o.blocks = LagBlockForm::kZlib;
  std::vector<uint8_t> bytes = Write(src, o);
  // The pixels alone take 300 * 3 * 90 = 81000 bytes, more than 65536. Without this check the test
  // could pass on a single block and never cross a boundary at the default block size.
  ASSERT_GT(ParseLagHeader(bytes)->lastBlockIndex, 0) << "more than one 64 KiB block";
  std::optional<LagPicture> got = Decode(bytes, true);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->picture.pixels, src.pixels);
  EXPECT_EQ(got->picture.mask, src.mask);
}

TEST(LagRoundTrip, ThirtyTwoBitOutputPutsRedGreenBlueInAWord) {
  const Picture src = Sample(5, 3, 24);
  std::optional<LagPicture> got = Decode(Write(src, {}), false, "", true);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->picture.bitsPerPixel, 32);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      const uint8_t* s = src.row(y) + 3 * x;
      const uint8_t* d = got->picture.row(y) + 4 * x;
      // Read as a little-endian word, the three source bytes keep their order and the fourth byte
      // must be 0, because the comparison covers all 32 bits.
      EXPECT_EQ(LoadLE32(d), (uint32_t{s[2]} << 16) | (uint32_t{s[1]} << 8) | s[0]);
    }
}

TEST(LagRoundTrip, CellRecordAndChainedPictures) {
  std::vector<Picture> pictures = {Sample(8, 4, 8), Sample(9, 5, 24, true, 7), Sample(3, 2, 1)};
  LagWriteOptions o;
  o.blocks = LagBlockForm::kZlib;
  o.rowFilters = {1};
  o.cell = LagCellRecord::Make(3, 0x01020304, 0x0A0B0C0D);
  std::optional<std::vector<uint8_t>> file = lagtool::WriteLagChain(pictures, o);
  ASSERT_TRUE(file);
  EXPECT_TRUE(LagHasCellRecord(*file));

  TLADGDecode decoder;
  const uint64_t base = 1000;  // where the file's first picture would sit in an archive
  uint64_t position = base;
  for (size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE(i);
    // Positions count from the start of the archive while the span starts at the picture, so base
    // is taken off to index the file. The decoder gets both and answers in archive positions.
    std::span<const uint8_t> rest = std::span<const uint8_t>(*file).subspan(position - base);
    ASSERT_TRUE(decoder.DecodeLag(rest, position, false, "", true));
    EXPECT_EQ(decoder.picture().pixels, pictures[i].pixels);
    EXPECT_EQ(decoder.picture().mask, pictures[i].mask);
    EXPECT_EQ(decoder.anotherFollows(), i + 1 < pictures.size());
    EXPECT_TRUE(decoder.lengthGiven());
    ASSERT_TRUE(decoder.cellRecord());
    EXPECT_EQ(decoder.cellRecord()->cellCount(), 3u);
    EXPECT_EQ(decoder.cellRecord()->value1(), 0x01020304u);
    EXPECT_EQ(decoder.cellRecord()->value2(), 0x0A0B0C0Du);
    // The next round starts where this picture ended, so a wrong end position makes the following
    // decode fail or the final sum differ.
    position = decoder.endPosition();
  }
  EXPECT_EQ(position, base + file->size());
}

TEST(LagRoundTrip, WithoutTotalLengthTheEndIsAfterTheLastBlock) {
  LagWriteOptions o;
  o.totalLength = false;
  o.blockSize = 50;
  std::vector<uint8_t> bytes = Write(Sample(20, 6, 8), o);
  std::vector<uint8_t> padded = bytes;
  // With no total length in the header, the end has to come from walking the blocks. The 40 extra
  // bytes make sure that the end of the input is not mistaken for it.
  padded.resize(bytes.size() + 40, 0xEE);
  std::optional<LagPicture> got = Decode(padded, false);
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->lengthGiven);
  EXPECT_EQ(got->endOffset, bytes.size());
}

TEST(LagDecoder, KeepsThePaletteOfThePreviousPictureForOnesWithout) {
  TLADGDecode decoder;
  LagWriteOptions bare;
  bare.palette = false;
  std::vector<uint8_t> noPalette = Write(Sample(4, 2, 8), bare);
  ASSERT_TRUE(decoder.DecodeLag(noPalette, 0, true, "", false));
  EXPECT_EQ(decoder.picture().palette[200], (PaletteEntry{200, 200, 200})) << "grey ramp at first";
  EXPECT_EQ(decoder.paletteCount(), 0u);
  const Picture coloured = Sample(4, 2, 8);
  ASSERT_TRUE(decoder.DecodeLag(Write(coloured, {}), 0, true, "", false));
  EXPECT_EQ(decoder.paletteCount(), 256u);
  // The file without a palette is the one from the first step. It now shows the coloured palette
  // instead of the grey ramp, so the outcome depends on what this decoder object read before.
  ASSERT_TRUE(decoder.DecodeLag(noPalette, 0, true, "", false));
  EXPECT_EQ(decoder.picture().palette, coloured.palette);
  EXPECT_EQ(decoder.bitsPerPixel(), 8);
}

// Builds a picture by hand: one plain block holding `rows`.
std::vector<uint8_t> HandMade(LagHeader h, const std::vector<uint8_t>& rowStream) {
  // The length appears twice, in the header as the length of the last block and in the four bytes
  // before the block. Both are set from rowStream, so a file fails because of its rows and not
  // because of its frame.
  h.lastBlockLength = static_cast<uint32_t>(rowStream.size());
  std::array<uint8_t, kLagHeaderSize> head = StoreLagHeader(h);
  std::vector<uint8_t> out(kLagHeaderSize + 4 + rowStream.size());
  std::memcpy(out.data(), head.data(), kLagHeaderSize);
  StoreBE32(&out[kLagHeaderSize], static_cast<uint32_t>(rowStream.size()));
  if (!rowStream.empty()) std::memcpy(&out[kLagHeaderSize + 4], rowStream.data(), rowStream.size());
  return out;
}

LagHeader Header8(uint16_t w, uint16_t h, uint16_t rowBytes) {
  LagHeader hd;
  hd.version = 1;
  hd.width = w;
  hd.height = h;
  hd.rowBytes = rowBytes;
  // The low five bits of these flags hold the depth, here 8 bits a pixel.
  hd.pixelFlags = 8;
  return hd;
}

TEST(LagDecoder, FailureRows) {
  const std::vector<uint8_t> good = Write(Sample(16, 4, 24, true), [] {
    LagWriteOptions o;
    o.blocks = LagBlockForm::kZlib;
    o.key = "key";
    return o;
  }());
  // Proves that the file decodes before any damage. Otherwise every case below could pass for an
  // unrelated reason.
  ASSERT_TRUE(Decode(good, true, "key"));
  // Each case changes one thing in a fresh copy, at fixed header offsets: 0 version, 4 width, 6
  // height, 8 row bytes, 10 depth, 11 flags, 20 last block length. Offset 32 is the length word of
  // the first block. The row limit case stores 31 row bytes: twice that is 62, less than the 64
  // bytes that 16 pixels of three colour bytes and a mask byte need.
  struct Case {
    const char* what;
    void (*mutate)(std::vector<uint8_t>&);
    std::string_view key;
  } cases[] = {
      {"version 0", [](std::vector<uint8_t>& b) { StoreBE16(&b[0], 0); }, "key"},
      {"version 273", [](std::vector<uint8_t>& b) { StoreBE16(&b[0], 273); }, "key"},
      {"no LA", [](std::vector<uint8_t>& b) { b[3] = 'B'; }, "key"},
      {"empty key", [](std::vector<uint8_t>&) {}, ""},
      {"key cut at its NUL", [](std::vector<uint8_t>&) {}, std::string_view("\0key", 4)},
      {"depth 2", [](std::vector<uint8_t>& b) { b[10] = static_cast<uint8_t>((b[10] & 0xE0) | 2); }, "key"},
      {"width 0", [](std::vector<uint8_t>& b) { StoreBE16(&b[4], 0); }, "key"},
      {"beyond the size cap", [](std::vector<uint8_t>& b) {
         StoreBE16(&b[4], 0xFFFF);
         StoreBE16(&b[6], 0xFFFF);
         StoreBE16(&b[8], 0xFFFF);
       }, "key"},
      {"row limit beyond the row buffer", [](std::vector<uint8_t>& b) { StoreBE16(&b[8], 16 * 2 - 1); }, "key"},
      {"last block unpacks past its length", [](std::vector<uint8_t>& b) {
         // The block still unpacks to its old size, now one byte more than the header announces.
         StoreBE32(&b[20], LoadBE32(&b[20]) - 1);
       }, "key"},
      {"last block longer than a block", [](std::vector<uint8_t>& b) { StoreBE32(&b[20], 65537); }, "key"},
      {"block past the end", [](std::vector<uint8_t>& b) { StoreBE32(&b[32], LoadBE32(&b[32]) + 1); }, "key"},
      {"zlib block larger than the read buffer", [](std::vector<uint8_t>& b) {
         // The top bit marks a zlib block and the other bits give its length. The file grows as
         // well, so the block would fit in the input and only the limit on its size can reject it.
         StoreBE32(&b[32], 0x80000000u | 65601);
         b.resize(b.size() + 70000);
       }, "key"},
      {"plain block larger than a block", [](std::vector<uint8_t>& b) {
         // One byte more than 65536 without the zlib bit. The file is lengthened here too, so that
         // running out of input is not the cause.
         StoreBE32(&b[32], 65537);
         b.resize(b.size() + 70000);
       }, "key"},
      {"palette past the end", [](std::vector<uint8_t>& b) { StoreBE32(&b[28], 0x7FFFFFF0u); }, "key"},
      {"cell flag without room for the record", [](std::vector<uint8_t>& b) { b[11] |= kLagCellRecord; }, "key"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    c.mutate(bad);
    std::string error;
    EXPECT_FALSE(Decode(bad, true, c.key, false, &error))
        << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // Versions 1 and 272 are both fine.
  for (uint16_t v : {1, 272}) {
    // Together with the failing versions 0 and 273 this pins both ends of the accepted range.
    std::vector<uint8_t> ok = good;
    StoreBE16(&ok[0], v);
    EXPECT_TRUE(Decode(ok, true, "key")) << v;
  }
}

// A row starts with four bytes, of which the third gives its length and the fourth its filter,
// where 2 means packed deltas and 4 means LZSS. In the delta cases, 0xC1 promises two literals
// with none left, 0xC8 asks for nine in a row limited to eight, and 0xC7 asks for eight, which
// would fit, but only two follow.
TEST(LagDecoder, MalformedRowsFail) {
  // 8 × 1, row bytes 8: the row buffer holds 16 bytes.
  struct Case {
    const char* what;
    std::vector<uint8_t> rows;
  } cases[] = {
      {"row longer than twice the row bytes", {0, 0, 17, 0, 1, 2}},
      {"row data past the block", {0, 0, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"row shorter than the pixels", {0, 0, 7, 0, 1, 2, 3, 4, 5, 6, 7}},
      {"packed-delta head is the last byte", {0, 0, 3, 2, 0xC0, 0x05, 0xC1}},
      {"packed-delta run past the limit", {0, 0, 3, 2, 0xC0 | 8, 1, 2}},
      {"packed-delta data past the input", {0, 0, 3, 2, 0xC7, 1, 2}},
      // Six matches of 18 bytes: 108 bytes, far past the 16-byte buffer.
      {"LZSS row past the row buffer", {0, 0, 13, 4, 0, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F}},
      {"second row missing", {0, 0, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    // The height hangs on the text of the case. Renaming it makes the picture one row high, and
    // its complete row then decodes.
    uint16_t height = std::string_view(c.what) == "second row missing" ? 2 : 1;
    std::vector<uint8_t> bytes = HandMade(Header8(8, height, 8), c.rows);
    std::string error;
    EXPECT_FALSE(Decode(bytes, false, "", false, &error)) << c.what;
  }
  // The same frame decodes with a well-formed row.
  EXPECT_TRUE(Decode(HandMade(Header8(8, 1, 8), {0, 0, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8}), false));
}

TEST(LagDecoder, EveryTruncationFailsCleanly) {
  LagWriteOptions o;
  o.rowFilters = {0, 5, 6, 3};
  o.blocks = LagBlockForm::kAlternate;
  o.key = "trunc";
  o.blockSize = 64;
  o.cell = LagCellRecord::Make(2);
  // A small picture in 64-byte blocks keeps the loop over every length short, while the cuts fall
  // in the header, the cell record, the block lengths and the data.
  const std::vector<uint8_t> bytes = Write(Sample(12, 5, 24, true), o);
  ASSERT_TRUE(Decode(bytes, true, "trunc"));
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_FALSE(Decode(std::span<const uint8_t>(bytes).first(n), true, "trunc")) << n;
}

// The top two bits of a head byte choose the width (0 two bits, 1 four, 2 six, 3 literal bytes)
// and the low six hold the count less one. So 0x42 means three four-bit values, and 0x78 0xF0
// gives 7, 8 and 15, which extend to 7, 0xF8 and 0xFF.
TEST(LagFilters, PackedDeltaWidthsAndSignExtension) {
  struct Case {
    std::vector<uint8_t> in;
    std::vector<uint8_t> want;
  } cases[] = {
      // Two-bit values 1, -1, -2, 0, then 1 from a partly used byte.
      {{0x04, 0b01111000, 0b01000000}, {1, 0xFF, 0xFE, 0, 1}},
      // Four-bit values 7, -8, -1.
      {{0x42, 0x78, 0xF0}, {7, 0xF8, 0xFF}},
      // Six-bit values 31, -32, 1, -1 in three bytes.
      {{0x83, 0b01111110, 0b00000000, 0b01111111}, {31, 0xE0, 1, 0xFF}},
      // Literals, then a run of one 2-bit value.
      {{0xC1, 0x80, 0x7F, 0x00, 0x40}, {0x80, 0x7F, 1}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(16);
    std::optional<size_t> n = UnpackLagDeltas(c.in, out.data(), out.size());
    ASSERT_TRUE(n);
    out.resize(*n);
    EXPECT_EQ(out, c.want);
  }
  // The row limit ends the runs even when input is left.
  std::vector<uint8_t> out(2);
  // The first head fills both bytes of the row, so 0xC0 and 7 are never used. That counts as
  // success, not as an overrun.
  EXPECT_EQ(UnpackLagDeltas(std::vector<uint8_t>{0xC1, 5, 6, 0xC0, 7}, out.data(), 2), 2u);
  // Round trip through the writer's packer for every byte value.
  std::vector<uint8_t> all(256);
  // 91 is odd, so i * 91 % 256 takes each value once and exactly half of the entries become small
  // numbers from 0 to 8. They are scattered among larger ones, which makes the packer change width
  // often.
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i * 91 % 256 < 128 ? i % 9 : i);
  std::vector<uint8_t> packed = lagtool::PackLagDeltas(all);
  std::vector<uint8_t> back(256);
  EXPECT_EQ(UnpackLagDeltas(packed, back.data(), back.size()), 256u);
  EXPECT_EQ(back, all);
}

TEST(LagFilters, RunningSumMatchesTheByteByByteDefinition) {
  // The lengths include an empty row, a single byte and both sides of 16, where code that works in
  // 16-byte steps changes to its remainder.
  for (size_t n : {0u, 1u, 15u, 16u, 17u, 33u, 100u}) {
    std::vector<uint8_t> row(n);
    for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> want = row;
    // Runs upward because each byte adds the finished sum before it: 11, 48, 85, 122 become 11,
    // 59, 144 and 10, the last after wrapping at 256.
    for (size_t i = 1; i < n; ++i) want[i] = static_cast<uint8_t>(want[i] + want[i - 1]);
    ApplyLagRunningSum(row.data(), row.size());
    EXPECT_EQ(row, want) << n;
  }
}

TEST(LagFilters, KeyXorStartsAtTheBlockIndexAndIsItsOwnInverse) {
  std::vector<uint8_t> zeros(5, 0);
  // XOR over zeros leaves the bare key stream. For i = 0 and k = 1 it is (0 + 1) ^ 'B'; then k
  // returns to 0 and i = 1 gives (1 + 0) ^ 'A', which is why the numbers run 1, 1, 3, 3, 5.
  XorLagBlock(zeros, 1, "AB");
  // k starts at 1 % 2 = 1: byte i gets ((i + k) & 255) ^ key[k].
  EXPECT_EQ(zeros, (std::vector<uint8_t>{(1 ^ 'B'), (1 ^ 'A'), (3 ^ 'B'), (3 ^ 'A'), (5 ^ 'B')}));
  XorLagBlock(zeros, 1, "AB");
  EXPECT_EQ(zeros, std::vector<uint8_t>(5, 0));
  // A key counts up to its first NUL and for at most 16 characters, so a longer key works like its
  // first 16.
  EXPECT_EQ(LagKeyText(std::string_view("0123456789abcdefXYZ")), "0123456789abcdef");
  EXPECT_EQ(LagKeyText(std::string_view("ab\0cd", 5)), "ab");
}

}  // namespace
}  // namespace zuk
