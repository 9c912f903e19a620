// The streaming ring and its refill thread on the fake mixer: the
// notification positions, a play-once WAV that ends with the buffer stopped
// and the ring silent after one more half, and a looping source that never
// ends. The test renders the mixer and waits for the thread's refills.
#include "audio/stream_buffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "sound_fixtures.h"

namespace zuk::testing {
namespace {

using platform::SoundNotification;

TEST(StreamPositions, Table) {
  struct Case {
    uint64_t dataSize;
    std::vector<uint32_t> offsets;  // events 0, then in ascending order
    std::vector<int> events;
  };
  const uint32_t half = 44100 * 4;
  const Case cases[] = {
      {3 * half + 1000, {0, half, half + 1000}, {0, 1, 2}},  // the remainder lies above the half
      {4 * half, {0, 44100 / 4, half}, {0, 2, 1}},           // an exact multiple of the ring
      {3 * half, {0, half, half + 44100 / 4}, {0, 1, 2}},    // the remainder equals the half
      {500, {0, 500, half}, {0, 2, 1}},
  };
  for (const Case& c : cases) {
    const std::vector<SoundNotification> p = StreamNotificationPositions(c.dataSize, half, 44100);
    ASSERT_EQ(p.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(p[i].offset, c.offsets[i]) << c.dataSize << " " << i;
      EXPECT_EQ(p[i].event, c.events[i]) << c.dataSize << " " << i;
    }
    EXPECT_EQ(p[3].offset, platform::kNotifyOnStop);
    EXPECT_EQ(p[3].event, 3);
  }
}

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(device_.InitSoundDevice(&mixer_, 8000)); }
  // Waits (up to 5 s) until `done` holds.
  template <typename F>
  static bool WaitFor(F done) {
    for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
  }
  // Renders `frames` frames and returns the 8-bit bytes that played.
  std::vector<uint8_t> Render(uint32_t frames) {
    std::vector<int16_t> out(2 * frames);
    mixer_.Render(frames, out.data());
    std::vector<uint8_t> bytes(frames);
    for (uint32_t i = 0; i < frames; ++i) bytes[i] = static_cast<uint8_t>(out[2 * i] / 256 + 128);
    return bytes;
  }
  platform::FakeMixer mixer_;
  CDirectSound device_;
};

TEST_F(StreamTest, PlayOnceEndsStoppedAndSilentAfterOneMoreHalf) {
  // 8-bit mono at 8000 Hz: a half is 8000 bytes; the data 20003 bytes.
  const std::vector<uint8_t> data = Ramp(20003);
  CDSStreamBuffer s;
  ASSERT_TRUE(s.OpenStreamBuffer(device_, false, SoundSource::FromBytes(WavFile(1, 8000, 8, data))));
  ASSERT_EQ(s.half(), 8000u);
  ASSERT_TRUE(s.StartStreamBuffer(false));
  EXPECT_TRUE(s.IsSoundBufferPlaying());
  ASSERT_TRUE(WaitFor([&] { return s.refills() == 2; }));  // both halves
  std::vector<uint8_t> played;
  for (uint32_t expected = 3; expected <= 4; ++expected) {
    const std::vector<uint8_t> part = Render(8000);
    played.insert(played.end(), part.begin(), part.end());
    ASSERT_TRUE(WaitFor([&] { return s.refills() == expected; })) << expected;
  }
  EXPECT_TRUE(s.atEnd());
  const std::vector<uint8_t> part = Render(8000);
  played.insert(played.end(), part.begin(), part.end());
  ASSERT_TRUE(WaitFor([&] { return !s.IsSoundBufferPlaying(); }));
  for (size_t i = 0; i < played.size(); ++i)
    ASSERT_EQ(played[i], i < data.size() ? data[i] : 128) << i;
  std::vector<uint8_t> ring(16000);
  ASSERT_TRUE(mixer_.Read(s.id(), 0, ring.data(), 16000));
  EXPECT_EQ(ring, std::vector<uint8_t>(16000, 128));
  // Stopping again, and destroying, wait for the ended thread.
  EXPECT_TRUE(s.StopStreamBuffer());
}

TEST_F(StreamTest, LoopingGoesOnAndAStopFromTheWindowThreadEndsTheThread) {
  const std::vector<uint8_t> data = Ramp(5000);  // shorter than a half
  CDSStreamBuffer s;
  ASSERT_TRUE(s.OpenStreamBuffer(device_, false, SoundSource::FromBytes(WavFile(1, 8000, 8, data))));
  ASSERT_TRUE(s.StartStreamBuffer(true));
  ASSERT_TRUE(WaitFor([&] { return s.refills() == 2; }));
  std::vector<uint8_t> played;
  for (uint32_t expected = 3; expected <= 6; ++expected) {
    const std::vector<uint8_t> part = Render(8000);
    played.insert(played.end(), part.begin(), part.end());
    ASSERT_TRUE(WaitFor([&] { return s.refills() == expected; })) << expected;
  }
  EXPECT_FALSE(s.atEnd());
  EXPECT_TRUE(s.IsSoundBufferPlaying());
  for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], data[i % data.size()]) << i;
  EXPECT_TRUE(s.StopStreamBuffer());
  EXPECT_FALSE(s.IsSoundBufferPlaying());
  // Started again, the source goes on where it was.
  ASSERT_TRUE(s.StartStreamBuffer(true));
  EXPECT_TRUE(s.IsSoundBufferPlaying());
}

TEST_F(StreamTest, OggStreamsAndSourcesThatDoNotOpen) {
  files::PrivateTempFolder dir("streamogg");
  const std::string ogg = dir.path() + "/s.ogg";
  ASSERT_TRUE(EncodeOgg(dir.path(), ogg, 1, 8000, 12000));
  CDSStreamBuffer s;
  ASSERT_TRUE(s.OpenStreamBuffer(device_, true, SoundSource::OpenFileWindow(ogg, 0, 0)));
  EXPECT_EQ(s.half(), 16000u);
  ASSERT_TRUE(s.StartStreamBuffer(false));
  ASSERT_TRUE(WaitFor([&] { return s.refills() == 2; }));
  EXPECT_TRUE(s.atEnd());  // 1.5 s fits the two halves
  Render(8000);
  ASSERT_TRUE(WaitFor([&] { return s.refills() == 3; }));
  Render(8000);
  ASSERT_TRUE(WaitFor([&] { return !s.IsSoundBufferPlaying(); }));
  // A bad source: false, and the old ring is gone.
  EXPECT_FALSE(s.OpenStreamBuffer(device_, false, SoundSource::FromBytes({1, 2, 3})));
  EXPECT_FALSE(s.HasBuffer());
  EXPECT_FALSE(s.StartStreamBuffer(true));
}

}  // namespace
}  // namespace zuk::testing
