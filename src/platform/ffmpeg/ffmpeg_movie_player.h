// The real movie player over FFmpeg, loaded when the first movie opens. The movie's bytes are read through an
// I/O context of our own that sees only the given window of the file (or the
// bytes in memory), so an archive entry plays in place and can never read
// its neighbours. A decoding thread fills a short queue of BGRA pictures and
// writes the sound, converted to 16-bit stereo at the device rate, into a
// looping two-second mixer buffer ahead of its play cursor; the window
// thread takes the pictures when their time has come. Play time runs on the
// steady clock from the moment Play is called.
#pragma once

#include <memory>
#include <string>

#include "platform/mixer.h"
#include "platform/movie_player.h"

namespace zuk::platform {

struct FfmpegApi;
// Gives FFmpeg's function table, or null with the reason in *error.
using FfmpegLoader = const FfmpegApi* (*)(std::string* error);
const FfmpegApi* InstalledFfmpeg(std::string* error);

class FfmpegMoviePlayer final : public MoviePlayer {
 public:
  // `mixer` may be null or closed: movies then play without sound. FFmpeg
  // is loaded through `load` when the first movie opens; without it every
  // open fails with the loader's reason.
  explicit FfmpegMoviePlayer(Mixer* mixer = nullptr, FfmpegLoader load = &InstalledFfmpeg);
  ~FfmpegMoviePlayer() override;
  FfmpegMoviePlayer(const FfmpegMoviePlayer&) = delete;
  FfmpegMoviePlayer& operator=(const FfmpegMoviePlayer&) = delete;

  bool Open(const std::string& path, int64_t offset, int64_t size, std::string* error) override;
  bool OpenBytes(std::vector<uint8_t> bytes, std::string* error) override;
  void Close() override;
  bool IsOpen() const override;
  Size VideoSize() const override;
  void Play() override;
  void Pause() override;
  void Rewind() override;
  bool IsPlaying() const override;
  void SetSoundVolume(int32_t hundredthsDb) override;
  bool TakeFrame(MovieFrame& out) override;
  bool TakeEndNotice() override;

  // Whether the open movie has a sound stream that reaches the mixer.
  bool HasSound() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zuk::platform
