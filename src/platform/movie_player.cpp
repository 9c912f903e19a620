/*
 * Simulates a movie with a clock and a few flags instead of decoding. A successful open puts the
 * clock at 0, Play lets Advance move it, and TakeFrame works out from it which picture is due.
 * Reaching the end stops play and raises a notice that TakeEndNotice clears.
 */
#include "platform/movie_player.h"

#include <algorithm>

namespace zuk::platform {

bool FakeMoviePlayer::Open(const std::string& path, int64_t offset, int64_t sz, std::string* error) {
  Close();
  // Recorded before the check, so a failed open shows here too, while `opens` counts successes
  // only.
  openedPath = path;
  openedOffset = offset;
  openedSize = sz;
  openedBytes = 0;
  if (std::find(missing.begin(), missing.end(), path) != missing.end()) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  ++opens;
  open_ = true;
  timeMs_ = 0;
  lastTaken_ = -1;
  return true;
}

bool FakeMoviePlayer::OpenBytes(std::vector<uint8_t> bytes, std::string* error) {
  Close();
  openedPath.clear();
  openedOffset = openedSize = -1;
  openedBytes = bytes.size();
  if (bytes.empty()) {
    if (error) *error = "no movie data";
    return false;
  }
  ++opens;
  open_ = true;
  timeMs_ = 0;
  lastTaken_ = -1;
  return true;
}

void FakeMoviePlayer::Close() {
  if (open_) ++closes;
  open_ = playing_ = paused_ = endNotice_ = false;
}

void FakeMoviePlayer::Play() {
  if (!open_ || playing_) return;
  ++plays;
  playing_ = true;
  paused_ = false;
}

// `playing_` stays set during a pause, so Play does nothing then and only a second Pause resumes.
// Both calls count in `pauses`.
void FakeMoviePlayer::Pause() {
  if (!open_ || !playing_) return;
  ++pauses;
  paused_ = !paused_;
}

void FakeMoviePlayer::Rewind() {
  if (!open_) return;
  ++rewinds;
  playing_ = paused_ = false;
  timeMs_ = 0;
  lastTaken_ = -1;
}

void FakeMoviePlayer::Advance(int64_t ms) {
  if (!IsPlaying()) return;
  const int64_t length = frames * frameMs;
  // With 5 pictures of 40 ms, 190 plus 30 stops at 200.
  timeMs_ = std::min(length, timeMs_ + ms);
  if (timeMs_ >= length) {
    playing_ = false;
    endNotice_ = true;
  }
}

bool FakeMoviePlayer::TakeFrame(MovieFrame& out) {
  if (!open_ || frames <= 0) return false;
  // At 130 ms with 40 ms pictures, picture 3 is due; 1 and 2 are skipped if nobody took them. The
  // last one stays due after the end.
  const int due = static_cast<int>(std::min<int64_t>(frames - 1, timeMs_ / std::max<int64_t>(1, frameMs)));
  if (due <= lastTaken_) return false;
  lastTaken_ = due;
  out.width = size.width;
  out.height = size.height;
  out.timeMs = due * frameMs;
  out.bgra.resize(static_cast<size_t>(size.width) * size.height * 4);
  for (size_t i = 0; i < out.bgra.size(); i += 4) {
    out.bgra[i] = static_cast<uint8_t>(due);
    out.bgra[i + 1] = 0;
    out.bgra[i + 2] = static_cast<uint8_t>(255 - due);
    out.bgra[i + 3] = 255;
  }
  return true;
}

bool FakeMoviePlayer::TakeEndNotice() {
  const bool n = endNotice_;
  endNotice_ = false;
  return n;
}

}  // namespace zuk::platform
