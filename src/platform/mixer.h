// The sound mixer: secondary sound buffers with the model the engine was
// built around. A buffer holds PCM bytes in its own format; it plays once or
// in a loop from its play cursor, and a stop keeps the cursor where it was;
// a one-shot buffer that plays to its end stops and goes back to 0. Volume
// is an attenuation in hundredths of a decibel (-10000 silence .. 0 full),
// pan runs from -10000 (left only) to 10000 (right only). A buffer can ask
// to be told when its play cursor reaches given offsets, or when it stops:
// the mixer signals the events of a SoundEvents object, which any thread
// can wait on.
//
// The buffers are mixed on the audio thread; every operation here locks
// the buffer table, so the window thread, stream threads and the audio
// callback never see a half-made change. The real mixer over SDL audio is
// platform/sdl/sdl_mixer.h; FakeMixer renders only when a test asks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zuk::platform {

// PCM format of a buffer (the fields of a WAVEFORMATEX).
struct WaveFormat {
  uint16_t formatTag = 1;  // 1 = PCM
  uint16_t channels = 2;
  uint32_t sampleRate = 44100;
  uint32_t avgBytesPerSec = 44100 * 4;
  uint16_t blockAlign = 4;
  uint16_t bitsPerSample = 16;
  friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};
// A PCM format with the derived fields filled in.
WaveFormat PcmFormat(uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample);
// Whether the mixer can play the format: PCM, 1 or 2 channels, 8 or 16
// bits, a block align of channels x bytes, a rate from 1000 to 192000.
bool IsPlayableFormat(const WaveFormat& f);

inline constexpr int32_t kVolumeSilent = -10000;
inline constexpr int32_t kVolumeFull = 0;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanRight = 10000;

// The amplitude factor of an attenuation in hundredths of a decibel:
// 10^(v / 2000); -10000 and below are exactly 0, 0 and above exactly 1.
double VolumeGain(int32_t hundredthsDb);
// The factors of the left and right output of a pan: the side away from
// the pan is attenuated by |pan| hundredths of a decibel.
void PanGains(int32_t pan, double& left, double& right);

// Auto-reset events 0-31 for the position notifications of a buffer.
class SoundEvents {
 public:
  void Signal(int index);
  // Waits up to `timeoutMs` for any event, clears the lowest signalled one
  // and returns its index; -1 when the time ran out.
  int WaitAny(uint32_t timeoutMs);
  // Clears and returns the signalled events as bits (no waiting).
  uint32_t TakeAll();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  uint32_t bits_ = 0;
};

using SoundBufferId = uint32_t;  // 0 = none

// A position to be told about: when the play cursor reaches `offset` (or,
// with kNotifyOnStop, when the buffer stops), event `event` is signalled.
struct SoundNotification {
  uint32_t offset = 0;
  int event = 0;
};
inline constexpr uint32_t kNotifyOnStop = 0xFFFFFFFFu;

class Mixer {
 public:
  virtual ~Mixer();

  // Opens the output device at `sampleRate`, 16-bit stereo. False when there
  // is no device: the mixer then stays silent and creates no buffers.
  virtual bool Open(uint32_t sampleRate) = 0;
  virtual void Close() = 0;
  bool IsOpen() const;
  uint32_t deviceRate() const;

  // A buffer of `bytes` bytes (whole blocks) in `format`, filled with
  // silence, stopped at 0, volume 0, pan 0. 0 when the device is not open,
  // the format is not playable or the size is 0 or not whole blocks.
  SoundBufferId CreateBuffer(const WaveFormat& format, uint32_t bytes);
  void DestroyBuffer(SoundBufferId id);
  bool HasBuffer(SoundBufferId id) const;
  // Copies bytes into the buffer; false when they do not fit inside it.
  bool Write(SoundBufferId id, uint32_t offset, const void* data, uint32_t bytes);
  bool Fill(SoundBufferId id, uint32_t offset, uint8_t value, uint32_t bytes);
  // Reads bytes back (tests, diagnostics).
  bool Read(SoundBufferId id, uint32_t offset, void* data, uint32_t bytes) const;
  uint32_t BufferSize(SoundBufferId id) const;
  WaveFormat Format(SoundBufferId id) const;

