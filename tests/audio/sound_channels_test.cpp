// The sound channels and their commands, run as compiled command bytes
// through the interpreter over the fake mixer and clock, with WAV files in
// a loose game tree (and one packed): volume fades in 128 ms steps, the
// channel volume and pan, the scene records at handler depth 0, mutes,
// skip silencing, push and pop, button sounds, the fade-time table and the
// errors.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "scripthost/quiet_script_hosts.h"
#include "archive/material_report.h"
#include "archive/zuk_file.h"
#include "audio/sound_channels.h"
#include "audio/sound_commands.h"
#include "commands/match_masks.h"
#include "packtool/config_writer.h"
#include "packtool/game_tree.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/mixer.h"
#include "scriptasm/script_assembler.h"
#include "sound_fixtures.h"
#include "support/run_script.h"

namespace zuk::testing {
namespace {

using scriptasm::Global;
using scriptasm::Imm;
using scriptasm::ScriptAssembler;
using scriptasm::Var;

constexpr uint8_t kSoundKind = 3;

class Host : public scripthost::QuietScriptHosts {
 public:
  std::vector<std::string> boxes;
  std::vector<std::string> counted;
  SoundChannels* sound = nullptr;
  bool ended = false;
  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
  void EndPlay() override { ended = true; }
  void UpdateAccessCount(PackFileRef*, std::string_view name, int mode) override {
    if (mode == 0) counted.emplace_back(name);
  }
  void ServiceSoundFades() override {
    if (sound) sound->ServiceSoundFades();
  }
  int8_t SoundChannelQuery(int8_t channel, int query) override {
    if (!sound) return 0;
    return static_cast<int8_t>(query == 0   ? sound->GetSoundChannelState(channel)
                               : query == 1 ? sound->IsSoundChannelPlaying(channel)
                                            : sound->GetSoundChannelFadeState(channel));
  }
};

class RecordingSoundHost : public SoundChannelsHost {
 public:
  bool skipKeyDown = false;
  int muteChanges = 0;
  // The script's name masks, when a test gives them; the names asked.
  MatchMaskTable* masks = nullptr;
  std::vector<std::string> asked;
  bool SkipKeyStopsChannel(int) override { return skipKeyDown; }
  bool VoicePasses(std::string_view name) override {
    asked.emplace_back(name);
    return !masks || masks->TestMatchMasks(0, name) != 0;
  }
  void MuteChanged() override { ++muteChanges; }
  void CdMuteChanged(bool) override {}
};

// A game with sounds: "se" (16-bit stereo, 2 s of 44.1 kHz), "bgm" and
// "voice" (the same), "click" (8-bit mono), and "tone.ogg" given by the
// test when oggenc is there.
class SoundChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    tools::GameTree tree;
    tree.config = tools::NewSystemConfig();
    std::string error;
    for (auto [n, v] : {std::pair{"title", "Sound"}, {"short_name", "sound"}, {"maker", "ZukTest"},
                        {"folder1", "script"}, {"folder3", "sound"}})
      ASSERT_TRUE(tools::SetConfigField(tree.config, n, v, &error)) << error;
    const std::vector<uint8_t> two = WavFile(2, 44100, 16, std::vector<uint8_t>(2 * 44100 * 4, 0x10));
    for (const char* name : {"se.wav", "bgm.wav", "voice.wav", "other.wav"})
      tree.files.push_back({kSoundKind, name, two, tools::EntryStorage::kAuto});
    tree.files.push_back({kSoundKind, "click.wav", WavFile(1, 22050, 8, Ramp(2205)), tools::EntryStorage::kAuto});
    tree.files.push_back({kSoundKind, "broken.wav", Bytes("RIFF....AVI "), tools::EntryStorage::kAuto});
    if (EncodeOgg(dir_.path(), dir_.path() + "/tone.ogg", 1, 22050, 11025))
      tree.files.push_back({kSoundKind, "tone.ogg", *files::ReadWholeFile(dir_.path() + "/tone.ogg"),
                            tools::EntryStorage::kAuto});
    root_ = dir_.path() + "/game";
    ASSERT_TRUE(tools::WriteLooseTree(tree, root_, DefaultFormatKeys(), &error)) << error;
    files_.CreateDataFileSystem(root_ + "/Top/");
    SystemConfig config{};
    ASSERT_TRUE(files_.OpenDataFileSystem(root_, config, 0, false, DefaultFormatKeys()));
    report_ = MaterialReport(dir_.path());
    sound_ = std::make_unique<SoundChannels>(script_, files_, clock_, &report_, soundHost_);
    host_.sound = sound_.get();
    commands_ = std::make_unique<SoundCommands>(script_, *sound_);
    commands_->Install();
    ASSERT_TRUE(sound_->OpenDevice(&mixer_));
  }
  static std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

