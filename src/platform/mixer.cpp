/*
 * Keeps a table of PCM buffers under one mutex and turns the playing ones into a stereo mix.
 * Callers fill buffers and set their state by id; rendering then pulls bytes at each play cursor,
 * scales them by volume and pan, adds them to a float mix and converts that to 16 bits. Cursor
 * movement and stops signal SoundEvents, which has a mutex of its own. The mixer's mutex is not
 * recursive, so code that runs under it, hooks included, must not call the public methods that
 * lock it.
 */
#include "platform/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace zuk::platform {

WaveFormat PcmFormat(uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample) {
  WaveFormat f;
  f.formatTag = 1;
  f.channels = channels;
  f.sampleRate = sampleRate;
  f.bitsPerSample = bitsPerSample;
  // Bits round up to whole bytes: 2 channels of 16 bits make a block of 4, and at 44100 Hz 176400
  // bytes a second.
  f.blockAlign = static_cast<uint16_t>(channels * ((bitsPerSample + 7) / 8));
  f.avgBytesPerSec = sampleRate * f.blockAlign;
  return f;
}

bool IsPlayableFormat(const WaveFormat& f) {
  return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         f.blockAlign == f.channels * (f.bitsPerSample / 8) && f.sampleRate >= 1000 && f.sampleRate <= 192000;
}

double VolumeGain(int32_t v) {
  if (v <= kVolumeSilent) return 0.0;
  if (v >= kVolumeFull) return 1.0;
  // Dividing by 2000 turns hundredths of a decibel into an amplitude exponent: -2000 gives 0.1.
  // The tests above make the lower end a true 0 where the formula would give 0.00001.
  return std::pow(10.0, v / 2000.0);
}

void PanGains(int32_t pan, double& left, double& right) {
  pan = std::clamp(pan, kPanLeft, kPanRight);
  // Pan only attenuates, never boosts: 2000 gives left 0.1 and right 1.0, and 0 leaves both at
  // 1.0.
  left = pan > 0 ? VolumeGain(-pan) : 1.0;
  right = pan < 0 ? VolumeGain(pan) : 1.0;
}

// --- SoundEvents ------------------------------------------------------------------

void SoundEvents::Signal(int index) {
  // Bits exist for 0 to 31 only, and a shift by a larger or negative count is undefined.
  if (index < 0 || index > 31) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A bit holds no count: signalling an event twice before it is taken wakes one wait, not two.
    bits_ |= 1u << index;
  }
  cv_.notify_all();
}

// Low indexes win: with events 2 and 4 set, this returns 2 and leaves 4 for the next call. The
// predicate guards against spurious wakeups and against another waiter having taken the bit first;
// it also ensures that the bit scan below never sees 0, for which it is undefined. A timeout of 0
// just polls.
int SoundEvents::WaitAny(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return bits_ != 0; })) return -1;
  const int index = __builtin_ctz(bits_);
  bits_ &= ~(1u << index);
  return index;
}

uint32_t SoundEvents::TakeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t b = bits_;
  bits_ = 0;
  return b;
}

// --- Mixer ------------------------------------------------------------------------

Mixer::~Mixer() = default;

bool Mixer::IsOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

uint32_t Mixer::deviceRate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return deviceRate_;
}

SoundBufferId Mixer::CreateBuffer(const WaveFormat& format, uint32_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_ || !IsPlayableFormat(format) || bytes == 0 || bytes % format.blockAlign != 0) return 0;
  const SoundBufferId id = nextId_++;
  Buffer& b = buffers_[id];
  b.format = format;
  // 8-bit PCM is unsigned with its middle at 128, 16-bit PCM is signed around 0.
  b.data.assign(bytes, format.bitsPerSample == 8 ? 128 : 0);
  OnBufferCreated(id, b);
  return id;
}

