/*
 * Builds pack archives in memory, writes them to a private temporary folder and reads them back,
 * so the writer and the readers are held to one format. The fixture keeps the bytes of the last
 * archive it built, which lets a test cut stored entries out by their directory position, or
 * damage a copy and write that as a new file. Two tests go without the writer: one hands hand-made
 * tables straight to the directory parser, the other reads short text files.
 */
#include "archive/pack_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "archive/zuk_file.h"
#include "base/byte_order.h"
#include "fixture_game.h"
#include "packtool/pack_writer.h"
#include "platform/files.h"

namespace zuk {
namespace {

using tools::EntryStorage;
using tools::PackWriterInput;

// Starting input for the archive tests: a config block that opens with its big-endian mark, a
// 36-byte dissolve table and no kind switched on. A test then sets only the parts it looks at.
PackWriterInput BaseInput() {
  PackWriterInput in;
  in.config.assign(4096, 0);
  StoreBE32(in.config.data(), kSystemConfigMark);
  in.dissolveTable.assign(36, 0);
  return in;
}

// gtest makes a new fixture object for each test, so the folder, the file counter and last_ start
// afresh and nothing carries over between tests.
class PackFiles : public ::testing::Test {
 protected:
  std::string Write(const std::vector<uint8_t>& bytes) {
    const std::string path = dir_.path() + "/a" + std::to_string(n_++) + ".pck";
    EXPECT_TRUE(files::AtomicWriteFile(path, bytes));
    return path;
  }
  // Builds the archive, keeps its bytes in last_ and passes them to the byte overload. That
  // overload leaves last_ alone, so writing a damaged copy does not lose the good archive.
  // EXPECT_TRUE does not stop the test: after a failed build an empty file is written and the
  // reads that follow fail on it.
  std::string Write(const PackWriterInput& in) {
    std::string error;
    auto bytes = tools::WritePackArchive(in, DefaultFormatKeys(), &error);
    EXPECT_TRUE(bytes) << error;
    last_ = bytes.value_or(std::vector<uint8_t>{});
    return Write(last_);
  }
  files::PrivateTempFolder dir_{"zukpack"};
  int n_ = 0;
  std::vector<uint8_t> last_;
};

// Every filler position 1-8 (index + base over a whole cycle), streams
// shorter and longer than 16 bytes and than the filler offset, plain and
// compressed, read back through the entry unpacker.
TEST_F(PackFiles, EntriesRoundTripAtEveryFillerPosition) {
  // The last base lies two below the 32-bit wrap, so index + base passes through zero at entry 2.
  for (uint32_t base : {0u, 5u, 0xFFFFFFFEu}) {
    PackWriterInput in = BaseInput();
    auto& kind = in.kinds[kKindImage];
    kind.present = true;
    kind.scrambleBase = base;
    const size_t sizes[] = {0, 1, 3, 15, 16, 17, 40, 100, 5000, 70000};
    int i = 0;
    for (size_t size : sizes) {
      // Ten sizes by three storage forms give 30 entries. Three is odd, so a given form falls on
      // an even i for one size and an odd i for the next, and meets both noise and text.
      for (EntryStorage storage : {EntryStorage::kPlain, EntryStorage::kCompressed, EntryStorage::kAuto}) {
        const auto data = (i % 2) ? testing::TextLike(size) : testing::NoiseBytes(size, static_cast<uint32_t>(i));
        kind.entries.push_back({"e" + std::to_string(i++), data, storage, 0xDEADBEEF});
      }
    }
    const std::string path = Write(in);
    auto dir = ReadPackDirectory(path, DefaultFormatKeys());
    ASSERT_TRUE(dir);
    const auto& table = dir->tables[kKindImage];
    // Must be an ASSERT: the loop below uses the same index for both lists, and a longer table
    // would read past the end of kind.entries.
    ASSERT_EQ(table.entries.size(), kind.entries.size());
    std::set<int> fillers;
    for (size_t e = 0; e < table.entries.size(); ++e) {
      const PackDirEntry& got = table.entries[e];
      const auto& want = kind.entries[e];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(got.name, want.name);
      EXPECT_EQ(got.unpackedSize, want.data.size());
      // Directory positions count from the start of the archive file, so they index last_
      // directly.
      std::vector<uint8_t> stored(last_.begin() + got.position, last_.begin() + got.position + got.storedSize);
      if (want.storage == EntryStorage::kPlain) {
        EXPECT_EQ(got.flags, 0u);
      }
      if (want.storage == EntryStorage::kCompressed) {
        EXPECT_NE(got.flags, 0u);
      }
      // kAuto entries carry no expectation about their flags. Whichever form the writer took, the
      // flags read back choose the check.
      if (got.flags) {
        const uint8_t n = PackFillerPosition(static_cast<uint32_t>(e), base);
        fillers.insert(n);
        EXPECT_EQ(ZUKFile::UnpackEntryBuffer(stored, n, got.unpackedSize), want.data);
        // The wrong filler position damages any stream longer than the first.
        if (stored.size() > 4 + 4u * n && n < 8) {
          // Position 8 is left out because n + 1 would leave the range 1-8. The length bound grows
          // with n: for n = 1 the stream must exceed 8 bytes, for n = 7 it must exceed 32.
          EXPECT_NE(ZUKFile::UnpackEntryBuffer(stored, n + 1, got.unpackedSize), std::optional(want.data));
        }
      } else {
        EXPECT_EQ(stored, want.data);
      }
    }
    // Entries without flags add nothing to the set. The kCompressed ones sit at indexes 1, 4, 7
    // and so on; modulo 8 the first eight of them give 1, 4, 7, 2, 5, 0, 3, 6, which covers the
    // whole cycle for any base.
    EXPECT_EQ(fillers.size(), 8u);
  }
}

// Kinds 1, 5, 7 and 8 get as many entries as their number, so a table read from another kind's
// place shows as a wrong count and a wrong last name. Kind 3 checks that a present but empty table
// stays distinct from an absent one.
TEST_F(PackFiles, EmptyKindsAndHeaderFieldsInTheirByteOrders) {
  PackWriterInput in = BaseInput();
  // Kinds 5, 7 and 8 have little-endian table lengths in the header: give
  // them tables of different sizes so a byte-order slip misplaces them.
  for (int kind : {1, 5, 7, 8}) {
    in.kinds[kind].present = true;
    for (int i = 0; i < kind; ++i) in.kinds[kind].entries.push_back({"k" + std::to_string(kind) + "_" + std::to_string(i), {1, 2, 3}});
  }
  in.kinds[3].present = true;  // a table with no entries
  in.animationSizes = {1, 2, 3, 4};
  in.streamLineSize = 9;
  in.largestAlphaFade = 123456;
  in.startupText = "\x8B\x4E\x93\xAE\x92\x86";  // "起動中"
  const std::string path = Write(in);
  auto dir = ReadPackDirectory(path, DefaultFormatKeys());
  ASSERT_TRUE(dir);
  for (int kind = 0; kind < kPackKinds; ++kind) {
    const bool present = kind == 1 || kind == 3 || kind == 5 || kind == 7 || kind == 8;
    EXPECT_EQ(dir->tables[kind].present, present) << kind;
    const size_t count = (kind == 3 || !present) ? 0 : static_cast<size_t>(kind);
    ASSERT_EQ(dir->tables[kind].entries.size(), count) << kind;
    // Kind 3 and the absent kinds have no last entry, and back() on an empty vector is undefined.
    if (count) {
      EXPECT_EQ(dir->tables[kind].entries.back().name, "k" + std::to_string(kind) + "_" + std::to_string(kind - 1));
    }
  }
  // These sizes go in as units of 65536 and come back multiplied out, so 9 becomes 589824. The
  // alpha fade value below returns unscaled.
  EXPECT_EQ(dir->animationSizes, (std::array<uint32_t, 4>{65536, 131072, 196608, 262144}));
  EXPECT_EQ(dir->streamLineSize, 9u * 65536);
  EXPECT_EQ(dir->largestAlphaFade, 123456u);
  EXPECT_EQ(dir->startupText, in.startupText);
}

TEST_F(PackFiles, HeaderIsMaskedAndChecked) {
  PackWriterInput in = BaseInput();
  in.kinds[0].present = true;
  in.kinds[0].entries.push_back({"dissNames.tbl", std::vector<uint8_t>(40, 7)});
  in.startupText = "Loading...";
  const std::string path = Write(in);
  PackLayout layout;
  // Shows that the untouched archive validates, so the refusals below come from the change made in
  // each case. It also yields the header's offset, used to find the bytes to damage.
  ASSERT_TRUE(ReadPackHeader(path, DefaultFormatKeys(), &layout));
  // The start-up text is not readable in the stored header.
  const std::string stored(last_.begin() + layout.header, last_.end());
  EXPECT_EQ(stored.find("Loading"), std::string::npos);
  // Other format keys do not validate it.
  FormatKeys other = DefaultFormatKeys();
  other.checkConstant ^= 1;
  EXPECT_FALSE(ReadPackHeader(path, other));
  // A header whose seed word is 0 never validates.
  auto zero = last_;
  std::memset(zero.data() + layout.header, 0, 4);
  EXPECT_FALSE(ReadPackHeader(Write(zero), DefaultFormatKeys()));
  // Flipping a masked byte breaks the check word or a field.
  auto flipped = last_;
  // Offset 5 is past the four-byte seed word, so the seed stays intact and the damage falls on
  // masked bytes.
  flipped[layout.header + 5] ^= 0x40;
  EXPECT_FALSE(ReadPackHeader(Write(flipped), DefaultFormatKeys()));
}

TEST_F(PackFiles, LeadingBlocksPackedAndPlain) {
  for (bool pack : {false, true}) {
    PackWriterInput in = BaseInput();
    in.packBlocks = pack;
    in.kinds[0].present = true;
    in.kinds[0].entries.push_back({"x", std::vector<uint8_t>(40, 1)});
    in.splashWidth = 4;
    in.splashHeight = 3;
    in.splashData = testing::TextLike(4 * 3 * 3);
    // Adds ten runs of ten equal bytes after the 36 bytes from BaseInput, 136 in all.
    for (size_t i = 0; i < 100; ++i) in.dissolveTable.push_back(static_cast<uint8_t>(i / 10));
    std::memcpy(in.config.data() + 256, "Title", 5);
    const std::string path = Write(in);
    auto splash = ReadSplashBlock(path);
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->width, 4);
    EXPECT_EQ(splash->height, 3);
    EXPECT_EQ(splash->data, in.splashData);  // the same picture length in both forms
    EXPECT_EQ(ReadConfigBlock(path), in.config);
    EXPECT_EQ(ReadDissolveBlock(path), in.dissolveTable);
    // The readers above return the same data for both forms, so only a look at the raw block shows
    // whether packBlocks took effect.
    auto block = ReadPackBlock(path, kConfigBlockWords, ReadPackLayout(path)->configBlock);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->packed(), pack);
  }
}

