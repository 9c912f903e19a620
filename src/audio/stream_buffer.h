// CDSStreamBuffer: voices and music played through a two-second ring that
// a thread of its own refills half by half while the other half plays. The
// source is a WAV file or an Ogg Vorbis stream read in place from the game
// data, or an audio track of a CD. The mixer signals the refill thread when the play cursor reaches the
// start of the ring, its middle, the place where the data would end, and
// when the buffer stops.
//
// The window thread opens, starts and stops the stream and steps its fades;
// the refill thread only fills the ring and, at the end of a play-once
// source, stops it; both reach the buffer through the mixer, which locks.
// The window thread changes the source only after the refill thread ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "audio/cd_track_stream.h"
#include "audio/ogg_stream.h"
#include "audio/sound_buffer.h"
#include "audio/wave_file.h"

namespace zuk {

// The ring's notification positions for a source of `dataSize` bytes, a
// half of `half` bytes and `sampleRate`: offsets 0 (event 0), the middle
// (event 1), the end of the data within the ring (event 2; never at 0 or
// the middle) and the stop (event 3), in ascending order.
std::vector<platform::SoundNotification> StreamNotificationPositions(uint64_t dataSize, uint32_t half,
                                                                     uint32_t sampleRate);

class CDSStreamBuffer : public CDSoundBuffer {
 public:
  CDSStreamBuffer() = default;
  ~CDSStreamBuffer();

  // Opens a new source (kind 1 WAV, 2 Ogg) and makes its ring; false when
  // the source does not open or the ring cannot be made.
  bool OpenStreamSource(CDirectSound& device, std::unique_ptr<SoundSource> source, int32_t kind);
  bool OpenStreamBuffer(CDirectSound& device, bool ogg, std::unique_ptr<SoundSource> source) {
    return OpenStreamSource(device, std::move(source), ogg ? kSourceOgg : kSourceWav);
  }
  // A CD track (kind 3) as the source.
  bool OpenCdStream(CDirectSound& device, std::unique_ptr<CdTrackStream> track);
  // Stops, ends the refill thread, closes the source and frees the ring.
  void CloseStream();
  // Plays from where the source stands, once or looping.
  bool StartStreamBuffer(bool loop);
  // Stops, waits for the refill thread (on the window thread) and silences
  // the ring.
  bool StopStreamBuffer();

  uint32_t half() const { return half_; }
  // Halves filled since the last open (tests wait on it).
  uint32_t refills() const { return refills_.load(); }
  bool atEnd() const { return atEnd_.load(); }

 private:
  void RefillStreamHalf(int n);
  void StreamThreadProc(int next);
  // The refill thread's own stop at the end of the data: the buffer stops
  // and the ring goes silent; fades are left to the window thread.
  void StopFromThread();
  void SilenceRing();
  void JoinThread();
  uint8_t SilenceByte() const;
  void CloseSource();

  CWaveFile wave_;
  std::unique_ptr<cOggStream> ogg_;
  std::unique_ptr<CdTrackStream> cd_;
  std::shared_ptr<platform::SoundEvents> events_;
  std::thread thread_;
  std::thread::id owner_ = std::this_thread::get_id();
  uint32_t half_ = 0;
  std::atomic<bool> atEnd_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<uint32_t> refills_{0};
  std::vector<uint8_t> scratch_;
};

}  // namespace zuk
