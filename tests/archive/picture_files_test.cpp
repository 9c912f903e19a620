// Pictures and patterns read through the data-file system, loose and packed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive/dissolve_patterns.h"
#include "archive/lag_decode.h"
#include "archive/zuk_file.h"
#include "fixture_game.h"
#include "lagtool/lag_writer.h"
#include "lagtool/pattern_writer.h"
#include "platform/files.h"

namespace zuk {
namespace {

// Eight mask bytes, 0xF0, 0x78, 0x3C down to 0x01. They all differ, so bytes that change places in
// storage make the pattern unequal.
std::vector<uint8_t> Wave() {
  std::vector<uint8_t> masks(2 * 4 * 1);
  for (size_t i = 0; i < masks.size(); ++i) masks[i] = static_cast<uint8_t>(0xF0 >> i);
  return lagtool::WritePdat(lagtool::MakePatternHeader("wave", "wave", 0, 4, 1, 2), masks);
}

// A 24-bit gradient with one mask byte per pixel, all 255 except pixel 7 of row 0. That single odd
// byte shows whether the mask survives decoding in place.
Picture Photo() {
  Picture p = *MakePicture(40, 30, 24);
  for (int32_t y = 0; y < 30; ++y)
    for (size_t i = 0; i < p.stride; ++i) p.row(y)[i] = static_cast<uint8_t>(i + 3 * y);
  p.mask.assign(40 * 30, 255);
  p.mask[7] = 0;
  return p;
}

// Stores one game tree twice, as loose files and as a single archive, so that the same reads can
// be run against both and compared.
class PictureData : public ::testing::Test {
 protected:
  // The tree has to be complete before the two writes at the end, since both forms are made from
  // it.
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    tree_ = testing::FixtureGame();
    for (auto& f : tree_.files)
      if (f.name == "dissNames.tbl") f.data = lagtool::WriteDissNames({"", "", "", "", "wave.bmp"});
    tree_.files.push_back({kKindPattern, "wave.pdat", Wave(), tools::EntryStorage::kAuto});
    std::vector<std::vector<uint8_t>> pdats;
    // Same order as the name list: built-in patterns 0 to 3, then the wave. Another order would
    // make the loose and packed tables differ.
    for (uint32_t i = 0; i < 4; ++i) pdats.push_back(BuiltInDissolvePattern(i));
    pdats.push_back(Wave());
    tree_.dissolveTable = lagtool::WriteDissolveBlock(pdats);
    lagtool::LagWriteOptions o;
    o.blocks = lagtool::LagBlockForm::kZlib;
    o.rowFilters = {1};
    o.key = "abcdefghijklmnop";
    std::optional<std::vector<uint8_t>> lag = lagtool::WriteLagChain({Photo(), Photo()}, o);
    ASSERT_TRUE(lag);
    lag_ = *lag;
    // Stored plain, so the range located inside the archive holds the picture's own bytes and the
    // decoder can read them straight from the archive file.
    tree_.files.push_back({kKindImage, "photo.lag", lag_, tools::EntryStorage::kPlain});

    std::string error;
    // Both roots must exist before anything is written under them.
    for (const std::string& root : {Root(false), Root(true)}) mkdir(root.c_str(), 0755);
    ASSERT_TRUE(tools::WriteLooseTree(tree_, Root(false), DefaultFormatKeys(), &error)) << error;
    std::optional<std::vector<uint8_t>> archive = tools::BuildArchive(tree_, DefaultFormatKeys(), &error);
    ASSERT_TRUE(archive) << error;
    ASSERT_TRUE(files::AtomicWriteFile(Root(true) + "/ZUKDatas.pck", *archive));
  }

  std::string Root(bool packed) { return dir_.path() + (packed ? "/packed" : "/loose"); }
  // The data-file system is created before it is opened. Between the two modes only the root
  // differs.
  bool Open(ZUKFile& fs, bool packed) {
    fs.CreateDataFileSystem(Root(packed) + "/Top/");
    return fs.OpenDataFileSystem(Root(packed), config_, 0, false, DefaultFormatKeys());
  }

