// CD audio on the main form: the loop default at start, a game that needs
// DirectSound 3, the track a saved game plays again, and the end of play.
#include <gtest/gtest.h>

#include "app/engine_main_form.h"
#include "app/startup_messages.h"
#include "cdimage/cd_image_writer.h"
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
    options.configFields = {{"flags", "2"}};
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

}  // namespace
}  // namespace zuk
