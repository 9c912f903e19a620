// The mixer's buffer model on the fake backend: cursors, one-shot and
// looping play, stops that keep the position, position notifications, and
// the volume and pan arithmetic.
#include "platform/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zuk::platform {
namespace {

class MixerModel : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mixer.Open(44100)); }
  // A 16-bit mono buffer of `frames` frames at the device rate, every
  // sample 16384 (half scale).
  SoundBufferId HalfScale(uint32_t frames) {
    const SoundBufferId id = mixer.CreateBuffer(PcmFormat(1, 44100, 16), frames * 2);
    std::vector<int16_t> s(frames, 16384);
    EXPECT_TRUE(mixer.Write(id, 0, s.data(), frames * 2));
    return id;
  }
  uint32_t Cursor(SoundBufferId id) {
    uint32_t play = 0, write = 0;
    EXPECT_TRUE(mixer.GetPosition(id, &play, &write));
    EXPECT_EQ(play, write);
    return play;
  }
  FakeMixer mixer;
};

TEST_F(MixerModel, CreationNeedsAnOpenDeviceAndAPlayableFormat) {
  FakeMixer closed;
  EXPECT_EQ(closed.CreateBuffer(PcmFormat(2, 44100, 16), 400), 0u);
  FakeMixer failing;
  failing.failOpen = true;
  EXPECT_FALSE(failing.Open(44100));
  EXPECT_FALSE(failing.IsOpen());
  EXPECT_EQ(mixer.CreateBuffer(PcmFormat(2, 44100, 24), 600), 0u);  // 24 bits
  EXPECT_EQ(mixer.CreateBuffer(PcmFormat(2, 44100, 16), 0), 0u);
  EXPECT_EQ(mixer.CreateBuffer(PcmFormat(2, 44100, 16), 402), 0u);  // not whole frames
  const SoundBufferId eight = mixer.CreateBuffer(PcmFormat(1, 11025, 8), 10);
  ASSERT_NE(eight, 0u);
  uint8_t b[10];
  ASSERT_TRUE(mixer.Read(eight, 0, b, 10));
  EXPECT_EQ(b[0], 128);  // 8-bit silence
  EXPECT_FALSE(mixer.Write(eight, 5, b, 6));  // past the end
  mixer.DestroyBuffer(eight);
  EXPECT_FALSE(mixer.Play(eight, false));
}

TEST_F(MixerModel, CursorsLoopsAndStops) {
  const SoundBufferId id = HalfScale(1000);
  mixer.Render(300);
  EXPECT_EQ(Cursor(id), 0u);  // not playing: nothing moves
  ASSERT_TRUE(mixer.Play(id, false));
  mixer.Render(300);
  EXPECT_EQ(Cursor(id), 600u);
  // A stop keeps the position and a play goes on from it.
  ASSERT_TRUE(mixer.Stop(id));
  mixer.Render(300);
  EXPECT_EQ(Cursor(id), 600u);
  EXPECT_FALSE(mixer.IsPlaying(id));
  ASSERT_TRUE(mixer.Play(id, false));
  mixer.Render(300);
  EXPECT_EQ(Cursor(id), 1200u);
  // A one-shot buffer that reaches its end stops and goes back to 0; the
  // frames after its end are silent.
  std::vector<int16_t> out(2 * 500);
  mixer.Render(500, out.data());
  EXPECT_FALSE(mixer.IsPlaying(id));
  EXPECT_EQ(Cursor(id), 0u);
  EXPECT_EQ(out[2 * 399], 16384);
  EXPECT_EQ(out[2 * 400], 0);
  // Looping wraps.
  ASSERT_TRUE(mixer.Play(id, true));
  mixer.Render(1250);
  EXPECT_TRUE(mixer.IsPlaying(id));
  EXPECT_EQ(Cursor(id), 500u);
  ASSERT_TRUE(mixer.SetPosition(id, 1001));
  EXPECT_EQ(Cursor(id), 1000u);  // whole frames
  EXPECT_FALSE(mixer.SetPosition(id, 2000));
}

