/*
 * Decodes an Ogg Vorbis source to 16-bit PCM for a buffer that is filled piece by piece. Tremor
 * reads the source through the callbacks below, while bytesLeft_ counts the PCM still to come
 * before the end. FillOggLooped uses that count to split a request at the end, then rewinds and
 * goes on from the start or, with playOnce, with silence.
 */
#include "audio/ogg_stream.h"

#include <tremor/ivorbisfile.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace zuk {

struct cOggStream::Decoder {
  OggVorbis_File file{};
};

namespace {

size_t OggReadCallback(void* destination, size_t size, size_t count, void* data) {
  auto* s = static_cast<SoundSource*>(data);
  if (!s || size == 0) return 0;
  // Whole items inside the window only.
  const int64_t left = s->size() - s->tell();
  if (left <= 0) return 0;
  // With 10 bytes left, 5 items of 4 bytes become 2, so 8 bytes are read and no item is cut.
  if (static_cast<uint64_t>(size) * count > static_cast<uint64_t>(left)) count = static_cast<size_t>(left) / size;
  return s->Read(destination, size * count) / size;
}

int OggSeekCallback(void* data, ogg_int64_t offset, int origin) {
  auto* s = static_cast<SoundSource*>(data);
  if (!s) return -1;
  int64_t target = offset;
  if (origin == SEEK_CUR) target = s->tell() + offset;
  else if (origin == SEEK_END) target = s->size() + offset;
  // The position just past the last byte is allowed, as a seek to the end is how the decoder
  // learns the length.
  if (target < 0 || target > s->size()) return -1;
  return s->Seek(target) ? 0 : -1;
}

// The source belongs to the stream object, which closes it itself.
int OggCloseCallback(void*) { return 0; }

long OggTellCallback(void* data) {
  auto* s = static_cast<SoundSource*>(data);
  return s ? static_cast<long>(s->tell()) : -1;
}

}  // namespace

cOggStream::cOggStream() : decoder_(std::make_unique<Decoder>()) {}

// Defined here because destroying decoder_ needs the complete Decoder type.
cOggStream::~cOggStream() { CloseOggStream(); }

int cOggStream::OpenOggStream(std::unique_ptr<SoundSource> source) {
  // Closing also resets playOnce, so a caller has to set it after the open.
  CloseOggStream();
  playOnce = false;
  atEnd = false;
  if (!source) return -1;
  source_ = std::move(source);
  source_->Seek(0);
  const ov_callbacks callbacks{&OggReadCallback, &OggSeekCallback, &OggCloseCallback, &OggTellCallback};
  if (ov_open_callbacks(source_.get(), &decoder_->file, nullptr, 0, callbacks) != 0) {
    source_.reset();
    return -2;
  }
  const vorbis_info* info = ov_info(&decoder_->file, -1);
  const ogg_int64_t total = ov_pcm_total(&decoder_->file, -1);
  if (!info || info->channels < 1 || info->channels > 2 || total < 0) {
    // The mixer plays mono and stereo only.
    ov_clear(&decoder_->file);
    source_.reset();
    return -2;
  }
  // Set before GetOggFormat, which refuses a stream that is not open.
  open_ = true;
  totalSamples_ = total;
  GetOggFormat(&format_);
  // One sample covers all channels: 44100 samples of 16-bit stereo, 4 bytes each, make 176400
  // bytes.
  totalPcmBytes_ = static_cast<uint64_t>(total) * format_.blockAlign;
  bytesLeft_ = totalPcmBytes_;
  return 0;
}

int cOggStream::GetOggFormat(platform::WaveFormat* format) const {
  if (!open_) return -3;
  const vorbis_info* info = ov_info(&decoder_->file, -1);
  *format = platform::PcmFormat(static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate), 16);
  return 0;
}

bool cOggStream::DecodeOggInto(uint32_t n, uint8_t* destination) {
  if (atEnd) {
    std::memset(destination, 0, n);
    bytesLeft_ = 0;
    return true;
  }
  // Cleared first, so whatever a decoding error or an early end leaves unfilled is silence.
  std::memset(destination, 0, n);
  if (!open_) return false;
  uint32_t done = 0;
  // ov_read often returns less than asked for, so it is called until the request is full.
  while (n > 0) {
    int bitstream = 0;
    const long r = ov_read(&decoder_->file, reinterpret_cast<char*>(destination + done),
                           static_cast<int>(n > INT_MAX ? INT_MAX : n), &bitstream);
    if (r < 0) return false;
    if (r == 0) {
      if (ov_pcm_tell(&decoder_->file) >= totalSamples_) bytesLeft_ = 0;
      return true;
    }
    done += static_cast<uint32_t>(r);
    n -= static_cast<uint32_t>(r);
    bytesLeft_ = bytesLeft_ > static_cast<uint64_t>(r) ? bytesLeft_ - static_cast<uint64_t>(r) : 0;
  }
  return true;
}

bool cOggStream::FillOggLooped(uint32_t n, uint8_t* destination) {
  const uint64_t left = bytesLeft_;
  // With 3000 bytes left and 4096 wanted, 3000 are decoded here and 1096 after the rewind. A
  // request that ends exactly at the end wraps on the next call, with nothing left to decode
  // first.
  if (!atEnd && left < n) {
    const uint32_t l = static_cast<uint32_t>(left);
    if (!DecodeOggInto(l, destination)) return false;
    // Set before the rewind, which then leaves bytesLeft_ alone, and the rest of the request
    // becomes silence.
    if (playOnce) atEnd = true;
    RewindOggStream();
    n -= l;
    destination += l;
  }
  return DecodeOggInto(n, destination);
}

bool cOggStream::RewindOggStream() {
  if (SeekOggPcm(0) != 0) return false;
  if (!atEnd) bytesLeft_ = totalPcmBytes_;
  return true;
}

int cOggStream::SeekOggPcm(int64_t sample) {
  if (!open_) return -3;
  // The end itself is refused, so rewinding a stream without samples fails.
  if (sample < 0 || sample >= totalSamples_ || ov_pcm_seek(&decoder_->file, sample) != 0) return -5;
  return 0;
}

int cOggStream::CloseOggStream() {
  playOnce = false;
  atEnd = false;
  if (!open_) {
    source_.reset();
    return -3;
  }
  // The decoder goes before the source, as it holds a plain pointer to it.
  ov_clear(&decoder_->file);
  decoder_->file = OggVorbis_File{};
  open_ = false;
  source_.reset();
  totalSamples_ = 0;
  totalPcmBytes_ = 0;
  bytesLeft_ = 0;
  return 0;
}

}  // namespace zuk
