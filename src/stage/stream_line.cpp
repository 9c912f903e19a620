/*
 * Unpacks the header of a strip file and scrolls a window over the strip, with the play data kept
 * in one StreamLinePlayer. Set-up turns the header into a start corner, a movement per step and a
 * step count; stepping derives the window's place from the time since the pass began; drawing
 * clips a window and copies its pixels through the colour table. Set-up has to come first, as
 * stepping refuses to run while the interval is 0. A step that finds the pass over leaves the
 * window where it was, and a restart then puts it back at the start.
 */
#include "stage/stream_line.h"

#include <algorithm>

#include "base/byte_order.h"

namespace zuk {

// Byte 5 and the bytes from 52 on are not taken over. The fixed-size span keeps the offsets read
// here in range.
SlpHeader ParseSlpHeader(std::span<const uint8_t, kSlpHeaderSize> bytes) {
  const uint8_t* b = bytes.data();
  SlpHeader h;
  h.magic = {b[0], b[1], b[2]};
  h.version = b[3];
  h.direction = b[4];
  h.bitsPerPixel = b[6];
  h.packed = b[7];
  h.stripWidth = LoadBE16(b + 8);
  h.stripHeight = LoadBE16(b + 10);
  h.viewWidth = LoadBE16(b + 12);
  h.viewHeight = LoadBE16(b + 14);
  h.step = LoadBE16(b + 16);
  h.interval = LoadBE16(b + 18);
  h.packedSize = LoadBE32(b + 20);
  h.dataSize = LoadBE32(b + 24);
  h.transparentFlags = b[28];
  h.transparentRed = b[29];
  h.transparentGreen = b[30];
  h.transparentBlue = b[31];
  h.dataWidth = LoadBE16(b + 32);
  h.dataHeight = LoadBE16(b + 34);
  h.destX = static_cast<int32_t>(LoadBE32(b + 36));
  h.destY = static_cast<int32_t>(LoadBE32(b + 40));
  h.minWidth = LoadBE16(b + 44);
  h.minHeight = LoadBE16(b + 46);
  h.colourCount = LoadBE16(b + 48);
  h.extra = LoadBE16(b + 50);
  return h;
}

bool SetUpStreamLine(StreamLinePlayer& p, uint32_t now) {
  if (!p.headerPresent || p.header.step == 0) return false;
  SlpHeader& h = p.header;
  StreamLineState& s = p.state;
  s.destX = h.destX;
  s.destY = h.destY;
  s.destWidth = std::max(h.viewWidth, h.minWidth);
  s.destHeight = std::max(h.viewHeight, h.minHeight);
  const int32_t step = h.step;
  const int direction = h.direction & 3;
  // Whole steps only, the remainder is dropped: a strip 640 wide with step 100 gives n = 6, and a
  // leftward pass visits x = 500, 400 and so on down to 0.
  const int32_t n = (direction < 2 ? h.stripWidth : h.stripHeight) / step;
  s.dx = s.dy = 0;
  s.startX = s.startY = 0;
  switch (direction) {
    case 0:
      s.dx = -step;
      s.startX = (n - 1) * step;
      break;
    case 1:
      s.dx = step;
      break;
    case 2:
      s.dy = -step;
      s.startY = (n - 1) * step;
      break;
    default:
      s.dy = step;
      break;
  }
  s.stepCount = static_cast<uint32_t>(n);
  s.x = s.startX;
  s.y = s.startY;
  s.passEnded = false;
  // The 1 is written back to the header copy. It keeps intervalMs above 0, which StepStreamLine
  // divides by and takes as the sign of a set-up.
  if (h.interval == 0) h.interval = 1;
  s.intervalMs = 10u * h.interval;
  s.lastStep = s.passStart = now;
  p.stripWidth = h.stripWidth;
  p.stripHeight = h.stripHeight;
  p.dataWidth = h.dataWidth;
  p.dataHeight = h.dataHeight;
  p.bitsPerPixel = h.bitsPerPixel;
  p.restart = true;
  if (h.transparentGiven()) {
    if (h.bitsPerPixel == 8) {
      // The highest index of the colour wins; the entries past the file's
      // count are not colours of the strip.
      p.transparencyOn = false;
      const int count = std::min<int>(h.colourCount, static_cast<int>(kSlpColourTableSize));
      for (int i = count - 1; i >= 0; --i) {
        // The entry's top byte takes no part in the match.
        const uint32_t c = p.colours[static_cast<size_t>(i)];
        if (((c >> 16) & 0xFF) == h.transparentRed && ((c >> 8) & 0xFF) == h.transparentGreen &&
            (c & 0xFF) == h.transparentBlue) {
          p.transparentIndex = static_cast<uint8_t>(i);
          p.transparencyOn = true;
          break;
        }
      }
    } else {
      p.transparencyOn = true;
      p.colourKey = (uint32_t{h.transparentRed} << 16) | (uint32_t{h.transparentGreen} << 8) | h.transparentBlue;
    }
  }
  return true;
}

bool StepStreamLine(bool* changed, StreamLinePlayer& p, bool force, uint32_t now) {
  StreamLineState& s = p.state;
  bool moved = false;
  if (changed) *changed = false;
  if (s.intervalMs == 0) return false;  // never set up
  // Counted from the start of the pass, not added up per call, so a late call jumps straight to
  // the place due. The unsigned difference stays right when the millisecond clock wraps past zero.
  const uint32_t k = (now - s.passStart) / s.intervalMs;
  // Rounded down to the interval grid: with a pass begun at 1000 and 50 ms steps, a call at 1130
  // gives k = 2 and lastStep 1100. It is stored even when the pass is over, because
  // RestartStreamLine begins the next pass from it.
  s.lastStep = s.passStart + k * s.intervalMs;
  bool ended = k >= s.stepCount;
  if (!ended) {
    const int32_t x = s.startX + static_cast<int32_t>(k) * s.dx;
    const int32_t y = s.startY + static_cast<int32_t>(k) * s.dy;
    switch (s.dx < 0 ? 0 : s.dx > 0 ? 1 : s.dy < 0 ? 2 : 3) {
      case 0: ended = x < 0; break;
      case 1: ended = x >= p.stripWidth; break;
      case 2: ended = y < 0; break;
      default: ended = y >= p.stripHeight; break;
    }
    if (!ended) {
      moved = x != s.x || y != s.y;
      s.x = x;
      s.y = y;
    }
  }
  if (ended) {
    s.passEnded = true;
    // With force the old position stays and is still reported as changed. Without it the restart
    // flag is left set for a later step.
    if (!force) return false;
  }
  if (changed) *changed = moved || p.restart || force;
  p.restart = false;
  return true;
}

void RestartStreamLine(StreamLinePlayer& p) {
  StreamLineState& s = p.state;
  s.passEnded = false;
  s.passStart = s.lastStep;
  s.x = s.startX;
  s.y = s.startY;
  p.restart = true;
}

namespace {

// One axis of the drawing: the destination start `d`, the window start `w`
// and the drawn length `n`, cut to the target, the strip and the data.
void ClipAxis(int64_t& d, int64_t& w, int64_t& n, int64_t target, int64_t strip, int64_t data) {
  // Moving the start inward shortens the length by the same amount: d = -10, w = 5, n = 100 become
  // d = 0, w = 15, n = 90.
  if (d < 0) {
    w -= d;
    n += d;
    d = 0;
  }
  if (d + n > target) n = target - d;
  // d + n is the same before and after this, so the cut to the target above still holds.
  if (w < 0) {
    d -= w;
    n += w;
    w = 0;
  }
  // The length comes out zero or negative when nothing overlaps; DrawStreamLineStrip tests for
  // that after both axes.
  n = std::min({n, strip - w, data - w});
}

template <bool kTransparent>
void DrawRows(TBitmap& target, const StreamLinePlayer& p, int64_t dx, int64_t dy, int64_t wx, int64_t wy, int64_t w,
              int64_t h) {
  const uint32_t* colours = p.colours.data();
  const uint8_t key = p.transparentIndex;
  for (int64_t i = 0; i < h; ++i) {
    const uint8_t* from = p.data + static_cast<size_t>(wy + i) * p.dataWidth + static_cast<size_t>(wx);
    auto* to = reinterpret_cast<uint32_t*>(target.ScanLine(static_cast<int>(dy + i))) + dx;
    for (int64_t j = 0; j < w; ++j) {
      const uint8_t index = from[j];
      if constexpr (kTransparent) {
        if (index == key) continue;
      }
      // A byte index cannot go past the table's 256 entries.
      to[j] = colours[index];
    }
  }
}

}  // namespace

void DrawStreamLineStrip(TBitmap& target, const StreamLinePlayer& p, const TRect& window) {
  if (!p.data || target.PixelFormat() != TPixelFormat::pf32bit || target.Empty()) return;
  const StreamLineState& s = p.state;
  int64_t dx = s.destX, dy = s.destY, wx = window.Left, wy = window.Top;
  int64_t w = std::min<int64_t>(s.destWidth, window.Width());
  int64_t h = std::min<int64_t>(s.destHeight, window.Height());
  ClipAxis(dx, wx, w, target.Width(), p.stripWidth, p.dataWidth);
  ClipAxis(dy, wy, h, target.Height(), p.stripHeight, p.dataHeight);
  if (w <= 0 || h <= 0) return;
  if (p.transparencyOn)
    DrawRows<true>(target, p, dx, dy, wx, wy, w, h);
  else
    DrawRows<false>(target, p, dx, dy, wx, wy, w, h);
}

}  // namespace zuk
