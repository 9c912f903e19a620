// The movie player: one movie at a time, read from a file, from a byte
// window inside a larger file (an entry of the pack archive, read in place)
// or from bytes in memory. It decodes pictures to 32-bit B,G,R,A frames and
// plays the sound through the mixer; the window thread takes the frame that
// is due and learns of the end of play through the end notice.
//
// The real player (platform/ffmpeg/ffmpeg_movie_player.h) decodes on a
// thread of its own and hands frames over through a queue; every call here
// is made on the window thread. FakeMoviePlayer plays a made-up movie whose
// time moves only when a test says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace zuk::platform {

// One decoded picture: width x height pixels of B,G,R,A bytes, rows packed.
struct MovieFrame {
  int width = 0;
  int height = 0;
  int64_t timeMs = 0;  // its presentation time from the movie's start
  std::vector<uint8_t> bgra;
  PixelView view() const { return PixelView{bgra.data(), width, height, width * 4}; }
};

class MoviePlayer {
 public:
  virtual ~MoviePlayer() = default;

  // Opens the `size` bytes of `path` that start at `offset` (size 0: up to
  // the end of the file); the movie never reads outside them. A movie
  // already open is closed first. False, with a reason in `error`, when the
  // bytes cannot be read or hold no playable picture stream. The movie
  // stands at its start, not playing.
  virtual bool Open(const std::string& path, int64_t offset, int64_t size, std::string* error) = 0;
  // The same over bytes in memory (an entry that had to be unpacked).
  virtual bool OpenBytes(std::vector<uint8_t> bytes, std::string* error) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The picture size of the open movie.
  virtual Size VideoSize() const = 0;

  // Plays from where the movie stands; at its end it stops there and the
  // end notice is raised once. Nothing when closed or already playing.
  virtual void Play() = 0;
  // Pauses a playing movie, resumes a paused one.
  virtual void Pause() = 0;
  // Back to the start, not playing (the first picture is due again).
  virtual void Rewind() = 0;
  virtual bool IsPlaying() const = 0;
  // The volume of the movie's sound in hundredths of a decibel (0 full,
  // -10000 silent), as the mixer's buffers take it; it holds for every movie
  // from now on and changes a playing one at once.
  virtual void SetSoundVolume(int32_t hundredthsDb) = 0;

  // The newest picture that is due and not yet taken; false when none is.
  virtual bool TakeFrame(MovieFrame& out) = 0;
  // True once after play reached the end.
  virtual bool TakeEndNotice() = 0;
};

// A movie without decoding: `frames` pictures of `size`, one every
// `frameMs`; picture i is filled with the colour i (B,G,R = i, 0, 255-i).
// Opening fails for a path in `missing` or a movie of no bytes. Time moves
// only through Advance.
class FakeMoviePlayer final : public MoviePlayer {
 public:
  bool Open(const std::string& path, int64_t offset, int64_t size, std::string* error) override;
  bool OpenBytes(std::vector<uint8_t> bytes, std::string* error) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  Size VideoSize() const override { return open_ ? size : Size{}; }
  void Play() override;
  void Pause() override;
  void Rewind() override;
  bool IsPlaying() const override { return playing_ && !paused_; }
  void SetSoundVolume(int32_t hundredthsDb) override { soundVolume = hundredthsDb; }
  bool TakeFrame(MovieFrame& out) override;
  bool TakeEndNotice() override;

  // Moves the play time of a playing movie.
  void Advance(int64_t ms);

  Size size{32, 24};
  int frames = 5;
  int64_t frameMs = 40;
  std::vector<std::string> missing;
  // What the last open named, and the counts of calls (tests read them).
  std::string openedPath;
  int64_t openedOffset = -1, openedSize = -1;
  size_t openedBytes = 0;
  int opens = 0, plays = 0, pauses = 0, rewinds = 0, closes = 0;
  int32_t soundVolume = 0;  // what SetSoundVolume was last given

 private:
  bool open_ = false;
  bool playing_ = false;
  bool paused_ = false;
  bool endNotice_ = false;
  int64_t timeMs_ = 0;
  int lastTaken_ = -1;
};

}  // namespace zuk::platform
