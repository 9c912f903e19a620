// The PCM of one audio track of a disc, read sector by sector for a
// streaming buffer: once (then silence, and atEnd) or wrapping to the
// track's start. A sector that does not read is silence.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cd_audio.h"
#include "platform/mixer.h"

namespace zuk {

class CdTrackStream {
 public:
  CdTrackStream(std::shared_ptr<platform::CdDisc> disc, const platform::CdTrack& track)
      : disc_(std::move(disc)), track_(track) {}
  // Fills `n` bytes; false only when nothing at all could be had.
  bool FillCdLooped(uint32_t n, uint8_t* out);
  uint64_t totalBytes() const { return uint64_t(track_.sectors) * platform::kCdSectorBytes; }
  uint64_t position() const { return position_; }
  static platform::WaveFormat format() { return platform::PcmFormat(2, 44100, 16); }
  bool playOnce = true;
  bool atEnd = false;

 private:
  // Reads from the current position up to `n` bytes within the track.
  uint32_t ReadRun(uint32_t n, uint8_t* out);

  std::shared_ptr<platform::CdDisc> disc_;
  platform::CdTrack track_;
  uint64_t position_ = 0;  // bytes from the track's start
  std::vector<uint8_t> sector_;
};

}  // namespace zuk
