// The real mixer over SDL2 audio: one 16-bit stereo output device; each
// playing buffer goes through an SDL_AudioStream of its own that converts
// its format and rate to the device's, and the audio callback sums them with
// their volume and pan. SDL's audio subsystem is started by Open and shut by
// Close or the destructor, which must run before SDL_Quit (SdlPlatform's
// destructor).
#pragma once

#include <cstdint>
#include <string>

#include "platform/mixer.h"

namespace zuk::platform::sdl {

class SdlMixer final : public Mixer {
 public:
  SdlMixer() = default;
  ~SdlMixer() override;
  SdlMixer(const SdlMixer&) = delete;
  SdlMixer& operator=(const SdlMixer&) = delete;

  // False (with lastError set) when SDL has no audio device; the mixer then
  // stays silent.
  bool Open(uint32_t sampleRate) override;
  void Close() override;
  const std::string& lastError() const { return lastError_; }
  // SDL's audio driver ("pulseaudio", "alsa", "dummy", ...), empty when closed.
  std::string AudioDriver() const;

  struct Streams;

 private:
  static void Callback(void* self, uint8_t* stream, int len);
  void Mix(uint8_t* stream, int len);
  void OnBufferCreated(SoundBufferId id, Buffer& b) override;
  void OnBufferDestroyed(SoundBufferId id) override;

  uint32_t device_ = 0;
  bool subsystemStarted_ = false;
  std::string lastError_;
  Streams* streams_ = nullptr;
};

}  // namespace zuk::platform::sdl
