// The real mixer over SDL audio, with SDL's dummy audio driver (which
// consumes samples in real time): a one-shot buffer plays to its end and
// signals its stop; an audio driver that does not exist leaves the mixer
// closed and silent, without failing anything else.
#include "platform/sdl/sdl_mixer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zuk::platform::sdl {
namespace {

class DriverOverride {
 public:
  explicit DriverOverride(const char* driver) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~DriverOverride() {
    if (had_) setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(SdlMixer, OneShotBufferPlaysToItsEndOnTheDummyDriver) {
  DriverOverride driver("dummy");
  SdlMixer mixer;
  ASSERT_TRUE(mixer.Open(44100)) << mixer.lastError();
  EXPECT_EQ(mixer.AudioDriver(), "dummy");
  // 50 ms at 22.05 kHz stereo: converted to the device's rate on the way.
  const SoundBufferId id = mixer.CreateBuffer(PcmFormat(2, 22050, 16), 1102 * 4);
  ASSERT_NE(id, 0u);
  auto events = std::make_shared<SoundEvents>();
  ASSERT_TRUE(mixer.SetNotifications(id, {{kNotifyOnStop, 5}}, events));
  ASSERT_TRUE(mixer.Play(id, false));
  EXPECT_EQ(events->WaitAny(3000), 5);
  EXPECT_FALSE(mixer.IsPlaying(id));
  uint32_t play = 1;
  ASSERT_TRUE(mixer.GetPosition(id, &play, nullptr));
  EXPECT_EQ(play, 0u);
  mixer.Close();
  EXPECT_FALSE(mixer.IsOpen());
}

TEST(SdlMixer, ReopensAndPlaysRightAfterAClose) {
  // The close goes on behind the mixer; an Open waits for it and starts a
  // device that plays again, and a close left running ends on its own.
  DriverOverride driver("dummy");
  SdlMixer mixer;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(mixer.Open(44100)) << mixer.lastError();
    const SoundBufferId id = mixer.CreateBuffer(PcmFormat(2, 44100, 16), 441 * 4);
    ASSERT_NE(id, 0u);
    auto events = std::make_shared<SoundEvents>();
    ASSERT_TRUE(mixer.SetNotifications(id, {{kNotifyOnStop, 7}}, events));
    ASSERT_TRUE(mixer.Play(id, false));
    EXPECT_EQ(events->WaitAny(3000), 7) << round;
    mixer.Close();
    EXPECT_FALSE(mixer.IsOpen());
    EXPECT_FALSE(mixer.IsPlaying(id));
  }
  mixer.WaitClosed();
  EXPECT_FALSE(mixer.LeaveClosing());  // nothing left closing
}

TEST(SdlMixer, NoAudioDeviceLeavesASilentMixer) {
  DriverOverride driver("no-such-driver");
  SdlMixer mixer;
  EXPECT_FALSE(mixer.Open(44100));
  EXPECT_FALSE(mixer.lastError().empty());
  EXPECT_FALSE(mixer.IsOpen());
  EXPECT_EQ(mixer.CreateBuffer(PcmFormat(2, 44100, 16), 400), 0u);
}

}  // namespace
}  // namespace zuk::platform::sdl
