// Reads arbitrary bytes as a WAVE sound through its source callbacks: the
// header walk, the data reads of a play-once and of a looping sound.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "audio/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuk::CWaveFile wave;
  if (!wave.OpenWaveFile(zuk::SoundSource::FromBytes(std::vector<uint8_t>(data, data + size)))) return 0;
  static uint8_t buffer[8192];
  for (bool looped : {false, true}) {
    wave.playOnce = !looped;
    wave.atEnd = false;
    if (!wave.SeekWaveData()) return 0;
    for (uint32_t n : {1u, 7u, 4096u, 8192u, 3u}) {
      if (looped) wave.ReadWaveLooped(n, buffer);
      else wave.ReadWaveData(std::min<uint32_t>(n, wave.bytesLeft()), buffer);
    }
  }
  return 0;
}
