// Decodes arbitrary bytes as an Ogg Vorbis sound through the decoder's read,
// seek and tell callbacks over a sound source: open, format, reads of a
// play-once and of a looping stream, a seek and a rewind.
#include <cstdint>
#include <vector>

#include "audio/ogg_stream.h"

// The decoder library itself keeps a few bytes when a chained file's later
// link is damaged (its open path returns without freeing that link's serial
// number list); that is no fault of the reader here and no finding.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisidec.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuk::cOggStream ogg;
  if (ogg.OpenOggStream(zuk::SoundSource::FromBytes(std::vector<uint8_t>(data, data + size))) != 0) return 0;
  zuk::platform::WaveFormat format;
  ogg.GetOggFormat(&format);
  static uint8_t buffer[16384];
  for (uint32_t n : {4096u, 16384u, 2u}) ogg.DecodeOggInto(n, buffer);
  ogg.SeekOggPcm(ogg.totalSamples() / 2);
  ogg.SeekOggPcm(ogg.totalSamples() + 1);
  ogg.playOnce = false;
  for (int i = 0; i < 4; ++i) ogg.FillOggLooped(16384, buffer);
  ogg.RewindOggStream();
  ogg.DecodeOggInto(4096, buffer);
  ogg.CloseOggStream();
  return 0;
}
