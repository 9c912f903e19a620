#include "platform/sdl/sdl_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/sdl/quiet_stderr.h"

namespace zuk::platform::sdl {

namespace {
constexpr uint32_t kPullFrames = 512;  // source frames fed to a converter at a time

struct Converter {
  SDL_AudioStream* stream = nullptr;
  uint32_t generation = 0;
  bool started = false;
};
}  // namespace

struct SdlMixer::Streams {
  std::map<SoundBufferId, Converter> byBuffer;
  std::vector<float> mix;
  std::vector<uint8_t> pull;
  std::vector<int16_t> converted;
};

SdlMixer::~SdlMixer() { Close(); }

bool SdlMixer::Open(uint32_t sampleRate) {
  Close();
  lastError_.clear();
  // Without a sound card, ALSA writes a page of lines while SDL probes it;
  // the failure is reported once, by the caller.
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    lastError_ = std::string("SDL audio: ") + SDL_GetError();
    return false;
  }
  subsystemStarted_ = true;
  streams_ = new Streams;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(sampleRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlMixer::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The device takes exactly this format; SDL converts behind it if needed.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    lastError_ = std::string("SDL audio device: ") + SDL_GetError();
    Close();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    deviceRate_ = sampleRate;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlMixer::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    buffers_.clear();
    if (streams_) {
      for (auto& [id, c] : streams_->byBuffer)
        if (c.stream) SDL_FreeAudioStream(c.stream);
      delete streams_;
      streams_ = nullptr;
    }
  }
  if (subsystemStarted_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted_ = false;
  }
}

std::string SdlMixer::AudioDriver() const {
  const char* d = device_ ? SDL_GetCurrentAudioDriver() : nullptr;
  return d ? d : "";
}

void SdlMixer::OnBufferCreated(SoundBufferId id, Buffer& b) {
  if (!streams_) return;
  const SDL_AudioFormat f = b.format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  Converter c;
  c.stream = SDL_NewAudioStream(f, static_cast<Uint8>(b.format.channels), static_cast<int>(b.format.sampleRate),
                                AUDIO_S16SYS, 2, static_cast<int>(deviceRate_));
  streams_->byBuffer[id] = c;
}

void SdlMixer::OnBufferDestroyed(SoundBufferId id) {
  if (!streams_) return;
  auto it = streams_->byBuffer.find(id);
  if (it == streams_->byBuffer.end()) return;
  if (it->second.stream) SDL_FreeAudioStream(it->second.stream);
  streams_->byBuffer.erase(it);
}

void SdlMixer::Callback(void* self, uint8_t* stream, int len) { static_cast<SdlMixer*>(self)->Mix(stream, len); }

void SdlMixer::Mix(uint8_t* stream, int len) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t frames = static_cast<uint32_t>(len) / 4;
  if (!streams_) {
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  Streams& s = *streams_;
  s.mix.assign(2 * static_cast<size_t>(frames), 0.0f);
  s.converted.resize(2 * static_cast<size_t>(frames));
  static const WaveFormat kDeviceFormat = PcmFormat(2, 44100, 16);
  for (auto& [id, b] : buffers_) {
    auto it = s.byBuffer.find(id);
    if (it == s.byBuffer.end() || !it->second.stream) continue;
    Converter& c = it->second;
    // A play, stop or move of the cursor drops what was converted ahead.
    if (c.generation != b.generation) {
      SDL_AudioStreamClear(c.stream);
      c.generation = b.generation;
    }
    if (!b.playing && SDL_AudioStreamAvailable(c.stream) == 0) continue;
    const int need = static_cast<int>(frames * 4);
    while (b.playing && SDL_AudioStreamAvailable(c.stream) < need) {
      s.pull.resize(static_cast<size_t>(kPullFrames) * b.format.blockAlign);
      const uint32_t got = PullLocked(b, s.pull.data(), static_cast<uint32_t>(s.pull.size()));
      if (got == 0) break;
      SDL_AudioStreamPut(c.stream, s.pull.data(), static_cast<int>(got));
      if (!b.playing) SDL_AudioStreamFlush(c.stream);  // the tail of a one-shot sound
    }
    c.generation = b.generation;
    const int got = SDL_AudioStreamGet(c.stream, s.converted.data(), need);
    if (got <= 0) continue;
    Buffer view;
    view.format = kDeviceFormat;
    view.volume = b.volume;
    view.pan = b.pan;
    AccumulateFrames(view, reinterpret_cast<const uint8_t*>(s.converted.data()), static_cast<uint32_t>(got) / 4,
                     s.mix.data());
  }
  MixToS16(s.mix.data(), reinterpret_cast<int16_t*>(stream), 2 * frames);
}

}  // namespace zuk::platform::sdl