void Mixer::DestroyBuffer(SoundBufferId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return;
  // The hook runs while the buffer is still in the table. Destroying a playing buffer does not
  // signal its stop notifications.
  OnBufferDestroyed(id);
  buffers_.erase(it);
}

bool Mixer::HasBuffer(SoundBufferId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return buffers_.count(id) != 0;
}

bool Mixer::Write(SoundBufferId id, uint32_t offset, const void* data, uint32_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return false;
  std::vector<uint8_t>& d = it->second.data;
  // Comparing with the space left avoids a wrapping sum: offset 8 plus 0xFFFFFFFC bytes would add
  // up to 4 in 32 bits. The offset test must come first, or the subtraction itself would wrap.
  if (offset > d.size() || bytes > d.size() - offset) return false;
  if (bytes) std::memcpy(d.data() + offset, data, bytes);
  return true;
}

// The value is a raw byte, not a sample: silence is 128 in an 8-bit buffer and 0 in a 16-bit one.
bool Mixer::Fill(SoundBufferId id, uint32_t offset, uint8_t value, uint32_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return false;
  std::vector<uint8_t>& d = it->second.data;
  if (offset > d.size() || bytes > d.size() - offset) return false;
  std::memset(d.data() + offset, value, bytes);
  return true;
}

bool Mixer::Read(SoundBufferId id, uint32_t offset, void* data, uint32_t bytes) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return false;
  const std::vector<uint8_t>& d = it->second.data;
  if (offset > d.size() || bytes > d.size() - offset) return false;
  if (bytes) std::memcpy(data, d.data() + offset, bytes);
  return true;
}

uint32_t Mixer::BufferSize(SoundBufferId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  return it == buffers_.end() ? 0 : static_cast<uint32_t>(it->second.data.size());
}

WaveFormat Mixer::Format(SoundBufferId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  // An unknown id yields the default format, 16-bit stereo at 44100 Hz, so the result alone does
  // not tell whether the buffer exists.
  return it == buffers_.end() ? WaveFormat{} : it->second.format;
}

bool Mixer::Play(SoundBufferId id, bool loop) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return false;
  Buffer& b = it->second;
  // Only a start from rest advances the generation and signals positions at the cursor.
  if (!b.playing) {
    ++b.generation;
    // The cursor is at its position as the play starts.
    if (b.events)
      for (const SoundNotification& n : b.notifications)
        if (n.offset == b.play) b.events->Signal(n.event);
  }
  b.playing = true;
  // PullLocked reads this flag when the cursor meets the end, so clearing it on a playing buffer
  // lets the current pass finish.
  b.looping = loop;
  return true;
}

// Shared by Stop and by a one-shot buffer running out in PullLocked. A buffer already at rest
// returns early, so each stop is signalled once. The cursor is left alone; the caller holds
// mutex_.
void Mixer::StopLocked(Buffer& b) {
  if (!b.playing) return;
  b.playing = false;
  ++b.generation;
  if (b.events)
    for (const SoundNotification& n : b.notifications)
      if (n.offset == kNotifyOnStop) b.events->Signal(n.event);
}

bool Mixer::Stop(SoundBufferId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return false;
  StopLocked(it->second);
  return true;
}

bool Mixer::IsPlaying(SoundBufferId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  return it != buffers_.end() && it->second.playing;
}

bool Mixer::GetPosition(SoundBufferId id, uint32_t* play, uint32_t* write) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return false;
  if (play) *play = it->second.play;
  if (write) *write = it->second.play;
  return true;
}

bool Mixer::SetPosition(SoundBufferId id, uint32_t play) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return false;
  Buffer& b = it->second;
  if (play >= b.data.size()) return false;
  // With 4-byte blocks, 10 becomes 8. PullLocked relies on the cursor being block-aligned and
  // below the buffer's size.
  b.play = play - play % b.format.blockAlign;
  ++b.generation;
  return true;
}

bool Mixer::SetVolume(SoundBufferId id, int32_t v) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return false;
  it->second.volume = std::clamp(v, kVolumeSilent, kVolumeFull);
  return true;
}

