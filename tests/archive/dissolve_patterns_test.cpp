/*
 * Checks the built-in dissolve patterns pixel by pixel, then the table that joins them to a game's
 * own patterns. The pattern tests take bytes from BuiltInDissolvePattern, read them through View
 * and ask keepsFirst which pixels a stage still holds. The table tests build from a names list
 * with an in-memory reader, or from one archive block, and the two ways must give equal tables.
 * The failure tests spoil one input at a time and expect no table at all.
 */
#include "archive/dissolve_patterns.h"

#include <gtest/gtest.h>

#include <map>

#include "base/byte_order.h"
#include "lagtool/pattern_writer.h"

namespace zuk {
namespace {

using lagtool::MakePatternHeader;
using lagtool::WritePdat;

// Adds one for each set pixel of the whole tile. A row holds 8 pixels per byte, so a tile of 32
// rows of 4 bytes gives at most 1024.
size_t KeptPixels(const DissolvePattern& p, uint32_t stage) {
  size_t n = 0;
  for (uint32_t r = 0; r < p.header.tileRows; ++r)
    for (uint32_t c = 0; c < 8u * p.header.bytesPerRow; ++c) n += p.keepsFirst(stage, r, c);
  return n;
}

// The parse result is dereferenced unchecked, so the bytes must hold a valid pattern. Callers keep
// the vector in a local that lasts as long as the pattern they read.
DissolvePattern View(const std::vector<uint8_t>& bytes) {
  return DissolvePattern{*ParseDissolvePattern(bytes, false), bytes};
}

TEST(DissolveBuiltIn, SizesNamesAndEnds) {
  struct Case {
    const char* name;
    size_t size;
    uint8_t rows, bytesPerRow;
  } cases[] = {{"Dissolve", 4176, 32, 4},
               {"DitherDissolve", 336, 8, 1},
               {"ShutterDissolve", 1104, 16, 2},
               {"ScanDissolve", 4176, 32, 4}};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].name);
    std::vector<uint8_t> bytes = BuiltInDissolvePattern(i);
    // A size is 80 header bytes plus 32 stages of rows times bytes per row: 80 + 32 * 8 * 1 = 336
    // for the dither pattern, 80 + 32 * 32 * 4 = 4176 for the largest.
    ASSERT_EQ(bytes.size(), cases[i].size);
    DissolvePattern p = View(bytes);
    // The name is read as a C string, so it must end in a zero byte within its array.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.header.name.data())), cases[i].name);
    EXPECT_TRUE(p.header.builtIn());
    EXPECT_EQ(p.header.maskKind, 0);
    EXPECT_EQ(p.header.stages, 32);
    EXPECT_EQ(p.header.tileRows, cases[i].rows);
    EXPECT_EQ(p.header.bytesPerRow, cases[i].bytesPerRow);
    size_t tile = size_t{cases[i].rows} * 8 * cases[i].bytesPerRow;
    // At least two thirds in whole numbers, with no rounding: a tile of 1024 pixels needs 683
    // kept, since 683 * 3 = 2049 reaches 2048.
    EXPECT_GE(KeptPixels(p, 0) * 3, tile * 2) << "stage 0 mostly set";
    EXPECT_EQ(KeptPixels(p, 31), 0u) << "stage 31 empty";
  }
}

TEST(DissolveBuiltIn, DitherFollowsItsThresholdMatrix) {
  std::vector<uint8_t> bytes = BuiltInDissolvePattern(1);
  DissolvePattern p = View(bytes);
  struct Pixel {
    uint32_t row, column, threshold;
  } pixels[] = {{0, 0, 0}, {0, 1, 22}, {0, 7, 29}, {2, 7, 31}, {4, 4, 0}, {7, 0, 21}, {5, 3, 13}};
  for (const Pixel& px : pixels) {
    for (uint32_t s = 0; s < 32; ++s) {
      // A pixel stays while the stage is below its threshold. Threshold 22 keeps it for stages 0
      // to 21 and clears it from 22 on; threshold 0 means it is clear even at stage 0.
      EXPECT_EQ(p.keepsFirst(s, px.row, px.column), s < px.threshold) << px.row << "," << px.column << " stage " << s;
    }
  }
}