  // Runs the script to its end; the result of its last pass: 1 when a
  // command ended a pass, 3 after an error, else 0.
  int32_t Run(ScriptAssembler& a) {
    const int passes = testing_support::RunScriptToEnd(script_, data_, host_.ended, a);
    if (passes < 0) return kScriptError;
    return passes > 1 ? kScriptEndPass : kScriptGoOn;
  }

  int32_t Volume(int c) {
    int32_t v = 1;
    CDSoundBuffer& b = sound_->channel(c);
    if (!b.HasBuffer() || !mixer_.GetVolume(b.id(), &v)) return 1;
    return v;
  }
  int32_t Pan(int c) {
    int32_t p = 1;
    CDSoundBuffer& b = sound_->channel(c);
    if (!b.HasBuffer() || !mixer_.GetPan(b.id(), &p)) return 1;
    return p;
  }
  bool Playing(int c) { return sound_->IsSoundChannelPlaying(c) != 0; }
  std::string RecordName(int c) {
    const ChannelFileRecord& r = sound_->Record(c);
    return std::string(r.name, strnlen(r.name, sizeof r.name));
  }

  files::PrivateTempFolder dir_{"soundch"};
  std::string root_;
  Host host_;
  MemoryScriptData data_;
  ZUKScript script_{host_.hosts(), data_};
  ZUKFile files_;
  platform::FakeClock clock_{10000};
  platform::FakeMixer mixer_;
  MaterialReport report_;
  RecordingSoundHost soundHost_;
  std::unique_ptr<SoundChannels> sound_;
  std::unique_ptr<SoundCommands> commands_;
};

