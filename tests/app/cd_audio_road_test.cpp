// CD audio on the main form: the loop default at start, a game that needs
// DirectSound 3, the track a saved game plays again, the end of play, and
// the sound dialog's drive rows and DirectX line.
#include <gtest/gtest.h>

#include "app/engine_main_form.h"
#include "app/form_screen.h"
#include "app/startup_messages.h"
#include "cdimage/cd_image_writer.h"
#include "platform/dialogs.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"

namespace zuk {
namespace {

class CdAudioRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    root_ = dir_.path() + "/game";
    tools::SampleGameOptions options;
    options.pictureScene = true;  // waits for the close request
    options.configFields = {{"flags", "3"}};  // CD audio used, DirectSound 3 needed
    std::string error;
    ASSERT_TRUE(tools::WriteSampleGame(root_, false, options, &error)) << error;
    const cdimage::CdImage image =
        cdimage::BuildCdImage("", {{"G_" + ShortName() + ".DAT", {'m'}}}, {cdimage::TonePcm(440, 3), cdimage::TonePcm(660, 3)});
    fake_.cdAudio.drives = {"/dev/sr0"};
    fake_.cdAudio.discs["/dev/sr0"] = {image.toc, std::make_shared<std::vector<uint8_t>>(image.bin), {}};
    fake_.platform().instanceLockFolder = dir_.path();
  }
  std::string ShortName() { return std::string(ConfigText(tools::SampleGame().config.shortName)); }
  std::unique_ptr<TEngineMainForm> Start() {
    auto form = std::make_unique<TEngineMainForm>(
        fake_.platform(), process_, EngineStart{ParseCommandLine({"/d", root_}), root_, dir_.path() + "/Documents"});
    form->FormShow();
    fake_.loop.RunUntil(fake_.clock.Now() + 3000);
    return form;
  }

  files::PrivateTempFolder dir_{"zukcdroad"};
  std::string root_;
  platform::FakePlatform fake_{{640, 480}};
  EngineProcessState process_;
};

TEST_F(CdAudioRoad, ASavedOnceTrackPlaysOnceAfterALoadAndEndPlayStopsIt) {
  auto form = Start();
  ASSERT_FALSE(form->closed());
  EXPECT_FALSE(process_.initFailed);  // DirectSound 3 asked for, 9.0c there
  ZUKScript& script = form->script();
  EXPECT_EQ(script.GetVariable(0xE003), 1);
  EXPECT_EQ(form->FindGameCdDrive(), "/dev/sr0\\");  // by its marker
  CdAudioCommands& cd = *form->cdCommands();
  EXPECT_EQ(cd.GetCdAudioState(), -1);  // no CD command yet
  cd.PlayCdAudioTrack(2, 1);
  ASSERT_EQ(form->cdAudio()->currentTrack(), 2);
  ASSERT_TRUE(form->saveData()->SaveSlot(1, false));
  cd.PlayCdAudioTrack(3, 2);
  ASSERT_EQ(form->cdAudio()->currentTrack(), 3);
  form->saveData()->LoadSlot(1, PackFileRef::OfKind(kKindScript), std::nullopt);
  EXPECT_EQ(form->cdAudio()->currentTrack(), 2);
  EXPECT_FALSE(form->cdAudio()->loopFlag());
  EXPECT_EQ(script.params().live.cdLoopMode, 1);
  form->EndPlay();
  EXPECT_EQ(form->cdAudio()->currentTrack(), 0);
  EXPECT_FALSE(form->cdAudio()->stream().IsSoundBufferPlaying());
}

TEST_F(CdAudioRoad, AGameNeedingDirectSound3StartsWithoutASoundDevice) {
  fake_.mixer.failOpen = true;
  auto form = Start();
  EXPECT_FALSE(process_.initFailed);
  EXPECT_FALSE(form->closed());
  for (const auto& box : fake_.dialogs.shown()) EXPECT_EQ(box.text.find(kMsgNeedDirectSound3), std::string::npos);
  // Without a device no track plays: the state says so at once.
  form->cdCommands()->PlayCdAudioTrack(2, 1);
  EXPECT_EQ(form->cdAudio()->currentTrack(), 0);
}


using V = platform::SoundConfigView;

// The dialog as a player uses it: the drive row ticked on `drive` (empty:
// unticked), the CD music box as `muted`.
platform::RecordingDialogs::SoundAnswer ChooseDrive(std::string drive, bool muted) {
  return [drive, muted](V& v) {
    v.rows[V::kMusic].checked = muted;
    v.rows[V::kDrive].checked = !drive.empty();
    v.selectedDrive = -1;
    for (size_t i = 0; i < v.drives.size(); ++i)
      if (v.drives[i] == drive) v.selectedDrive = static_cast<int>(i);
    return true;
  };
}

