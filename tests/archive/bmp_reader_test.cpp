/*
 * Feeds BMP files to the reader and checks the size, depth, palette and pixels it returns, or that
 * it refuses the file. Sample pictures go through the project's own writer and back, and other
 * tests patch header fields of such files at fixed offsets or build a file by hand. A mistake
 * shared by writer and reader would survive that round trip, so the last group has ImageMagick
 * write the files. Those tests need the fixture's temporary folder and are skipped where convert
 * is not installed.
 */
#include "archive/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/byte_order.h"
#include "lagtool/bmp_writer.h"
#include "platform/files.h"

namespace zuk {
namespace {

// A picture whose every pixel differs from its neighbours, at any depth.
Picture Sample(int32_t w, int32_t h, int bits) {
  Picture p = *MakePicture(w, h, bits);
  for (size_t i = 0; i < p.palette.size(); ++i)
    p.palette[i] = PaletteEntry{static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11),
                                static_cast<uint8_t>(i * 5 + 3)};
  // Counts the bits used in a row's last byte, 0 meaning it is full. At 13 pixels of 1 bit that is
  // 5, and 0xFF00 >> 5 cut to a byte gives the mask 0xF8. The unused low bits are cleared because
  // the round trip compares whole pixel buffers, where stray bits would count as differences.
  const int used = static_cast<int>((static_cast<size_t>(w) * bits) % 8);
  for (int32_t y = 0; y < h; ++y) {
    for (size_t i = 0; i < p.stride; ++i) p.row(y)[i] = static_cast<uint8_t>(y * 31 + i * 7 + 1);
    // A 16-bit pixel holds 5-5-5 colour, so the top bit of its high byte carries none and is kept
    // at zero.
    if (bits == 16)
      for (int32_t x = 0; x < w; ++x) p.row(y)[2 * x + 1] &= 0x7F;
    if (used) p.row(y)[p.stride - 1] &= static_cast<uint8_t>(0xFF00 >> used);
  }
  return p;
}

TEST(BmpReader, OwnWriterRoundTripsEveryDepthBothRowOrders) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, top-down " << topDown);
      // Width 13 gives rows that are no multiple of four bytes at every depth but 32 (39 bytes at
      // 24 bits, for instance), so the file's row padding is exercised too.
      Picture src = Sample(13, 5, bits);
      std::optional<Picture> got = ReadBmpPicture(lagtool::WriteBmp(src, topDown));
      ASSERT_TRUE(got);
      EXPECT_EQ(got->width, 13);
      EXPECT_EQ(got->height, 5);
      EXPECT_EQ(got->bitsPerPixel, bits);
      // Both row orders must yield the same buffer: the reader turns bottom-up files round.
      EXPECT_EQ(got->pixels, src.pixels);
      EXPECT_EQ(got->palette, src.palette);
    }
  }
}

TEST(BmpReader, ColourTableIsAppliedAndShortTablesPadWithBlack) {
  Picture src = Sample(4, 2, 8);
  std::vector<uint8_t> bmp = lagtool::WriteBmp(src);
  std::optional<Picture> got = ReadBmpPicture(bmp);
  ASSERT_TRUE(got);
  // Pixel 1 of row 0 holds index 0 * 31 + 1 * 7 + 1 = 8, so the colour expected is palette entry
  // 8: red 40, green 167, blue 43.
  EXPECT_EQ(got->colourAt(1, 0), src.palette[src.row(0)[1]]);
  // Only 3 colours given: the rest of the palette is black.
  StoreLE32(&bmp[46], 3);
  // The old table bytes and the data offset are still in the file. Entry 3 would read as 111, 222,
  // 18 if the reader ignored the count of 3.
  got = ReadBmpPicture(bmp);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->palette[2], src.palette[2]);
  EXPECT_EQ(got->palette[3], PaletteEntry{});
}