TEST(SoundFade, FadeOutStepsAsTheFixedPointArithmeticGives) {
  platform::FakeMixer mixer;
  CDirectSound device;
  ASSERT_TRUE(device.InitSoundDevice(&mixer, 44100));
  struct Case {
    uint32_t ms;
    std::vector<int32_t> volumes;  // after steps 1, 2, ...; the last step stops
  };
  const Case cases[] = {
      {1000, {-1428, -2857, -4285, -5714, -7142, -8571, -9999}},
      {999, {-1428, -2857, -4285, -5714, -7142, -8571, -9999}},
      {512, {-2500, -5000, -7500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    CDSoundBuffer b;
    ASSERT_TRUE(b.CreateSecondaryBuffer(device, platform::PcmFormat(2, 44100, 16), 4 * 44100));
    ASSERT_TRUE(b.PlaySoundBuffer(true));
    const uint32_t start = 5000;
    ASSERT_TRUE(b.StartSoundFade(c.ms, true, start));
    EXPECT_TRUE(b.StepSoundFade(start + 127));  // nothing yet
    int32_t v = 0;
    for (size_t k = 1; k <= c.volumes.size(); ++k) {
      ASSERT_TRUE(b.StepSoundFade(start + 128 * static_cast<uint32_t>(k)));
      ASSERT_TRUE(mixer.GetVolume(b.id(), &v));
      EXPECT_EQ(v, c.volumes[k - 1]) << "step " << k;
    }
    EXPECT_FALSE(b.StepSoundFade(start + 128 * static_cast<uint32_t>(c.volumes.size() + 1)));
    EXPECT_FALSE(b.IsSoundBufferPlaying());
    ASSERT_TRUE(mixer.GetVolume(b.id(), &v));
    EXPECT_EQ(v, 0);  // back at the level it had
    EXPECT_TRUE(b.fadeOut);  // outlives the fade
  }
  // Too short, too quiet: the fade-out ends at once with the buffer stopped.
  for (auto [ms, volume] : {std::pair{511u, 0}, std::pair{4096u, -9900}}) {
    CDSoundBuffer b;
    ASSERT_TRUE(b.CreateSecondaryBuffer(device, platform::PcmFormat(2, 44100, 16), 400));
    b.SetSoundVolumeNow(volume);
    b.PlaySoundBuffer(true);
    EXPECT_FALSE(b.StartSoundFade(ms, true, 0));
    EXPECT_FALSE(b.IsSoundBufferPlaying());
    int32_t v = 1;
    mixer.GetVolume(b.id(), &v);
    EXPECT_EQ(v, volume);
  }
  // A late step jumps to where the time says; a fade-in rises from silence.
  CDSoundBuffer b;
  ASSERT_TRUE(b.CreateSecondaryBuffer(device, platform::PcmFormat(2, 44100, 16), 400));
  b.SetSoundVolumeNow(-2000);
  ASSERT_TRUE(b.StartSoundFade(1024, false, 0xFFFFFF00u));  // across the clock's wrap
  int32_t v = 0;
  mixer.GetVolume(b.id(), &v);
  EXPECT_EQ(v, -10000);
  ASSERT_TRUE(b.StepSoundFade(0xFFFFFF00u + 3 * 128 + 5));
  mixer.GetVolume(b.id(), &v);
  EXPECT_EQ(v, -10000 + 3 * 1000);
  EXPECT_FALSE(b.StepSoundFade(0xFFFFFF00u + 8 * 128));
  mixer.GetVolume(b.id(), &v);
  EXPECT_EQ(v, -2000);
  // Playing a buffer whose fade-out runs ends the fade and plays on at the
  // volume it had, from where it stands.
  b.PlaySoundBuffer(true);
  mixer.Render(10);
  ASSERT_TRUE(b.StartSoundFade(2048, true, 0));
  ASSERT_TRUE(b.StepSoundFade(300));
  uint32_t before = 0, after = 0;
  mixer.GetPosition(b.id(), &before, nullptr);
  ASSERT_TRUE(b.PlaySoundBuffer(true));
  mixer.GetPosition(b.id(), &after, nullptr);
  EXPECT_EQ(before, after);
  EXPECT_EQ(b.fadeShift, 0);
  mixer.GetVolume(b.id(), &v);
  EXPECT_EQ(v, -2000);
  EXPECT_TRUE(b.IsSoundBufferPlaying());
}

TEST(SoundFade, ChannelVolumeAndPanTable) {
  struct Case {
    int32_t a, b, user, volume, pan;
  };
  const Case cases[] = {
      {0, 50, 100, 0, -5000},      // left 100, right 50
      {0, 100, 100, 0, -10000},    // right silent
      {50, 0, 100, 0, 5000},       // the mirror
      {100, 100, 100, -10000, 0},  // both silent
      {0, 0, 100, 0, 0},
      {20, 20, 50, 80 * 50 - 10000, 0},
      {50, 75, 100, 50 * 100 - 10000, -(100 - 2500 / 50) * 50},
  };
  for (const Case& c : cases) {
    int32_t v = 0, p = 0;
    ChannelVolumePan(c.a, c.b, c.user, &v, &p);
    EXPECT_EQ(v, c.volume) << c.a << " " << c.b;
    EXPECT_EQ(p, c.pan) << c.a << " " << c.b;
  }
}

TEST_F(SoundChannelsTest, PlayWithFadeInRisesToTheChannelVolumeAndKeepsPlaying) {
  ScriptAssembler a;
  a.SoundVolume(3, Imm(100), Imm(50));
  a.PlaySound(3, "se", kSoundKind, Imm(0), 4);  // slot 4: 1024 ms
  EXPECT_EQ(Run(a), kScriptEndPass);
  EXPECT_TRUE(Playing(3));
  EXPECT_EQ(Volume(3), -10000);
  EXPECT_EQ(Pan(3), -5000);
  EXPECT_EQ(sound_->fadeMask(), 4u);
  EXPECT_EQ(sound_->GetSoundChannelState(3), 3);
  EXPECT_EQ(host_.counted, std::vector<std::string>{"se"});
  clock_.Advance(128 * 4);
  sound_->ServiceSoundFades();
  EXPECT_EQ(Volume(3), -5000);
  EXPECT_EQ(sound_->GetSoundChannelFade(3), (std::pair<int32_t, int32_t>{50, 2}));
  clock_.Advance(128 * 4);
  sound_->ServiceSoundFades();
  EXPECT_EQ(Volume(3), 0);
  EXPECT_EQ(sound_->fadeMask(), 0u);
  EXPECT_TRUE(Playing(3));
  EXPECT_EQ(sound_->GetSoundChannelState(3), 1);
  // The scene record and the attenuations, at depth 0.
  EXPECT_EQ(RecordName(3), "se");
  EXPECT_EQ(script_.scenario().channel3Loop, 0);
  EXPECT_EQ(script_.scenario().channelAttenuation[4], 0);
  EXPECT_EQ(script_.scenario().channelAttenuation[5], 50);
}

TEST_F(SoundChannelsTest, FadeOutStopsTheChannelAndRestoresItsVolume) {
  ScriptAssembler a;
  a.PlaySound(4, "se", kSoundKind, Imm(0));
  a.SoundFadeStop(4, 3);  // slot 3: 2048 ms
  EXPECT_EQ(Run(a), kScriptEndPass);
  EXPECT_EQ(sound_->fadeMask(), 8u);
  // While the fade runs, the fade query reads falling levels.
  clock_.Advance(1024);
  EXPECT_EQ(sound_->GetSoundChannelFade(4), (std::pair<int32_t, int32_t>{50, 3}));
  EXPECT_EQ(Volume(4), -5000);
  clock_.Advance(1024);
  sound_->ServiceSoundFades();
  EXPECT_FALSE(Playing(4));
  EXPECT_EQ(sound_->fadeMask(), 0u);
  EXPECT_EQ(Volume(4), 0);
  // The stop forgot the record.
  EXPECT_EQ(RecordName(4), "");
  // A new sound on a channel whose fade-out runs plays normally.
  ScriptAssembler b;
  b.PlaySound(4, "se", kSoundKind, Imm(0));
  b.SoundFadeStop(4, 3);
  b.PlaySound(4, "other", kSoundKind, Imm(0));
  Run(b);
  EXPECT_TRUE(Playing(4));
  EXPECT_EQ(Volume(4), 0);
  sound_->ServiceSoundFades();
  clock_.Advance(5000);
  sound_->ServiceSoundFades();
  EXPECT_TRUE(Playing(4));
}

TEST_F(SoundChannelsTest, QuietOrFailedFadeOutCompletesTheStopOnTheNextPass) {
  ScriptAssembler a;
  a.SoundVolume(3, Imm(1), Imm(1));  // volume 1 x 100 - 10000 = -9900
  a.PlaySound(3, "se", kSoundKind, Imm(0));
  EXPECT_EQ(Run(a), kScriptEndPass);
  ASSERT_EQ(Volume(3), -9900);
  ASSERT_TRUE(Playing(3));
  sound_->StopSoundChannel(3, 1, false);
  EXPECT_FALSE(Playing(3));
  EXPECT_EQ(sound_->fadeMask(), 4u);  // toggled on ...
  sound_->ServiceSoundFades();
  EXPECT_EQ(sound_->fadeMask(), 0u);  // ... and cleared by the next pass
}

TEST_F(SoundChannelsTest, SceneRecordsOnlyAtDepthZeroAndLoopValueOne) {
  // Loop value 1 on channel 2 leaves the record empty; 2 plays once but is
  // remembered.
  ScriptAssembler a;
  a.PlaySound(2, "bgm", kSoundKind, Imm(1));
  Run(a);
  EXPECT_EQ(RecordName(2), "");
  EXPECT_TRUE(Playing(2));
  ScriptAssembler b;
  b.PlaySound(2, "bgm", kSoundKind, Imm(2));
  Run(b);
  EXPECT_EQ(RecordName(2), "bgm");
  EXPECT_EQ(script_.scenario().channel2Loop, 2);
  // Inside a handler the sound plays but no record or attenuation changes.
  script_.params().handlerNesting = 1;
  sound_->SetSoundChannelVolume(1, 10, 10);
  EXPECT_EQ(sound_->PlaySoundChannel(PackFileRef::OfKind(kSoundKind), "voice", 0, 0, true, true, 1), kScriptEndPass);
  script_.params().handlerNesting = 0;
  EXPECT_TRUE(Playing(1));
  EXPECT_EQ(RecordName(1), "");
  EXPECT_EQ(script_.scenario().channelAttenuation[0], 0);
  // The play applies the stored pair (full volume), not the handler's.
  EXPECT_EQ(Volume(1), 0);
}

TEST_F(SoundChannelsTest, MutesSilenceAndBringTheMusicBack) {
  ScriptAssembler a;
  a.PlaySound(2, "bgm", kSoundKind, Imm(0));
  a.PlaySound(1, "voice", kSoundKind, Imm(0));
  Run(a);
  ASSERT_TRUE(Playing(2));
  ScriptAssembler mute;
  mute.SoundMute(3, true);
  EXPECT_EQ(Run(mute), kScriptGoOn);
  EXPECT_FALSE(Playing(2));
  EXPECT_TRUE(Playing(1));
  EXPECT_EQ(RecordName(2), "bgm");
  EXPECT_EQ(sound_->settings().bgmMute, 1);
  EXPECT_EQ(sound_->settings().soundMute, 1);
  EXPECT_EQ(script_.switches().muteFlags[1], 1);
  // The script reads them as CD music, BGM, effects, voice, system sounds.
  EXPECT_EQ(script_.GetVariable(0xC00D), 0);
  EXPECT_EQ(script_.GetVariable(0xC00E), 1);
  EXPECT_EQ(script_.GetVariable(0xC010), 0);
  EXPECT_EQ(soundHost_.muteChanges, 1);
  // New music is loaded and remembered but stays silent.
  ScriptAssembler b;
  b.PlaySound(2, "other", kSoundKind, Imm(0));
  Run(b);
  EXPECT_FALSE(Playing(2));
  EXPECT_EQ(RecordName(2), "other");
  ScriptAssembler unmute;
  unmute.SoundMute(3, false);
  Run(unmute);
  EXPECT_TRUE(Playing(2));
  uint32_t pos = 1;
  mixer_.GetPosition(sound_->channel(2).id(), &pos, nullptr);
  EXPECT_EQ(pos, 0u);  // from the start of the file
  EXPECT_EQ(sound_->settings().soundMute, 0);
  // Everything muted: channels 1, 3 and 4 forget, 2 keeps its record.
  ScriptAssembler all;
  all.SoundMute(-2, true);
  Run(all);
  EXPECT_FALSE(Playing(0));
  EXPECT_EQ(RecordName(1), "");
  EXPECT_EQ(RecordName(2), "other");
  EXPECT_EQ(sound_->settings().systemMute, 1);
  EXPECT_EQ(sound_->settings().musicMute, 1);
}

TEST_F(SoundChannelsTest, SkippingLoadsButDoesNotPlay) {
  script_.switches().skipMode = 1;
  script_.switches().soundSkipMask = 1;
  ScriptAssembler a;
  a.PlaySound(1, "voice", kSoundKind, Imm(0));
  a.PlaySound(3, "se", kSoundKind, Imm(0));
  Run(a);
  EXPECT_TRUE(sound_->channel(1).HasBuffer());
  EXPECT_FALSE(Playing(1));
  EXPECT_TRUE(Playing(3));
  EXPECT_EQ(RecordName(1), "voice");
  // The script's skip key held down silences too.
  script_.switches().skipMode = 0;
  soundHost_.skipKeyDown = true;
  ScriptAssembler b;
  b.PlaySound(4, "se", kSoundKind, Imm(0));
  Run(b);
  EXPECT_FALSE(Playing(4));
}

TEST_F(SoundChannelsTest, AMaskResultOfZeroSilencesTheVoiceOnly) {
  // One mask that matches every name, with the result 0: only channel 1
  // asks, and its voice is loaded and remembered but does not play.
  MatchMaskTable masks;
  masks.matching = 1;
  ASSERT_EQ(masks.RegisterMatchMask(1, "*"), MatchMaskTable::Registered::kStored);
  masks.masks[0].result = 0;
  soundHost_.masks = &masks;
  ScriptAssembler a;
  a.PlaySound(1, "voice", kSoundKind, Imm(0));
  a.PlaySound(2, "bgm", kSoundKind, Imm(0));
  a.PlaySound(3, "se", kSoundKind, Imm(0));
  a.PlaySound(4, "other", kSoundKind, Imm(0));
  Run(a);
  EXPECT_EQ(soundHost_.asked, std::vector<std::string>{"voice"});
  EXPECT_TRUE(sound_->channel(1).HasBuffer());
  EXPECT_FALSE(Playing(1));
  EXPECT_EQ(RecordName(1), "voice");
  for (int c = 2; c <= 4; ++c) EXPECT_TRUE(Playing(c)) << "channel " << c;
  // The result 1 lets it through.
  masks.masks[0].result = 1;
  ScriptAssembler b;
  b.PlaySound(1, "voice", kSoundKind, Imm(0));
  Run(b);
  EXPECT_TRUE(Playing(1));
}

TEST_F(SoundChannelsTest, PushAndPop) {
  ScriptAssembler a;
  a.PlaySound(2, "bgm", kSoundKind, Imm(0));
  a.PlaySound(1, "voice", kSoundKind, Imm(1));  // not to be brought back
  a.PushPopSound(4, 0);
  a.StopSound(0);
  EXPECT_EQ(Run(a), kScriptEndPass);
  EXPECT_FALSE(Playing(0));
  EXPECT_TRUE(sound_->pushEntry(2).valid);
  EXPECT_FALSE(sound_->pushEntry(1).valid);
  ScriptAssembler b;
  b.PushPopSound(5, 0);
  EXPECT_EQ(Run(b), kScriptEndPass);
  EXPECT_TRUE(Playing(2));
  EXPECT_FALSE(Playing(1));
  ScriptAssembler c;
  c.PushPopSound(5, 5);
  EXPECT_EQ(Run(c), kScriptError);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0], kMsgBadPopChannel);
}

