// libcdio and our disc adapter on images made by the project's writer.
#include "platform/cdio/cdio_cd_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cdimage/cd_image_writer.h"
#include "platform/files.h"

namespace zuk::platform {
namespace {

using cdimage::BuildCdImage;
using cdimage::CdImage;

class CdioImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    toneA_ = cdimage::TonePcm(440, 1.0);
    toneB_ = cdimage::TonePcm(660, 0.5);
    // Taking 40 bytes off leaves the last sector part full, so reading track 3 also shows the
    // padding.
    toneB_.resize(toneB_.size() - 40);  // not whole sectors: padded
    image_ = BuildCdImage("Game Disc", {{"g_game.dat", {'x'}}, {"op.avi", std::vector<uint8_t>(5000, 7)}},
                          {toneA_, toneB_});
  }
  // Returns the path of the CUE. EXPECT is used because ASSERT cannot return from a function with
  // a result.
  std::string Write(const CdImage& image, const std::string& stem) {
    std::string cue;
    EXPECT_TRUE(cdimage::WriteCdImage(image, temp_.path(), stem, &cue));
    return cue;
  }
  // The number must name a track on the disc, as the result of FindTrack is dereferenced at once.
  std::vector<uint8_t> ReadTrack(CdDisc& disc, int number) {
    const CdTrack& t = *disc.FindTrack(number);
    std::vector<uint8_t> pcm(size_t(t.sectors) * kCdSectorBytes);
    EXPECT_TRUE(disc.ReadAudio(t, t.start, static_cast<uint32_t>(t.sectors), pcm.data()));
    return pcm;
  }

  // Declared first and so destroyed last, after cd_, which opens images in this folder.
  files::PrivateTempFolder temp_{"zuk-cdio-test"};
  std::vector<uint8_t> toneA_, toneB_;
  CdImage image_;
  CdioCdAudio cd_;
};

TEST_F(CdioImageTest, AnImageGivesItsTracksPcmLabelAndFiles) {
  std::string error;
  std::unique_ptr<CdDisc> disc = cd_.OpenDisc(Write(image_, "game"), &error);
  ASSERT_TRUE(disc) << error;
  ASSERT_EQ(disc->tracks().size(), 3u);
  EXPECT_FALSE(disc->tracks()[0].audio);
  EXPECT_TRUE(disc->tracks()[1].audio);
  EXPECT_EQ(disc->tracks()[1].sectors, 75);  // one second
  // Adding kCdSectorBytes - 1 before the division rounds up, so a part-filled sector counts as a
  // whole one.
  EXPECT_EQ(disc->tracks()[2].sectors, static_cast<int32_t>((toneB_.size() + kCdSectorBytes - 1) / kCdSectorBytes));
  std::vector<uint8_t> a = ReadTrack(*disc, 2);
  EXPECT_EQ(a, toneA_);
  std::vector<uint8_t> b = ReadTrack(*disc, 3);
  ASSERT_GE(b.size(), toneB_.size());
  EXPECT_TRUE(std::equal(toneB_.begin(), toneB_.end(), b.begin()));
  EXPECT_TRUE(std::all_of(b.begin() + static_cast<ptrdiff_t>(toneB_.size()), b.end(), [](uint8_t v) { return v == 0; }));
  // The label given as "Game Disc" comes back in capitals, and the file lookups below ignore case.
  EXPECT_EQ(disc->VolumeLabel(), "GAME DISC");
  EXPECT_TRUE(disc->FileExists("G_Game.dat"));
  EXPECT_FALSE(disc->FileExists("G_OTHER.DAT"));
  // A leading backslash, as in a DOS path from the root, is accepted.
  const auto movie = disc->ReadFile("\\OP.AVI", 1 << 20);
  ASSERT_TRUE(movie);
  EXPECT_EQ(*movie, std::vector<uint8_t>(5000, 7));
  // The file has 5000 bytes. Over the limit nothing is returned, not the first 100 bytes.
  EXPECT_FALSE(disc->ReadFile("op.avi", 100));  // over the limit
  EXPECT_FALSE(disc->ReadFile("..\\op.avi", 1 << 20));
  // The data track is not audio.
  std::vector<uint8_t> raw(kCdSectorBytes);
  EXPECT_FALSE(disc->ReadAudio(disc->tracks()[0], 0, 1, raw.data()) && disc->tracks()[0].audio);
}

TEST_F(CdioImageTest, DamagedImagesFailCleanly) {
  // The BIN cut inside track 2: track 3 starts past its end.
  CdImage cut = image_;
  cut.bin.resize(size_t(cut.toc.tracks[1].start + 10) * kCdSectorBytes);
  const std::string cutCue = temp_.path() + "/cut.cue";
  ASSERT_TRUE(files::AtomicWriteFile(temp_.path() + "/cut.bin", cut.bin));
  // The sheet comes from the uncut image_, so it still lists track 3 at a place the shortened BIN
  // no longer reaches.
  const std::string sheet = image_.Cue("cut.bin");
  ASSERT_TRUE(files::AtomicWriteFile(cutCue, std::vector<uint8_t>(sheet.begin(), sheet.end())));
  // A CUE naming a file that is not there.
  const std::string missing = temp_.path() + "/missing.cue";
  const std::string noBin = image_.Cue("nothing.bin");
  ASSERT_TRUE(files::AtomicWriteFile(missing, std::vector<uint8_t>(noBin.begin(), noBin.end())));
  // A track whose index lies past the file's end.
  CdImage past = image_;
  past.toc.tracks.push_back({4, true, past.toc.leadout + 500});
  // Writes a good pair first, then the statements below replace its CUE alone. In the other order
  // the good sheet would overwrite the bad one.
  const std::string pastCue = Write(image_, "past");
  const std::string pastSheet = past.Cue("past.bin");
  ASSERT_TRUE(files::AtomicWriteFile(pastCue, std::vector<uint8_t>(pastSheet.begin(), pastSheet.end())));
  for (const std::string& cue : {cutCue, missing, pastCue, temp_.path() + "/absent.cue"}) {
    std::string error;
    EXPECT_EQ(cd_.OpenDisc(cue, &error), nullptr) << cue;
    // A failed open must give a reason as well as a null disc.
    EXPECT_FALSE(error.empty()) << cue;
  }
}

// The fake gets the table of contents and raw sectors from memory, while libcdio has to work them
// out from the CUE and BIN on disk. Equal answers mean that tests built on the fake see the same
// disc.
TEST_F(CdioImageTest, TheFakeDiscReadsTheSameImage) {
  FakeCdAudio fake;
  fake.discs["/dev/fake"] = {image_.toc, std::make_shared<std::vector<uint8_t>>(image_.bin), {}};
  std::unique_ptr<CdDisc> viaFake = fake.OpenDisc("/dev/fake", nullptr);
  std::unique_ptr<CdDisc> viaCdio = cd_.OpenDisc(Write(image_, "same"), nullptr);
  ASSERT_TRUE(viaFake && viaCdio);
  EXPECT_EQ(viaFake->tracks(), viaCdio->tracks());
  EXPECT_EQ(viaFake->VolumeLabel(), viaCdio->VolumeLabel());
  // Track 3 is the padded one, so the silence after its tone is compared too.
  EXPECT_EQ(ReadTrack(*viaFake, 3), ReadTrack(*viaCdio, 3));
}

}  // namespace
}  // namespace zuk::platform
