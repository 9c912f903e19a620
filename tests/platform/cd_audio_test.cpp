/*
 * Checks how a raw table of contents becomes a list of tracks with lengths, and how sector reads
 * are kept within bounds. The first test calls BuildTrackTable directly; the second goes through
 * CdDisc with sectors held in memory.
 */
#include "platform/cd_audio.h"

#include <gtest/gtest.h>

namespace zuk::platform {
namespace {

// The brace lists rely on field order: a raw track is number, audio flag and start sector, and an
// expected track adds its length in sectors.
struct TocCase {
  const char* name;
  std::vector<RawTocEntry> tracks;
  int32_t leadout;
  std::vector<CdTrack> expected;
};

TEST(CdTrackTable, KeepsOnlyTheSoundTracks) {
  const std::vector<TocCase> cases = {
      {"data and two audio", {{1, false, 0}, {2, true, 100}, {3, true, 400}}, 1000,
       {{1, false, 0, 100}, {2, true, 100, 300}, {3, true, 400, 600}}},
      {"no tracks", {}, 1000, {}},
      {"no lead-out", {{1, true, 0}}, 0, {}},
      {"lead-out past the largest disc", {{1, true, 0}}, kCdMaxSectors + 1, {}},
      {"a track at the lead-out", {{1, true, 0}, {2, true, 1000}}, 1000, {{1, true, 0, 1000}}},
      {"a track past the lead-out", {{1, true, 0}, {2, true, 5000}}, 1000, {{1, true, 0, 1000}}},
      {"overlapping tracks", {{1, true, 0}, {2, true, 500}, {3, true, 200}}, 1000,
       {{1, true, 0, 500}, {2, true, 500, 500}}},
      {"a track of no sectors", {{1, true, 10}, {2, true, 10}}, 1000, {{1, true, 10, 990}}},
      {"numbers out of order", {{2, true, 0}, {1, true, 10}}, 1000, {{2, true, 0, 1000}}},
      {"number 0 and 100", {{0, true, 0}}, 1000, {}},
      {"a negative start", {{1, true, -5}}, 1000, {}},
  };
  // A length runs to the next kept track, or to the lead-out for the last. A rejected entry does
  // not shorten the one before it: with starts 0, 500 and 200 the third is dropped, and track 2
  // still gets 1000 - 500 = 500 sectors.
  for (const TocCase& c : cases) EXPECT_EQ(BuildTrackTable(RawToc{c.tracks, c.leadout}), c.expected) << c.name;
}

TEST(CdDisc, ReadsOnlyInsideTheTrackAndTheDisc) {
  auto bytes = std::make_shared<std::vector<uint8_t>>(size_t{10} * kCdSectorBytes);
  // Every byte holds the index of its own sector, so the output shows where a read landed.
  for (size_t i = 0; i < bytes->size(); ++i) (*bytes)[i] = static_cast<uint8_t>(i / kCdSectorBytes);
  // The table claims more sectors than the bytes hold.
  CdDisc disc(RawToc{{{1, true, 0}, {2, true, 4}}, 12}, std::make_unique<MemoryCdSectors>(bytes));
  ASSERT_EQ(disc.tracks().size(), 2u);
  const CdTrack& one = *disc.FindTrack(1);
  const CdTrack& two = *disc.FindTrack(2);
  std::vector<uint8_t> out(size_t{8} * kCdSectorBytes);
  // Positions are sectors of the disc, not of the track: this reads sectors 5 and 6 of a track
  // that starts at 4.
  EXPECT_TRUE(disc.ReadAudio(two, 5, 2, out.data()));
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[kCdSectorBytes], 6);
  EXPECT_FALSE(disc.ReadAudio(one, 3, 2, out.data()));  // runs into track 2
  EXPECT_FALSE(disc.ReadAudio(two, 2, 1, out.data()));  // before the track
  EXPECT_FALSE(disc.ReadAudio(two, 9, 2, out.data()));  // past the bytes
  EXPECT_FALSE(disc.ReadAudio(two, 4, 0, out.data()));
  EXPECT_EQ(disc.FindTrack(3), nullptr);
  // A track that is not the disc's reads only inside the disc's table.
  CdDisc late(RawToc{{{2, true, 3}}, 8}, std::make_unique<MemoryCdSectors>(bytes));
  // Claims sectors 0 to 19, more than the table's 3 to 7, so only the check against the disc can
  // refuse a read.
  const CdTrack wide{1, true, 0, 20};
  EXPECT_FALSE(late.ReadAudio(wide, 0, 1, out.data()));  // before the first track
  EXPECT_FALSE(late.ReadAudio(wide, 7, 2, out.data()));  // past the lead-out
  EXPECT_TRUE(late.ReadAudio(wide, 3, 5, out.data()));
  // No data track: no label and no files.
  EXPECT_EQ(disc.VolumeLabel(), "");
  EXPECT_FALSE(disc.FileExists("G_GAME.DAT"));
}

}  // namespace
}  // namespace zuk::platform