TEST_F(SoundChannelsTest, ErrorsAndMaterialCheck) {
  ScriptAssembler a;
  a.PlaySound(3, "nothere", kSoundKind, Imm(0));
  EXPECT_EQ(Run(a), kScriptError);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0], std::string(kMsgSoundFileMissingHead) + "nothere" + kMsgSoundFileMissingTail);
  ScriptAssembler b;
  b.PlaySound(7, "se", kSoundKind, Imm(0));
  EXPECT_EQ(Run(b), kScriptError);
  EXPECT_EQ(host_.boxes.back(), kMsgBadSoundChannel);
  // A file that is there but is no sound: nothing plays, no box.
  ScriptAssembler c;
  c.PlaySound(3, "broken", kSoundKind, Imm(0));
  EXPECT_EQ(Run(c), kScriptGoOn);
  EXPECT_EQ(host_.boxes.size(), 2u);
  EXPECT_FALSE(Playing(3));
  // Material-check mode lists the name with the extension last tried.
  report_.SetMaterialCheck(true, false);
  ScriptAssembler d;
  d.PlaySound(3, "nothere", kSoundKind, Imm(0));
  EXPECT_EQ(Run(d), kScriptGoOn);
  EXPECT_EQ(host_.boxes.size(), 2u);
  auto text = files::ReadWholeFile(report_.reportPath());
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text->begin(), text->end()), "SOUND:\tnothere.ogg\r\n");
}

