// The sound device and its buffers. CDirectSound holds the opened mixer;
// CDSoundBuffer holds one mixer buffer together with the state of a volume
// fade. Sound effects and button sounds load their whole WAV or Ogg Vorbis
// data into a CDSoundBuffer. Without a device every buffer operation does
// nothing and reports failure.
//
// Fades move the volume linearly in hundredths of a decibel, in steps of
// 128 ms counted from the fade's start; a late step jumps to where the time
// says. The step arithmetic is fixed-point (the rate per step times 256).
#pragma once

#include <cstdint>
#include <memory>

#include "audio/sound_source.h"
#include "platform/mixer.h"

namespace zuk {

// The failure result of the volume call (a DirectSound invalid-call code).
inline constexpr int32_t kSoundCallFailed = static_cast<int32_t>(0x88780032u);

class CDirectSound {
 public:
  // Opens the mixer's device at `sampleRate`; false (and no device) when
  // there is no mixer or it has no output.
  bool InitSoundDevice(platform::Mixer* mixer, uint32_t sampleRate);
  void ReleaseSoundDevice();
  // The open mixer, null when closed.
  platform::Mixer* device() const { return device_; }
  // The DirectX version word (tens and units of the major version, the
  // minor version and the letter index, a nibble each): the sound model the
  // mixer offers is that of DirectX 9.0c, with or without a device.
  uint32_t versionWord = 0x0903;

 private:
  platform::Mixer* device_ = nullptr;
};

// Source kinds of a buffer.
enum SoundSourceKind : int32_t { kSourceNone = 0, kSourceWav = 1, kSourceOgg = 2, kSourceCd = 3 };

class CDSoundBuffer {
 public:
  CDSoundBuffer() = default;
  ~CDSoundBuffer() { ReleaseSoundBuffer(); }
  CDSoundBuffer(const CDSoundBuffer&) = delete;
  CDSoundBuffer& operator=(const CDSoundBuffer&) = delete;

  // Replaces the buffer by an empty one of `bytes` bytes in `format`.
  bool CreateSecondaryBuffer(CDirectSound& device, const platform::WaveFormat& format, uint32_t bytes);
  // Loads a whole sound: Ogg Vorbis when `ogg`, else WAV. A source that does
  // not open keeps the old buffer (stopped when it played).
  bool LoadStaticSound(CDirectSound& device, bool ogg, std::unique_ptr<SoundSource> source);
  void ReleaseSoundBuffer();
  bool HasBuffer() const { return mixer_ != nullptr && id_ != 0; }
  bool IsSoundBufferPlaying() const;
  // Plays from the current position; a running fade-out is ended first
  // (volume back to its target and the buffer stopped), a fade-in goes on.
  bool PlaySoundBuffer(bool loop);
  bool Stop();
  // Ends any fade and sets the volume; 0 or kSoundCallFailed.
  int32_t SetSoundVolumeNow(int32_t volume);
  bool SetPan(int32_t pan);
  bool StartSoundFade(uint32_t milliseconds, bool fadeOut, uint32_t now);
  // True while the fade goes on; false when no fade runs (any more).
  bool StepSoundFade(uint32_t now);

  platform::Mixer* mixer() const { return mixer_; }
  platform::SoundBufferId id() const { return id_; }

  // The fade state (read by the channel queries).
  int32_t targetVolume = 0;
  int32_t fadeStartVolume = 0;
  int32_t fadeRate = 0;
  uint32_t fadeStartTime = 0;
  uint32_t fadeSteps = 0;
  uint32_t fadeStepsDone = 0;
  uint8_t fadeShift = 0;
  bool fadeOut = false;
  int32_t sourceKind = kSourceNone;

 protected:
  bool LoadWavIntoBuffer(CDirectSound& device, std::unique_ptr<SoundSource> source);
  bool LoadOggIntoBuffer(CDirectSound& device, std::unique_ptr<SoundSource> source);
  void EndFadeAndStop();
  bool SetVolumeRaw(int32_t v) { return HasBuffer() && mixer_->SetVolume(id_, v); }

  platform::Mixer* mixer_ = nullptr;
  platform::SoundBufferId id_ = 0;
};

}  // namespace zuk
