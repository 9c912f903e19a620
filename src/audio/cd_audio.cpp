/*
 * Plays one CD track at a time through a streaming buffer. Opening only records the drive text and
 * sound device; the disc itself is opened later, by a play or a media check, and then cached. The
 * end of a track is polled: once TakeEndOfTrack reports it, HandleCdNotify either replays or
 * stops.
 */
#include "audio/cd_audio.h"

#include <algorithm>
#include <cstring>

namespace zuk {
bool CDAudio::OpenCdAudio(CDirectSound& device, std::string_view drive) {
  const std::string_view d = CdDriveOfPath(drive);
  if (d.empty() || !device.device()) return false;
  device_ = &device;
  drive_ = std::string(d);
  // A disc cached from an earlier drive must go, or Disc() would keep returning it.
  disc_.reset();
  open_ = true;
  return true;
}

std::shared_ptr<platform::CdDisc> CDAudio::Disc() {
  if (!disc_) disc_ = drives_.OpenDisc(drive_);
  return disc_;
}

bool CDAudio::PlayCdTrack(int track, bool loop, bool keepPlaying) {
  if (!open_) return false;
  if (!keepPlaying) StopCdAudio();
  track_ = track;
  loop_ = loop;
  endPending_ = false;
  auto fail = [this] {
    // The current track goes, so the state no longer reports a play.
    track_ = 0;
    return false;
  };
  std::shared_ptr<platform::CdDisc> disc = Disc();
  // A disc taken out since: the next play looks again.
  if (!disc) return fail();
  const platform::CdTrack* t = disc->FindTrack(track);
  if (!t || !t->audio) return fail();
  auto source = std::make_unique<CdTrackStream>(disc, *t);
  if (!stream_.OpenCdStream(*device_, std::move(source))) return fail();
  stream_.SetSoundVolumeNow(platform::kVolumeFull);
  if (!stream_.StartStreamBuffer(loop)) return fail();
  // Set only once the buffer has started, since TakeEndOfTrack takes a pending track whose buffer
  // is silent for a finished one.
  endPending_ = !loop;
  return true;
}

bool CDAudio::StopCdAudio() {
  if (!open_) return false;
  if (track_ > 0) {
    stream_.StopStreamBuffer();
    track_ = 0;
  }
  endPending_ = false;
  return true;
}

// Works in any state, so the destructor may call it after an explicit close.
bool CDAudio::CloseCdAudio() {
  if (open_) {
    StopCdAudio();
    stream_.CloseStream();
  }
  open_ = false;
  disc_.reset();
  device_ = nullptr;
  return true;
}

int CDAudio::HandleCdNotify() {
  if (loop_) return PlayCdTrack(track_, true, true) ? 1 : 0;
  StopCdAudio();
  return 2;
}

int CDAudio::IsCdMediaMissing() {
  if (!open_) return -1;
  // A current track keeps its cached disc; no reopening during play.
  if (disc_ && track_ != 0) return 0;
  // Looked at again each time: the player may have changed the disc.
  disc_ = drives_.OpenDisc(drive_);
  return disc_ ? 0 : 1;
}

bool CDAudio::TakeEndOfTrack() {
  if (!endPending_ || track_ == 0 || stream_.IsSoundBufferPlaying()) return false;
  endPending_ = false;
  return true;
}

}  // namespace zuk