TEST(DissolveBuiltIn, ScatteredAndScanPatternsOnlyEverClearPixels) {
  for (uint32_t index : {0u, 3u}) {
    std::vector<uint8_t> bytes = BuiltInDissolvePattern(index);
    DissolvePattern p = View(bytes);
    for (uint32_t s = 1; s < 32; ++s) {
      // The difference is unsigned and would wrap to a huge number if a stage kept more than the
      // one before. The per-pixel check below stops the test first in that case.
      size_t cleared = KeptPixels(p, s - 1) - KeptPixels(p, s);
      for (uint32_t r = 0; r < 32; ++r)
        for (uint32_t c = 0; c < 32; ++c)
          ASSERT_TRUE(!p.keepsFirst(s, r, c) || p.keepsFirst(s - 1, r, c)) << index << " stage " << s;
      if (index == 0) {
        // The tile's 1024 pixels spread over 31 steps come to about 33 a step; the tolerance of 6
        // allows for an uneven scatter.
        EXPECT_NEAR(static_cast<double>(cleared), 33.0, 6.0) << "stage " << s;
      }
    }
    if (index == 3) {
      // The top pair of rows is gone long before the bottom pair starts to go.
      EXPECT_EQ(KeptPixels(p, 17) > 0, true);
      for (uint32_t c = 0; c < 32; ++c) EXPECT_FALSE(p.keepsFirst(17, 0, c));
      for (uint32_t c = 0; c < 32; ++c) EXPECT_TRUE(p.keepsFirst(15, 31, c));
    }
  }
}

TEST(DissolveBuiltIn, ShutterBandNarrowsAndMovesDown) {
  std::vector<uint8_t> bytes = BuiltInDissolvePattern(2);
  DissolvePattern p = View(bytes);
  // Along column 0 the band is a run of kept rows (mod 16) that starts two
  // rows lower each stage.
  auto firstKeptRow = [&](uint32_t stage) {
    // The band starts at a kept row whose upper neighbour is clear. Adding 15 modulo 16 steps one
    // row up and wraps row 0 round to row 15.
    for (uint32_t r = 0; r < 16; ++r)
      if (p.keepsFirst(stage, r, 0) && !p.keepsFirst(stage, (r + 15) % 16, 0)) return r;
    // No row has this number, so a column that is wholly clear or wholly kept fails the
    // comparison. The unsigned suffix keeps both return types of the lambda the same.
    return 99u;
  };
  EXPECT_EQ(KeptPixels(p, 0), 16u * 11);
  for (uint32_t s = 1; s < 30; ++s) {
    EXPECT_LE(KeptPixels(p, s), KeptPixels(p, s - 1));
    // The start wraps with the 16-row tile: stage 7 begins at row 14, stage 8 at row 0 and stage 9
    // at row 2.
    EXPECT_EQ(firstKeptRow(s), (2 * s) % 16) << "stage " << s;
  }
}

// A small game pattern: 8-bit weights, 2 × 3 tile, `stages` stages.
std::vector<uint8_t> GamePattern(const std::string& name, uint16_t stages, bool bigEndian = false) {
  std::vector<uint8_t> masks(size_t{stages} * 2 * 3);
  // Multiplying by 17 gives distinct bytes for the first 256 positions, so a read from the wrong
  // stage, row or column shows up in these small patterns.
  for (size_t i = 0; i < masks.size(); ++i) masks[i] = static_cast<uint8_t>(i * 17);
  return WritePdat(MakePatternHeader(name, "disp", 1, 2, 3, stages), masks, bigEndian);
}

