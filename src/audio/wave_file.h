// CWaveFile: PCM data of a RIFF WAVE file read from a SoundSource. Opening
// walks the RIFF chunks with checked reads: the form must be "RIFF" "WAVE",
// the "fmt " chunk at least 16 bytes and wholly inside the file, the format
// one the mixer plays (PCM, or the extensible form of PCM, 8 or 16 bits, 1
// or 2 channels). A "data" chunk that claims more bytes than the file holds
// is cut to what is there. Reads can deliver silence once a play-once
// source has ended, or start again at the data's beginning for looping.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_source.h"
#include "platform/mixer.h"

namespace zuk {

// Where the parts of a WAVE file lie (offsets within the source).
struct WaveLayout {
  platform::WaveFormat format;
  std::vector<uint8_t> formatChunk;  // the whole "fmt " chunk
  int64_t dataOffset = 0;
  uint32_t dataSize = 0;
};

// Reads the chunk structure of a WAVE file. False with `error` set when the
// header is not one this reader takes.
bool ParseWaveHeader(SoundSource& source, WaveLayout& layout, std::string* error);

class CWaveFile {
 public:
  CWaveFile() = default;
  ~CWaveFile() { CloseWaveFile(); }
  CWaveFile(const CWaveFile&) = delete;
  CWaveFile& operator=(const CWaveFile&) = delete;

  // Takes the source and reads its header (the "fmt " chunk); false with
  // `error` set when it is refused.
  bool OpenWaveFile(std::unique_ptr<SoundSource> source, std::string* error = nullptr);
  // Goes to the start of the sound data; the bytes left become the data size.
  bool SeekWaveData();
  // n bytes of sound data (silence once at the end); false on a read error
  // or when fewer than n bytes are left.
  bool ReadWaveData(uint32_t n, uint8_t* destination);
  // n bytes, wrapping to the start of the data when it runs out; a
  // play-once file sets the at-end flag there and delivers silence after.
  bool ReadWaveLooped(uint32_t n, uint8_t* destination);
  bool CloseWaveFile();

  bool isOpen() const { return source_ != nullptr; }
  const platform::WaveFormat& format() const { return layout_.format; }
  const std::vector<uint8_t>& formatChunk() const { return layout_.formatChunk; }
  uint32_t dataSize() const { return layout_.dataSize; }
  uint32_t bytesLeft() const { return left_; }
  uint8_t silenceByte() const { return silence_; }
  bool playOnce = false;
  bool atEnd = false;

 private:
  std::unique_ptr<SoundSource> source_;
  WaveLayout layout_;
  uint32_t left_ = 0;
  uint8_t silence_ = 0;
};

}  // namespace zuk
