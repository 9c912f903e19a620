/*
 * Opens a source, makes a ring of two halves of one second each, and keeps the ring filled.
 * StartStreamBuffer fills half 0 itself and then starts the thread, which waits for cursor notices
 * and refills the half that is not playing. The end of the data travels from the source through
 * atEnd_ to the thread, which stops the ring once the last data has been heard. Teardown has a
 * fixed order: stop the buffer, signal the stop event, join the thread, and only then close the
 * source and release the ring.
 */
#include "audio/stream_buffer.h"

namespace zuk {

namespace {
constexpr int kEventStart = 0, kEventMiddle = 1, kEventDataEnd = 2, kEventStop = 3;
}  // namespace

std::vector<platform::SoundNotification> StreamNotificationPositions(uint64_t dataSize, uint32_t half,
                                                                     uint32_t sampleRate) {
  // The place in the ring where the data ends. With a half of 44100 and a rate of 22050, 150000
  // bytes leave 61800, which sorts after the middle. An end that falls on 0 or the middle is moved
  // on by a quarter of the sample rate: 176400 bytes leave 0, which becomes 5512, and 132300 bytes
  // leave 44100, which becomes 49612.
  uint32_t e = static_cast<uint32_t>(dataSize % (2 * uint64_t{half}));
  std::vector<platform::SoundNotification> p;
  if (e < half) {
    if (e == 0) e = sampleRate / 4;
    p = {{0, kEventStart}, {e, kEventDataEnd}, {half, kEventMiddle}};
  } else {
    if (e == half) e = half + sampleRate / 4;
    p = {{0, kEventStart}, {half, kEventMiddle}, {e, kEventDataEnd}};
  }
  p.push_back({platform::kNotifyOnStop, kEventStop});
  return p;
}

// The thread uses this object's members, so it must have ended before they go; destroying a
// std::thread that is still joinable would also terminate the program.
CDSStreamBuffer::~CDSStreamBuffer() {
  if (IsSoundBufferPlaying()) StopStreamBuffer();
  if (HasBuffer()) mixer_->Stop(id_);
  if (events_) events_->Signal(kEventStop);
  JoinThread();
  CloseSource();
  ReleaseSoundBuffer();
}

// Call this only after JoinThread, because the refill thread reads from these sources without a
// lock.
void CDSStreamBuffer::CloseSource() {
  wave_.CloseWaveFile();
  ogg_.reset();
  cd_.reset();
}

void CDSStreamBuffer::CloseStream() {
  if (IsSoundBufferPlaying()) StopStreamBuffer();
  if (events_) events_->Signal(kEventStop);
  JoinThread();
  CloseSource();
  ReleaseSoundBuffer();
}

bool CDSStreamBuffer::OpenCdStream(CDirectSound& device, std::unique_ptr<CdTrackStream> track) {
  CloseStream();
  atEnd_ = false;
  refills_ = 0;
  if (!track || track->totalBytes() == 0) return false;
  const platform::WaveFormat format = CdTrackStream::format();
  const uint64_t dataSize = track->totalBytes();
  half_ = format.avgBytesPerSec;
  if (!CreateSecondaryBuffer(device, format, 2 * half_)) return false;
  cd_ = std::move(track);
  sourceKind = kSourceCd;
  // A new event object, so that signals left over from the previous stream cannot reach this one.
  events_ = std::make_shared<platform::SoundEvents>();
  return mixer_->SetNotifications(id_, StreamNotificationPositions(dataSize, half_, format.sampleRate), events_);
}

uint8_t CDSStreamBuffer::SilenceByte() const { return sourceKind == kSourceWav ? wave_.silenceByte() : 0; }

void CDSStreamBuffer::JoinThread() {
  // The thread ends by itself once the buffer stopped (event 3). It is
  // always waited for: a thread left running would go on reading a source
  // and a ring that are about to be replaced.
  if (thread_.joinable()) thread_.join();
}

// The old stream is taken down before the new source is looked at, so a failed open does not leave
// the old sound playing.
bool CDSStreamBuffer::OpenStreamSource(CDirectSound& device, std::unique_ptr<SoundSource> source, int32_t kind) {
  if (IsSoundBufferPlaying()) StopStreamBuffer();
  if (events_) events_->Signal(kEventStop);
  JoinThread();
  CloseSource();
  ReleaseSoundBuffer();
  atEnd_ = false;
  refills_ = 0;
  platform::WaveFormat format;
  uint64_t dataSize = 0;
  if (kind == kSourceWav) {
    if (!wave_.OpenWaveFile(std::move(source)) || !wave_.SeekWaveData()) {
      wave_.CloseWaveFile();
      return false;
    }
    format = wave_.format();
    dataSize = wave_.dataSize();
  } else {
    ogg_ = std::make_unique<cOggStream>();
    if (ogg_->OpenOggStream(std::move(source)) != 0) {
      ogg_.reset();
      return false;
    }
    format = ogg_->format();
    dataSize = ogg_->totalPcmBytes();
  }
  // One second of sound per half, which is the time the thread has for each refill.
  half_ = format.avgBytesPerSec;
  if (!CreateSecondaryBuffer(device, format, 2 * half_)) {
    CloseSource();
    return false;
  }
  sourceKind = kind;
  events_ = std::make_shared<platform::SoundEvents>();
  return mixer_->SetNotifications(id_, StreamNotificationPositions(dataSize, half_, format.sampleRate), events_);
}

bool CDSStreamBuffer::StartStreamBuffer(bool loop) {
  if (!HasBuffer()) return false;
  // Set before the first refill, because the source consults the flag when its data runs out.
  if (sourceKind == kSourceWav) wave_.playOnce = !loop;
  else if (ogg_) ogg_->playOnce = !loop;
  else if (cd_) cd_->playOnce = !loop;
  // A thread that ended by itself is still joinable, and assigning a new thread over it would
  // terminate the program.
  if (thread_.joinable()) {
    if (IsSoundBufferPlaying()) StopStreamBuffer();
    JoinThread();
  }
  events_->TakeAll();  // notices of the last run
  stopRequested_ = false;
  // The first half is filled and the ring started here, so that the buffer
  // plays as soon as this returns; the thread takes over from the notice
  // of the cursor at the start.
  RefillStreamHalf(0);
  // The ring loops even for a play-once source; the refill thread decides when the sound is over.
  if (!mixer_->Play(id_, true)) return false;
  try {
    thread_ = std::thread([this] { StreamThreadProc(1); });
  } catch (...) {
    // Without a thread the ring would repeat its contents forever.
    mixer_->Stop(id_);
    return false;
  }
  return true;
}

void CDSStreamBuffer::SilenceRing() {
  if (HasBuffer()) mixer_->Fill(id_, 0, SilenceByte(), 2 * half_);
}

bool CDSStreamBuffer::StopStreamBuffer() {
  if (fadeShift != 0) SetSoundVolumeNow(targetVolume);
  // Set before the mixer stops, so that a thread woken by the stop notice leaves without another
  // refill.
  stopRequested_ = true;
  if (HasBuffer() && !mixer_->Stop(id_)) return false;
  // Only the thread that constructed the object joins; the refill thread cannot wait for itself.
  if (std::this_thread::get_id() == owner_) {
    if (events_) events_->Signal(kEventStop);
    JoinThread();
  }
  // Comes after the join, since a last refill could otherwise overwrite the silence.
  SilenceRing();
  return true;
}

void CDSStreamBuffer::StopFromThread() {
  mixer_->Stop(id_);
  SilenceRing();
}

void CDSStreamBuffer::RefillStreamHalf(int n) {
  if (!HasBuffer()) return;
  scratch_.resize(half_);
  bool ok = false;
  if (sourceKind == kSourceWav) {
    ok = wave_.ReadWaveLooped(half_, scratch_.data());
    atEnd_ = wave_.atEnd;
  } else if (ogg_) {
    ok = ogg_->FillOggLooped(half_, scratch_.data());
    atEnd_ = ogg_->atEnd;
  } else if (cd_) {
    ok = cd_->FillCdLooped(half_, scratch_.data());
    atEnd_ = cd_->atEnd;
  }
  // A failed read leaves silence in the half.
  if (!ok) std::fill(scratch_.begin(), scratch_.end(), SilenceByte());
  mixer_->Write(id_, static_cast<uint32_t>(n) * half_, scratch_.data(), half_);
  ++refills_;
}

// next is the half to fill next. It starts at 1: the start notice fills half 1 and sets next to 0,
// then the middle notice fills half 0 and sets it back to 1. A repeated notice does not match next
// and is dropped, and the data-end notice causes no refill.
void CDSStreamBuffer::StreamThreadProc(int next) {
  int tail = 0;
  for (;;) {
    const int event = events_->WaitAny(1000);
    if (stopRequested_) return;
    if (event < 0) {
      // No notice for a second: a buffer that no longer plays is done.
      if (!mixer_->IsPlaying(id_)) return;
      continue;
    }
    if (event == kEventStop) return;
    const bool start = event == kEventStart, middle = event == kEventMiddle;
    if ((start && next != 1) || (middle && next != 0) || (!start && !middle)) continue;
    uint32_t play = 0, write = 0;
    if (!mixer_->GetPosition(id_, &play, &write)) continue;
    // The write cursor must already be in the half that the notice announces; otherwise the refill
    // could overwrite sound about to be played.
    if (start ? write > half_ : write < half_) continue;
    // atEnd_ means the half filled last holds the end of the data, and that half is only now
    // starting to play. The first pass therefore fills the other half with silence, and the next
    // notice, when the last data has played out, stops the ring.
    if (atEnd_) {
      if (tail > 0) {
        StopFromThread();
        // Goes back to waiting: the loop ends on the stop notice, or on a timeout once the buffer
        // no longer plays.
        continue;
      }
      tail = 1;
    }
    RefillStreamHalf(start ? 1 : 0);
    next = start ? 0 : 1;
  }
}

}  // namespace zuk
