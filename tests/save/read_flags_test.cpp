/*
 * Checks the per-message read counters, from the choice of their width to the file that keeps
 * them. A message index gives the table of blocks, one per script; a store holds one script's
 * block at a time, counts in it and writes it back when another is loaded or on a flush. Build
 * reuses a file whose index id matches, starts over when the id differs, and refuses a damaged
 * file without touching it.
 */
#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "platform/files.h"
#include "save/read_flags.h"

namespace zuk::save {
namespace {

// Makes an index of a 32-byte header and a 40-byte record per script. The id is little-endian,
// while the counts and record numbers are big-endian; `badIndex` gives the second record the
// number 7 in place of 1.
std::vector<uint8_t> MessageIndex(const std::vector<uint32_t>& counts, uint32_t id = 0x01020304,
                                  bool badIndex = false) {
  std::vector<uint8_t> b(32 + 40 * counts.size(), 0);
  StoreLE32(&b[0], id);
  StoreBE32(&b[4], static_cast<uint32_t>(counts.size()));
  for (size_t i = 0; i < counts.size(); ++i) {
    StoreBE32(&b[32 + 40 * i], counts[i]);
    StoreBE32(&b[32 + 40 * i + 4], static_cast<uint32_t>(badIndex && i == 1 ? 7 : i));
  }
  return b;
}

TEST(ReadFlags, CounterWidthFollowsTheLargestAndTotalCounts) {
  struct Case {
    uint64_t largest, total;
    int width;
  };
  // A width needs both limits met: 512 and 65536 for 8 bits, 2048 and 262144 for 4, 8192 and
  // 1048576 for 2, else 1. So a total of 1200000 forces 1 bit even when the largest script has 400
  // messages.
  const Case cases[] = {{512, 65536, 8},   {512, 65537, 4},    {600, 750, 4},        {2048, 262144, 4},
                        {2049, 5000, 2},   {400, 120000, 4},   {400, 1200000, 1},    {8192, 1048576, 2},
                        {8193, 9000, 1},   {100, 1048577, 1},  {513, 300000, 2}};
  for (const Case& c : cases) EXPECT_EQ(ChooseCounterWidth(c.largest, c.total), c.width) << c.largest << " " << c.total;
}

TEST(ReadFlags, TableLayoutOfThreeScripts) {
  const auto t = BuildReadFlagTable(MessageIndex({100, 600, 50}));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width, 4);
  // The longest block, 600 counters of 4 bits or 300 bytes, rounded up to a multiple of 8.
  EXPECT_EQ(t->bufferSize, 304u);
  const uint32_t lengths[] = {50, 300, 25};
  // Blocks follow a 16-byte header and three 24-byte entries, so the first is at 88. Each is
  // padded to 8 bytes: 88 + 56 = 144, then 144 + 304 = 448.
  const uint64_t offsets[] = {88, 144, 448};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t->entries[i].blockLength, lengths[i]);
    EXPECT_EQ(t->entries[i].offset, offsets[i]);
  }
  EXPECT_EQ(BuildReadFlagFile(*t).size(), 448u + 32u);
  EXPECT_FALSE(BuildReadFlagTable(MessageIndex({1, 2, 3}, 1, true)));
  std::vector<uint8_t> cut = MessageIndex({1, 2, 3});
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(BuildReadFlagTable(cut));
}

