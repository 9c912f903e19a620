/*
 * Loads a whole WAV or Ogg Vorbis sound into one mixer buffer and runs a timed volume fade on it.
 * A loader stops the old sound, opens the source, replaces the mixer buffer and then fills it
 * piece by piece. StartSoundFade sets a fade up and repeated StepSoundFade calls move it until one
 * returns false; a nonzero fadeShift marks it as running. SetSoundVolumeNow clears that mark, so
 * setting a volume also ends a fade.
 */
#include "audio/sound_buffer.h"

#include <vector>

#include "audio/ogg_stream.h"
#include "audio/wave_file.h"

namespace zuk {

namespace {
// The largest sound decoded whole into memory (about 50 minutes of 44.1 kHz
// stereo); a longer one is refused rather than exhausting memory.
constexpr uint64_t kStaticSoundLimit = 512u << 20;
// Bounds the temporary memory of a load: 150000 bytes pass through as 65536, 65536 and 18928.
constexpr uint32_t kDecodePiece = 64 * 1024;
}  // namespace

bool CDirectSound::InitSoundDevice(platform::Mixer* mixer, uint32_t sampleRate) {
  ReleaseSoundDevice();
  if (!mixer || !mixer->Open(sampleRate)) return false;
  device_ = mixer;
  return true;
}

void CDirectSound::ReleaseSoundDevice() {
  if (device_) device_->Close();
  device_ = nullptr;
}

// The old buffer is gone before the new one is requested, so a refused request (id 0) leaves this
// object empty.
bool CDSoundBuffer::CreateSecondaryBuffer(CDirectSound& device, const platform::WaveFormat& format, uint32_t bytes) {
  ReleaseSoundBuffer();
  platform::Mixer* m = device.device();
  if (!m) return false;
  const platform::SoundBufferId id = m->CreateBuffer(format, bytes);
  if (id == 0) return false;
  mixer_ = m;
  id_ = id;
  return true;
}

void CDSoundBuffer::ReleaseSoundBuffer() {
  if (mixer_ && id_) mixer_->DestroyBuffer(id_);
  mixer_ = nullptr;
  id_ = 0;
  sourceKind = kSourceNone;
}

bool CDSoundBuffer::IsSoundBufferPlaying() const { return HasBuffer() && mixer_->IsPlaying(id_); }

bool CDSoundBuffer::Stop() { return HasBuffer() && mixer_->Stop(id_); }

bool CDSoundBuffer::SetPan(int32_t pan) { return HasBuffer() && mixer_->SetPan(id_, pan); }

void CDSoundBuffer::EndFadeAndStop() {
  // The target volume comes back here, or the next play would start at the faded level.
  if (fadeShift != 0) SetSoundVolumeNow(targetVolume);
  Stop();
}

bool CDSoundBuffer::LoadStaticSound(CDirectSound& device, bool ogg, std::unique_ptr<SoundSource> source) {
  return ogg ? LoadOggIntoBuffer(device, std::move(source)) : LoadWavIntoBuffer(device, std::move(source));
}

bool CDSoundBuffer::LoadWavIntoBuffer(CDirectSound& device, std::unique_ptr<SoundSource> source) {
  if (IsSoundBufferPlaying()) EndFadeAndStop();
  CWaveFile wave;
  if (!wave.OpenWaveFile(std::move(source)) || !wave.SeekWaveData()) return false;
  if (!CreateSecondaryBuffer(device, wave.format(), wave.dataSize())) return false;
  sourceKind = kSourceWav;
  std::vector<uint8_t> piece;
  for (uint32_t at = 0; at < wave.dataSize();) {
    const uint32_t n = std::min(kDecodePiece, wave.dataSize() - at);
    piece.resize(n);
    if (!wave.ReadWaveData(n, piece.data()) || !mixer_->Write(id_, at, piece.data(), n)) return false;
    at += n;
  }
  return true;
}

bool CDSoundBuffer::LoadOggIntoBuffer(CDirectSound& device, std::unique_ptr<SoundSource> source) {
  if (IsSoundBufferPlaying()) EndFadeAndStop();
  cOggStream ogg;
  if (ogg.OpenOggStream(std::move(source)) != 0) return false;
  // Tested before the old buffer is replaced and before the cast; the limit, 536870912, fits in 32
  // bits.
  if (ogg.totalPcmBytes() == 0 || ogg.totalPcmBytes() > kStaticSoundLimit) return false;
  const uint32_t total = static_cast<uint32_t>(ogg.totalPcmBytes());
  if (!CreateSecondaryBuffer(device, ogg.format(), total)) return false;
  sourceKind = kSourceOgg;
  std::vector<uint8_t> piece;
  for (uint32_t at = 0; at < total;) {
    const uint32_t n = std::min(kDecodePiece, total - at);
    piece.resize(n);
    if (!ogg.DecodeOggInto(n, piece.data()) || !mixer_->Write(id_, at, piece.data(), n)) return false;
    at += n;
  }
  return true;
}

bool CDSoundBuffer::PlaySoundBuffer(bool loop) {
  if (!HasBuffer()) return false;
  // Left running, the fade-out would go on to stop the newly started sound.
  if (fadeShift != 0 && fadeOut) EndFadeAndStop();
  return mixer_->Play(id_, loop);
}

int32_t CDSoundBuffer::SetSoundVolumeNow(int32_t volume) {
  fadeSteps = 0;
  targetVolume = volume;
  // This ends the fade. fadeOut keeps its value, because ServiceSoundFades reads it afterwards to
  // decide whether to stop the channel.
  fadeShift = 0;
  fadeStartTime = 0;
  if (!HasBuffer()) return kSoundCallFailed;
  return mixer_->SetVolume(id_, volume) ? 0 : kSoundCallFailed;
}

bool CDSoundBuffer::StartSoundFade(uint32_t milliseconds, bool out, uint32_t now) {
  int32_t volume = 0;
  // The mixer's present volume becomes the target, so a fade-in needs its final level set
  // beforehand.
  if (!HasBuffer() || !mixer_->GetVolume(id_, &volume)) return false;
  targetVolume = volume;
  fadeStartTime = now;
  fadeOut = out;
  const int32_t span = targetVolume + 10000;
  // From volume 0 over 2000 ms, n is 2000 >> 7 = 15 and the rate is 2560000 / 15 = 170666.
  if (span >= 128 && milliseconds >= 512) {
    const uint32_t n = milliseconds >> 7;
    const int32_t rate = static_cast<int32_t>((int64_t{span} << 8) / n);
    if (rate != 0) {
      fadeSteps = n;
      fadeRate = rate;
      fadeShift = 7;
      fadeStepsDone = 0;
      if (out) {
        fadeStartVolume = targetVolume;
        return true;
      }
      fadeStartVolume = platform::kVolumeSilent;
      return SetVolumeRaw(platform::kVolumeSilent);
    }
  }
  // Too quiet or too short to fade: a fade-out ends at once, a fade-in
  // simply has the sound at its volume.
  if (out) Stop();
  SetSoundVolumeNow(targetVolume);
  return false;
}

bool CDSoundBuffer::StepSoundFade(uint32_t now) {
  if (!HasBuffer() || fadeShift == 0) return false;
  // The unsigned difference survives a wrap of the clock. With the rate 170666, 300 ms give step 2
  // and a move of 341332 >> 8 = 1333.
  const uint32_t k = (now - fadeStartTime) >> fadeShift;
  if (k <= fadeStepsDone) return true;
  fadeStepsDone = k;
  const int64_t moved = (int64_t{k} * fadeRate) >> 8;
  if (fadeOut) {
    const int64_t v = fadeStartVolume - moved;
    if (v <= platform::kVolumeSilent) {
      // Stopped before the volume is restored, so the sound is not heard at full level again.
      Stop();
      SetSoundVolumeNow(targetVolume);
      return false;
    }
    if (!SetVolumeRaw(static_cast<int32_t>(v))) {
      Stop();
      SetSoundVolumeNow(targetVolume);
      return false;
    }
    return true;
  }
  const int64_t v = fadeStartVolume + moved;
  if (v >= targetVolume) {
    SetSoundVolumeNow(targetVolume);
    return false;
  }
  if (!SetVolumeRaw(static_cast<int32_t>(v))) {
    SetSoundVolumeNow(targetVolume);
    return false;
  }
  return true;
}

}  // namespace zuk
