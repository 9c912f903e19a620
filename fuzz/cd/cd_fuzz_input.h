// The input of the disc fuzz target: a table of contents as a drive would
// report it, then the disc's raw sectors (BIN layout).
//   byte 0: the number of table entries (at most 120)
//   per entry: the track number, a flag byte (bit 0: audio), the first
//              sector (32-bit little-endian, signed)
//   then the lead-out (32-bit little-endian, signed) and the sectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/cd_audio.h"

namespace zuk::fuzz {

inline void PutLe32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

inline std::vector<uint8_t> EncodeCdInput(const platform::RawToc& toc, const std::vector<uint8_t>& sectors) {
  std::vector<uint8_t> out;
  out.push_back(static_cast<uint8_t>(toc.tracks.size()));
  for (const platform::RawTocEntry& e : toc.tracks) {
    out.push_back(static_cast<uint8_t>(e.number));
    out.push_back(e.audio ? 1 : 0);
    PutLe32(out, e.start);
  }
  PutLe32(out, toc.leadout);
  out.insert(out.end(), sectors.begin(), sectors.end());
  return out;
}

// Nothing when the bytes end inside the table.
inline std::optional<std::pair<platform::RawToc, std::vector<uint8_t>>> DecodeCdInput(const uint8_t* data,
                                                                                      size_t size) {
  auto le32 = [data](size_t at) {
    return static_cast<int32_t>(uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
                                uint32_t{data[at + 3]} << 24);
  };
  if (size < 1) return std::nullopt;
  const size_t n = data[0];
  if (n > 120 || size < 1 + n * 6 + 4) return std::nullopt;
  platform::RawToc toc;
  size_t at = 1;
  for (size_t i = 0; i < n; ++i, at += 6) toc.tracks.push_back({data[at], (data[at + 1] & 1) != 0, le32(at + 2)});
  toc.leadout = le32(at);
  at += 4;
  return std::pair{toc, std::vector<uint8_t>(data + at, data + size)};
}

}  // namespace zuk::fuzz
