// Stream lines: one 8-bit paletted picture strip (".slp", magic "scd",
// big-endian fields) scrolling behind a fixed window of the stage. Every
// interval the window moves a fixed number of pixels along the strip in one
// of four directions (0 left, 1 right, 2 up, 3 down); when it has passed the
// strip a new pass starts from the beginning, endlessly.
//
// This header holds the file's header record, the player with its play
// state, and the pure operations on them: set-up, step, restart and the
// drawing through the colour table. The commands that load files into the
// player live with the other script commands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk {

inline constexpr size_t kSlpHeaderSize = 128;
inline constexpr size_t kSlpColourTableSize = 256;

// The fields of the 128-byte header, in host order.
struct SlpHeader {
  std::array<uint8_t, 3> magic{};  // "scd"
  uint8_t version = 0;             // 0
  uint8_t direction = 0;           // 0..3 (set-up takes the low two bits)
  uint8_t bitsPerPixel = 0;        // 8: the transparent colour is looked up
  uint8_t packed = 0;
  uint16_t stripWidth = 0, stripHeight = 0;  // the extent the window scrolls over
  uint16_t viewWidth = 0, viewHeight = 0;    // the window shown
  uint16_t step = 0;                         // pixels per interval; 0: not set up
  uint16_t interval = 0;                     // 10 ms units; 0 is taken as 1
  uint32_t packedSize = 0;
  uint32_t dataSize = 0;
  uint8_t transparentFlags = 0;  // bit 7: a transparent colour is given
  uint8_t transparentRed = 0, transparentGreen = 0, transparentBlue = 0;
  uint16_t dataWidth = 0;   // bytes per data row
  uint16_t dataHeight = 0;  // data rows
  int32_t destX = 0, destY = 0;
  uint16_t minWidth = 0, minHeight = 0;  // of the destination
  uint16_t colourCount = 0;
  uint16_t extra = 0;  // kept with the settings; no drawing uses it

  bool magicOk() const { return magic[0] == 's' && magic[1] == 'c' && magic[2] == 'd'; }
  bool transparentGiven() const { return (transparentFlags & 0x80) != 0; }
};

SlpHeader ParseSlpHeader(std::span<const uint8_t, kSlpHeaderSize> bytes);

// The file size the header asks for: 128 + 4 x colours + data width x data
// height.
inline uint64_t SlpFileSize(const SlpHeader& h) {
  return kSlpHeaderSize + 4ull * h.colourCount + uint64_t{h.dataWidth} * h.dataHeight;
}

// A colour-table entry from its four file bytes: the first byte becomes the
// pixel's top byte, then red, green, blue.
inline uint32_t SlpColour(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Where the window is and how it moves.
struct StreamLineState {
  int32_t destX = 0, destY = 0, destWidth = 0, destHeight = 0;  // on the stage
  int32_t x = 0, y = 0;            // the window in the strip
  int32_t startX = 0, startY = 0;  // of a pass
  int32_t dx = 0, dy = 0;          // per step
  uint32_t stepCount = 0;          // of one pass
  uint32_t lastStep = 0;           // time of the last step (ms)
  uint32_t intervalMs = 0;         // 0: not set up
  uint32_t passStart = 0;
  bool passEnded = false;
};

struct StreamLinePlayer {
  // The header copy: the file's header with the settings written over it.
  // Absent while the interpreter has no stream-line buffer.
  bool headerPresent = false;
  SlpHeader header;
  std::array<uint32_t, kSlpColourTableSize> colours{};
  // The strip's indices: dataWidth x dataHeight bytes, row after row.
  const uint8_t* data = nullptr;
  uint16_t stripWidth = 0, stripHeight = 0;
  uint16_t dataWidth = 0, dataHeight = 0;
  bool restart = false;  // the next step reports a change whatever it finds
  uint8_t bitsPerPixel = 0;
  uint8_t transparentIndex = 0;
  bool transparencyOn = false;
  uint32_t colourKey = 0;  // other bit depths; not used by the drawing
  StreamLineState state;
};

// Places the window at the start of a pass at `now` (ms). False, leaving
// everything as it was, when there is no header copy or its step is 0.
bool SetUpStreamLine(StreamLinePlayer& player, uint32_t now);

// Moves the window to the step due at `now`. False when the pass has ended
// and `force` is off (nothing changed then). `*changed` tells whether the
// strip must be drawn again: the window moved, or a set-up or restart came
// before.
bool StepStreamLine(bool* changed, StreamLinePlayer& player, bool force, uint32_t now);

// Back to the start of a pass, which begins at the last step's time.
void RestartStreamLine(StreamLinePlayer& player);

// The window (x, y, view width, view height) of the strip in the play
// state's destination of `target` (32 bits a pixel), each pixel the colour
// of its index; with transparency on, the transparent index is left out.
// Clipped to the target, the destination, the strip and the data.
void DrawStreamLineStrip(TBitmap& target, const StreamLinePlayer& player, const TRect& window);

// The window the composition draws: the play state's position and the
// header's view size.
inline TRect StreamLineWindow(const StreamLinePlayer& p) {
  return TRect{p.state.x, p.state.y, p.state.x + p.header.viewWidth, p.state.y + p.header.viewHeight};
}

}  // namespace zuk
