// The slides of family 24: pushes, slides and squeezes, the character-layer
// slide, the split and four-way split, and the comb pushes and slides.
#include <algorithm>
#include <cmath>
#include <optional>

#include "raster/composite.h"
#include "raster/mask_copy.h"
#include "stage/stage.h"

namespace zuk {
namespace {

// Transitions build frames from the corner of the work bitmap; this moves such a rectangle to the
// transition's area in the old and new pictures.
TRect At(const TRect& area, const TRect& r) {
  return TRect{area.Left + r.Left, area.Top + r.Top, area.Left + r.Right, area.Top + r.Bottom};
}

// Rounds up for a of 0 or more and b above 0: 100 by 30 gives 4, and 0 gives 0.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// Positions [a, b) along the motion of direction 0 (rows from the top),
// placed for `direction`: 1 mirrors them across the middle row, 2 takes
// columns, 3 mirrors the columns.
TRect Along(int direction, int a, int b, int w, int h) {
  // The mirrored cases swap a and b so that the rectangle keeps its top above its bottom: for h =
  // 80, positions 0 to 10 become rows 70 to 80 in direction 1. Unknown directions land in the last
  // case, so callers rule them out first.
  switch (direction) {
    case 0: return TRect{0, a, w, b};
    case 1: return TRect{0, h - b, w, h - a};
    case 2: return TRect{a, 0, b, h};
    default: return TRect{w - b, 0, w - a, h};
  }
}

}  // namespace

// Picks the slide by effect number. A number without a case, such as 3, goes straight to the final
// picture.
bool Stage::SlideTransition(const TransitionCall& c, uint32_t effect, int direction, bool changedOnly,
                            bool pairFlag) {
  // The optional owns the mask until the transition returns, and equal points into it; a null
  // equal means no such mask is in force.
  std::optional<TBitmap> mask;
  // Comb effects with pairFlag blend through the layer mask and do not read this one, so it is not
  // built for them.
  if (changedOnly && !(effect >= 9 && pairFlag))
    mask = BuildEqualPixelMask(c.oldPicture, c.dest, c.newPicture, c.dest);
  const TBitmap* equal = mask ? &*mask : nullptr;
  switch (effect) {
    case 0: case 1: case 2: case 4: case 5: case 6: return PlainSlide(c, effect, direction, equal);
    case 7: return SplitTransition(c, direction, equal);
    case 8: return FourWaySplitTransition(c, direction, equal);
    case 9: case 10: case 11: case 12: case 13: case 14:
      return CombSlideTransition(c, effect, direction, equal, pairFlag);
    default: PresentFinal(c); return true;
  }
}

// The border between the pictures sits at position o and moves to 0, with the new picture on the
// far side. Each effect decides whether a picture moves, stands still or is squeezed into its
// part.
bool Stage::PlainSlide(const TransitionCall& c, uint32_t effect, int direction, const TBitmap* equal) {
  const int w = c.dest.Width(), h = c.dest.Height();
  const TRect local{0, 0, w, h};
  const int d = direction == 2 || direction == 3 ? w : h;
  // The distance is at least one pixel, also on an area of one pixel.
  const int s = std::max(std::min(std::clamp(c.timing.stepValue, 1, 128), d / 2), 1);
  // Rounding up lets the last step land on 0: for d = 100 and s = 30 the offsets are 90, 60, 30
  // and 0, so the short step of 10 comes first. The lower limit of 1 still gives an empty area one
  // frame.
  const int n = std::max(CeilDiv(d, s), 1);
  const bool known = direction >= 0 && direction <= 3;
  // Without a direction the steps keep showing the old picture.
  if (effect == 1 || !known) bm_.work.CopyRect(local, c.oldPicture, c.dest);
  auto copy = [&](const TBitmap& picture, int sa, int sb, int da, int db) {
    // At the last step o is 0 and the old picture has no room left.
    if (db <= da) return;
    bm_.work.CopyRect(Along(direction, da, db, w, h), picture, At(c.dest, Along(direction, sa, sb, w, h)));
  };
  for (int k = n - 1; k >= 0; --k) {
    const uint32_t deadline = StepDeadline(c, 8);
    const int o = s * k;
    if (known) {
      switch (effect) {
        // Source and target ranges of equal length move a picture. A full source range 0 to d in a
        // shorter target, as in effects 4 to 6, squeezes it.
        case 0: copy(c.oldPicture, d - o, d, 0, o); copy(c.newPicture, 0, d - o, o, d); break;
        case 1: copy(c.newPicture, 0, d - o, o, d); break;
        case 2: copy(c.oldPicture, d - o, d, 0, o); copy(c.newPicture, o, d, o, d); break;
        case 4: copy(c.oldPicture, 0, d, 0, o); copy(c.newPicture, 0, d, o, d); break;
        case 5: copy(c.oldPicture, 0, d, 0, o); copy(c.newPicture, 0, d - o, o, d); break;
        default: copy(c.oldPicture, d - o, d, 0, o); copy(c.newPicture, 0, d, o, d); break;
      }
    }
    CopyWorkToStage(c, equal);
    if (PresentStageWait(k == 0, c.dest, deadline)) break;
  }
  PresentFinal(c);
  return true;
}

// Slides one character layer over the old picture, in from the edge that direction names: 0
// bottom, 1 top, 2 right, 3 left. It leaves the layer drawn in place on the stage, without
// presenting that last drawing.
bool Stage::LayerSlideInTransition(const TransitionCall& c, int layer, int direction) {
  TBitmap& picture = layer == 0 ? bm_.layerA : bm_.layerB;
  TBitmap& mask = layer == 0 ? bm_.layerAMask : bm_.layerBMask;
  const TRect dest = layer == 0 ? rects_.layerADest : rects_.layerBDest;
  const TRect source = layer == 0 ? rects_.layerASource : rects_.layerBSource;
  TRect r = dest, src = source;
  switch (direction) {
    case 0:
      // The path is stretched to the area's edge so that the layer enters there and not at its own
      // border. Both rectangles grow by the same amount, 100 for a bottom at 500 in an area ending
      // at 600, which keeps the scale at 1 but may take src beyond the layer's source.
      if (r.Bottom < c.dest.Bottom) {
        src.Bottom += c.dest.Bottom - r.Bottom;
        r.Bottom = c.dest.Bottom;
      }
      break;
    case 1:
      if (r.Top > c.dest.Top) {
        src.Top -= r.Top - c.dest.Top;
        r.Top = c.dest.Top;
      }
      break;
    case 2:
      if (r.Right < c.dest.Right) {
        src.Right += c.dest.Right - r.Right;
        r.Right = c.dest.Right;
      }
      break;
    case 3:
      if (r.Left > c.dest.Left) {
        src.Left -= r.Left - c.dest.Left;
        r.Left = c.dest.Left;
      }
      break;
    default: break;
  }
  const int w = r.Width(), h = r.Height();
  if (w > 0 && h > 0) {
    const int travel = direction == 2 || direction == 3 ? w : h;
    const int s = std::max(std::min(std::clamp(c.timing.stepValue, 1, 128), travel / 2), 1);
    const int n = CeilDiv(travel, s);
    const int sx = src.Left, sy = src.Top;
    // The stretched rectangle may leave the area, so the part inside is what gets presented. If
    // there is none, the steps run through without a wait.
    TRect shown;
    IntersectRects(&shown, r, c.dest);
    for (int k = n - 1; k >= 0; --k) {
      const uint32_t deadline = StepDeadline(c, 20);
      const int t = s * k;
      // The old picture is laid afresh at each step; without it the layer's earlier positions
      // would leave a trail.
      bm_.work.CopyRect(TRect{0, 0, w, h}, c.oldPicture, r);
      TRect to, from;
      switch (direction) {
        case 0: to = TRect{0, t, w, h}; from = TRect{sx, sy, sx + w, sy + h - t}; break;
        case 1: to = TRect{0, 0, w, h - t}; from = TRect{sx, sy + t, sx + w, sy + h}; break;
        case 2: to = TRect{t, 0, w, h}; from = TRect{sx, sy, sx + w - t, sy + h}; break;
        case 3: to = TRect{0, 0, w - t, h}; from = TRect{sx + t, sy, sx + w, sy + h}; break;
        default: break;
      }
      if (!to.IsEmpty()) BlendByGreyMask(bm_.work, to, picture, from, mask, from);
      c.stage.CopyRect(r, bm_.work, TRect{0, 0, w, h});
      if (!shown.IsEmpty() && PresentStageWait(false, shown, deadline)) break;
    }
    // Takes the last frame off again. Blending the layer over a frame that already holds it would
    // apply soft mask edges twice.
    c.stage.CopyRect(r, c.oldPicture, r);
  }
  // The layer in place; its mask lies over its source as in every other
  // drawing of the layer.
  BlendByGreyMask(c.stage, dest, picture, source, mask, source);
  return true;
}

// Directions 0 and 2 part the old picture from the middle and uncover the new one; 1 and 3 bring
// the halves of the new picture in from the outer edges over the old one.
bool Stage::SplitTransition(const TransitionCall& c, int direction, const TBitmap* equal) {
  const int w = c.dest.Width(), h = c.dest.Height();
  const TRect local{0, 0, w, h};
  const bool columns = direction == 2 || direction == 3;
  const int d = columns ? w : h;
  // On an odd length the second half is one longer, and the steps are counted on it. As cc stays
  // below h2 it cannot exceed h1, so no source range starts before 0: for d = 101 and u = 10, cc
  // runs from 50 to 0.
  const int h1 = d / 2, h2 = d - h1;
  const int u = std::max(std::min(std::clamp(c.timing.stepValue, 1, 128), h2 / 2), 1);
  const int n = std::max(CeilDiv(h2, u), 1);
  const bool known = direction >= 0 && direction <= 3;
  const bool closing = direction == 1 || direction == 3;
  // The closing halves only grow, so one copy of the old picture serves all steps. The opening
  // steps fill the whole frame themselves.
  if (closing || !known) bm_.work.CopyRect(local, c.oldPicture, c.dest);
  // Rows (columns) [a, b) of the area as a rectangle.
  auto band = [&](int a, int b) { return columns ? TRect{a, 0, b, h} : TRect{0, a, w, b}; };
  auto copy = [&](const TBitmap& picture, int sa, int sb, int da, int db) {
    if (db <= da) return;
    bm_.work.CopyRect(band(da, db), picture, At(c.dest, band(sa, sb)));
  };
  for (int k = n - 1; k >= 0; --k) {
    const uint32_t deadline = StepDeadline(c, 8);
    const int cc = u * k;
    if (known && !closing) {
      // The frame is laid out as old, new, new, old: the old halves end at cc and start again at d
      // - cc, and the new picture stands still between them.
      copy(c.oldPicture, h1 - cc, h1, 0, cc);
      copy(c.newPicture, cc, h1, cc, h1);
      copy(c.oldPicture, h1, h1 + cc, d - cc, d);
      copy(c.newPicture, h1, h1 + h2 - cc, h1, h1 + h2 - cc);
    } else if (known) {
      copy(c.newPicture, cc, h1, 0, h1 - cc);
      copy(c.newPicture, h1, h1 + h2 - cc, h1 + cc, d);
    }
    CopyWorkToStage(c, equal);
    if (PresentStageWait(k == 0, c.dest, deadline)) break;
  }
  PresentFinal(c);
  return true;
}

// Like the split, but in quarters that move along both axes at once, out to the corners or in from
// them.
bool Stage::FourWaySplitTransition(const TransitionCall& c, int direction, const TBitmap* equal) {
  const int w = c.dest.Width(), h = c.dest.Height();
  const TRect local{0, 0, w, h};
  const int step = std::clamp(c.timing.stepValue, 1, 128);
  const int wl = w / 2, wr = w - wl, ht = h / 2, hb = h - ht;
  const int sx = std::max(std::min(step, wr / 2), 1), sy = std::max(std::min(step, hb / 2), 1);
  // The axis with the smaller step, or at equal steps the shorter one, sets the number of steps;
  // the other gets a fractional step so that both arrive together.
  const bool horizontal = sx < sy || (sx == sy && wr < hb);
  int n, hStep, vStep;  // steps in 1/256 pixel
  if (horizontal) {
    n = std::max(CeilDiv(wr, sx), 1);
    vStep = static_cast<int>(std::trunc(hb * 256.0 / n));
    hStep = sx * 256;
  } else {
    n = std::max(CeilDiv(hb, sy), 1);
    // For an area of 800 x 600 and a step of 10, n is 30, vStep 2560 and hStep trunc(400 * 256 /
    // 30) = 3413. The first frame then has cc = 386 and v = 290.
    hStep = static_cast<int>(std::trunc(wr * 256.0 / n));
    vStep = sy * 256;
  }
  const bool known = direction >= 0 && direction <= 3;
  const bool closing = direction == 1 || direction == 3;
  if (closing || !known) bm_.work.CopyRect(local, c.oldPicture, c.dest);
  auto copy = [&](const TBitmap& picture, const TRect& from, const TRect& to) {
    if (to.IsEmpty()) return;
    bm_.work.CopyRect(to, picture, At(c.dest, from));
  };
  for (int k = n - 1; k >= 0; --k) {
    const uint32_t deadline = StepDeadline(c, 8);
    // The product is taken in 64 bits before the shift. Rounding down keeps cc and v within a
    // quarter, and k = 0 gives exactly 0.
    const int cc = static_cast<int>((int64_t{k} * hStep) >> 8), v = static_cast<int>((int64_t{k} * vStep) >> 8);
    if (known && !closing) {
      // The old quarters leave a widening cross open, so the new picture is laid under them at
      // each step.
      bm_.work.CopyRect(local, c.newPicture, c.dest);
      copy(c.oldPicture, TRect{wl - cc, ht - v, wl, ht}, TRect{0, 0, cc, v});
      copy(c.oldPicture, TRect{wl - cc, ht, wl, ht + v}, TRect{0, h - v, cc, h});
      copy(c.oldPicture, TRect{wl, ht - v, wl + cc, ht}, TRect{w - cc, 0, w, v});
      copy(c.oldPicture, TRect{wl, ht, wl + cc, ht + v}, TRect{w - cc, h - v, w, h});
    } else if (known) {
      copy(c.newPicture, TRect{cc, v, wl, ht}, TRect{0, 0, wl - cc, ht - v});
      copy(c.newPicture, TRect{wl, v, wl + wr - cc, ht}, TRect{wl + cc, 0, w, ht - v});
      copy(c.newPicture, TRect{cc, ht, wl, ht + hb - v}, TRect{0, ht + v, wl - cc, h});
      copy(c.newPicture, TRect{wl, ht, wl + wr - cc, ht + hb - v}, TRect{wl + cc, ht + v, w, h});
    }
    CopyWorkToStage(c, equal);
    if (PresentStageWait(k == 0, c.dest, deadline)) break;
  }
  PresentFinal(c);
  return true;
}

// Cuts the area into strips whose neighbours move in opposite ways. With pairFlag the frame
// reaches the stage through the character layers' mask, and equal is not used.
bool Stage::CombSlideTransition(const TransitionCall& c, uint32_t effect, int direction, const TBitmap* equal,
                                bool pairFlag) {
  const int w = c.dest.Width(), h = c.dest.Height();
  const TRect local{0, 0, w, h};
  // Leaving early here keeps the strip arithmetic and part free of unknown directions and empty
  // areas.
  if (direction < 0 || direction > 3 || w <= 0 || h <= 0) {
    PresentFinal(c);
    return true;
  }
  TBitmap& cover = pairCover_;
  // The mask is as large as the area's right and bottom edges, not its width and height, because
  // the blend reads it at stage coordinates.
  if (pairFlag) {
    // Kept from one transition to the next (its pages are touched once);
    // the mask is drawn afresh over all of it.
    if (cover.Width() != c.dest.Right || cover.Height() != c.dest.Bottom || cover.PixelFormat() != TPixelFormat::pf8bit)
      cover = TBitmap(c.dest.Right, c.dest.Bottom, TPixelFormat::pf8bit);
    BuildOverlayMask(cover);
  }
  const bool vertical = direction <= 1;  // strips are columns moving along y
  const int across = vertical ? w : h, along = vertical ? h : w;
  const int step = std::max(c.timing.stepValue, 1);
  const int a = std::min(step, 16);
  // A strip is four steps wide, at most half the area, while the motion is capped at 16 pixels: a
  // step of 20 gives strips of 80 that move 16.
  const int sw = std::max(std::min(4 * step, across / 2), 1);
  const int m = CeilDiv(across, sw), n = CeilDiv(along, a);
  const int kind = effect <= 10 ? 0 : effect <= 12 ? 1 : 2;  // push, slide in, slide out
  // Strip j's positions [p, q) along the motion as a rectangle.
  auto part = [&](int j, int p, int q) {
    return vertical ? TRect{j * sw, p, (j + 1) * sw, q} : TRect{p, j * sw, q, (j + 1) * sw};
  };
  for (int i = 0; i < n; ++i) {
    const uint32_t deadline = StepDeadline(c);
    // Sliding in covers just a part of each strip and needs the old picture beneath. Sliding out
    // covers every strip in full with its two copies.
    if (kind != 2) bm_.work.CopyRect(local, c.oldPicture, c.dest);
    // r grows as q shrinks, and their sum stays a * n. For a length of 96 and a = 16 they start at
    // 16 and 80 and end at 96 and 0.
    const int r = a * (i + 1), q = a * (n - 1 - i);
    for (int j = 0; j < m; ++j) {
      // The low bit of direction swaps the two groups: odd strips are first in directions 0 and 2,
      // even ones in 1 and 3.
      const bool first = (j & 1) != (direction & 1);
      auto copy = [&](const TBitmap& picture, int sp, int sq, int dp, int dq) {
        // The source test matters at the last step, where r has reached or passed the length and
        // nothing of the old picture is left.
        if (dq <= dp || sq <= sp) return;
        bm_.work.CopyRect(part(j, dp, dq), picture, At(c.dest, part(j, sp, sq)));
      };
      switch (kind) {
        case 0:
          if (first) {
            copy(c.oldPicture, r, along, 0, q);
            copy(c.newPicture, 0, r, q, along);
          } else {
            copy(c.oldPicture, 0, q, r, along);
            copy(c.newPicture, q, along, 0, r);
          }
          break;
        case 1:
          // A first strip enters at position 0 with the far end of the new picture leading; its
          // neighbour enters at the other end.
          if (first) copy(c.newPicture, q, along, 0, r);
          else copy(c.newPicture, 0, r, q, along);
          break;
        default:
          if (first) {
            copy(c.oldPicture, r, along, 0, q);
            copy(c.newPicture, q, along, q, along);
          } else {
            copy(c.oldPicture, 0, q, r, along);
            copy(c.newPicture, 0, r, 0, r);
          }
          break;
      }
    }
    if (pairFlag) BlendByGreyMask(c.stage, c.dest, bm_.work, local, cover, c.dest);
    else CopyWorkToStage(c, equal);
    if (PresentStageWait(false, c.dest, deadline)) break;
  }
  // A skip and a full run both end here.
  PresentFinal(c);
  return true;
}

}  // namespace zuk