// Stands in for a game folder. The reader logs a name before looking it up, so requests for absent
// files are recorded too.
struct FakeFiles {
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<std::string> asked;
  PatternFileReader reader() {
    // The lambda holds a pointer to this object, which must therefore outlive the reader and stay
    // where it is.
    return [this](const std::string& name) -> std::optional<std::vector<uint8_t>> {
      asked.push_back(name);
      auto it = files.find(name);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
  }
};

TEST(DissolveTable, FourNamesGiveExactlyTheBuiltInPatterns) {
  FakeFiles fs;
  std::optional<DissolvePatternTable> t =
      BuildDissolveTableFromLoose(lagtool::WriteDissNames({"a", "b", "c", "d"}), fs.reader());
  ASSERT_TRUE(t);
  ASSERT_EQ(t->count(), 4u);
  // The first four places belong to the built-in patterns whatever names are listed there, so the
  // reader is never called.
  EXPECT_TRUE(fs.asked.empty());
  for (uint32_t i = 0; i < 4; ++i) {
    std::vector<uint8_t> want = BuiltInDissolvePattern(i);
    EXPECT_TRUE(std::ranges::equal(t->pattern(i).bytes, want));
  }
}

// Four is the smallest table: an empty list of names still yields the built-in patterns.
TEST(DissolveTable, FewerThanFourNamesStillKeepTheBuiltInPatterns) {
  FakeFiles fs;
  std::optional<DissolvePatternTable> t = BuildDissolveTableFromLoose(lagtool::WriteDissNames({}), fs.reader());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->count(), 4u);
}

TEST(DissolveTable, ListedFilesAreReadAsPdatAndLoseTheBuiltInFlag) {
  FakeFiles fs;
  fs.files["wave.pdat"] = GamePattern("wave", 2);
  std::vector<uint8_t> flagged = GamePattern("star", 3);
  // The file itself claims to be built in. The table must drop that claim for a pattern that came
  // from the game.
  flagged[DissolvePatternLayout::kFlags] = kDissolveBuiltInFlag;
  fs.files["star.pdat"] = flagged;
  std::optional<DissolvePatternTable> t =
      BuildDissolveTableFromLoose(lagtool::WriteDissNames({"", "", "", "", "wave.bmp", "star"}), fs.reader());
  ASSERT_TRUE(t);
  // A given extension is replaced and a missing one added, and the files are asked for in list
  // order.
  EXPECT_EQ(fs.asked, (std::vector<std::string>{"wave.pdat", "star.pdat"}));
  ASSERT_EQ(t->count(), 6u);
  EXPECT_EQ(t->pattern(4).header.stages, 2);
  EXPECT_EQ(t->pattern(5).header.stages, 3);
  EXPECT_FALSE(t->pattern(5).header.builtIn());
  // Stage 1, row 1, byte 2 is mask byte 1 * 6 + 1 * 3 + 2 = 11, as a stage takes 2 rows of 3
  // bytes.
  EXPECT_EQ(t->pattern(4).stageRow(1, 1)[2], static_cast<uint8_t>(11 * 17));
}

TEST(DissolveTable, LooseBuildFailures) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;  // "x.pdat", or nothing when empty and missing is meant
    bool present;
  } cases[] = {
      {"missing file", {}, false},
      {"empty file", {}, true},
      {"header only", std::vector<uint8_t>(kDissolveHeaderSize - 1, 1), true},
      {"masks cut short", [] {
         std::vector<uint8_t> p = GamePattern("x", 4);
         // The header promises 4 * 2 * 3 = 24 mask bytes and one of them is now gone.
         p.pop_back();
         return p;
       }(), true},
      {"zero stages", GamePattern("x", 0), true},
  };
  for (const Case& c : cases) {
    FakeFiles fs;
    // An absent entry makes the reader return nothing, while an empty vector is a file of no
    // bytes; both must fail.
    if (c.present) fs.files["x.pdat"] = c.file;
    std::string error;
    EXPECT_FALSE(BuildDissolveTableFromLoose(lagtool::WriteDissNames({"", "", "", "", "x"}), fs.reader(), &error))
        << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // A count larger than the names file.
  std::vector<uint8_t> names = lagtool::WriteDissNames({"", "", "", "", "x"});
  // The list starts with a big-endian count. It now claims six names where five follow.
  StoreBE32(names.data(), 6);
  FakeFiles fs;
  EXPECT_FALSE(BuildDissolveTableFromLoose(names, fs.reader()));
}

