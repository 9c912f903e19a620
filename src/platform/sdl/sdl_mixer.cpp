#include "platform/sdl/sdl_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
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

// A device closing on its own thread; `done` is set when SDL's audio thread
// has ended. The audio subsystem is shut afterwards by the mixer's own
// thread, which alone starts and ends SDL's subsystems.
struct SdlMixer::Closer {
  std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;
  bool quitSubsystem = false;
};

SdlMixer::~SdlMixer() {
  Close();
  WaitClosed();
}

void SdlMixer::WaitClosed() {
  if (!closer_) return;
  if (closer_->thread.joinable()) closer_->thread.join();
  if (closer_->quitSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  delete closer_;
  closer_ = nullptr;
}

bool SdlMixer::LeaveClosing() {
  if (!closer_) return false;
  if (closer_->done->load()) {
    WaitClosed();
    return false;
  }
  closer_->thread.detach();
  delete closer_;
  closer_ = nullptr;
  return true;
}

bool SdlMixer::Open(uint32_t sampleRate) {
  Close();
  WaitClosed();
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
  want.samples = kPeriodFrames;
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
  const uint32_t device = device_;
  device_ = 0;
  // Waits for a running callback; none runs after it, so the mixer's state
  // may go while SDL's thread still ends its periods.
  if (device != 0) SDL_PauseAudioDevice(device, 1);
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
  const bool subsystem = subsystemStarted_;
  subsystemStarted_ = false;
  if (device == 0) {
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // The close itself (SDL's thread, its last period and drain) runs on its
  // own; only SDL's device is touched there.
  WaitClosed();
  closer_ = new Closer;
  closer_->quitSubsystem = subsystem;
  closer_->thread = std::thread([device, done = closer_->done] {
    SDL_CloseAudioDevice(device);
    done->store(true);
  });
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
