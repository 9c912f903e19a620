/*
 * Plays tiny red-then-blue clips through FfmpegMoviePlayer and checks pictures, sound, timing and
 * refusals. The parameterized fixture makes an AVI or MPEG clip in a temporary folder, then each
 * test opens it as a file, as a window inside a larger file or from memory. Playing is driven by
 * polling: the test calls Play, then TakeFrame and TakeEndNotice in turn until the end notice
 * arrives. Sound is checked through a FakeMixer, whose buffer 1 is the ring that the player fills.
 * The last tests feed damaged, cut or missing data.
 */
#include "platform/ffmpeg/ffmpeg_movie_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "movie_clips.h"
#include "platform/files.h"
#include "platform/mixer.h"

namespace zuk::platform {
namespace {

using testing::ClipKind;
using testing::MakeClip;

// The colour in the middle of a picture, as B, G, R.
struct Bgr {
  int b, g, r;
};
Bgr Middle(const MovieFrame& f) {
  // Rows are taken as tightly packed, 4 bytes a pixel. For 64 x 48 the middle is (24 * 64 + 32) *
  // 4 = byte 6272.
  const uint8_t* p = f.bgra.data() + (static_cast<size_t>(f.height / 2) * f.width + f.width / 2) * 4;
  return Bgr{p[0], p[1], p[2]};
}
bool IsRed(const MovieFrame& f) {
  const Bgr c = Middle(f);
  // The clips go through a lossy codec, so the colour is tested with a wide margin and not for
  // exact 255 and 0.
  return c.r > 200 && c.g < 60 && c.b < 60;
}
bool IsBlue(const MovieFrame& f) {
  const Bgr c = Middle(f);
  return c.b > 200 && c.g < 60 && c.r < 60;
}

// Plays until the end notice (or 10 s), keeping every picture taken.
std::vector<MovieFrame> PlayToEnd(MoviePlayer& player, bool* ended) {
  std::vector<MovieFrame> taken;
  player.Play();
  *ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    MovieFrame f;
    // The picture is taken before the end notice is asked for, so one that falls due in the same
    // round as the end is still kept.
    if (player.TakeFrame(f)) taken.push_back(std::move(f));
    if (player.TakeEndNotice()) {
      *ended = true;
      break;
    }
    // Pictures are 40 ms apart at 25 per second, so a 5 ms poll looks several times within each
    // one.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return taken;
}

class MoviePlayerTest : public ::testing::TestWithParam<ClipKind> {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can rely on the clip and
  // its bytes being there.
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    clip_ = temp_.path() + (GetParam() == ClipKind::Avi ? "/clip.avi" : "/clip.mpg");
    ASSERT_TRUE(MakeClip(clip_, GetParam())) << "the ffmpeg program could not make " << clip_;
    auto bytes = files::ReadWholeFile(clip_);
    ASSERT_TRUE(bytes);
    clipBytes_ = *bytes;
  }
  files::PrivateTempFolder temp_{"zuk-movie"};
  std::string clip_;
  std::vector<uint8_t> clipBytes_;
};

TEST_P(MoviePlayerTest, AFilePlaysItsPicturesInOrderToTheEndNotice) {
  FfmpegMoviePlayer player;
  std::string error;
  // Offset 0 with size 0 opens the whole file.
  ASSERT_TRUE(player.Open(clip_, 0, 0, &error)) << error;
  EXPECT_EQ(player.VideoSize(), (Size{64, 48}));
  EXPECT_FALSE(player.IsPlaying());
  bool ended = false;
  const std::vector<MovieFrame> frames = PlayToEnd(player, &ended);
  ASSERT_TRUE(ended);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames.front().width, 64);
  EXPECT_EQ(frames.front().height, 48);
  EXPECT_EQ(frames.front().bgra.size(), 64u * 48u * 4u);
  EXPECT_TRUE(IsRed(frames.front()));
  EXPECT_TRUE(IsBlue(frames.back()));
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_LT(frames[i - 1].timeMs, frames[i].timeMs);
  // The end comes no earlier than the movie's length.
  EXPECT_GE(frames.back().timeMs, 320);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_FALSE(player.TakeEndNotice());  // once only
  // Reaching the end stops the movie but does not close it, which is what lets Rewind start it
  // again.
  EXPECT_TRUE(player.IsOpen());
}

