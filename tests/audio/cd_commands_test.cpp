// CD audio through the script: opcodes 54 and 57, the loop default of
// 0xE003, the scene record at handler depth 0, the mute, and the end of a
// track played once, over a fake drive holding an image from the project's
// writer and the fake mixer (whose time moves only when the test renders).
#include "audio/cd_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/sound_commands.h"
#include "cdimage/cd_image_writer.h"
#include "scripthost/quiet_script_hosts.h"
#include "support/run_script.h"

namespace zuk::testing {
namespace {

using scriptasm::Global;
using scriptasm::Imm;
using scriptasm::ScriptAssembler;

class Host : public scripthost::QuietScriptHosts {
 public:
  bool ended = false;
  void EndPlay() override { ended = true; }
};

class CdMuteHost : public SoundChannelsHost {
 public:
  CdAudioCommands* cd = nullptr;
  bool SkipKeyStopsChannel(int) override { return false; }
  bool VoicePasses(std::string_view) override { return true; }
  void MuteChanged() override {}
  void CdMuteChanged(bool on) override { cd->CdMuteChanged(on); }
};

class CdCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Track 2: 0.2 s of a tone, track 3: 3 s.
    tone_ = cdimage::TonePcm(440, 0.2);
    const cdimage::CdImage image = cdimage::BuildCdImage("GAME", {}, {tone_, cdimage::TonePcm(660, 3)});
    cd_.drives = {"/dev/sr0", "/dev/sr1"};
    cd_.discs["/dev/sr0"] = {image.toc, std::make_shared<std::vector<uint8_t>>(image.bin), {}};
    drives_.CacheDriveLabels();
    sound_ = std::make_unique<SoundChannels>(script_, files_, clock_, nullptr, muteHost_);
    ASSERT_TRUE(sound_->OpenDevice(&mixer_));
    script_.hosts().sound = sound_.get();
    soundCommands_ = std::make_unique<SoundCommands>(script_, *sound_);
    soundCommands_->Install();
    commands_ = std::make_unique<CdAudioCommands>(script_, audio_, *sound_, [this] { return drive_; });
    commands_->Install();
    muteHost_.cd = commands_.get();
    script_.switches().cdLoopDefault = 1;
  }
  void Run(ScriptAssembler& a) { ASSERT_GE(testing_support::RunScriptToEnd(script_, data_, host_.ended, a), 0); }
  int32_t State() {
    ScriptAssembler a;
    a.CdState(Global(1));
    Run(a);
    return script_.GetVariable(Global(1));
  }
  void Play(int track, uint8_t mode) {
    ScriptAssembler a;
    a.CdTrack(Imm(track), mode);
    Run(a);
  }
  // Renders until the track's stream has stopped by itself.
  bool PlayToTheEnd() {
    for (int i = 0; i < 400 && audio_.stream().IsSoundBufferPlaying(); ++i) {
      mixer_.Render(2205);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return !audio_.stream().IsSoundBufferPlaying();
  }
  std::pair<int, int> Record() { return {script_.params().live.cdTrack, script_.params().live.cdLoopMode}; }

  Host host_;
  MemoryScriptData data_;
  ZUKScript script_{host_.hosts(), data_};
  ZUKFile files_;
  platform::FakeClock clock_{1000};
  platform::FakeMixer mixer_;
  platform::FakeCdAudio cd_;
  CdDriveTable drives_{&cd_, "/games/g"};
  CDAudio audio_{drives_};
  CdMuteHost muteHost_;
  std::unique_ptr<SoundChannels> sound_;
  std::unique_ptr<SoundCommands> soundCommands_;
  std::unique_ptr<CdAudioCommands> commands_;
  std::string drive_ = "/dev/sr0\\";
  std::vector<uint8_t> tone_;
};

TEST_F(CdCommandsTest, TheModeGivesTheLoopAndTheRecord) {
  struct Case {
    uint8_t mode;
    int32_t loopDefault;
    bool loops;
  };
  const Case cases[] = {{0, 1, true}, {0, 0, false}, {1, 1, false}, {2, 0, true}, {7, 0, true}};
  for (const Case& c : cases) {
    script_.switches().cdLoopDefault = c.loopDefault;
    Play(3, c.mode);
    EXPECT_EQ(audio_.currentTrack(), 3) << int(c.mode);
    EXPECT_EQ(audio_.loopFlag(), c.loops) << int(c.mode);
    EXPECT_EQ(Record(), std::make_pair(3, c.loops ? 2 : 1)) << int(c.mode);
    EXPECT_EQ(State(), 1);
  }
}

TEST_F(CdCommandsTest, ATrackStreamsItsPcmAndItsEndClearsTheRecordAtDepth0Only) {
  EXPECT_EQ(State(), -1);  // no CD command yet: the device is not open
  for (const int depth : {0, 1}) {
    SCOPED_TRACE(depth);
    Play(2, 1);
    ASSERT_EQ(audio_.currentTrack(), 2);
    // The ring's first half holds the track from its start, then silence.
    std::vector<uint8_t> ring(tone_.size());
    ASSERT_TRUE(mixer_.Read(audio_.stream().id(), 0, ring.data(), static_cast<uint32_t>(ring.size())));
    EXPECT_EQ(ring, tone_);
    commands_->ServiceCdAudio();
    EXPECT_EQ(State(), 1);  // still playing
    ASSERT_TRUE(PlayToTheEnd());
    script_.params().handlerNesting = static_cast<uint8_t>(depth);
    commands_->ServiceCdAudio();
    script_.params().handlerNesting = 0;
    EXPECT_EQ(audio_.currentTrack(), 0);
    EXPECT_EQ(State(), 0);  // stopped, the disc is there
    EXPECT_EQ(Record(), depth == 0 ? std::make_pair(0, 0) : std::make_pair(2, 1));
  }
  // A looping track does not end.
  Play(2, 2);
  for (int i = 0; i < 60; ++i) {
    mixer_.Render(2205);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    commands_->ServiceCdAudio();
  }
  EXPECT_EQ(audio_.currentTrack(), 2);
  EXPECT_TRUE(audio_.stream().IsSoundBufferPlaying());
}

TEST_F(CdCommandsTest, MuteStopsKeepsTheRecordAndUnmutingPlaysIt) {
  Play(3, 1);
  ASSERT_TRUE(audio_.stream().IsSoundBufferPlaying());
  ScriptAssembler mute;
  mute.SoundMute(-1, true);
  Run(mute);
  EXPECT_FALSE(audio_.stream().IsSoundBufferPlaying());
  EXPECT_EQ(Record(), std::make_pair(3, 1));
  // Muted: a new track is only recorded.
  Play(2, 2);
  EXPECT_EQ(audio_.currentTrack(), 0);
  EXPECT_EQ(Record(), std::make_pair(2, 2));
  ScriptAssembler unmute;
  unmute.SoundMute(-1, false);
  Run(unmute);
  EXPECT_EQ(audio_.currentTrack(), 2);
  EXPECT_TRUE(audio_.loopFlag());
  // Track 0 stops and clears, muted or not.
  Run(mute);
  Play(0, 0);
  EXPECT_EQ(Record(), std::make_pair(0, 0));
  Run(unmute);
  EXPECT_EQ(audio_.currentTrack(), 0);
}

TEST_F(CdCommandsTest, AFailedPlayLeavesNoCurrentTrack) {
  struct Case {
    const char* what;
    std::string drive;
    int track;
    int32_t state;
  };
  const Case cases[] = {
      {"past the last track", "/dev/sr0\\", 9, 0},
      {"the data track", "/dev/sr0\\", 1, 0},
      {"no disc in the drive", "/dev/sr1\\", 2, -1},
  };
  for (const Case& c : cases) {
    audio_.CloseCdAudio();
    drive_ = c.drive;
    Play(c.track, 1);
    EXPECT_EQ(audio_.currentTrack(), 0) << c.what;
    EXPECT_EQ(State(), c.state) << c.what;
    EXPECT_EQ(Record(), std::make_pair(c.track, 1)) << c.what;  // the record stays
  }
}

TEST_F(CdCommandsTest, TheLoopDefaultWriteSetsTheRecordedMode) {
  ScriptAssembler a;
  a.Set(0xE003, 0);
  Run(a);
  EXPECT_EQ(Record(), std::make_pair(0, 0));  // nothing recorded: untouched
  Play(3, 1);
  ScriptAssembler on;
  on.Set(0xE003, 1);
  Run(on);
  EXPECT_EQ(Record(), std::make_pair(3, 2));
  Run(a);
  EXPECT_EQ(Record(), std::make_pair(3, 0));
}

}  // namespace
}  // namespace zuk::testing