  // Plays from the play cursor (a playing buffer only changes its loop
  // flag); a position at the cursor is reached at once. Stop keeps the
  // cursor.
  bool Play(SoundBufferId id, bool loop);
  bool Stop(SoundBufferId id);
  bool IsPlaying(SoundBufferId id) const;
  // The play and write cursors (the write cursor is the play cursor: bytes
  // are taken from the buffer as they are mixed).
  bool GetPosition(SoundBufferId id, uint32_t* play, uint32_t* write) const;
  // Moves the play cursor (rounded down to a block).
  bool SetPosition(SoundBufferId id, uint32_t play);
  // Volume is clamped to -10000..0, pan to -10000..10000.
  bool SetVolume(SoundBufferId id, int32_t hundredthsDb);
  bool GetVolume(SoundBufferId id, int32_t* hundredthsDb) const;
  bool SetPan(SoundBufferId id, int32_t pan);
  bool GetPan(SoundBufferId id, int32_t* pan) const;
  // Replaces the buffer's notifications (at most 16; offsets inside the
  // buffer or kNotifyOnStop); false for a playing buffer or a bad offset.
  bool SetNotifications(SoundBufferId id, std::vector<SoundNotification> positions,
                        std::shared_ptr<SoundEvents> events);

 protected:
  struct Buffer {
    WaveFormat format;
    std::vector<uint8_t> data;
    uint32_t play = 0;
    bool playing = false;
    bool looping = false;
    int32_t volume = 0;
    int32_t pan = 0;
    // Counts every Play, Stop and SetPosition, so that a backend that keeps
    // converted samples ahead of the cursor knows when to drop them.
    uint32_t generation = 0;
    std::vector<SoundNotification> notifications;
    std::shared_ptr<SoundEvents> events;
  };

  // Takes up to `bytes` bytes (whole blocks) from a playing buffer at its
  // cursor into `out`, moving the cursor, wrapping a looping buffer and
  // stopping a one-shot one at its end; signals the positions passed.
  // Returns the bytes delivered. The caller holds mutex_.
  static uint32_t PullLocked(Buffer& b, uint8_t* out, uint32_t bytes);
  // Adds `frames` frames of PCM in `format` to the float stereo mix with
  // the buffer's volume and pan.
  static void AccumulateFrames(const Buffer& b, const uint8_t* pcm, uint32_t frames, float* mix);
  // Hooks for backends, called with mutex_ held; a mixer without a device
  // behind it has nothing to do in them.
  virtual void OnBufferCreated(SoundBufferId, Buffer&) {}
  virtual void OnBufferDestroyed(SoundBufferId) {}

  mutable std::mutex mutex_;
  std::map<SoundBufferId, Buffer> buffers_;
  SoundBufferId nextId_ = 1;
  bool open_ = false;
  uint32_t deviceRate_ = 44100;

 private:
  static void StopLocked(Buffer& b);
};

// A mixer without a device, for tests: Open succeeds unless `failOpen`,
// and time passes only through Render.
class FakeMixer final : public Mixer {
 public:
  bool Open(uint32_t sampleRate) override;
  void Close() override;
  // Mixes `frames` frames at the device rate, as the audio callback would:
  // each buffer's cursor moves by the frames of its own rate that fall in
  // that time (nearest-sample conversion). `out` (2 x frames samples) may
  // be null.
  void Render(uint32_t frames, int16_t* out = nullptr);
  bool failOpen = false;

 private:
  std::map<SoundBufferId, uint64_t> phase_;  // source frames x device rate
};

// Converts a float stereo mix to 16-bit samples with clipping.
void MixToS16(const float* mix, int16_t* out, uint32_t samples);

}  // namespace zuk::platform