TEST_F(SoundChannelsTest, OggSoundsPlayFromTheGameData) {
  if (!files_.DataFileExists(kSoundKind, nullptr, nullptr, nullptr, "tone.ogg")) GTEST_SKIP() << "no oggenc";
  ScriptAssembler a;
  a.PlaySound(4, "tone", kSoundKind, Imm(1));
  a.SoundQuery(Global(3), 4, 1);
  Run(a);
  EXPECT_EQ(script_.globals()[3], 1);
  EXPECT_EQ(sound_->channel(4).sourceKind, kSourceOgg);
  EXPECT_EQ(mixer_.BufferSize(sound_->channel(4).id()), 11025u * 2);
  // Half a second at 22.05 kHz: done after that much device time.
  mixer_.Render(44100 / 2);
  EXPECT_FALSE(Playing(4));
}

TEST_F(SoundChannelsTest, VolumeQueriesFadeTimesAndButtonSounds) {
  ScriptAssembler a;
  a.SoundVolume(0, Imm(150), Var(Global(1)));  // all four; clamped
  a.SoundVolumeQuery(1, 2, Global(10), Global(11));
  a.SoundFadeTime(2, Imm(1003));
  a.SoundFadeTime(1, Imm(100));
  a.SoundFadeTime(9, Imm(4000));
  a.ButtonSound(2, "click", kSoundKind);
  script_.globals()[1] = 30;
  EXPECT_EQ(Run(a), kScriptEndPass);
  EXPECT_EQ(script_.globals()[10], 100);
  EXPECT_EQ(script_.globals()[11], 30);
  // A variable's value is clamped whole; an immediate is signed.
  script_.globals()[5] = 65537;
  ScriptAssembler v;
  v.SoundVolume(3, Var(Global(5)), Imm(0xFFFF));
  v.SoundVolumeQuery(1, 3, Global(10), Global(11));
  Run(v);
  EXPECT_EQ(script_.globals()[10], 100);
  EXPECT_EQ(script_.globals()[11], 0);
  const auto& t = script_.presentation().fadeTimes;
  EXPECT_EQ(t[2], 1000);
  EXPECT_EQ(t[1], 512);
  EXPECT_EQ(t[0], 4096);
  EXPECT_EQ(sound_->FadeTime(0x82), 1000);  // bit 7 carries no meaning
  EXPECT_EQ(sound_->FadeTime(9), 4096);     // beyond slot 4: slot 0
  ASSERT_TRUE(sound_->effect(5).HasBuffer());
  sound_->PlayButtonSound(2);
  EXPECT_TRUE(sound_->effect(5).IsSoundBufferPlaying());
  mixer_.Render(44100);
  sound_->PlayButtonSound(2);  // again from its start
  EXPECT_TRUE(sound_->effect(5).IsSoundBufferPlaying());
  sound_->settings().systemMute = 1;
  sound_->effect(5).Stop();
  sound_->PlayButtonSound(2);
  EXPECT_FALSE(sound_->effect(5).IsSoundBufferPlaying());
  ScriptAssembler b;
  b.ButtonSound(2, "", kSoundKind);
  b.ButtonSound(1, "se", kSoundKind);
  Run(b);
  EXPECT_FALSE(sound_->effect(5).HasBuffer());
  EXPECT_TRUE(sound_->effect(4).HasBuffer());
}