bool Mixer::GetVolume(SoundBufferId id, int32_t* v) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return false;
  if (v) *v = it->second.volume;
  return true;
}

bool Mixer::SetPan(SoundBufferId id, int32_t pan) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return false;
  it->second.pan = std::clamp(pan, kPanLeft, kPanRight);
  return true;
}

bool Mixer::GetPan(SoundBufferId id, int32_t* pan) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return false;
  if (pan) *pan = it->second.pan;
  return true;
}

bool Mixer::SetNotifications(SoundBufferId id, std::vector<SoundNotification> positions,
                             std::shared_ptr<SoundEvents> events) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return false;
  Buffer& b = it->second;
  if (b.playing || positions.size() > 16) return false;
  // Everything is checked before anything is replaced, so a refused call leaves the old
  // notifications in force.
  for (const SoundNotification& n : positions)
    if ((n.offset != kNotifyOnStop && n.offset >= b.data.size()) || n.event < 0 || n.event > 31) return false;
  b.notifications = std::move(positions);
  b.events = std::move(events);
  return true;
}

// Copies in runs that end at the buffer's end or when the request is met. Take a looping buffer of
// 100 bytes with 4-byte blocks, its cursor at 80 and a request of 50: the request becomes 48, the
// first run takes 20 bytes up to 100, the second 28 from the start, and the cursor ends at 28. A
// null `out` moves the cursor and signals without copying.
uint32_t Mixer::PullLocked(Buffer& b, uint8_t* out, uint32_t bytes) {
  const uint32_t size = static_cast<uint32_t>(b.data.size());
  const uint32_t block = b.format.blockAlign;
  bytes -= bytes % block;
  uint32_t done = 0;
  while (b.playing && done < bytes) {
    const uint32_t from = b.play;
    // The cursor is below the size at this point, so each run takes at least one block and the
    // loop ends.
    const uint32_t n = std::min(bytes - done, size - from);
    if (out) std::memcpy(out + done, b.data.data() + from, n);
    done += n;
    const uint32_t to = from + n;
    // A position counts as reached once the cursor has moved onto or past it.
    if (b.events)
      for (const SoundNotification& p : b.notifications)
        if (p.offset != kNotifyOnStop && p.offset > from && p.offset <= to) b.events->Signal(p.event);
    // Offset 0 can never lie past `from`, so reaching the end counts as reaching it, for a
    // one-shot buffer too.
    if (b.events && to == size)
      for (const SoundNotification& p : b.notifications)
        if (p.offset == 0) b.events->Signal(p.event);
    if (to < size) {
      b.play = to;
    } else if (b.looping) {
      b.play = 0;
    } else {
      b.play = 0;
      // Clears `playing`, which ends the loop and can leave `done` short of the request. The
      // cursor is already back at 0 when the stop is signalled.
      StopLocked(b);
    }
  }
  return done;
}

// Adds to the mix instead of overwriting it, so the caller must zero it before the first buffer. A
// mono sample goes to both sides.
void Mixer::AccumulateFrames(const Buffer& b, const uint8_t* pcm, uint32_t frames, float* mix) {
  double pl = 1.0, pr = 1.0;
  PanGains(b.pan, pl, pr);
  const double g = VolumeGain(b.volume);
  const float gl = static_cast<float>(g * pl), gr = static_cast<float>(g * pr);
  // A silent buffer costs no mixing, yet its cursor has moved, since the bytes were pulled before
  // this call.
  if (gl == 0.0f && gr == 0.0f) return;
  const bool stereo = b.format.channels == 2;
  const bool eight = b.format.bitsPerSample == 8;
  for (uint32_t i = 0; i < frames; ++i) {
    float l, r;
    if (eight) {
      // Maps 0 to -1.0, 128 to 0 and 255 to just under 1.0.
      l = (pcm[0] - 128) / 128.0f;
      r = stereo ? (pcm[1] - 128) / 128.0f : l;
    } else {
      // Samples are little-endian and built from bytes, so `pcm` needs no alignment; the cast
      // restores the sign, making bytes 00 80 into -1.0.
      l = static_cast<int16_t>(pcm[0] | (pcm[1] << 8)) / 32768.0f;
      r = stereo ? static_cast<int16_t>(pcm[2] | (pcm[3] << 8)) / 32768.0f : l;
    }
    pcm += b.format.blockAlign;
    mix[2 * i] += l * gl;
    mix[2 * i + 1] += r * gr;
  }
}