TEST_P(MoviePlayerTest, AByteWindowInsideALargerFilePlaysAndRewindsWithinItsBytes) {
  // The clip between two runs of bytes that are no movie: a pack entry.
  std::vector<uint8_t> pack(3000, 0xA5);
  pack.insert(pack.end(), clipBytes_.begin(), clipBytes_.end());
  pack.insert(pack.end(), 5000, 0x5A);
  const std::string packPath = temp_.path() + "/pack.bin";
  ASSERT_TRUE(files::AtomicWriteFile(packPath, pack));

  FfmpegMoviePlayer player;
  std::string error;
  // The offset 3000 is the length of the first run of filler. If the player took positions from
  // the start of the file, or read past the window's size, it would meet filler bytes and not the
  // clip.
  ASSERT_TRUE(player.Open(packPath, 3000, static_cast<int64_t>(clipBytes_.size()), &error)) << error;
  bool ended = false;
  std::vector<MovieFrame> frames = PlayToEnd(player, &ended);
  ASSERT_TRUE(ended);
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(IsRed(frames.front()));
  EXPECT_TRUE(IsBlue(frames.back()));

  // Rewind leaves the player stopped, so PlayToEnd has to call Play again. A red first picture
  // then shows that the movie went back to the window's start.
  player.Rewind();
  EXPECT_FALSE(player.IsPlaying());
  frames = PlayToEnd(player, &ended);
  EXPECT_TRUE(ended);
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(IsRed(frames.front()));
}

TEST_P(MoviePlayerTest, BytesInMemoryPlay) {
  FfmpegMoviePlayer player;
  std::string error;
  ASSERT_TRUE(player.OpenBytes(clipBytes_, &error)) << error;
  bool ended = false;
  const std::vector<MovieFrame> frames = PlayToEnd(player, &ended);
  EXPECT_TRUE(ended);
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(IsBlue(frames.back()));
}