TEST_F(SoundChannelsTest, AVoiceStreamsAndItsChannelFallsSilentAtTheEnd) {
  ScriptAssembler a;
  a.PlaySound(1, "voice", kSoundKind, Imm(2));  // once, remembered
  a.SoundQuery(Global(4), 1, 0);
  EXPECT_EQ(Run(a), kScriptEndPass);
  EXPECT_EQ(script_.globals()[4], 1);
  EXPECT_EQ(sound_->channel(1).sourceKind, kSourceWav);
  EXPECT_EQ(sound_->stream(1).half(), 44100u * 4);
  // Two seconds of data, then one silent half: the channel stops.
  for (int i = 0; i < 10 && sound_->GetSoundChannelState(1) != 0; ++i) {
    const uint32_t before = sound_->stream(1).refills();
    mixer_.Render(44100);  // a second: the cursor reaches the next half
    for (int w = 0; w < 200 && sound_->stream(1).refills() == before && Playing(1); ++w)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(sound_->GetSoundChannelState(1), 0);
  EXPECT_EQ(RecordName(1), "voice");
}

TEST_F(SoundChannelsTest, WithoutADeviceEverythingIsSilentAndNothingFails) {
  SoundChannels silent(script_, files_, clock_, &report_, soundHost_);
  platform::FakeMixer none;
  none.failOpen = true;
  EXPECT_FALSE(silent.OpenDevice(&none));
  EXPECT_FALSE(silent.OpenDevice(nullptr));
  // The sound cannot be loaded: the command goes on with nothing played.
  EXPECT_EQ(silent.PlaySoundChannel(PackFileRef::OfKind(kSoundKind), "se", 1, 0, true, true, 3), kScriptGoOn);
  EXPECT_EQ(silent.GetSoundChannelState(0), 0);
  EXPECT_EQ(silent.StopSoundChannel(0, 2, true), kScriptEndPass);
  silent.ServiceSoundFades();
  EXPECT_EQ(silent.GetSoundChannelState(0), 0);
  EXPECT_TRUE(host_.boxes.empty());
}

}  // namespace
}  // namespace zuk::testing
