/*
 * Finds the format and the sample data in a RIFF file and then hands out the samples, looping or
 * once. ParseWaveHeader records where the data lies, and CWaveFile counts the bytes not yet read
 * in left_. SeekWaveData must follow OpenWaveFile, since opening leaves left_ at 0. Once a
 * play-once source has run out, atEnd turns further reads into silence.
 */
#include "audio/wave_file.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"

namespace zuk {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

bool Fail(std::string* error, const char* text) {
  if (error) *error = text;
  return false;
}

// Built byte by byte, so neither the alignment of the pointer nor the host's byte order matters.
uint32_t Le32(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool ParseWaveHeader(SoundSource& source, WaveLayout& layout, std::string* error) {
  layout = WaveLayout{};
  uint8_t head[12];
  if (!source.Seek(0) || !source.ReadExact(head, 12)) return Fail(error, "WAV: file shorter than a RIFF header");
  if (std::memcmp(head, "RIFF", 4) != 0) return Fail(error, "WAV: not a RIFF file");
  if (std::memcmp(head + 8, "WAVE", 4) != 0) return Fail(error, "WAV: RIFF form is not WAVE");
  // The RIFF size does not count its own 8-byte header. The sum is made in 64 bits so a huge size
  // cannot wrap, and it is capped at what the file holds.
  const int64_t riffEnd = std::min<int64_t>(8 + int64_t{Le32(head + 4)}, source.size());
  bool haveFormat = false;
  int64_t pos = 12;
  while (pos + 8 <= riffEnd) {
    uint8_t chunk[8];
    if (!source.Seek(pos) || !source.ReadExact(chunk, 8)) return Fail(error, "WAV: unreadable chunk header");
    const uint32_t size = Le32(chunk + 4);
    const int64_t body = pos + 8;
    // Only the first format chunk counts; a later one is skipped like an unknown chunk.
    if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return Fail(error, "WAV: \"fmt \" chunk shorter than 16 bytes");
      // Tested before the resize, so a false size cannot cause a huge allocation.
      if (body + size > source.size()) return Fail(error, "WAV: \"fmt \" chunk cut short");
      layout.formatChunk.resize(size);
      if (!source.ReadExact(layout.formatChunk.data(), size)) return Fail(error, "WAV: unreadable \"fmt \" chunk");
      const uint8_t* f = layout.formatChunk.data();
      platform::WaveFormat& w = layout.format;
      w.formatTag = Le16(f);
      w.channels = Le16(f + 2);
      w.sampleRate = Le32(f + 4);
      w.avgBytesPerSec = Le32(f + 8);
      w.blockAlign = Le16(f + 12);
      w.bitsPerSample = Le16(f + 14);
      // The extensible form names PCM by the first two bytes of its sub-format.
      if (w.formatTag == kFormatExtensible && size >= 40 && Le16(f + 16) >= 22 && Le16(f + 24) == kFormatPcm)
        w.formatTag = kFormatPcm;
      if (!platform::IsPlayableFormat(w))
        return Fail(error, "WAV: format not played (PCM, 8 or 16 bits, 1 or 2 channels only)");
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return Fail(error, "WAV: \"data\" chunk before the \"fmt \" chunk");
      layout.dataOffset = body;
      // Only what the file holds, in whole sample frames.
      const int64_t held = std::max<int64_t>(0, std::min<int64_t>(size, source.size() - body));
      // With 4-byte frames, 1003 bytes held become 1000, so playback never ends in the middle of a
      // frame.
      layout.dataSize = static_cast<uint32_t>(held - held % layout.format.blockAlign);
      return true;
    }
    // Chunks are padded to an even length: a body of 5 bytes takes up 6.
    pos = body + int64_t{size} + (size & 1);
  }
  return Fail(error, haveFormat ? "WAV: no \"data\" chunk" : "WAV: no \"fmt \" chunk");
}

bool CWaveFile::OpenWaveFile(std::unique_ptr<SoundSource> source, std::string* error) {
  CloseWaveFile();
  if (!source) return Fail(error, "WAV: file cannot be opened");
  if (!ParseWaveHeader(*source, layout_, error)) {
    // Parsing may have filled in part of the layout before it failed.
    layout_ = WaveLayout{};
    return false;
  }
  source_ = std::move(source);
  // 8-bit PCM is unsigned with its rest level at 128; 16-bit PCM is signed and rests at 0.
  silence_ = layout_.format.bitsPerSample == 8 ? 128 : 0;
  return true;
}

bool CWaveFile::SeekWaveData() {
  if (!source_ || !source_->Seek(layout_.dataOffset)) return false;
  left_ = layout_.dataSize;
  return true;
}

bool CWaveFile::ReadWaveData(uint32_t n, uint8_t* destination) {
  if (atEnd) {
    std::memset(destination, silence_, n);
    return true;
  }
  // A request for more than is left is refused whole, not served in part; ReadWaveLooped splits
  // its requests for this reason.
  if (!source_ || n > left_) return false;
  if (!source_->ReadExact(destination, n)) return false;
  left_ -= n;
  return true;
}

// Reads what is left, rewinds and goes on. With 1000 bytes of data, 300 left and 800 wanted, it
// reads 300 and then 500 from the start; when playing once, those 500 are silence. If exactly n
// bytes are left they are simply read, and the end is noticed on the next call.
bool CWaveFile::ReadWaveLooped(uint32_t n, uint8_t* destination) {
  const uint32_t left = left_;
  if (!atEnd && left < n) {
    if (!ReadWaveData(left, destination)) return false;
    // Set after the last real bytes are read, because ReadWaveData would return silence in their
    // place.
    if (playOnce) atEnd = true;
    if (!SeekWaveData()) return false;
    n -= left;
    destination += left;
    // A data chunk shorter than the request wraps as often as it must.
    while (!atEnd && layout_.dataSize != 0 && left_ < n) {
      const uint32_t part = left_;
      if (!ReadWaveData(part, destination)) return false;
      if (!SeekWaveData()) return false;
      n -= part;
      destination += part;
    }
    // An empty data chunk can never satisfy the request, so a looping source gives silence where
    // the read below would fail.
    if (!atEnd && layout_.dataSize == 0) {
      std::memset(destination, silence_, n);
      return true;
    }
  }
  return ReadWaveData(n, destination);
}

// Clears the end and play-once flags too, so the next file opened does not start out silent.
bool CWaveFile::CloseWaveFile() {
  source_.reset();
  layout_ = WaveLayout{};
  left_ = 0;
  atEnd = false;
  playOnce = false;
  return true;
}

}  // namespace zuk
