// The ".PAN" reader against files made by the project's writer: every field
// comes back, and truncated or corrupt files are refused without reading
// outside the bytes.
#include "commands/pan_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/byte_order.h"
#include "pantool/pan_writer.h"

namespace zuk {
namespace {

using pantool::PanSpec;
using pantool::SolidImage;

// The two images differ on purpose: the first is raw with tight rows of 3 * 4 = 12 bytes, the
// second is packed and opaque with 4 bytes of padding per row. Between them the parts cover a
// negative offset, a loop count and both states of noSkip.
PanSpec TwoPartSpec() {
  PanSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.baseX = -7;
  spec.baseY = 12;
  spec.images.push_back(SolidImage(3, 2, 1, 2, 3, 255));
  spec.images.push_back(SolidImage(3, 2, 4, 5, 6, 0));
  spec.images.back().packed = true;
  spec.images.back().opaque = true;
  spec.images.back().rowPadding = 4;
  spec.parts.push_back({2, 5, -6, {{0, 3, 3, false}, {1, 9, 2, true}}});
  spec.parts.push_back({0, 0, 0, {{1, 1, 1, false}}});
  return spec;
}

// Compares the parsed fields with the numbers in TwoPartSpec, so a change to that spec has to be
// repeated here.
TEST(PanFile, RoundTripsEveryField) {
  const std::vector<uint8_t> bytes = pantool::WritePan(TwoPartSpec());
  PanData d;
  std::string error;
  ASSERT_TRUE(ParsePanData(bytes, d, &error)) << error;
  EXPECT_EQ(d.width, 3);
  EXPECT_EQ(d.height, 2);
  EXPECT_EQ(d.baseX, -7);
  EXPECT_EQ(d.baseY, 12);
  ASSERT_EQ(d.parts.size(), 2u);
  EXPECT_EQ(d.parts[0].loopCount, 2);
  EXPECT_EQ(d.parts[0].xOffset, 5);
  EXPECT_EQ(d.parts[0].yOffset, -6);
  ASSERT_EQ(d.parts[0].frames.size(), 2u);
  EXPECT_EQ(d.parts[0].frames[1].image, 1);
  EXPECT_EQ(d.parts[0].frames[1].longest, 9);
  EXPECT_EQ(d.parts[0].frames[1].shortest, 2);
  EXPECT_TRUE(d.parts[0].frames[1].noSkip);
  EXPECT_FALSE(d.parts[0].frames[0].noSkip);
  ASSERT_EQ(d.images.size(), 2u);
  EXPECT_FALSE(d.images[0].packed);
  EXPECT_FALSE(d.images[0].opaque);
  EXPECT_EQ(d.images[0].stride, 12);
  // Pixel bytes are read through dataOffset in the file itself, which checks that the offset
  // points at the raw pixels: blue first, alpha fourth.
  EXPECT_EQ(bytes[d.images[0].dataOffset], 1);  // blue of the first pixel
  EXPECT_EQ(bytes[d.images[0].dataOffset + 3], 255);
  EXPECT_TRUE(d.images[1].packed);
  EXPECT_TRUE(d.images[1].opaque);
  EXPECT_EQ(d.images[1].stride, 16);
  // Two rows of 16 bytes, counting the padding of the last row as well.
  EXPECT_EQ(d.images[1].unpackedSize, 32u);
}

TEST(PanFile, EveryTruncationIsRefused) {
  const std::vector<uint8_t> bytes = pantool::WritePan(TwoPartSpec());
  PanData d;
  // Starts at the empty file and stops one byte short of the whole. Even the last byte must be
  // needed, so spare bytes at the end of the writer's output would make this fail.
  for (size_t n = 0; n < bytes.size(); ++n) {
    // A copy of exactly n bytes, so the sanitizers see any read past it.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_FALSE(ParsePanData(cut, d)) << n;
  }
}

TEST(PanFile, CorruptFieldsAreRefused) {
  struct Case {
    const char* what;
    // Gets the parse of the intact file too, because the image headers are found by counting back
    // from dataOffset.
    std::function<void(std::vector<uint8_t>&, const PanData&)> corrupt;
  };
  // The part count is at 66, the first part's offset at 68 and the image table's offset at 4. In a
  // part the frame count is at 30 and the first frame at 32, with its image number 2 bytes in.
  // Before an image's data come the stride (-32), the packed size (-28) and the unpacked size
  // (-24). Several values sit just past a limit: image 2 of two, stride 11 for rows of 12 bytes,
  // 27 unpacked bytes where the rows need 28.
  const Case cases[] = {
      {"magic", [](auto& b, const auto&) { b[1] = 'Q'; }},
      {"no parts", [](auto& b, const auto&) { StoreBE16(&b[66], 0); }},
      {"part count past the file", [](auto& b, const auto&) { StoreBE16(&b[66], 0xFFFF); }},
      {"part offset past the file", [](auto& b, const auto&) { StoreBE32(&b[68], 0xFFFFFFF0u); }},
      {"image table past the file", [](auto& b, const auto&) { StoreBE32(&b[4], static_cast<uint32_t>(b.size())); }},
      {"frame count 0", [](auto& b, const auto&) { StoreBE16(&b[LoadBE32(&b[68]) + 30], 0); }},
      {"frame image out of range", [](auto& b, const auto&) { StoreBE16(&b[LoadBE32(&b[68]) + 32 + 2], 2); }},
      {"stride below the width",
       [](auto& b, const auto& d) { StoreBE16(&b[d.images[0].dataOffset - 32], 11); }},
      {"image rows past the file",
       [](auto& b, const auto& d) { StoreBE16(&b[d.images[0].dataOffset - 32], 0xFFFF); }},
      {"packed bytes past the file",
       [](auto& b, const auto& d) { StoreBE32(&b[d.images[1].dataOffset - 28], 0x7FFFFFFF); }},
      {"unpacked above the frame buffer",
       [](auto& b, const auto& d) { StoreBE32(&b[d.images[1].dataOffset - 24], kAnimeFrameBufferSize + 1); }},
      {"unpacked below the rows",
       [](auto& b, const auto& d) { StoreBE32(&b[d.images[1].dataOffset - 24], 27); }},
      {"image offset past the file",
       [](auto& b, const auto&) { StoreBE32(&b[LoadBE32(&b[4]) + 32], 0xFFFFFF00u); }},
  };
  const std::vector<uint8_t> good = pantool::WritePan(TwoPartSpec());
  PanData parsed;
  // Shows that the unchanged file is accepted, so each refusal below comes from the one field its
  // case alters.
  ASSERT_TRUE(ParsePanData(good, parsed));
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the corruptions from adding up.
    std::vector<uint8_t> bytes = good;
    c.corrupt(bytes, parsed);
    PanData d;
    std::string error;
    EXPECT_FALSE(ParsePanData(bytes, d, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// A frame may show an image without pixels, and the reader must not demand data for it.
TEST(PanFile, EmptyImagesNeedNoRows) {
  PanSpec spec;
  spec.images.push_back({});
  spec.parts.push_back({1, 0, 0, {{0, 1, 1, false}}});
  PanData d;
  EXPECT_TRUE(ParsePanData(pantool::WritePan(spec), d));
  EXPECT_EQ(PanRowBytes(0, 5, 0), 0u);
  // The last row needs no padding: one full stride of 16 plus 3 * 4 bytes makes 28, not 32.
  EXPECT_EQ(PanRowBytes(3, 2, 16), 28u);
}

}  // namespace
}  // namespace zuk