TEST_F(MixerModel, OtherRatesMoveByTheirOwnFrames) {
  // 22050 Hz stereo: 441 device frames are 220.5 source frames, carried
  // exactly between renders.
  const SoundBufferId id = mixer.CreateBuffer(PcmFormat(2, 22050, 16), 4 * 10000);
  ASSERT_TRUE(mixer.Play(id, false));
  mixer.Render(441);
  EXPECT_EQ(Cursor(id), 220u * 4);
  mixer.Render(441);
  EXPECT_EQ(Cursor(id), 441u * 4);
}

TEST_F(MixerModel, NotificationsSignalWhenTheCursorGetsThere) {
  const SoundBufferId id = HalfScale(1000);  // 2000 bytes
  auto events = std::make_shared<SoundEvents>();
  ASSERT_TRUE(mixer.SetNotifications(id, {{0, 0}, {1000, 1}, {1500, 2}, {kNotifyOnStop, 3}}, events));
  EXPECT_FALSE(mixer.SetNotifications(id, {{2000, 0}}, events));  // outside the buffer
  ASSERT_TRUE(mixer.Play(id, true));
  EXPECT_FALSE(mixer.SetNotifications(id, {}, events));  // not while it plays
  EXPECT_EQ(events->TakeAll(), 1u << 0);  // the play starts at offset 0
  mixer.Render(499);
  EXPECT_EQ(events->TakeAll(), 0u);
  mixer.Render(1);  // onto offset 1000
  EXPECT_EQ(events->TakeAll(), 1u << 1);
  mixer.Render(500);  // past 1500 and to the wrap at 0
  EXPECT_EQ(events->TakeAll(), (1u << 2) | (1u << 0));
  mixer.Stop(id);
  EXPECT_EQ(events->WaitAny(0), 3);
  EXPECT_EQ(events->WaitAny(0), -1);
  // A one-shot end is a stop too.
  ASSERT_TRUE(mixer.Play(id, false));
  mixer.Render(1000);
  EXPECT_EQ(events->TakeAll() & (1u << 3), 1u << 3);
}

TEST_F(MixerModel, VolumeAndPanArithmetic) {
  EXPECT_EQ(VolumeGain(0), 1.0);
  EXPECT_EQ(VolumeGain(-10000), 0.0);
  EXPECT_EQ(VolumeGain(-20000), 0.0);
  EXPECT_NEAR(VolumeGain(-600), 0.501187, 1e-6);   // 6 dB: half
  EXPECT_NEAR(VolumeGain(-2000), 0.1, 1e-12);      // 20 dB: a tenth
  double l = 0, r = 0;
  PanGains(0, l, r);
  EXPECT_EQ(l, 1.0);
  EXPECT_EQ(r, 1.0);
  PanGains(-5000, l, r);
  EXPECT_EQ(l, 1.0);
  EXPECT_NEAR(r, std::pow(10.0, -2.5), 1e-12);
  PanGains(10000, l, r);
  EXPECT_EQ(l, 0.0);
  EXPECT_EQ(r, 1.0);

  // Half-scale samples at -600 (6 dB down) and pan -10000: left about a
  // quarter scale, right silent; values out of range are clamped.
  const SoundBufferId id = HalfScale(100);
  ASSERT_TRUE(mixer.SetVolume(id, -600));
  ASSERT_TRUE(mixer.SetPan(id, -20000));
  int32_t v = 0, p = 0;
  ASSERT_TRUE(mixer.GetVolume(id, &v));
  ASSERT_TRUE(mixer.GetPan(id, &p));
  EXPECT_EQ(v, -600);
  EXPECT_EQ(p, -10000);
  ASSERT_TRUE(mixer.Play(id, false));
  std::vector<int16_t> out(2 * 10);
  mixer.Render(10, out.data());
  EXPECT_NEAR(out[0], 16384 * 0.501187, 1.0);
  EXPECT_EQ(out[1], 0);
  ASSERT_TRUE(mixer.SetVolume(id, 5));
  ASSERT_TRUE(mixer.GetVolume(id, &v));
  EXPECT_EQ(v, 0);
}

TEST_F(MixerModel, MixIsClippedNotWrapped) {
  const SoundBufferId a = HalfScale(10), b = HalfScale(10), c = HalfScale(10);
  for (SoundBufferId id : {a, b, c}) ASSERT_TRUE(mixer.Play(id, false));
  std::vector<int16_t> out(2 * 10);
  mixer.Render(10, out.data());
  EXPECT_EQ(out[0], 32767);
}

}  // namespace
}  // namespace zuk::platform
