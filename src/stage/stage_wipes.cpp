// The wipes of family 16: bands, checker cells, comb teeth, interleaved
// bands, the soft gradient and the banded pattern dissolve; and the step
// helpers the stage's other transitions share.
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "raster/composite.h"
#include "raster/mask_copy.h"
#include "raster/transition_blends.h"
#include "raster/clip.h"
#include "stage/stage.h"

namespace zuk {
namespace {

// `r` (area coordinates) moved to where the area lies.
TRect At(const TRect& area, const TRect& r) {
  return TRect{area.Left + r.Left, area.Top + r.Top, area.Left + r.Right, area.Top + r.Bottom};
}

// Rounds up for a of 0 or more and b above 0: 10 over 4 gives 3, and 0 gives 0.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// Rows [a, b) across the area (codes 0 and 1) or columns [a, b) (codes 2
// and 3), both clipped to the area.
TRect Strip(int direction, int a, int b, int w, int h) {
  // Clamping both ends lets callers pass bands that stick out: rows -2 to 2 become 0 to 2, and a
  // band wholly outside becomes empty.
  if (direction <= 1) return TRect{0, std::clamp(a, 0, h), w, std::clamp(b, 0, h)};
  return TRect{std::clamp(a, 0, w), 0, std::clamp(b, 0, w), h};
}

// The smallest rectangle around both. An empty one is ignored, so a sum started from an empty
// rectangle isn't stretched to the origin.
TRect Span(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

}  // namespace

// --- Shared step helpers ----------------------------------------------------------

uint32_t Stage::RuntimeRand() {
  // The classic C library generator: 15 bits a draw, first seed 1.
  randState_ = randState_ * 214013u + 2531011u;
  // Bits 16 to 30 of the state are the result: from state 1 the next state is 2745024, which gives
  // 41. The unsigned arithmetic wraps, as the generator requires.
  return (randState_ >> 16) & 0x7FFF;
}

// The deadline is a point on the clock of services_. Taken before a step is drawn, it makes the
// drawing time part of the step. The minimum also replaces a negative step time.
uint32_t Stage::StepDeadline(const TransitionCall& c, int32_t minimum) {
  return services_.Now() + static_cast<uint32_t>(std::max(c.timing.stepTime, minimum));
}

// The work bitmap holds the area at its own top left corner, so the copy shifts it to c.dest. The
// step must be fully composed there before this call.
void Stage::CopyWorkToStage(const TransitionCall& c, const TBitmap* equalMask) {
  const TRect local{0, 0, c.dest.Width(), c.dest.Height()};
  if (equalMask) CopyThroughMask(c.stage, c.dest.Left, c.dest.Top, bm_.work, equalMask, local);
  else c.stage.CopyRect(c.dest, bm_.work, local);
}

// Gives a mask the size of the smaller rectangle, with a bit set where the two 32-bit pixels are
// equal in all four bytes. Pictures of another format give the mask back with no comparison done.
TBitmap BuildEqualPixelMask(const TBitmap& oldPicture, const TRect& oldRect, const TBitmap& newPicture,
                            const TRect& newRect) {
  const int w = std::max(std::min(oldRect.Width(), newRect.Width()), 0);
  const int h = std::max(std::min(oldRect.Height(), newRect.Height()), 0);
  TBitmap mask(w, h, TPixelFormat::pf1bit);
  if (oldPicture.PixelFormat() != TPixelFormat::pf32bit || newPicture.PixelFormat() != TPixelFormat::pf32bit)
    return mask;
  // The columns that lie inside both pictures; the others stay 0.
  const auto x0 = static_cast<int>(
      std::clamp<int64_t>(std::max(-int64_t{oldRect.Left}, -int64_t{newRect.Left}), 0, w));
  // The lower bound x0 keeps the range from turning round when the rectangles miss a picture. A
  // left edge of -3 gives x0 = 3, the first column that has a pixel. The 64-bit sums can't
  // overflow at extreme coordinates.
  const auto x1 = static_cast<int>(std::clamp<int64_t>(
      std::min(int64_t{oldPicture.Width()} - oldRect.Left, int64_t{newPicture.Width()} - newRect.Left), x0, w));
  for (int y = 0; y < h; ++y) {
    const uint8_t* o = oldPicture.ScanLine(oldRect.Top + y);
    const uint8_t* n = newPicture.ScanLine(newRect.Top + y);
    // A row without pixels in either picture keeps its bits at 0, as does one with no shared
    // columns.
    if (!o || !n || x0 == x1) continue;
    o += 4 * static_cast<ptrdiff_t>(oldRect.Left);
    n += 4 * static_cast<ptrdiff_t>(newRect.Left);
    uint8_t* m = mask.ScanLine(y);
    auto equal = [&](int x) {
      uint32_t a, b;
      std::memcpy(&a, o + 4 * x, 4);
      std::memcpy(&b, n + 4 * x, 4);
      return a == b;
    };
    int x = x0;
    // Single pixels up to the next byte boundary; they share their byte, so bits are added with
    // |=. Pixel 10 sets 0x20 in byte 1.
    for (; x < x1 && (x & 7) != 0; ++x)
      if (equal(x)) m[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    // Whole mask bytes: eight pixels, the first in the top bit.
    for (; x + 8 <= x1; x += 8) {
      unsigned bits = 0;
      for (int k = 0; k < 8; ++k) bits |= static_cast<unsigned>(equal(x + k)) << (7 - k);
      // All eight bits belong to this group, so the byte can be assigned whole.
      m[x >> 3] = static_cast<uint8_t>(bits);
    }
    // The last pixels, fewer than eight, again go in bit by bit.
    for (; x < x1; ++x)
      if (equal(x)) m[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
  return mask;
}

// --- Band, checker, comb and interleave wipes ---------------------------------------

bool Stage::BandWipeTransition(const TransitionCall& c, int direction) {
  // Each step copies one band straight onto the stage, so the stage must still show the old
  // picture where no band has passed.
  const int w = c.dest.Width(), h = c.dest.Height();
  const int b = std::clamp(c.timing.stepValue, 1, 8);
  if (direction >= 0 && direction <= 3) {
    const int length = direction <= 1 ? h : w;
    const bool fromFar = direction == 0 || direction == 2;  // from the bottom or the right
    for (int s = 0; s < length; s += b) {
      const uint32_t deadline = StepDeadline(c);
      // The last band may reach past the area and is clipped by Strip: with a length of 10 and b =
      // 4, direction 0 shows 6 to 10, 2 to 6 and 0 to 2.
      const TRect band = fromFar ? Strip(direction, length - s - b, length - s, w, h)
                                 : Strip(direction, s, s + b, w, h);
      const TRect shown = At(c.dest, band);
      c.stage.CopyRect(shown, c.newPicture, shown);
      if (PresentStageWait(false, shown, deadline)) break;
    }
  }
  PresentFinal(c);
  return true;
}

bool Stage::CheckerWipeTransition(const TransitionCall& c, int direction) {
  const int w = c.dest.Width(), h = c.dest.Height();
  // A cell of 0 pixels would never fill; the timing table gives at least 16.
  const int b = std::max(c.timing.stepValue, 1);
  const int cx = CeilDiv(w, b), cy = CeilDiv(h, b);
  const TRect local{0, 0, w, h};
  // The work bitmap starts as the old picture and collects lines over both passes; each step adds
  // one line to each cell of the current colour.
  bm_.work.CopyRect(local, c.oldPicture, c.dest);
  int l = direction;
  for (int p = 0; p < 2; ++p) {
    for (int j = 0; j < b; ++j) {
      // A step lasts at least 8 units of the clock, however short the timing asks for.
      const uint32_t deadline = StepDeadline(c, 8);
      for (int k = 0; k < cy && l >= 0 && l <= 3; ++k) {
        for (int i = 0; i < cx; ++i) {
          // The first pass fills the cells where i + k is odd, the second those where it is even.
          if (((i + k + p) & 1) == 0) continue;
          TRect line;
          switch (l) {
            case 0: line = Bounds(i * b, k * b + b - 1 - j, b, 1); break;
            case 1: line = Bounds(i * b, k * b + j, b, 1); break;
            case 2: line = Bounds(i * b + b - 1 - j, k * b, 1, b); break;
            default: line = Bounds(i * b + j, k * b, 1, b); break;
          }
          // The rounded-up cell counts let the last cells stick out at the right and bottom.
          line = detail::ClipTo(line, local);
          if (!line.IsEmpty()) bm_.work.CopyRect(line, c.newPicture, At(c.dest, line));
        }
      }
      c.stage.CopyRect(c.dest, bm_.work, local);
      if (PresentStageWait(false, c.dest, deadline)) {
        PresentFinal(c);
        return true;
      }
    }
    // The second pass fills its cells in the opposite direction: 0 and 1 change places, as do 2
    // and 3.
    l ^= 1;
  }
  PresentFinal(c);
  return true;
}

bool Stage::CombWipeTransition(const TransitionCall& c, int direction) {
  const int w = c.dest.Width(), h = c.dest.Height();
  const int n = std::max(c.timing.stepValue, 1);
  const TRect local{0, 0, w, h};
  if (direction >= 0 && direction <= 3 && w > 0 && h > 0) {
    bm_.work.CopyRect(local, c.oldPicture, c.dest);
    const bool vertical = direction <= 1;  // teeth are columns that fill along y
    const int across = vertical ? w : h, along = vertical ? h : w;
    // A tooth is at least one pixel wide, also on an area of one pixel.
    const int t = std::max(std::min(4 * n, across / 2), 1);
    const int b = std::min(n, 16);
    // Both counts round up, so a narrower last tooth and a shorter last step still cover the
    // edges.
    const int teeth = CeilDiv(across, t), steps = CeilDiv(along, b);
    for (int s = 0; s < steps; ++s) {
      const uint32_t deadline = StepDeadline(c);
      for (int i = 0; i < teeth; ++i) {
        // Neighbouring teeth fill from opposite ends; with an even direction the odd teeth run
        // forward.
        const bool forward = (i & 1) != (direction & 1);
        // Both ways use the same grid of multiples of b. With along = 100 and b = 16 there are 7
        // steps, and step 0 fills 0 to 16 forward and 96 to 100 backward after clipping.
        const int a0 = forward ? s * b : (steps - s - 1) * b;
        const TRect band = vertical ? TRect{i * t, a0, (i + 1) * t, a0 + b} : TRect{a0, i * t, a0 + b, (i + 1) * t};
        const TRect clipped = detail::ClipTo(band, local);
        if (!clipped.IsEmpty()) bm_.work.CopyRect(clipped, c.newPicture, At(c.dest, clipped));
      }
      // After the first step the step changes two bands across the teeth:
      // the forward teeth's and the backward teeth's (one when they meet).
      bool skip;
      // The first step always puts the whole area on the stage, so later steps may show just what
      // changed.
      if (s > 0 && StepsShowChangedRects()) {
        const int forward = s * b, backward = (steps - s - 1) * b;
        auto across = [&](int a0) { return vertical ? TRect{0, a0, w, a0 + b} : TRect{a0, 0, a0 + b, h}; };
        const std::array<TRect, 2> bands{across(forward), across(backward)};
        // With 7 steps the two bands meet at step 3, both at 48 when b = 16, and are passed once.
        skip = PresentChangedRects(c, std::span<const TRect>(bands.data(), forward == backward ? 1 : 2), deadline);
      } else {
        c.stage.CopyRect(c.dest, bm_.work, local);
        skip = PresentStageWait(false, c.dest, deadline);
      }
      if (skip) break;
    }
  }
  PresentFinal(c);
  return true;
}

bool Stage::InterleaveWipeTransition(const TransitionCall& c, int direction) {
  const int w = c.dest.Width(), h = c.dest.Height();
  if (direction >= 0 && direction <= 3) {
    const int length = direction <= 1 ? h : w;
    int b = std::clamp(c.timing.stepValue, 1, 16);
    // Areas too short for four bands are cut into two halves: a length of 10 with b = 4 gives b =
    // 5 and n = 2. The next line keeps b at 1 or more for a length below 2, so the division holds.
    if (b > length / 4) b = length / 2;
    b = std::max(b, 1);
    int n = length / b;
    // n must be even: upper bands then take the even places from the near edge and lower bands the
    // odd ones from the far edge, and together they cover every band. An odd n would show some
    // bands twice and others not at all.
    if (n & 1) ++n;
    for (int i = 0; i < n; i += 2) {
      const uint32_t deadline = StepDeadline(c);
      // The first lower band also takes the rows left over below the last
      // whole band.
      const int lowerEnd = i == 0 ? std::max((n - i) * b, length) : (n - i) * b;
      const TRect lower = At(c.dest, Strip(direction, (n - 1 - i) * b, lowerEnd, w, h));
      const TRect upper = At(c.dest, Strip(direction, i * b, (i + 1) * b, w, h));
      c.stage.CopyRect(lower, c.newPicture, lower);
      c.stage.CopyRect(upper, c.newPicture, upper);
      // When n was rounded up the first lower band can lie wholly outside, as with a length of 112
      // and b = 16, where it starts at 112; then the upper band is shown alone.
      const bool skip = lower.IsEmpty() ? PresentStageWait(false, upper, deadline)
                                        : PresentStageWait(false, lower, deadline, &upper);
      if (skip) break;
    }
  }
  PresentFinal(c);
  return true;
}

// --- Soft gradient wipe and banded pattern dissolve ----------------------------------

namespace {

// The bands of a sweep of `depth`-deep bands over `length`, in sweep order:
// codes 0 and 2 start at the far edge with the short band, 1 and 3 at the
// near edge and end with it. Each as [start, end) along the sweep.
std::vector<std::pair<int, int>> SweepBands(int direction, int length, int depth) {
  std::vector<std::pair<int, int>> bands;
  // A depth of 0 would keep the loops below from ending.
  if (length <= 0 || depth <= 0) return bands;
  if (direction == 1 || direction == 3) {
    for (int s = 0; s < length; s += depth) bands.emplace_back(s, std::min(s + depth, length));
  } else {
    // The short band comes first, so both sweep directions cut at the same places: a length of 40
    // and a depth of 16 give 32 to 40, 16 to 32 and 0 to 16.
    const int rest = length % depth;
    int end = length;
    if (rest != 0) {
      bands.emplace_back(length - rest, length);
      end -= rest;
    }
    for (; end > 0; end -= depth) bands.emplace_back(end - depth, end);
  }
  return bands;
}

}  // namespace

bool Stage::GradientWipeTransition(const TransitionCall& c, int direction) {
  const int w = c.dest.Width(), h = c.dest.Height();
  if (direction >= 0 && direction <= 3 && w > 0 && h > 0) {
    const int n = std::clamp(c.timing.stepValue, 2, 32);
    // The ramp is n bands of 16 pixels deep, and a band moves on by one 16-pixel slice of it per
    // step.
    const int ramp = 16 * n;
    const bool rows = direction <= 1;
    const bool falling = direction == 1 || direction == 3;
    // The ramp: position p along the sweep has grey a(p) (falling: 255 - a(p)).
    TBitmap plane(rows ? w : ramp, rows ? ramp : h, TPixelFormat::pf8bit);
    // Spreads the grey range over the ramp: n = 2 gives 32 positions and a factor of 8, so the
    // last position has grey 248, or 7 when falling.
    const double factor = 256.0 / ramp;
    for (int p = 0; p < ramp; ++p) {
      int a = static_cast<int>(p * factor);
      if (falling) a = 255 - a;
      const auto v = static_cast<uint8_t>(std::clamp(a, 0, 255));
      if (rows) std::memset(plane.ScanLine(p), v, static_cast<size_t>(w));
      else
        for (int y = 0; y < h; ++y) plane.ScanLine(y)[p] = v;
    }
    const auto bands = SweepBands(direction, rows ? h : w, 16);
    const int count = static_cast<int>(bands.size());
    const int steps = count + n + 1;
    for (int i = 0; i < steps; ++i) {
      const uint32_t deadline = StepDeadline(c);
      TRect span;
      // Band j enters at step j and is complete at step j + n. Bands before this window are
      // finished and stay untouched.
      for (int j = std::max(0, i - n - 1); j <= i && j < count; ++j) {
        const int v = i - j, s = std::min(v, n);
        const TRect band = Strip(direction, bands[j].first, bands[j].second, w, h);
        if (s == n) {
          bm_.work.CopyRect(band, c.newPicture, At(c.dest, band));
        } else {
          // The band is laid anew from the old picture, so that each blend starts from it and not
          // from the result of the step before.
          bm_.work.CopyRect(band, c.oldPicture, At(c.dest, band));
          // Grey grows with s in both cases. With n = 4 a falling ramp is read from position 48 at
          // s = 0, greys 63 to 3, and from 0 at s = 3, greys 255 to 195.
          const int position = falling ? 16 * (n - 1 - s) : 16 * s;
          const TRect maskRect = rows ? Bounds(0, position, band.Width(), band.Height())
                                      : Bounds(position, 0, band.Width(), band.Height());
          BlendByGreyMask(bm_.work, band, c.newPicture, At(c.dest, band), plane, maskRect);
        }
        span = Span(span, band);
      }
      if (!span.IsEmpty()) {
        // The span covers only neighbouring bands composed in this step, so no unset part of the
        // work bitmap reaches the stage.
        c.stage.CopyRect(At(c.dest, span), bm_.work, span);
        if (PresentStageWait(false, At(c.dest, span), deadline)) break;
      }
    }
  }
  PresentFinal(c);
  return true;
}

// Returns false before anything is drawn when the pattern can't be used; after that it runs to the
// final picture and returns true.
bool Stage::PatternDissolveTransition(const TransitionCall& c, int direction, uint32_t index) {
  if (!patterns_ || index >= patterns_->count()) return false;
  const DissolvePattern p = patterns_->pattern(index);
  const DissolvePatternHeader& hd = p.header;
  // Zero stages, rows or bytes would lead to divisions by zero or empty bands below.
  if (p.bytes.empty() || hd.stages == 0 || hd.tileRows == 0 || hd.bytesPerRow == 0) return false;
  const int w = c.dest.Width(), h = c.dest.Height();
  if (direction >= 0 && direction <= 3 && w > 0 && h > 0) {
    const int stages = hd.stages, rowsPerTile = hd.tileRows, rowBytes = hd.bytesPerRow;
    // Holding n to the number of stages keeps the stride at 1 or more.
    const int n = std::min(std::clamp(c.timing.stepValue, 2, 32), stages);
    const int stride = stages / n;
    // The steps a band needs to reach the last stage: 10 stages with n = 4 give a stride of 2 and
    // g = 5, so a band shows stages 0, 2, 4, 6, 8 and then 9.
    const int g = CeilDiv(stages, stride);
    const bool eightBit = hd.maskKind == 1;
    const bool expandable = rowBytes == 1 || rowBytes == 2 || rowBytes == 4;
    const int tileWidth = eightBit ? rowBytes : 8 * rowBytes;
    // One stage's selectors at a time (a set bit keeps the old picture);
    // rows of other widths keep the old picture throughout.
    std::vector<uint8_t> selectors(static_cast<size_t>(tileWidth) * rowsPerTile, 0);
    // The stage now held in selectors, -1 for none; it saves expanding the same stage twice in a
    // row.
    int expanded = -1;
    const auto bands = SweepBands(direction, direction <= 1 ? h : w, rowsPerTile);
    const int count = static_cast<int>(bands.size());
    const int steps = g + count;
    for (int i = 0; i < steps; ++i) {
      const uint32_t deadline = StepDeadline(c);
      TRect span;
      for (int j = std::max(0, i - g); j <= i && j < count; ++j) {
        // Later bands lag one stride behind the band before them, and the limit makes the last
        // stage the final one whatever the stride.
        const int u = std::min(stride * (i - j), stages - 1);
        const TRect band = Strip(direction, bands[j].first, bands[j].second, w, h);
        if (eightBit) {
          // The stages follow the header back to back, each rowsPerTile times rowBytes long.
          const auto tile = p.bytes.subspan(kDissolveHeaderSize + size_t(u) * rowsPerTile * rowBytes,
                                            size_t(rowsPerTile) * rowBytes);
          BlendByTiledPattern(bm_.work, band, c.newPicture, At(c.dest, band), c.oldPicture, At(c.dest, band), tile,
                              Extent{rowBytes, rowsPerTile});
        } else {
          if (expandable && expanded != u) {
            // Bits are read from the top down, one selector per pixel: 0xF0 becomes four 0s and
            // then four 4s.
            uint8_t* out = selectors.data();
            for (int r = 0; r < rowsPerTile; ++r)
              for (uint8_t byte : p.stageRow(static_cast<uint32_t>(u), static_cast<uint32_t>(r)))
                for (int bit = 7; bit >= 0; --bit) *out++ = (byte >> bit) & 1 ? 0 : 4;
            expanded = u;
          }
          // Both pictures go into the selection, so the band needs no earlier content in the work
          // bitmap.
          SelectByTiledPattern(bm_.work, band, c.newPicture, At(c.dest, band), c.oldPicture, At(c.dest, band),
                               selectors, Extent{tileWidth, rowsPerTile});
        }
        span = Span(span, band);
      }
      if (!span.IsEmpty()) {
        c.stage.CopyRect(At(c.dest, span), bm_.work, span);
        if (PresentStageWait(false, At(c.dest, span), deadline)) break;
      }
    }
  }
  PresentFinal(c);
  return true;
}

}  // namespace zuk