  files::PrivateTempFolder dir_{"zukpict"};
  tools::GameTree tree_;
  std::vector<uint8_t> lag_;
  SystemConfig config_{};
};

TEST_F(PictureData, PatternTableIsTheSameLooseAndPacked) {
  ZUKFile loose, packed;
  ASSERT_TRUE(Open(loose, false));
  ASSERT_TRUE(Open(packed, true));
  // Without this check the comparison could pass with both sides reading loose files.
  ASSERT_TRUE(packed.archiveMode());
  std::string error;
  std::optional<DissolvePatternTable> a = LoadDissolvePatterns(loose, &error);
  ASSERT_TRUE(a) << error;
  std::optional<DissolvePatternTable> b = LoadDissolvePatterns(packed, &error);
  ASSERT_TRUE(b) << error;
  EXPECT_EQ(a->count(), 5u);
  EXPECT_TRUE(*a == *b);
  EXPECT_EQ(b->pattern(4).header.stages, 2);
}

TEST_F(PictureData, MissingPatternFileGivesNoTable) {
  ZUKFile loose;
  ASSERT_TRUE(Open(loose, false));
  // Removed only after the file system is open, so the loader itself has to notice the gap. It
  // then gives no table instead of a shorter one, and its error names the file.
  ASSERT_TRUE(files::RemoveTree(*files::ResolveUnder(Root(false), "Top\\patterns\\wave.pdat")));
  std::string error;
  EXPECT_FALSE(LoadDissolvePatterns(loose, &error));
  EXPECT_NE(error.find("wave.pdat"), std::string::npos) << error;
}

TEST_F(PictureData, ChainedPicturesDecodeFromTheLocatedFileInBothModes) {
  for (bool packedMode : {false, true}) {
    SCOPED_TRACE(packedMode ? "packed" : "loose");
    ZUKFile fs;
    ASSERT_TRUE(Open(fs, packedMode));
    PackFileRef ref = PackFileRef::OfKind(kKindImage);
    ASSERT_TRUE(fs.DataFileExists(kKindImage, &ref, nullptr, &ref, "photo.lag"));
    std::string path = "photo.lag";
    int64_t size = 0;
    // path goes in as the plain name and comes out as the file to open. When packed, that is the
    // archive, and position is the picture's offset within it.
    int64_t position = fs.LocateDataFile(kKindImage, &ref, &size, path);
    ASSERT_GE(position, 0);
    EXPECT_FALSE(LagHasCellRecord(path, static_cast<uint64_t>(position)));
    EXPECT_FALSE(LagHasCellRecord(path + ".missing", 0));
    TLADGDecode decoder;
    std::string error;
    ASSERT_TRUE(decoder.DecodeLagFile(path, static_cast<uint64_t>(position), true, "abcdefghijklmnop", true,
                                      static_cast<uint64_t>(size), &error))
        << error;
    EXPECT_TRUE(decoder.anotherFollows());
    // The 24-bit source comes back at 32 bits because it carries a mask, which is also still
    // available on its own.
    EXPECT_EQ(decoder.picture().bitsPerPixel, 32);
    // The second picture starts where the first one ended, so the decoder's own endPosition is
    // passed back in.
    EXPECT_EQ(decoder.picture().mask, Photo().mask);
    ASSERT_TRUE(decoder.DecodeLagFile(path, decoder.endPosition(), true, "abcdefghijklmnop", true, 0, &error))
        << error;
    EXPECT_FALSE(decoder.anotherFollows());
    // endPosition counts from the start of the opened file, not of the picture. Equality means the
    // chain was read to its last byte.
    EXPECT_EQ(decoder.endPosition(), static_cast<uint64_t>(position) + lag_.size());
  }
}

}  // namespace
}  // namespace zuk
