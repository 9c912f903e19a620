// The tile scatter: the picture as 4 x 4 tiles that fall, fly or burst
// away (variants 0 to 6) or fly in and land (7 and 8).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "stage/stage.h"

namespace zuk {
namespace {

// One tile; the fields of an effect cell record.
struct EffectCell {
  uint8_t flags = 0;  // bit 0 settled, bits 2 and 3 homing
  // Each nibble is the pixel mask of one tile row, high nibble first and leftmost pixel in its top
  // bit; 0xFF and 0xFF make a full square.
  uint8_t shape01 = 0xFF, shape23 = 0xFF;
  // Position and speed are in pixels, relative to the top left of the area. The use of ax and ay
  // depends on the variant: a fraction of speed in 1 to 4, a stored speed in 5, a count of passes
  // in 7 and 8.
  int16_t x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
};
static_assert(sizeof(EffectCell) <= 16);

// In variants 0 to 6 the bit means the tile has left the area, in 7 and 8 that it has landed.
constexpr uint8_t kSettled = 1;
// Both tables are indexed by a row nibble: the offset is in pixels, the length in bytes. Nibble 6
// (0110) starts at pixel 1 and copies 8 bytes; masks with a gap, such as 5 (0101), have length 0
// and draw nothing.
constexpr int kTileRowOffset[16] = {0, 3, 2, 2, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kTileRowLength[16] = {0, 4, 4, 8, 4, 0, 8, 12, 4, 0, 0, 0, 8, 0, 12, 16};
// A scatter whose tiles somehow never leave ends after this many steps.
constexpr int kMaxSteps = 4096;

void Square(EffectCell& t) { t.shape01 = t.shape23 = 0xFF; }
void Rounded(EffectCell& t) {
  t.shape01 = 0x6F;
  t.shape23 = 0xF6;
}
int16_t S16(int v) { return static_cast<int16_t>(v); }

}  // namespace

bool Stage::TileScatterTransition(const TransitionCall& c, uint32_t variant) {
  const TBitmap& from = c.oldPicture;
  const TBitmap& to = c.newPicture;
  TBitmap& stage = c.stage;
  // drawTile writes through raw pointers at 4 bytes a pixel without clipping, so the format and
  // the bounds of all three bitmaps must be settled here.
  auto fits = [&](const TBitmap& b) {
    return b.PixelFormat() == TPixelFormat::pf32bit && b.Width() >= c.dest.Right && b.Height() >= c.dest.Bottom &&
           c.dest.Left >= 0 && c.dest.Top >= 0;
  };
  // The tiles move over the area shown; variants that set up no motion
  // would never end, and show the new picture at once.
  const int w = c.dest.Width(), h = c.dest.Height();
  if (variant > 8 || w <= 0 || h <= 0 || !fits(from) || !fits(to) || !fits(stage)) {
    PresentFinal(c);
    return true;
  }
  // Pixels beyond the last whole tile belong to no tile: with w = 10 there are 2 columns, and
  // pixels 8 and 9 show the background until PresentFinal.
  const int cols = w >> 2, rows = h >> 2, cells = cols * rows;
  std::vector<EffectCell> grid(static_cast<size_t>(cells));
  for (int r = 0; r < rows; ++r)
    for (int col = 0; col < cols; ++col) {
      EffectCell& t = grid[size_t(r) * cols + col];
      t.x = S16(4 * col);
      t.y = S16(4 * r);
    }
  auto draw = [&]() { return DrawEffectRandom(); };
  // A range of 0 gives 0 without a draw, which also avoids a modulo by zero for tiles near the
  // outer edge in variant 6.
  auto rnd = [&](int n) { return n == 0 ? 0 : static_cast<int>(draw() % static_cast<uint32_t>(n)); };
  for (int r = 0; r < rows; ++r) {
    for (int col = 0; col < cols; ++col) {
      EffectCell& t = grid[size_t(r) * cols + col];
      switch (variant) {
        case 0: Rounded(t); break;
        // The upper rows start faster: with 128 rows, row 0 gets 5 and row 127 gets 1. An ay of 3
        // is one short of a carry, so the first unit added already raises the speed.
        case 1: t.vy = S16((rows - r) / 32 + 1); t.ay = 3; break;
        case 2: t.vy = S16(-(r / 32) - 1); t.ay = 3; break;
        case 3: t.vx = S16((cols - col) / 48 + 1); t.ax = 3; break;
        case 4: t.vx = S16(-(col / 48) - 1); t.ax = 3; break;
        case 5:
          // The left half stores 0 to 2 and the right half 0 to -2 in ax; the value becomes the
          // horizontal speed at step 24.
          if (col < (cols >> 1)) {
            t.ax = S16(draw() % 3);
            Rounded(t);
          } else {
            t.ax = S16(-static_cast<int>(draw() % 3));
          }
          break;
        case 6: {
          const bool upper = r < (rows >> 1), left = col < (cols >> 1);
          // p and q count blocks from the nearest outer edge, so tiles near the centre can draw
          // the highest speeds. With 160 columns, column 40 has p = 10, and in the upper half vx
          // lies between 0 and -18.
          const int q = upper ? r >> 3 : (rows - r) >> 3, p = left ? col >> 2 : (cols - col) >> 2;
          const int sx = left ? -1 : 1, sy = upper ? -1 : 1, f = upper ? 2 : 4;
          int vx = sx * f * rnd(p), vy = sy * f * rnd(q);
          // A tile with no speed would never leave. The second draw adds f / 2, which is 1 or 2,
          // so neither component can be 0.
          if (vx == 0 && vy == 0) {
            vx = sx * (f * rnd(p) + f / 2);
            vy = sy * (f * rnd(q) + f / 2);
          }
          t.vx = S16(vx);
          t.vy = S16(vy);
          break;
        }
        case 7:
        case 8:
          t.flags = 0x0C;
          // The tile starts one area width outside, at the right for variant 7 and at the left for
          // 8, and crosses at 11 to 50 pixels a step.
          t.x = S16(t.x + (variant == 7 ? w : -w));
          t.vx = S16((variant == 7 ? -1 : 1) * (11 + static_cast<int>(draw() % 40)));
          t.ax = S16(draw() % 3);
          Rounded(t);
          break;
        default: break;
      }
    }
  }
  // One tile of `source` (from its home) onto the stage at (x, y), row by
  // row through its shape. The row lengths are 4, 8, 12 or 16 bytes, each
  // copied as a fixed-size move.
  const size_t stageStride = static_cast<size_t>(stage.Stride());
  // The pixels always come from the tile's home at (col, r), while t gives only the target and the
  // shape. The caller must make sure the whole tile lies inside the area.
  auto drawTile = [&](const TBitmap& source, int col, int r, const EffectCell& t) {
    const size_t sourceStride = static_cast<size_t>(source.Stride());
    const uint8_t* s0 = source.ScanLine(c.dest.Top + 4 * r) + 4 * (c.dest.Left + 4 * col);
    uint8_t* d0 = stage.ScanLine(c.dest.Top + t.y) + 4 * (c.dest.Left + t.x);
    if (t.shape01 == 0xFF && t.shape23 == 0xFF) {
      for (int i = 0; i < 4; ++i) std::memcpy(d0 + i * stageStride, s0 + i * sourceStride, 16);
      return;
    }
    if (t.shape01 == 0x6F && t.shape23 == 0xF6) {
      // The rounded tile: the middle two pixels of the first and last rows,
      // the whole middle rows.
      std::memcpy(d0 + 4, s0 + 4, 8);
      std::memcpy(d0 + stageStride, s0 + sourceStride, 16);
      std::memcpy(d0 + 2 * stageStride, s0 + 2 * sourceStride, 16);
      std::memcpy(d0 + 3 * stageStride + 4, s0 + 3 * sourceStride + 4, 8);
      return;
    }
    for (int i = 0; i < 4; ++i) {
      const uint8_t shape = i < 2 ? t.shape01 : t.shape23;
      // Even rows take the high nibble and odd rows the low one, so 0x6F means row 6 and then row
      // F.
      const int m = (i & 1) ? shape & 15 : shape >> 4;
      const uint8_t* s = s0 + i * sourceStride + 4 * kTileRowOffset[m];
      uint8_t* d = d0 + i * stageStride + 4 * kTileRowOffset[m];
      switch (kTileRowLength[m]) {
        case 4: std::memcpy(d, s, 4); break;
        case 8: std::memcpy(d, s, 8); break;
        case 12: std::memcpy(d, s, 12); break;
        case 16: std::memcpy(d, s, 16); break;
        default: break;
      }
    }
  };
  // Tiles col0 .. col1 - 1 of tile row r, all square and at home, drawn in
  // one move per pixel row: the same pixels as drawing them one by one.
  auto drawHomeRun = [&](const TBitmap& source, int r, int col0, int col1) {
    // Two neighbouring tiles in flight leave an empty run between them.
    if (col1 <= col0) return;
    const size_t bytes = static_cast<size_t>(16 * (col1 - col0));
    for (int i = 0; i < 4; ++i) {
      const int y = c.dest.Top + 4 * r + i, x = 4 * (c.dest.Left + 4 * col0);
      std::memcpy(stage.ScanLine(y) + x, source.ScanLine(y) + x, bytes);
    }
  };
  const bool gather = variant == 7 || variant == 8;
  // From 128 tiles on, a gather may end with a few stragglers: 19200 tiles give a threshold of
  // 19050. Below 128 the threshold equals the tile count and can't be exceeded.
  const int threshold = cells - cells / 128;
  int landed = cells;
  for (int k = 0; k < kMaxSteps; ++k) {
    const uint32_t deadline = StepDeadline(c, 0);
    // The background is laid anew each step, so tiles need no erasing at their former places.
    stage.CopyRect(c.dest, gather ? from : to, c.dest);
    bool moved = false;
    if (!gather) {
      for (EffectCell& t : grid) {
        switch (variant) {
          case 0:
            // A tile at rest starts with a chance of one in four per step. It gets vy from 2 to 7
            // and a sideways speed of vy / 3 + 1, so 7 gives 3, to either side.
            if (t.vy == 0 && draw() % 4 == 0) {
              t.vy = S16(2 + draw() % 6);
              t.vx = S16(t.vy / 3 + 1);
              if (draw() & 1) t.vx = S16(-t.vx);
            }
            if (draw() % 6 == 0) t.vx = S16(-t.vx);
            break;
          case 1:
          case 2:
            t.ay = S16(t.ay + draw() % 2);
            // Only whole fours of ay reach the speed, each as 2 pixels: ay = 3 plus a draw of 1
            // gives 4, vy changes by 2, and the next line keeps the remainder 0.
            t.vy = S16(t.vy + (variant == 1 ? 1 : -1) * (t.ay >> 2) * 2);
            t.ay = S16(t.ay & 3);
            if (draw() % 2 == 0) t.vx = S16(static_cast<int>(draw() % 3) - 1);
            if (draw() % 6 == 0) t.vx = S16(-t.vx);
            break;
          case 3:
          case 4:
            t.ax = S16(t.ax + draw() % 3);
            t.vx = S16(t.vx + (variant == 3 ? 1 : -1) * (t.ax >> 2) * 2);
            t.ax = S16(t.ax & 3);
            if (draw() % 2 == 0) t.vy = S16(static_cast<int>(draw() % 3) - 1);
            if (draw() % 6 == 0) t.vy = S16(-t.vy);
            break;
          case 5:
            // Variant 5 runs in phases by step: shivering up to 50, sideways drift up to 100, then
            // vertical wander, with the sideways speed growing from 126 on so that the tiles
            // leave.
            if (k <= 50) {
              if (k == 24) {
                t.vx = t.ax;
                t.vy = t.ay;
              } else {
                const uint32_t v = draw() % 6;
                if (v == 1) {
                  t.vx = S16(draw() % 2);
                  t.vy = S16(1 - static_cast<int>(draw() % 2));
                } else if (v == 0 || v == 2 || v == 3) {
                  t.vx = S16(-t.vx);
                  t.vy = S16(-t.vy);
                }
              }
            } else if (k <= 100) {
              if (draw() % 2 == 0) t.vx = S16(static_cast<int>(draw() % 5) - 2);
              if (draw() % 6 == 0) t.vx = S16(-t.vx);
            } else {
              if (draw() % 2 == 0) t.vy = S16(static_cast<int>(draw() % 3) - 1);
              if (draw() % 6 == 0) t.vy = S16(-t.vy);
              if (k > 125) t.vx = S16(t.vx < 0 ? t.vx - static_cast<int>(draw() % 4) : t.vx + draw() % 4);
            }
            break;
          default: break;
        }
      }
      if (variant == 5 && k == 49)
        for (EffectCell& t : grid) Rounded(t);
      for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < cols; ++col) {
          EffectCell& t = grid[size_t(r) * cols + col];
          if (t.flags & kSettled) continue;
          moved = true;
          t.x = S16(t.x + t.vx);
          t.y = S16(t.y + t.vy);
          // A tile is dropped as soon as any part of it crosses the edge, since drawTile can't
          // clip.
          if (t.x < 0 || t.x + 4 > w || t.y < 0 || t.y + 4 > h) {
            t.flags |= kSettled;
            continue;
          }
          // Each step moves a tile twice but draws it after the first move, the only position
          // checked against the edges. With x = 0 and vx = 3 it is drawn at 3, then at 9.
          const EffectCell at = t;
          t.x = S16(t.x + t.vx);
          t.y = S16(t.y + t.vy);
          drawTile(from, col, r, at);
        }
      }
    } else {
      // Past step 100 the stragglers are put home at once; nothing moves afterwards, so this step
      // is the last.
      if (k > 100 && landed > threshold) {
        for (int r = 0; r < rows; ++r)
          for (int col = 0; col < cols; ++col) {
            EffectCell& t = grid[size_t(r) * cols + col];
            t.flags |= kSettled;
            t.x = S16(4 * col);
            t.y = S16(4 * r);
            Square(t);
          }
      } else {
        for (int r = 0; r < rows; ++r) {
          for (int col = 0; col < cols; ++col) {
            EffectCell& t = grid[size_t(r) * cols + col];
            // The row is restored before every move, so the vertical wobble of up to 3 pixels
            // never adds up.
            t.y = S16(4 * r);
            if (t.flags & kSettled) {
              // A tile that landed in the previous step was still drawn rounded there; from now on
              // it is square and can join a home run.
              Square(t);
              continue;
            }
            if (variant == 7 && t.x < 0) {
              t.vx = S16(-(15 + static_cast<int>(draw() % 42)));
              t.ax = S16(t.ax - 1);
              if (t.ax <= 0 || k > 50) {
                t.ax = 0;
                // The last pass starts a whole number of moves from home, so the tile can't jump
                // over it. With w = 640, home 40 and speed 20, steps is 30 and x becomes 660, from
                // which 31 moves end at 40.
                const int speed = std::abs(t.vx), steps = (w - 4 * col) / speed;
                t.x = S16(4 * col + speed * (steps + 1));
              } else {
                t.x = S16(w);
              }
            } else if (variant == 8 && t.x > w) {
              t.vx = S16(15 + static_cast<int>(draw() % 42));
              t.ax = S16(t.ax - 1);
              if (t.ax <= 0 || k > 50) {
                t.ax = 0;
                // The mirror case starts left of the area: home 40 and vx = 15 give 2 steps and x
                // = -5, three moves from home.
                const int steps = 4 * col / t.vx;
                t.x = S16(4 * col - t.vx * (steps + 1));
              } else {
                t.x = 0;
              }
            }
            if (draw() % 3 == 0) t.vy = S16(static_cast<int>(draw() % 7) - 3);
            else t.vy = 0;
          }
        }
      }
      landed = 0;
      for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < cols; ++col) {
          EffectCell& t = grid[size_t(r) * cols + col];
          if (t.flags & kSettled) {
            ++landed;
            continue;
          }
          moved = true;
          t.x = S16(t.x + t.vx);
          t.y = S16(t.y + t.vy);
          // The window spans 11 pixel positions, from 3 before home to 7 after. Faster tiles can
          // jump over it, which is why the last pass is aligned.
          if (4 * col - 4 < t.x && t.x < 4 * col + 8 && 4 * r - 4 < t.y && t.y < 4 * r + 8) {
            t.flags |= kSettled;
            t.x = S16(4 * col);
            t.y = S16(4 * r);
            t.vx = t.vy = 0;
            ++landed;
          }
        }
      }
      for (int r = 0; r < rows; ++r) {
        int home = 0;  // the first tile of the current run of landed tiles
        for (int col = 0; col < cols; ++col) {
          const EffectCell& t = grid[size_t(r) * cols + col];
          const bool landedHere = (t.flags & kSettled) && t.x == 4 * col && t.y == 4 * r && t.shape01 == 0xFF &&
                                  t.shape23 == 0xFF;
          if (landedHere) continue;
          // The run is flushed before the tile in flight is drawn, so that tile covers landed ones
          // to its left, while a later run can cover the tile.
          drawHomeRun(to, r, home, col);
          home = col + 1;
          if (t.x >= 0 && t.x + 4 <= w && t.y >= 0 && t.y + 4 <= h) drawTile(to, col, r, t);
        }
        drawHomeRun(to, r, home, cols);
      }
    }
    if (PresentStageWait(false, c.dest, deadline)) break;
    if (!moved) break;
  }
  // Every way out of the loop ends here, which also fills the edge strips without tiles.
  PresentFinal(c);
  return true;
}

}  // namespace zuk
