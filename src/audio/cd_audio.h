// CDAudio: music from the audio tracks of the game CD. The device is opened
// on a drive (or a disc image) at the first track the script asks for and
// stays open until the engine ends; a track plays whole, once or looping,
// at full level through a streaming buffer of its own whose refill thread
// reads the disc's raw sectors (a sector that does not read is silence).
//
// The end of a track played once is noticed on the window thread
// (TakeEndOfTrack, from the idle pass); a stop or a new play cancels the
// notice of the play before it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "audio/cd_drives.h"
#include "audio/stream_buffer.h"

namespace zuk {

class CDAudio {
 public:
  explicit CDAudio(CdDriveTable& drives) : drives_(drives) {}
  ~CDAudio() { CloseCdAudio(); }
  CDAudio(const CDAudio&) = delete;
  CDAudio& operator=(const CDAudio&) = delete;

  // Opens the device on `drive` (a drive text or a game-CD path) through
  // the sound device; false without a drive or a sound device. A disc need
  // not be in the drive yet.
  bool OpenCdAudio(CDirectSound& device, std::string_view drive);
  // Plays track `track` from its start to its end; unless `keepPlaying`
  // the current track is stopped first. False (and no current track) when
  // the device is closed, there is no disc, the track is missing or not
  // audio, or the stream does not start.
  bool PlayCdTrack(int track, bool loop, bool keepPlaying);
  // False when the device is not open.
  bool StopCdAudio();
  bool CloseCdAudio();
  // At the end of a track: played again (1), playing again failed (0), or
  // stopped (2).
  int HandleCdNotify();
  // 0 a disc is in the drive, 1 none, -1 the device is not open.
  int IsCdMediaMissing();
  // True once when the track played once has reached its end.
  bool TakeEndOfTrack();

  bool isOpen() const { return open_; }
  int currentTrack() const { return track_; }
  bool loopFlag() const { return loop_; }
  const std::string& drive() const { return drive_; }
  CDSStreamBuffer& stream() { return stream_; }

 private:
  // The disc in the open drive, opened again when there was none.
  std::shared_ptr<platform::CdDisc> Disc();

  CdDriveTable& drives_;
  CDirectSound* device_ = nullptr;
  std::string drive_;
  std::shared_ptr<platform::CdDisc> disc_;
  CDSStreamBuffer stream_;
  bool open_ = false;
  bool loop_ = false;
  int track_ = 0;
  bool endPending_ = false;
};

}  // namespace zuk
