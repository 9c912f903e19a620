/*
 * Copies a track's bytes into the caller's buffer, with position_ as the one cursor kept between
 * calls. FillCdLooped asks ReadRun for whatever is still to fill and chooses at the track's end
 * between wrapping and silence; ReadRun itself stops at that end.
 */
#include "audio/cd_track_stream.h"

#include <algorithm>
#include <cstring>

namespace zuk {
namespace {
constexpr uint32_t kSector = platform::kCdSectorBytes;
// Sectors read at once: a refill of one second is 75 of them.
constexpr uint32_t kRunSectors = 75;
}  // namespace

uint32_t CdTrackStream::ReadRun(uint32_t n, uint8_t* out) {
  // FillCdLooped deals with the end before it asks again, so position_ stays below the total and
  // this unsigned difference cannot wrap.
  const uint64_t left = totalBytes() - position_;
  n = static_cast<uint32_t>(std::min<uint64_t>(n, left));
  uint32_t done = 0;
  while (done < n) {
    const auto sector = static_cast<int32_t>(position_ / kSector);
    const uint32_t inSector = static_cast<uint32_t>(position_ % kSector);
    const uint32_t want = n - done;
    if (inSector == 0 && want >= kSector) {
      // Whole sectors straight into the output.
      const uint32_t count = std::min(want / kSector, kRunSectors);
      if (!disc_->ReadAudio(track_, track_.start + sector, count, out + done))
        std::memset(out + done, 0, size_t{count} * kSector);
      done += count * kSector;
      position_ += uint64_t{count} * kSector;
      continue;
    }
    // A run that starts or ends inside a sector goes through sector_, because the disc is read in
    // whole sectors.
    sector_.resize(kSector);
    if (!disc_->ReadAudio(track_, track_.start + sector, 1, sector_.data())) std::fill(sector_.begin(), sector_.end(), 0);
    const uint32_t part = std::min(want, kSector - inSector);
    std::memcpy(out + done, sector_.data() + inSector, part);
    done += part;
    position_ += part;
  }
  return n;
}

bool CdTrackStream::FillCdLooped(uint32_t n, uint8_t* out) {
  // An empty looping track would otherwise never leave the loop below, since ReadRun would return
  // 0 each time.
  if (totalBytes() == 0) return false;
  while (n > 0) {
    if (atEnd) {
      std::memset(out, 0, n);
      return true;
    }
    const uint32_t got = ReadRun(n, out);
    out += got;
    n -= got;
    if (position_ >= totalBytes()) {
      if (playOnce) atEnd = true;
      else position_ = 0;
    }
  }
  return true;
}

}  // namespace zuk
