// cOggStream: an Ogg Vorbis stream decoded to 16-bit PCM with Tremor, the
// integer decoder, through read, seek, close and tell callbacks over a
// SoundSource, so every access stays inside the entry's window of the file.
// Like CWaveFile it delivers silence once a play-once stream has ended and
// starts again at the beginning for looping.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/sound_source.h"
#include "platform/mixer.h"

namespace zuk {

class cOggStream {
 public:
  cOggStream();
  ~cOggStream();
  cOggStream(const cOggStream&) = delete;
  cOggStream& operator=(const cOggStream&) = delete;

  // 0 opened, -1 no source, -2 not an Ogg Vorbis stream.
  int OpenOggStream(std::unique_ptr<SoundSource> source);
  // 0, or -3 when not open.
  int GetOggFormat(platform::WaveFormat* format) const;
  // n bytes of PCM (silence where the decoder delivers nothing, and once at
  // the end); false when not open or the decoder reports an error.
  bool DecodeOggInto(uint32_t n, uint8_t* destination);
  // n bytes, wrapping to the start once when the stream runs out; a
  // play-once stream sets the at-end flag there and is silent after.
  bool FillOggLooped(uint32_t n, uint8_t* destination);
  bool RewindOggStream();
  // 0, -3 not open, -5 out of range or the seek failed.
  int SeekOggPcm(int64_t sample);
  // 0, -3 not open.
  int CloseOggStream();

  bool isOpen() const { return open_; }
  const platform::WaveFormat& format() const { return format_; }
  int64_t totalSamples() const { return totalSamples_; }
  uint64_t totalPcmBytes() const { return totalPcmBytes_; }
  uint64_t bytesLeft() const { return bytesLeft_; }
  uint8_t silenceByte() const { return 0; }
  bool playOnce = false;
  bool atEnd = false;

  struct Decoder;

 private:
  std::unique_ptr<Decoder> decoder_;
  std::unique_ptr<SoundSource> source_;
  bool open_ = false;
  int64_t totalSamples_ = 0;
  uint64_t totalPcmBytes_ = 0;
  uint64_t bytesLeft_ = 0;
  platform::WaveFormat format_;
};

}  // namespace zuk