void MixToS16(const float* mix, int16_t* out, uint32_t samples) {
  for (uint32_t i = 0; i < samples; ++i) {
    // Summed buffers can exceed full scale, and even 1.0 scales to 32768, one above the largest
    // sample. Clamping before the cast turns overflow into clipping. `samples` counts both
    // channels, hence twice the frames.
    const float v = std::clamp(mix[i] * 32768.0f, -32768.0f, 32767.0f);
    out[i] = static_cast<int16_t>(std::lrint(v));
  }
}

// --- FakeMixer --------------------------------------------------------------------

bool FakeMixer::Open(uint32_t sampleRate) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failOpen) return false;
  open_ = true;
  deviceRate_ = sampleRate;
  return true;
}

void FakeMixer::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Buffers stay in the table; CreateBuffer refuses new ones until the next Open.
  open_ = false;
}

void FakeMixer::Render(uint32_t frames, int16_t* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<float> mix(2 * static_cast<size_t>(frames), 0.0f);
  std::vector<uint8_t> pcm;
  std::vector<uint8_t> nearest;
  for (auto& [id, b] : buffers_) {
    if (!b.playing) {
      // Drops the leftover fraction, so a later play starts on a whole source frame.
      phase_.erase(id);
      continue;
    }
    // Source frames that fall into this time, carried exactly between calls.
    uint64_t& phase = phase_[id];
    // Phase is in units of 1/deviceRate_ of a source frame. At 22050 Hz into 44100, 3 frames give
    // 66150: 1 source frame and 22050 left over. The next 3 give 88200: 2 frames and nothing left.
    const uint64_t total = phase + uint64_t{frames} * b.format.sampleRate;
    const uint32_t sourceFrames = static_cast<uint32_t>(total / deviceRate_);
    phase = total % deviceRate_;
    pcm.assign(static_cast<size_t>(sourceFrames) * b.format.blockAlign, 0);
    // Fewer frames than asked for come back when a one-shot buffer ends within this time; the rest
    // of the mix gets nothing from it.
    const uint32_t got = PullLocked(b, pcm.data(), static_cast<uint32_t>(pcm.size())) / b.format.blockAlign;
    if (got == 0) continue;
    // Nearest source frame for each device frame of the time that played.
    const uint32_t outFrames =
        std::min<uint32_t>(frames, static_cast<uint32_t>(uint64_t{got} * deviceRate_ / b.format.sampleRate));
    nearest.resize(static_cast<size_t>(outFrames) * b.format.blockAlign);
    for (uint32_t i = 0; i < outFrames; ++i) {
      // At half the device rate, device frames 0, 1, 2, 3 take source frames 0, 0, 1, 1. The limit
      // keeps the index inside what was pulled.
      const uint32_t s = std::min(got - 1, static_cast<uint32_t>(uint64_t{i} * b.format.sampleRate / deviceRate_));
      std::memcpy(nearest.data() + static_cast<size_t>(i) * b.format.blockAlign,
                  pcm.data() + static_cast<size_t>(s) * b.format.blockAlign, b.format.blockAlign);
    }
    AccumulateFrames(b, nearest.data(), outFrames, mix.data());
  }
  // Without `out` the cursors have still moved and the events have been signalled.
  if (out) MixToS16(mix.data(), out, 2 * frames);
}

}  // namespace zuk::platform
