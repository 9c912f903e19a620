// Sound fixtures for the audio tests: WAV files built chunk by chunk (so a
// test can damage any field), deterministic PCM, and Ogg Vorbis files made
// by the oggenc program in a separate process.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace zuk::testing {

inline void PutLe16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void PutLe32(std::vector<uint8_t>& v, uint32_t x) {
  PutLe16(v, x & 0xFFFF);
  PutLe16(v, x >> 16);
}
inline void PutChunk(std::vector<uint8_t>& v, std::string_view id, const std::vector<uint8_t>& body,
                     int64_t sizeOverride = -1) {
  v.insert(v.end(), id.begin(), id.end());
  PutLe32(v, sizeOverride >= 0 ? static_cast<uint32_t>(sizeOverride) : static_cast<uint32_t>(body.size()));
  v.insert(v.end(), body.begin(), body.end());
  if (body.size() & 1) v.push_back(0);
}
inline std::vector<uint8_t> FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  std::vector<uint8_t> f;
  const uint16_t align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
  PutLe16(f, tag);
  PutLe16(f, channels);
  PutLe32(f, rate);
  PutLe32(f, rate * align);
  PutLe16(f, align);
  PutLe16(f, bits);
  return f;
}
// RIFF "WAVE" around the given chunks (already encoded).
inline std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks, int64_t sizeOverride = -1) {
  std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
  PutLe32(v, sizeOverride >= 0 ? static_cast<uint32_t>(sizeOverride) : static_cast<uint32_t>(chunks.size() + 4));
  v.insert(v.end(), {'W', 'A', 'V', 'E'});
  v.insert(v.end(), chunks.begin(), chunks.end());
  return v;
}
// A plain PCM WAV file.
inline std::vector<uint8_t> WavFile(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "fmt ", FmtBody(1, channels, rate, bits));
  PutChunk(chunks, "data", data);
  return Riff(chunks);
}
// Data bytes 0, 1, 2, ... (mod 251), so that every position is recognisable.
inline std::vector<uint8_t> Ramp(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i % 251);
  return v;
}
// 16-bit little-endian PCM of a sine wave.
inline std::vector<uint8_t> SinePcm(uint16_t channels, uint32_t rate, uint32_t frames, double hz = 440.0) {
  std::vector<uint8_t> v;
  for (uint32_t i = 0; i < frames; ++i) {
    const auto s = static_cast<int16_t>(std::lrint(12000.0 * std::sin(2 * 3.14159265358979 * hz * i / rate)));
    for (uint16_t c = 0; c < channels; ++c) PutLe16(v, static_cast<uint16_t>(s));
  }
  return v;
}

// Encodes raw 16-bit PCM with oggenc into `oggPath`; false when it fails.
inline bool EncodeOgg(const std::string& folder, const std::string& oggPath, uint16_t channels, uint32_t rate,
                      uint32_t frames) {
  const std::string raw = folder + "/in.raw";
  if (!files::AtomicWriteFile(raw, SinePcm(channels, rate, frames))) return false;
  const std::string cmd = "oggenc -Q -r -B 16 -C " + std::to_string(channels) + " -R " + std::to_string(rate) +
                          " --raw-endianness 0 -o '" + oggPath + "' '" + raw + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace zuk::testing