// Malformed directories: each field checked against its table and the file.
TEST_F(PackFiles, MalformedDirectoriesAreRefused) {
  // Only kind 0 has a table: a 16-byte head and one 56-byte entry, 72 bytes together.
  const std::array<uint32_t, kPackKinds> lengths = {16 + 56, 0, 0, 0, 0, 0, 0, 0, 0};
  // Makes that one-entry table. The count is at offset 12 of the head; in the entry the name takes
  // 40 bytes, then come position and size, all big-endian. Without nul the letters fill the whole
  // name field and leave no terminator.
  auto table = [](uint32_t count, uint32_t position, uint32_t size, bool nul) {
    std::vector<uint8_t> t(16 + 56, 0);
    StoreBE32(t.data() + 12, count);
    std::memset(t.data() + 16, 'a', nul ? 10 : 40);
    StoreBE32(t.data() + 16 + 40, position);
    StoreBE32(t.data() + 16 + 44, size);
    return t;
  };
  EXPECT_TRUE(ParsePackDirectory(table(1, 10, 20, true), lengths, 100));
  // A count below what the table has room for is accepted.
  EXPECT_TRUE(ParsePackDirectory(table(0, 10, 20, true), lengths, 100));
  EXPECT_FALSE(ParsePackDirectory(table(2, 10, 20, true), lengths, 100));   // count over the table
  EXPECT_FALSE(ParsePackDirectory(table(1, 10, 20, false), lengths, 100));  // no NUL in the name
  EXPECT_FALSE(ParsePackDirectory(table(1, 90, 20, true), lengths, 100));   // data past the file
  // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which would look like a place inside the 100-byte
  // file.
  EXPECT_FALSE(ParsePackDirectory(table(1, 0xFFFFFFF0u, 0x20, true), lengths, 100));
  auto t = table(1, 10, 20, true);
  EXPECT_FALSE(ParsePackDirectory(std::span(t).first(60), lengths, 100));    // lengths over the directory
  auto longer = t;
  longer.push_back(0);
  EXPECT_FALSE(ParsePackDirectory(longer, lengths, 100));                    // lengths short of it
  std::array<uint32_t, kPackKinds> tiny = {8, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(ParsePackDirectory(std::span(t).first(8), tiny, 100));        // a table shorter than its head
  // A compressed entry claiming an impossible unpacked size.
  auto c = table(1, 10, 20, true);
  StoreBE32(c.data() + 16 + 48, 1);
  // Unlike the fields before it, the unpacked size is little-endian. Position and size still fit
  // the file, so the refusal rests on 100000 bytes claimed from 20 stored ones.
  StoreLE32(c.data() + 16 + 52, 100000);
  EXPECT_FALSE(ParsePackDirectory(c, lengths, 100));
}

// The text ends at the first control character or after 31 bytes, whichever comes first. Shift-JIS
// bytes such as 0x82 are negative where char is signed, yet they must not count as control
// characters.
TEST_F(PackFiles, ShortTextFileCutsAtControlCharacters) {
  struct Case {
    std::string content;
    std::string text;
  } cases[] = {
      {"Now loading\r\nmore", "Now loading"},
      {std::string(40, 'x'), std::string(31, 'x')},
      {"", ""},
      {"\x82\xA0\x82\xA2", "\x82\xA0\x82\xA2"},
  };
  for (const auto& c : cases) {
    const std::string path = Write(std::vector<uint8_t>(c.content.begin(), c.content.end()));
    // An empty file gives an empty string, while the missing file below gives no value at all.
    EXPECT_EQ(ReadShortTextFile(path), std::optional(c.text));
  }
  EXPECT_FALSE(ReadShortTextFile(dir_.path() + "/missing"));
}

}  // namespace
}  // namespace zuk