TEST_F(CdAudioRoad, TheSoundDialogListsTheDrivesAndShowsTheDirectXLine) {
  fake_.cdAudio.drives = {"/dev/sr0", "/dev/sr1", "/dev/" + std::string(40, 'x')};
  auto form = Start();
  form->cdAlias = "/dev/sr1";
  form->screen()->ShowSoundConfig();
  ASSERT_EQ(fake_.dialogs.soundShown().size(), 1u);
  const V& shown = fake_.dialogs.soundShown()[0];
  // The table's drives, but not one whose text the settings cannot keep.
  EXPECT_EQ(shown.drives, (std::vector<std::string>{"/dev/sr0", "/dev/sr1"}));
  EXPECT_TRUE(shown.rows[V::kDrive].visible);
  EXPECT_TRUE(shown.rows[V::kDrive].checked);
  EXPECT_EQ(shown.selectedDrive, 1);
  EXPECT_EQ(shown.directX, "DirectXバージョン：9.03以上インストール済み");
  EXPECT_TRUE(shown.directXVisible);
}

TEST_F(CdAudioRoad, AnotherDriveStopsTheTrackAndPlaysItAgainFromThere) {
  // sr1 holds the same game CD with other tones.
  const cdimage::CdImage other =
      cdimage::BuildCdImage("", {}, {cdimage::TonePcm(880, 3), cdimage::TonePcm(990, 3)});
  fake_.cdAudio.drives = {"/dev/sr0", "/dev/sr1"};
  fake_.cdAudio.discs["/dev/sr1"] = {other.toc, std::make_shared<std::vector<uint8_t>>(other.bin), {}};
  auto form = Start();
  CDAudio& cd = *form->cdAudio();
  CdAudioCommands& commands = *form->cdCommands();
  commands.PlayCdAudioTrack(3, 1);
  ASSERT_EQ(cd.currentTrack(), 3);
  EXPECT_EQ(cd.drive(), "/dev/sr0");  // by its marker

  struct Step {
    const char* what;
    std::string drive;  // chosen in the dialog
    bool muted;
    std::string playsFrom;  // "": no track plays
    bool reread;            // the track was started again: its disc read anew
  };
  const Step steps[] = {
      {"another drive: played again from it, once as before", "/dev/sr1", false, "/dev/sr1", true},
      {"the same drive: nothing restarts", "/dev/sr1", false, "/dev/sr1", false},
      {"muted with the drive changed: only stopped", "/dev/sr0", true, "", false},
      {"back to the default drive, unmuted: the game CD again", "", false, "/dev/sr0", true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const size_t opens = fake_.cdAudio.opened.size();
    fake_.dialogs.AnswerSound(ChooseDrive(s.drive, s.muted));
    form->screen()->ShowSoundConfig();
    EXPECT_EQ(form->cdAlias, s.drive);
    EXPECT_EQ(cd.currentTrack(), s.playsFrom.empty() ? 0 : 3);
    EXPECT_EQ(cd.stream().IsSoundBufferPlaying(), !s.playsFrom.empty());
    if (!s.playsFrom.empty()) {
      EXPECT_EQ(cd.drive(), s.playsFrom);
      EXPECT_FALSE(cd.loopFlag());
    }
    EXPECT_EQ(fake_.cdAudio.opened.size() > opens, s.reread);
    if (s.reread) {
      EXPECT_EQ(fake_.cdAudio.opened.back(), s.playsFrom);
    }
    // The record stays through all of it.
    EXPECT_EQ(form->script().params().live.cdTrack, 3);
    EXPECT_EQ(form->script().params().live.cdLoopMode, 1);
  }
  // A case change of the alias is no change.
  fake_.dialogs.AnswerSound([](V& v) {
    v.rows[V::kDrive].checked = true;
    v.drives = {"/DEV/SR0"};
    v.selectedDrive = 0;
    return true;
  });
  form->cdAlias = "/dev/sr0";
  const size_t opens = fake_.cdAudio.opened.size();
  form->screen()->ShowSoundConfig();
  EXPECT_EQ(cd.currentTrack(), 3);
  EXPECT_EQ(cd.drive(), "/dev/sr0");
  EXPECT_EQ(fake_.cdAudio.opened.size(), opens);
}

}  // namespace
}  // namespace zuk