TEST(ReadFlags, CountersSaturateAndPersist) {
  files::PrivateTempFolder folder("zuk-trf-test");
  const std::string path = folder.path() + "/Game_trf.aks";
  // 3000 messages make the counters 2 bits wide.
  const auto index = MessageIndex({3000, 10});
  {
    ReadFlagStore s;
    s.Build(index, path);
    ASSERT_TRUE(s.hasTable());
    EXPECT_EQ(s.width(), 2);
    EXPECT_EQ(s.TestAndCountRead(0, 5), kNoReadCount);  // script 0 not held
    ASSERT_TRUE(s.LoadReadFlags(0));
    // The call returns the count from before this read, giving 0, 1, 2, 3, 3: two bits hold at
    // most 3, and the counter stays there instead of wrapping to 0.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.TestAndCountRead(0, 5), std::min(i, 3));
    EXPECT_EQ(s.GetReadCount(0, 5), 3);
    // Message numbers run from 0 to 2999, so 3000 is refused, as is a script whose block is not
    // the held one.
    EXPECT_EQ(s.TestAndCountRead(0, 3000), kNoReadCount);
    EXPECT_EQ(s.TestAndCountRead(1, 0), kNoReadCount);
    EXPECT_TRUE(s.SetReadCount(0, 200, 6));
    EXPECT_EQ(s.GetReadCount(0, 6), 3);
    ASSERT_TRUE(s.LoadReadFlags(1));  // writes back block 0
    EXPECT_EQ(s.TestAndCountRead(1, 9), 0);
    // Writes block 1 back and lets go of it; the next store finds its counts only in the file.
    s.FlushReadFlags();
    EXPECT_EQ(s.heldScript(), -1);
  }
  ReadFlagStore again;
  again.Build(index, path);
  ASSERT_TRUE(again.LoadReadFlags(0));
  EXPECT_EQ(again.GetReadCount(0, 5), 3);
  EXPECT_EQ(again.GetReadCount(0, 4), 0);
  ASSERT_TRUE(again.LoadReadFlags(1));
  // The read above returned 0 but left 1 stored.
  EXPECT_EQ(again.GetReadCount(1, 9), 1);

  // A new game version (another index id) starts over with zero counters.
  ReadFlagStore newer;
  newer.Build(MessageIndex({3000, 10}, 0x0A0B0C0D), path);
  ASSERT_TRUE(newer.LoadReadFlags(0));
  EXPECT_EQ(newer.GetReadCount(0, 5), 0);
}

TEST(ReadFlags, ADamagedFileOfTheSameIndexIsLeftAlone) {
  files::PrivateTempFolder folder("zuk-trf-test");
  const std::string path = folder.path() + "/Game_trf.aks";
  const auto index = MessageIndex({100, 600, 50});
  {
    ReadFlagStore s;
    // Build alone writes the fresh file that the cases below damage.
    s.Build(index, path);
  }
  std::vector<uint8_t> file = *files::ReadWholeFile(path);
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  };
  // Byte 12 is the width; in a 24-byte entry the block length is at 4 and the offset at 8. The
  // file has 480 bytes, the buffer 304, and the first block needs 50, so 4000, 400 and 10 each
  // break one bound.
  const Case cases[] = {{"width 3", 12, 3}, {"block past the end", 16 + 24 + 8, 4000},
                        {"block longer than the buffer", 16 + 24 + 4, 400},
                        {"block shorter than its counters", 16 + 4, 10}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = file;
    // The width is a single byte, so a 32-bit store would also overwrite the three after it.
    if (c.at == 12) bad[12] = static_cast<uint8_t>(c.value);
    else StoreLE32(&bad[c.at], c.value);
    ASSERT_TRUE(files::AtomicWriteFile(path, bad));
    ReadFlagStore s;
    s.Build(index, path);
    EXPECT_FALSE(s.hasTable()) << c.what;
    EXPECT_EQ(s.GetReadCount(0, 0), kNoReadCount) << c.what;
    EXPECT_EQ(*files::ReadWholeFile(path), bad) << c.what;
  }
  // Without a message index there is no table and no file.
  ReadFlagStore none;
  none.Build(std::nullopt, folder.path() + "/Other_trf.aks");
  EXPECT_FALSE(none.hasTable());
  EXPECT_FALSE(files::IsRegularFile(folder.path() + "/Other_trf.aks"));
}

TEST(ReadFlags, CountersOfEachWidthKeepTheirNeighbours) {
  for (int width : {1, 2, 4, 8}) {
    std::vector<uint8_t> block(8, 0);
    const uint32_t top = (1u << width) - 1;
    for (uint32_t k = 0; k < 8; ++k) WriteCounter(block.data(), width, k, k % 2 ? top : 0);
    // Counter 3 held the top value, so writing 1 must clear its old bits: at width 4 it goes from
    // 15 to 1, with counters 2 and 4 still 0.
    WriteCounter(block.data(), width, 3, 1);
    for (uint32_t k = 0; k < 8; ++k)
      EXPECT_EQ(ReadCounter(block.data(), width, k), k == 3 ? 1u : (k % 2 ? top : 0u)) << width << " " << k;
  }
}

}  // namespace
}  // namespace zuk::save