TEST_P(MoviePlayerTest, PauseHoldsThePictureAndResumes) {
  FfmpegMoviePlayer player;
  ASSERT_TRUE(player.Open(clip_, 0, 0, nullptr));
  MovieFrame f;
  player.Play();
  // Pause is a toggle: this call stops the movie and the second one below sets it going again.
  player.Pause();
  EXPECT_FALSE(player.IsPlaying());
  // The first picture is due at once, as soon as it is decoded.
  bool first = false;
  // At most 400 rounds of 5 ms, so the decoder gets about 2 s to deliver the first picture.
  for (int i = 0; i < 400 && !first; ++i) {
    first = player.TakeFrame(f);
    if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(first);
  // Longer than the whole 400 ms clip: had the movie's clock kept running, both a later picture
  // and the end notice would be due by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(player.TakeFrame(f));  // no time passed for the movie
  EXPECT_FALSE(player.TakeEndNotice());
  player.Pause();
  EXPECT_TRUE(player.IsPlaying());
  bool ended = false;
  // PlayToEnd calls Play on a player that is already playing; the end must still come, and come
  // once it has run on from the pause.
  PlayToEnd(player, &ended);
  EXPECT_TRUE(ended);
}

TEST_P(MoviePlayerTest, TheSoundReachesTheMixer) {
  // Declared before the player, so it is destroyed after it and the player's pointer stays valid
  // to the last.
  FakeMixer mixer;
  ASSERT_TRUE(mixer.Open(44100));
  FfmpegMoviePlayer player(&mixer);
  ASSERT_TRUE(player.Open(clip_, 0, 0, nullptr));
  ASSERT_TRUE(player.HasSound());
  // The decoder writes the sound ahead of the play cursor; the first buffer
  // of the mixer is the movie's ring (the fake mixer's cursor stands still).
  player.Play();
  EXPECT_TRUE(mixer.IsPlaying(1));
  bool heard = false;
  for (int i = 0; i < 400 && !heard; ++i) {
    MovieFrame f;
    player.TakeFrame(f);
    // 44100 samples, or 88200 bytes: half a second when read as 16-bit stereo at 44100 Hz.
    std::vector<int16_t> pcm(22050 * 2);
    ASSERT_TRUE(mixer.Read(1, 0, pcm.data(), static_cast<uint32_t>(pcm.size() * 2)));
    // The tone swings both ways around zero, so either sign counts; the threshold of 1500 keeps
    // faint noise from passing as sound.
    for (int16_t s : pcm) heard = heard || s > 1500 || s < -1500;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(heard);
  player.Close();
  // Closing the movie must give its ring back to the mixer.
  EXPECT_FALSE(mixer.HasBuffer(1));
}

TEST_P(MoviePlayerTest, TheSoundVolumeScalesWhatTheMixerPlays) {
  // The peak of the first 0.2 s the mixer plays of the movie at a volume.
  auto peak = [&](int32_t volume) {
    FakeMixer mixer;
    EXPECT_TRUE(mixer.Open(44100));
    FfmpegMoviePlayer player(&mixer);
    player.SetSoundVolume(volume);  // given before the open: it holds for the movie
    EXPECT_TRUE(player.Open(clip_, 0, 0, nullptr));
    EXPECT_TRUE(player.HasSound());
    // Starts at 1, which is none of the volumes tested, so a GetVolume that left it alone would be
    // noticed.
    int32_t ringVolume = 1;
    EXPECT_TRUE(mixer.GetVolume(1, &ringVolume));
    EXPECT_EQ(ringVolume, volume);
    player.Play();
    // The decoder writes the whole tone ahead of the cursor, which stands
    // still until the mixer renders.
    std::vector<int16_t> ahead(8820 * 2);
    for (int i = 0; i < 400; ++i) {
      MovieFrame f;
      player.TakeFrame(f);
      // Reads from frame 8000 (4 bytes a frame) to frame 16820, about 0.38 s, which is still
      // inside the 0.4 s tone. Since the sound is written in order, a loud sample here means that
      // nearly all of the 8820 frames rendered below are already in the ring.
      mixer.Read(1, 8000 * 4, ahead.data(), static_cast<uint32_t>(ahead.size() * 2));
      if (std::any_of(ahead.begin(), ahead.end(), [](int16_t s) { return s > 1500 || s < -1500; })) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<int16_t> out(8820 * 2);
    // Render mixes with the volume applied, so the peak is taken from its output and not from the
    // ring.
    mixer.Render(8820, out.data());
    int m = 0;
    for (int16_t s : out) m = std::max(m, std::abs(static_cast<int>(s)));
    player.Close();
    return m;
  };
  const int full = peak(0), half = peak(-602), silent = peak(-10000);
  ASSERT_GT(full, 2000);  // the tone was heard
  // Allows 2 percent of the full peak plus one step for rounding: a full peak of 4000 must give
  // 2000 within 81.
  EXPECT_NEAR(half, full / 2, full / 50 + 1);
  EXPECT_EQ(silent, 0);
  // Changed while it plays, the ring follows at once.
  FakeMixer mixer;
  ASSERT_TRUE(mixer.Open(44100));
  FfmpegMoviePlayer player(&mixer);
  ASSERT_TRUE(player.Open(clip_, 0, 0, nullptr));
  player.Play();
  // No picture is taken and nothing is rendered between this call and the check, so the call
  // itself has to pass the volume on.
  player.SetSoundVolume(-602);
  int32_t ringVolume = 0;
  ASSERT_TRUE(mixer.GetVolume(1, &ringVolume));
  EXPECT_EQ(ringVolume, -602);
}

// The last argument names the instances; GoogleTest accepts only letters, digits and underscores
// there.
INSTANTIATE_TEST_SUITE_P(Clips, MoviePlayerTest, ::testing::Values(ClipKind::Avi, ClipKind::Mpeg),
                         [](const auto& info) { return info.param == ClipKind::Avi ? "Avi" : "Mpeg"; });

TEST(MoviePlayerErrors, BadBytesGiveAReasonAndNoMovie) {
  files::PrivateTempFolder temp("zuk-movie");
  ASSERT_TRUE(temp.ok());
  const std::string clip = temp.path() + "/clip.avi";
  ASSERT_TRUE(MakeClip(clip, ClipKind::Avi));
  auto clipBytes = files::ReadWholeFile(clip);
  ASSERT_TRUE(clipBytes);
  std::vector<uint8_t> noise(4096);
  uint32_t x = 12345;
  // A linear congruential generator with a fixed seed gives the same noise in every run. The top
  // byte is used because the low bits of such a generator repeat after short periods.
  for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  // RIFF AVI header intact, the stream headers overwritten.
  std::vector<uint8_t> scrambled = *clipBytes;
  for (size_t i = 24; i < 600 && i < scrambled.size(); ++i) scrambled[i] = noise[i];
  ASSERT_TRUE(files::AtomicWriteFile(temp.path() + "/noise.avi", noise));

  struct Case {
    const char* what;
    std::string path;
    int64_t offset, size;
  };
  // A window even one byte longer than the file has to be refused, not trimmed, and an offset
  // beyond the end fails although its size is 0. The 32-byte window holds the start of a real
  // header and no stream to play.
  const std::vector<Case> cases = {
      {"missing file", temp.path() + "/none.avi", 0, 0},
      {"noise", temp.path() + "/noise.avi", 0, 0},
      {"window past the end", clip, 0, static_cast<int64_t>(clipBytes->size()) + 1},
      {"offset past the end", clip, static_cast<int64_t>(clipBytes->size()) + 10, 0},
      {"negative offset", clip, -1, 0},
      {"window of the first bytes only", clip, 0, 32},
  };
  for (const Case& c : cases) {
    FfmpegMoviePlayer player;
    std::string error;
    EXPECT_FALSE(player.Open(c.path, c.offset, c.size, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_FALSE(player.IsOpen()) << c.what;
    MovieFrame f;
    EXPECT_FALSE(player.TakeFrame(f)) << c.what;
    // Play without an open movie must leave the player stopped.
    player.Play();
    EXPECT_FALSE(player.IsPlaying()) << c.what;
  }
  for (const std::vector<uint8_t>* bytes : {&noise, &scrambled}) {
    FfmpegMoviePlayer player;
    std::string error;
    // Either outcome is accepted, since a demuxer may still make something of the bytes. A refusal
    // must give a reason, and an accepted movie must reach its end and not hang.
    if (!player.OpenBytes(*bytes, &error)) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    bool ended = false;
    PlayToEnd(player, &ended);  // whatever decodes plays; the end still comes
    EXPECT_TRUE(ended);
  }
}

TEST(MoviePlayerErrors, ACutClipPlaysWhatItHasAndEnds) {
  files::PrivateTempFolder temp("zuk-movie");
  ASSERT_TRUE(temp.ok());
  for (ClipKind kind : {ClipKind::Avi, ClipKind::Mpeg}) {
    // The name has no extension, so the format has to be recognized from the content. The second
    // clip overwrites the first, as ffmpeg is run with -y.
    const std::string clip = temp.path() + "/clip";
    ASSERT_TRUE(MakeClip(clip, kind));
    auto bytes = files::ReadWholeFile(clip);
    ASSERT_TRUE(bytes);
    FfmpegMoviePlayer player;
    std::string error;
    // Half the movie: a pack entry whose recorded size is too small.
    if (!player.Open(clip, 0, static_cast<int64_t>(bytes->size() / 2), &error)) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    bool ended = false;
    PlayToEnd(player, &ended);
    EXPECT_TRUE(ended);
  }
}

}  // namespace
}  // namespace zuk::platform
