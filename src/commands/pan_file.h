// The part-animation file ".PAN" (magic "AP", big-endian fields): one set of
// 32-bit images (blue, green, red, alpha) of a common size, and parts, each
// a sequence of frames that name an image and a duration range in ticks of
// 1/15 s. The reader checks every count, offset and index against the bytes
// it is given, so the player can trust what it returns; the pixels stay in
// the caller's buffer and are addressed by offset.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zuk {

// The largest unpacked image a slot's frame buffer holds.
inline constexpr uint32_t kAnimeFrameBufferSize = 262144;

// Record sizes and field offsets of the file.
inline constexpr size_t kPanHeaderSize = 68;   // up to the part offsets
inline constexpr size_t kPanPartHeadSize = 32;
inline constexpr size_t kPanFrameSize = 24;
inline constexpr size_t kPanImageTableHeadSize = 32;
inline constexpr size_t kPanImageHeadSize = 32;

struct PanFrame {
  uint16_t image = 0;     // index into the image table
  uint16_t longest = 0;   // ticks
  uint16_t shortest = 0;  // ticks
  bool noSkip = false;    // catching up never passes this frame
};

struct PanPart {
  uint8_t loopCount = 0;  // 0 endless, 1 one pass, n passes
  int16_t xOffset = 0, yOffset = 0;
  std::vector<PanFrame> frames;  // at least one
};

struct PanImage {
  uint16_t stride = 0;        // bytes between pixel rows
  uint32_t packedSize = 0;    // LZSS bytes at dataOffset (packed images)
  uint32_t unpackedSize = 0;  // bytes the LZSS stream unpacks to
  bool packed = false;
  bool opaque = false;        // every pixel is drawn, whatever its alpha
  uint32_t dataOffset = 0;    // of the pixel rows (or their packed form) in the file
};

struct PanData {
  uint16_t width = 0, height = 0;  // of every image
  int16_t baseX = 0, baseY = 0;
  std::vector<PanPart> parts;      // at least one
  std::vector<PanImage> images;
};

// Parses `bytes`. False, with a short English reason in `error`, when the
// magic is not "AP", a record, an offset or an image lies outside the bytes,
// a part has no frames, a frame names an image that does not exist, a row
// stride is narrower than the width, or a packed image would unpack to more
// than the frame buffer or to less than its rows need.
bool ParsePanData(std::span<const uint8_t> bytes, PanData& out, std::string* error = nullptr);

// Bytes an image's rows need: stride x (height - 1) + width x 4 (0 for an
// empty size).
uint64_t PanRowBytes(uint16_t width, uint16_t height, uint16_t stride);

}  // namespace zuk
