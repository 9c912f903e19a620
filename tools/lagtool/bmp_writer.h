// Writes the plain picture record as a Windows bitmap, for game authors
// (zukimage) and for tests of the reader.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/picture.h"

namespace zuk::lagtool {

// An uncompressed bitmap with a 40-byte information header at the picture's
// depth (indexed pictures with their palette, 16 bits as 5-5-5). Bottom-up
// rows unless `topDown`.
std::vector<uint8_t> WriteBmp(const Picture& picture, bool topDown = false);

// A one-bit "_m.bmp" mask: index 1 (white) where the pixel is transparent.
std::vector<uint8_t> WriteMaskBmp(const OneBitMask& mask);

}  // namespace zuk::lagtool
