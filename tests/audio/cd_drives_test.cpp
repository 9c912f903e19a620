/*
 * Checks how the drive with the game disc is found: a given alias wins, then a volume label, then
 * a marker file on a disc, and otherwise the result is empty. Disc images from the project's
 * writer sit in a fake set of drives, whose list of opened sources shows whether a search touched
 * a disc. Labels are compared with a cached table, so CacheDriveLabels has to run before the
 * search.
 */
#include "audio/cd_drives.h"

#include <gtest/gtest.h>

#include "cdimage/cd_image_writer.h"

namespace zuk::testing {
namespace {

platform::FakeCdAudio::Image Disc(const std::string& label, const std::vector<cdimage::DiscFile>& files) {
  const cdimage::CdImage image = cdimage::BuildCdImage(label, files, {cdimage::TonePcm(440, 0.1)});
  return {image.toc, std::make_shared<std::vector<uint8_t>>(image.bin), {}};
}

struct FindCase {
  const char* name;
  std::string alias, label;
  std::string expected;
  bool probed;  // whether any disc was opened for the search
};

TEST(FindGameCdDrive, AliasLabelMarkerOrNothing) {
  // An alias is not checked against the drive list: /dev/sr9 does not exist here and still comes
  // back, with a separator added. A label that matches nothing ends the search, although sr3 holds
  // the marker.
  const FindCase cases[] = {
      {"the alias, as given", "/dev/sr9", "", "/dev/sr9\\", false},
      {"the alias keeps its separator", "disc\\", "OTHER", "disc\\", false},
      {"a label, ignoring case", "", "game_b", "/dev/sr2\\", false},
      {"a label no drive has", "", "NONE", "", false},
      {"the marker, first disc that has it", "", "", "/dev/sr3\\", true},
  };
  for (const FindCase& c : cases) {
    platform::FakeCdAudio cd;
    // sr0 has no disc, sr1 a disc without the marker, sr2 labelled GAME_B
    // without the marker, sr3 and sr4 with it.
    cd.drives = {"/dev/sr0", "/dev/sr1", "/dev/sr2", "/dev/sr3", "/dev/sr4"};
    cd.discs["/dev/sr1"] = Disc("MUSIC", {{"readme.txt", {'r'}}});
    cd.discs["/dev/sr2"] = Disc("GAME_B", {});
    cd.discs["/dev/sr3"] = Disc("", {{"G_GAME.DAT", {'m'}}});
    cd.discs["/dev/sr4"] = Disc("GAME_A", {{"g_game.dat", {'m'}}});
    CdDriveTable table(&cd, "/games/g");
    table.CacheDriveLabels();
    // Caching may open discs too, so the count is taken afterwards and any growth belongs to the
    // search.
    const size_t cachedOpens = cd.opened.size();
    EXPECT_EQ(table.FindGameCdDrive(c.alias, c.label, "GAME"), c.expected) << c.name;
    EXPECT_EQ(cd.opened.size() > cachedOpens, c.probed) << c.name;
  }
}

TEST(FindGameCdDrive, TheTableAndMarkersWithoutADisc) {
  platform::FakeCdAudio cd;
  cd.drives = {"/dev/sr0", "/dev/sr1"};
  auto empty = Disc("", {{"G_GAME.DAT", {'m'}}});
  empty.toc.tracks.clear();  // the marker is there, but no table of contents reads
  cd.discs["/dev/sr0"] = empty;
  cd.discs["/dev/sr1"] = Disc("Label  ", {});
  CdDriveTable table(&cd, "/games/g");
  table.CacheDriveLabels();
  // Labels are stored in upper case without trailing blanks, and the flag tells whether a table of
  // contents was read.
  EXPECT_EQ(table.drives(), (std::vector<CdDriveEntry>{{"/dev/sr0", "", false}, {"/dev/sr1", "LABEL", true}}));
  EXPECT_EQ(table.FindGameCdDrive("", "", "GAME"), "");
  // A null drive source is allowed and gives an empty table.
  CdDriveTable none(nullptr, "/games/g");
  none.CacheDriveLabels();
  EXPECT_TRUE(none.drives().empty());
  EXPECT_EQ(none.FindGameCdDrive("", "", "GAME"), "");
}

TEST(CdDriveTable, DriveTextsAndSources) {
  platform::FakeCdAudio cd;
  CdDriveTable table(&cd, "/games/g");
  EXPECT_EQ(table.DiscSource("/dev/sr0"), "/dev/sr0");
  EXPECT_EQ(table.DiscSource("disc/game.cue"), "/games/g/disc/game.cue");
  EXPECT_EQ(CdDriveOfPath("/dev/sr0\\movie\\"), "/dev/sr0");
  EXPECT_EQ(CdDriveOfPath("/dev/sr0"), "/dev/sr0");
  // The text is cut at the first backslash, and the rest is resolved against the game folder.
  table.OpenDisc("disc.cue\\movie\\");
  EXPECT_EQ(cd.opened, std::vector<std::string>{"/games/g/disc.cue"});
}

}  // namespace
}  // namespace zuk::testing
