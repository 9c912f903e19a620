// Writer of stream-line files (".slp", magic "scd", big-endian fields): the
// 128-byte header, the colour table (4 bytes an entry: top byte, red,
// green, blue) and the 8-bit strip data. Every header field can be set, so
// that tests can write the broken forms too. Used for test fixtures, fuzz
// seeds, the demo game and by authors (zukslp); the engine only reads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zuk::slptool {

struct SlpSpec {
  std::array<uint8_t, 3> magic{'s', 'c', 'd'};
  uint8_t version = 0;
  uint8_t direction = 1;
  uint8_t bitsPerPixel = 8;
  uint8_t packed = 0;
  // Zero: the data's width and height.
  uint16_t stripWidth = 0, stripHeight = 0;
  uint16_t viewWidth = 0, viewHeight = 0;
  uint16_t step = 1;
  uint16_t interval = 1;  // 10 ms units
  uint32_t packedSize = 0;
  // nullopt: data width x data height.
  std::optional<uint32_t> dataSize;
  bool transparent = false;  // bit 7 of byte 28
  uint8_t transparentRed = 0, transparentGreen = 0, transparentBlue = 0;
  uint16_t dataWidth = 0, dataHeight = 0;
  int32_t destX = 0, destY = 0;
  uint16_t minWidth = 0, minHeight = 0;
  // nullopt: the number of colours given.
  std::optional<uint16_t> colourCount;
  uint16_t extra = 0;
  // The colour table as the engine writes the pixels: 0xTTRRGGBB.
  std::vector<uint32_t> colours;
  // dataWidth x dataHeight indices (cut or filled with 0 to that size).
  std::vector<uint8_t> data;
};

// The file's bytes.
std::vector<uint8_t> WriteSlp(const SlpSpec& spec);

// A strip of `width` x `height` whose columns cycle through `colours`
// colours (column x has index x % colours), a grey ramp for a palette; the
// view is the whole strip, scrolling right by `step`.
SlpSpec StripedSpec(uint16_t width, uint16_t height, int colours, uint16_t step = 1);

}  // namespace zuk::slptool
