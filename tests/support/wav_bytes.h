// A small PCM sound for tests that need one in their game data: 16-bit mono
// at 22,050 Hz, `frames` samples, every byte `fill`.
#pragma once

#include <cstdint>
#include <vector>

namespace zuk::testing_support {

inline std::vector<uint8_t> SmallWav(uint32_t frames, uint8_t fill = 0) {
  const uint32_t data = frames * 2;
  std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
  auto le = [&v](uint32_t x, int n) {
    for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  le(36 + data, 4);
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  le(16, 4);
  le(1, 2);  // PCM
  le(1, 2);  // mono
  le(22050, 4);
  le(44100, 4);
  le(2, 2);
  le(16, 2);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  le(data, 4);
  v.resize(v.size() + data, fill);
  return v;
}

}  // namespace zuk::testing_support
