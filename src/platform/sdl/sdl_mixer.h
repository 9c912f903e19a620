// The real mixer over SDL2 audio: one 16-bit stereo output device; each
// playing buffer goes through an SDL_AudioStream of its own that converts
// its format and rate to the device's, and the audio callback sums them with
// their volume and pan. SDL's audio subsystem is started by Open and shut by
// Close or the destructor, which must run before SDL_Quit (SdlPlatform's
// destructor).
//
// The device runs periods of kPeriodFrames frames: 11.6 ms of latency at
// 44.1 kHz. SDL's audio thread ends only after its period and a drain of two
// more, so Close stops the callbacks at once and leaves the rest of the
// device's close to a thread of its own; the next Open, WaitClosed or the
// destructor waits for it, and at the end of play LeaveClosing lets the
// process end without waiting.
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
  // Frames of one device period, and its length at `sampleRate`.
  static constexpr uint32_t kPeriodFrames = 512;
  static double PeriodMs(uint32_t sampleRate) { return 1000.0 * kPeriodFrames / sampleRate; }
  // Waits until a closed device's thread has ended.
  void WaitClosed();
  // True when a device's close still runs: it goes on alone, and SDL's audio
  // subsystem must then be left to it (not quit). Otherwise the subsystem
  // is shut and false is returned.
  bool LeaveClosing();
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
  struct Closer;
  Closer* closer_ = nullptr;
  std::string lastError_;
  Streams* streams_ = nullptr;
};

}  // namespace zuk::platform::sdl
