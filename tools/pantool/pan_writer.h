// Writer of part-animation files (".PAN", magic "AP", big-endian fields):
// the header with its part offsets, the parts and their frames, the image
// table and the images, each raw or LZSS-packed. Used for test fixtures,
// fuzz seeds and by authors; the engine only reads.
#pragma once

#include <cstdint>
#include <vector>

namespace zuk::pantool {

struct PanImageSpec {
  // width x height pixels of 4 bytes (blue, green, red, alpha), row after
  // row without padding.
  std::vector<uint8_t> pixels;
  bool packed = false;       // store the rows LZSS-packed
  bool opaque = false;       // every pixel is drawn, whatever its alpha
  uint16_t rowPadding = 0;   // bytes added to each row (the stride grows)
};

struct PanFrameSpec {
  uint16_t image = 0;
  uint16_t longest = 1;   // ticks of 1/15 s
  uint16_t shortest = 1;
  bool noSkip = false;
};

struct PanPartSpec {
  uint8_t loopCount = 0;  // 0 endless, n passes
  int16_t xOffset = 0, yOffset = 0;
  std::vector<PanFrameSpec> frames;
};

struct PanSpec {
  uint16_t width = 0, height = 0;
  int16_t baseX = 0, baseY = 0;
  std::vector<PanPartSpec> parts;
  std::vector<PanImageSpec> images;
};

// The file's bytes. Images whose pixel count does not match the size are
// written with their rows cut or filled with transparent pixels.
std::vector<uint8_t> WritePan(const PanSpec& spec);

// A one-colour image of the given size (alpha as given).
PanImageSpec SolidImage(uint16_t width, uint16_t height, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha);

}  // namespace zuk::pantool
