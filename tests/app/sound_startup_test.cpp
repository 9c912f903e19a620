// The main form with sound on the fake platform: the sample game plays its
// sound on channel 3 and waits for its end; without a sound device the game
// still runs to its end, silent, with a warning in the journal only.
#include <gtest/gtest.h>

#include <vector>

#include "app/engine_main_form.h"
#include "app/startup_messages.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "support/journal_text.h"
#include "support/wav_bytes.h"

namespace zuk {
namespace {

class SoundStartup : public ::testing::Test {
 protected:
  std::string WriteGame() {
    const std::string root = dir_.path() + "/game" + std::to_string(n_++);
    tools::SampleGameOptions options;
    options.sound = &wav_;
    std::string error;
    EXPECT_TRUE(tools::WriteSampleGame(root, false, options, &error)) << error;
    return root;
  }
  files::PrivateTempFolder dir_{"zuksound"};
  std::vector<uint8_t> wav_ = testing_support::SmallWav(2205, 0x20);  // 0.1 s
  int n_ = 0;
};

TEST_F(SoundStartup, TheSoundPlaysAndItsWaitEndsWithIt) {
  const std::string root = WriteGame();
  platform::FakePlatform fake({640, 480});
  fake.platform().instanceLockFolder = dir_.path();
  EngineProcessState process;
  TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root, "/J"}), root});
  form.FormShow();
  fake.loop.RunUntil(fake.clock.Now() + 2000);
  // The fake mixer has not rendered: the sound plays on and the script waits.
  EXPECT_FALSE(form.closed());
  EXPECT_EQ(form.sound().IsSoundChannelPlaying(3), 1);
  EXPECT_EQ(form.script().waitState(), WaitSound);
  fake.mixer.Render(44100 / 10);
  fake.loop.RunUntil(fake.clock.Now() + 2000);
  EXPECT_TRUE(form.closed());
  EXPECT_TRUE(fake.dialogs.shown().empty());
}

TEST_F(SoundStartup, NoSoundDeviceIsAWarningNotAFailure) {
  const std::string root = WriteGame();
  platform::FakePlatform fake({640, 480});
  fake.platform().instanceLockFolder = dir_.path();
  fake.mixer.failOpen = true;
  EngineProcessState process;
  {
    TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root, "/J"}), root});
    form.FormShow();
    fake.loop.RunUntil(fake.clock.Now() + 5000);
    EXPECT_TRUE(form.closed());
    EXPECT_EQ(form.tag(), 1);
    EXPECT_EQ(form.ReadHostVariable(0xC009), 0);
  }
  EXPECT_FALSE(process.initFailed);
  EXPECT_TRUE(fake.dialogs.shown().empty());
  const std::string journal = testing_support::JournalText(root);
  EXPECT_NE(journal.find(std::string(kMsgSoundInitFailed) + " (silent)\r\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("End\r\n"), std::string::npos);
  // The marker command after the "is it playing" query did not run.
  EXPECT_EQ(journal.find("{$33:  8}"), std::string::npos);
}

}  // namespace
}  // namespace zuk
