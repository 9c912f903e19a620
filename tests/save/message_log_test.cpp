/*
 * Builds logs by hand in small buffers and checks both the texts read back and the raw entry
 * bytes. Entries lie end to end from offset 0, each an 8-byte header and a zero-padded text area,
 * and each header also holds the area size of the entry before it. The later tests cover dropping
 * from either end and the saved file, where a failed load must leave a usable log behind.
 */
#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "platform/files.h"
#include "save/message_log.h"
#include "save/user_data_stores.h"

namespace zuk::save {
namespace {

// Reads a 16-bit little-endian header field of the entry at `offset`: field 0 is the size of its
// text area, field 1 that of the entry before, 0 for the first.
uint16_t Field(const MessageLog& log, uint32_t offset, int field) {
  return LoadLE16(log.buffer().data() + offset + 2 * field);
}

TEST(MessageLog, EntriesTakeTextAreasOfMultiplesOfEight) {
  MessageLog log;
  ASSERT_TRUE(log.InitMessageLog(4096, 256));
  struct Case {
    std::string text;
    uint16_t area;
  };
  // The area holds the text and a closing zero, rounded up to 8: seven characters still fit 8
  // bytes, eight need 16, and an empty text takes 8 too.
  const Case cases[] = {{"abc", 8}, {"1234567", 8}, {"12345678", 16}, {"", 8}};
  uint32_t used = 0;
  uint16_t back = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(log.AddLogEntry(c.text));
    EXPECT_EQ(Field(log, used, 0), c.area) << c.text;
    EXPECT_EQ(Field(log, used, 1), back) << c.text;
    used += 8 + c.area;
    back = c.area;
    EXPECT_EQ(log.used(), used);
  }
  EXPECT_EQ(log.count(), 4u);
  EXPECT_EQ(*log.GetLogEntryText(2), "12345678");
  EXPECT_FALSE(log.GetLogEntryText(4));
  // Asking for more offsets than there are entries gives just the four held; 56 is 32 plus the
  // header and 16-byte area of "12345678".
  EXPECT_EQ(log.GetLogEntryOffsets(10), (std::vector<uint32_t>{0, 16, 32, 56}));
}

TEST(MessageLog, AppendingGrowsTheNewestEntry) {
  MessageLog log;
  ASSERT_TRUE(log.InitMessageLog(4096, 256));
  // With no entry yet there is nothing to append to, so the call fails and adds none.
  EXPECT_FALSE(log.AppendLogText("x"));
  log.AddLogEntry("old");
  log.AddLogEntry("12345");
  const uint32_t used = log.used();
  ASSERT_TRUE(log.AppendLogText("abcdefghijk"));  // 5 -> 16 bytes of text
  EXPECT_EQ(Field(log, log.newestOffset(), 0), 24);
  EXPECT_EQ(log.used(), used + 16);
  EXPECT_EQ(*log.GetLogEntryText(1), "12345abcdefghijk");
}

TEST(MessageLog, AFullLogDropsItsOldestEntries) {
  MessageLog log;
  // Each one-letter entry takes 8 + 8 bytes, so four fill the 64 exactly and the fifth must push
  // out "a". The rest then start at offset 0, and the new first entry's back size becomes 0.
  ASSERT_TRUE(log.InitMessageLog(64, 16));
  for (const char* t : {"a", "b", "c", "d"}) log.AddLogEntry(t);
  EXPECT_EQ(log.count(), 4u);
  log.AddLogEntry("e");
  EXPECT_EQ(log.count(), 4u);
  EXPECT_EQ(*log.GetLogEntryText(0), "b");
  EXPECT_EQ(Field(log, 0, 1), 0);
  EXPECT_EQ(*log.GetLogEntryText(3), "e");
  EXPECT_EQ(log.newestOffset(), 48u);
  // Bytes past the used ones stay zero.
  for (size_t i = log.used(); i < log.capacity(); ++i) EXPECT_EQ(log.buffer()[i], 0) << i;

  // A text as long as the buffer is cut so that it fits.
  log.AddLogEntry(std::string(100, 'x'));
  // The cut leaves 15 characters, which with the closing zero make the drop size of 16.
  EXPECT_EQ(log.GetLogEntryText(log.count() - 1)->size(), 15u);
  EXPECT_LE(log.used(), log.capacity());
  // An append never runs past the buffer either.
  log.AppendLogText(std::string(100, 'y'));
  EXPECT_LE(log.used(), log.capacity());
  EXPECT_EQ(log.count(), 1u);
  // The append drops all older entries and then fills the buffer: 64 less the header of 8 and the
  // closing zero leaves 55 characters.
  EXPECT_EQ(log.GetLogEntryText(0)->size(), 55u);
}

TEST(MessageLog, DroppingTheLastEntryNeedsTwo) {
  MessageLog log;
  ASSERT_TRUE(log.InitMessageLog(256, 32));
  log.AddLogEntry("one");
  log.DropLastLogEntry();
  EXPECT_EQ(log.count(), 1u);
  log.AddLogEntry("two");
  log.DropLastLogEntry();
  EXPECT_EQ(log.count(), 1u);
  EXPECT_EQ(log.used(), 16u);
  EXPECT_EQ(log.newestOffset(), 0u);
  log.AppendLogText("!");
  // The append lands on "one", which shows that dropping "two" moved the newest offset back as
  // well.
  EXPECT_EQ(*log.GetLogEntryText(0), "one!");
}

TEST(MessageLog, DropSizesFollowTheConfiguredSize) {
  struct Case {
    uint32_t size, drop;
  };
  // A sixteenth of the size below 0x40000, an eighth from there to 0xFFFFF, and 0x50000 at 1310720
  // and above; the pairs sit on either side of the steps.
  const Case cases[] = {{0x3FFFF, 0x3FFFF / 16}, {0x40000, 0x8000}, {0xFFFFF, 0xFFFFF / 8}, {1310720, 0x50000},
                        {1310724, 0x50000}, {2000000, 0x50000}};
  for (const Case& c : cases) EXPECT_EQ(ComputeLogDropSize(c.size), c.drop) << c.size;
}

TEST(MessageLog, ALogFileRoundTripsAndAForeignOneEmptiesTheLog) {
  files::PrivateTempFolder folder("zuk-lgb-test");
  SaveDataStores stores("Game", 0x5151, true);
  stores.SetSavePath(folder.path() + "/Game.dat");
  MessageLog& log = stores.log();
  ASSERT_TRUE(log.InitMessageLog(1024, 64));
  for (const char* t : {"first", "second text", "third"}) log.AddLogEntry(t);
  ASSERT_TRUE(stores.SaveLog(0));
  const std::string path = folder.path() + "/Game_0.lgb";
  std::vector<uint8_t> file = *files::ReadWholeFile(path);
  // The whole buffer is saved behind a 32-byte header, though only 56 bytes of it are in use.
  ASSERT_EQ(file.size(), 32u + 1024u);
  // The text must not appear in the file as plain characters; the - 1 leaves the literal's closing
  // zero out of the search.
  EXPECT_EQ(std::search(file.begin(), file.end(), std::begin("second"), std::end("second") - 1), file.end());

  log.InitMessageLog(1024, 64);
  EXPECT_FALSE(stores.LoadLog(3));  // no such file: the log as it was
  ASSERT_TRUE(stores.LoadLog(0));
  EXPECT_EQ(log.count(), 3u);
  EXPECT_EQ(*log.GetLogEntryText(1), "second text");
  EXPECT_EQ(log.used(), 56u);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The header keeps the capacity at byte 4, the entry count at 8 and the newest offset at 16.
  // Each case breaks one thing: the true count is 3, and offset 8 falls within the first entry,
  // which spans 0 to 16.
  std::vector<uint8_t> larger(32 + 2048, 0);
  StoreLE32(&larger[4], 2048);
  std::vector<uint8_t> badCount = file;
  StoreLE32(&badCount[8], 9);
  std::vector<uint8_t> badNewest = file;
  StoreLE32(&badNewest[16], 8);
  std::vector<uint8_t> cut = file;
  cut.resize(cut.size() - 8);
  const Case cases[] = {{"larger capacity", larger}, {"count beyond the chain", badCount},
                        {"newest inside an entry", badNewest}, {"cut", cut}};
  for (const Case& c : cases) {
    ASSERT_TRUE(files::AtomicWriteFile(path, c.bytes));
    ASSERT_TRUE(stores.LoadLog(0) == false) << c.what;
    EXPECT_EQ(log.count(), 0u) << c.what;
    EXPECT_EQ(log.used(), 0u) << c.what;
    EXPECT_EQ(log.capacity(), 1024u) << c.what;
    // Gives the next case a log with something in it, so that its count of 0 proves the failed
    // load emptied it.
    log.AddLogEntry("again");
  }
}

}  // namespace
}  // namespace zuk::save