TEST(BmpReader, RejectsMalformedFiles) {
  const std::vector<uint8_t> good = lagtool::WriteBmp(Sample(9, 4, 24));
  // The unchanged file has to pass, or the rejections below would prove nothing. Its rows take 27
  // bytes padded to 28, so four rows need 112 bytes after the 54 of headers; a data offset of 60
  // leaves 106.
  ASSERT_TRUE(ReadBmpPicture(good));
  struct Case {
    const char* what;
    void (*mutate)(std::vector<uint8_t>&);
  } cases[] = {
      {"no signature", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"shorter than the headers", [](std::vector<uint8_t>& b) { b.resize(53); }},
      {"last row cut by one byte", [](std::vector<uint8_t>& b) { b.pop_back(); }},
      {"data offset past the end", [](std::vector<uint8_t>& b) { StoreLE32(&b[10], static_cast<uint32_t>(b.size() + 1)); }},
      {"data offset inside the headers", [](std::vector<uint8_t>& b) { StoreLE32(&b[10], 20); }},
      {"data offset leaves too few rows", [](std::vector<uint8_t>& b) { StoreLE32(&b[10], 60); }},
      {"unknown header size", [](std::vector<uint8_t>& b) { StoreLE32(&b[14], 12); }},
      {"RLE compression", [](std::vector<uint8_t>& b) { StoreLE32(&b[30], 1); }},
      {"bit fields on 24 bits", [](std::vector<uint8_t>& b) { StoreLE32(&b[30], 3); }},
      {"zero width", [](std::vector<uint8_t>& b) { StoreLE32(&b[18], 0); }},
      {"negative width", [](std::vector<uint8_t>& b) { StoreLE32(&b[18], 0xFFFFFFF0u); }},
      {"most negative height", [](std::vector<uint8_t>& b) { StoreLE32(&b[22], 0x80000000u); }},
      {"huge height", [](std::vector<uint8_t>& b) { StoreLE32(&b[22], 0x7FFFFFFFu); }},
      {"2 bits per pixel", [](std::vector<uint8_t>& b) { StoreLE16(&b[28], 2); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    c.mutate(bad);
    std::string error;
    EXPECT_FALSE(ReadBmpPicture(bad, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // An indexed file whose colour table runs past the end.
  std::vector<uint8_t> indexed = lagtool::WriteBmp(Sample(2, 1, 8));
  indexed.resize(54 + 100);
  // Brings the data offset back inside the shortened file. The one row needs 4 bytes and fits,
  // while the 100 bytes left hold 25 of the 256 table entries.
  StoreLE32(&indexed[10], 54);
  EXPECT_FALSE(ReadBmpPicture(indexed));
}

TEST(BmpReader, BitFieldsOtherThanThePlainOnesAreConverted) {
  // 16 bits 5-6-5: pure green at full strength and a mid red.
  std::vector<uint8_t> b(14 + 40 + 12 + 4, 0);
  b[0] = 'B';
  b[1] = 'M';
  StoreLE32(&b[10], 66);
  StoreLE32(&b[14], 40);
  StoreLE32(&b[18], 2);
  StoreLE32(&b[22], 1);
  StoreLE16(&b[26], 1);
  StoreLE16(&b[28], 16);
  // Compression 3 means bit fields: the red, green and blue masks follow the 40-byte header at
  // offset 54, which puts the pixels at 66.
  StoreLE32(&b[30], 3);
  StoreLE32(&b[54], 0xF800);
  StoreLE32(&b[58], 0x07E0);
  StoreLE32(&b[62], 0x001F);
  StoreLE16(&b[66], 0x07E0);
  StoreLE16(&b[68], 0x8000);
  std::optional<Picture> got = ReadBmpPicture(b);
  ASSERT_TRUE(got);
  // Green is 63 in six bits; the result keeps five, 31, and 31 * 8 = 248. A six-bit expansion
  // would give 252 or 255 instead.
  EXPECT_EQ(got->colourAt(0, 0), (PaletteEntry{0, 248, 0}));
  // 0x8000 sets the top red bit alone: 16 of 31, and 16 * 8 = 128.
  EXPECT_EQ(got->colourAt(1, 0).red, 128);
}

// ImageMagick's convert writes the files; the test compares what the reader
// makes of them with the source picture it handed to convert.
class ThirdPartyBmp : public testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp, and the test body then does not run.
  void SetUp() override {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "convert is not installed";
    ASSERT_TRUE(dir_.ok());
  }
  std::string Path(const std::string& name) { return dir_.path() + "/" + name; }
  void WriteFile(const std::string& name, const std::string& header, const std::vector<uint8_t>& body) {
    std::ofstream out(Path(name), std::ios::binary);
    out << header;
    out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
  }
  // Empty when convert fails, when its output cannot be read or when the reader refuses it. The
  // format prefix before the output path selects ImageMagick's BMP variant regardless of the file
  // extension.
  std::optional<Picture> Convert(const std::string& source, const std::string& args, const std::string& format,
                                 const std::string& bmp) {
    std::string cmd = "convert '" + Path(source) + "' " + args + " '" + format + ":" + Path(bmp) + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes = files::ReadWholeFile(Path(bmp));
    if (!bytes) return std::nullopt;
    return ReadBmpPicture(*bytes);
  }
  files::PrivateTempFolder dir_{"zuk-bmp-"};
};

struct Rgba {
  uint8_t r, g, b, a;
};

TEST_F(ThirdPartyBmp, EveryDepthShowsTheSourcePixels) {
  const int w = 21, h = 9;
  // Called once to write the source and again for the expected value, so it must depend on its
  // arguments alone.
  auto colour = [](int x, int y, int palette) -> Rgba {
    if (palette == 2) return ((x + y) % 3 == 0) ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
    if (palette == 16) {
      int i = (x * 3 + y) % 16;
      return Rgba{static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), static_cast<uint8_t>(i * 5), 255};
    }
    // The 21 x 9 picture has 189 pixels, all of different colours here, which fits an 8-bit
    // palette without any colour being merged.
    if (palette == 256) {
      return Rgba{static_cast<uint8_t>(x * 12), static_cast<uint8_t>(y * 28), static_cast<uint8_t>((x + y) * 3), 255};
    }
    return Rgba{static_cast<uint8_t>(x * 12), static_cast<uint8_t>(y * 28), static_cast<uint8_t>(x * y * 7),
                static_cast<uint8_t>(x * y * 13 + 40)};
  };
  struct Case {
    int bits;
    int palette;  // distinct colours of the source, 0 for direct colour with alpha
    const char* args;
    const char* format;
  } cases[] = {
      {1, 2, "-type Bilevel -compress None", "BMP3"},
      {4, 16, "-type Palette -compress None", "BMP3"},
      {8, 256, "-type Palette -compress None", "BMP3"},
      {24, 256, "-type TrueColor -compress None", "BMP3"},
      {32, 0, "-define bmp3:alpha=true -compress None", "BMP3"},
      {32, 0, "-compress None", "BMP"},  // 124-byte header with bit fields
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits via " << c.args);
    std::vector<uint8_t> body;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Rgba px = colour(x, y, c.palette);
        body.insert(body.end(), {px.r, px.g, px.b});
        // The bytes per pixel must agree with the DEPTH written in the header below: 4 with alpha,
        // 3 without.
        if (c.palette == 0) body.push_back(px.a);
      }
    }
    std::string source = "src" + std::to_string(c.bits) + ".pam";
    WriteFile(source,
              "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) + "\nDEPTH " +
                  (c.palette == 0 ? "4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA" : "3\nMAXVAL 255\nTUPLTYPE RGB") +
                  "\nENDHDR\n",
              body);
    std::optional<Picture> got = Convert(source, c.args, c.format, "out.bmp");
    ASSERT_TRUE(got);
    // Also confirms that convert chose the intended depth, since its arguments name a picture type
    // and not a bit count.
    EXPECT_EQ(got->bitsPerPixel, c.bits);
    ASSERT_EQ(got->width, w);
    ASSERT_EQ(got->height, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Rgba want = colour(x, y, c.palette);
        PaletteEntry have = got->colourAt(x, y);
        ASSERT_EQ(have, (PaletteEntry{want.r, want.g, want.b})) << x << "," << y;
        // colourAt gives no alpha, so the fourth byte of the stored pixel is compared directly.
        if (c.bits == 32) {
          ASSERT_EQ(got->row(y)[4 * x + 3], want.a) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zuk