TEST(DissolveTable, ArchiveBlockBuildsTheSameTableAsLooseFiles) {
  // Stage counts 2 and 3 read in the wrong byte order (512, 768) would not
  // fit their entries, so a missed conversion fails loudly.
  FakeFiles fs;
  fs.files["wave.pdat"] = GamePattern("wave", 2);
  fs.files["star.pdat"] = GamePattern("star", 3);
  std::optional<DissolvePatternTable> loose =
      BuildDissolveTableFromLoose(lagtool::WriteDissNames({"", "", "", "", "wave", "star"}), fs.reader());
  ASSERT_TRUE(loose);

  // The order fixes the table index: the built-in patterns first, then "wave" at 4 and "star" at
  // 5, as in the loose list.
  std::vector<std::vector<uint8_t>> pdats;
  for (uint32_t i = 0; i < 4; ++i) pdats.push_back(BuiltInDissolvePattern(i));
  pdats.push_back(fs.files["wave.pdat"]);
  pdats.push_back(fs.files["star.pdat"]);
  std::vector<uint8_t> block = lagtool::WriteDissolveBlock(pdats);
  // The block is big-endian: the stage count of "wave" reads 00 02.
  uint32_t waveOffset = LoadBE32(&block[8 + 8 * 4]);
  EXPECT_EQ(LoadBE16(&block[waveOffset + DissolvePatternLayout::kStages]), 2);

  std::optional<DissolvePatternTable> archived = BuildDissolveTableFromBlock(block);
  ASSERT_TRUE(archived);
  EXPECT_TRUE(*archived == *loose);
  EXPECT_EQ(archived->pattern(5).header.stages, 3);
}

TEST(DissolveTable, ArchiveBlockFailures) {
  std::vector<std::vector<uint8_t>> pdats;
  for (uint32_t i = 0; i < 4; ++i) pdats.push_back(BuiltInDissolvePattern(i));
  const std::vector<uint8_t> good = lagtool::WriteDissolveBlock(pdats);
  // Shows that the undamaged block builds, so a failure below comes from the mutation alone.
  ASSERT_TRUE(BuildDissolveTableFromBlock(good));
  // The count 0x20000000 times 8 bytes an entry is 2^32, which is zero in 32 bits, so a bounds
  // check must not be worked out in that width. The size 4175 is one byte less than the first
  // pattern needs.
  struct Case {
    const char* what;
    void (*mutate)(std::vector<uint8_t>&);
  } cases[] = {
      {"too short for the count", [](std::vector<uint8_t>& b) { b.resize(3); }},
      {"count beyond the block", [](std::vector<uint8_t>& b) { StoreBE32(b.data(), 0x20000000u); }},
      {"offset past the end", [](std::vector<uint8_t>& b) { StoreBE32(&b[8], static_cast<uint32_t>(b.size())); }},
      {"offset inside the directory", [](std::vector<uint8_t>& b) { StoreBE32(&b[8], 8); }},
      {"size past the end", [](std::vector<uint8_t>& b) { StoreBE32(&b[4 + 8 * 3], 5000); }},
      {"size smaller than the masks", [](std::vector<uint8_t>& b) { StoreBE32(&b[4], 4175); }},
      {"stage count in the wrong order", [](std::vector<uint8_t>& b) {
         // Stored little-endian, 32 becomes the bytes 20 00, which read as 8192 stages in
         // big-endian order, far more than the entry holds.
         StoreLE16(&b[LoadBE32(&b[8]) + DissolvePatternLayout::kStages], 32);
       }},
      {"truncated block", [](std::vector<uint8_t>& b) { b.pop_back(); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    c.mutate(bad);
    EXPECT_FALSE(BuildDissolveTableFromBlock(bad)) << c.what;
  }
}

}  // namespace
}  // namespace zuk
