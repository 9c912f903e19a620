// The cosine ripples of the stage: the ripple wave and the ripple dissolve
// transitions, and the ripple animation of the three picture layers.
#include <algorithm>
#include <cstring>

#include "raster/composite.h"
#include "raster/filters.h"
#include "raster/surface.h"
#include "raster/surface_ops.h"
#include "raster/bitmap_surface.h"
#include "raster/transition_blends.h"
#include "stage/stage.h"

namespace zuk {
namespace {

// The ten ripple values of a transition frame: the same wave across rows and
// columns for both shifts.
RippleTerms WaveTerms(const Stage::RippleParams& w) {
  return RippleTerms{w.amplitude, w.amplitude, w.frequency1, w.frequency2, w.phase,
                     w.amplitude, w.amplitude, w.frequency1, w.frequency2, w.phase};
}

// The value of one animation record field at time t of `end` ms, in the
// record's tenths turned into units; without a time span the end value.
double Between(int32_t start, int32_t end, int64_t t, int64_t span) {
  if (span <= 0) return end * 0.1;
  return (start + static_cast<double>(end - start) * static_cast<double>(t) / static_cast<double>(span)) * 0.1;
}

RippleTerms AnimationTerms(const LayerMotion& s, const LayerMotion& e, int64_t t, int64_t span) {
  auto v = [&](size_t i) { return Between(s.values[i], e.values[i], t, span); };
  const double phase = Between(s.phase, e.phase, t, span);
  return RippleTerms{v(0), v(1), v(2), v(3), phase, v(4), v(5), v(6), v(7), phase};
}

}  // namespace

// --- Ripple transitions ---------------------------------------------------------

void Stage::DrawComposeMask(TBitmap& mask, const TBitmap& compose) {
  const TRect d = displayRect();
  mask.FillRect(d, RGBColor(0, 0, 0));
  const int left = (d.Width() - compose.Width()) / 2, top = (d.Height() - compose.Height()) / 2;
  if (compose.PixelFormat() != TPixelFormat::pf32bit || mask.PixelFormat() != TPixelFormat::pf8bit) return;
  const int y0 = std::max({0, top, d.Top}), y1 = std::min({mask.Height(), top + compose.Height(), d.Bottom});
  const int x0 = std::max({0, left, d.Left}), x1 = std::min({mask.Width(), left + compose.Width(), d.Right});
  for (int y = y0; y < y1; ++y) {
    const uint8_t* from = compose.ScanLine(y - top);
    uint8_t* to = mask.ScanLine(y);
    for (int x = x0; x < x1; ++x) to[x] = from[(x - left) * 4];
  }
}

bool Stage::BuildTransitionMask(bool layersOnly, bool* inForce) {
  *inForce = false;
  const TBitmap* compose = overlays_->ComposePicture();
  if (!compose && !layersOnly) return true;
  if (!frameWorkMask_) return false;
  TBitmap& mask = *frameWorkMask_;
  if (compose) {
    // The compose picture, centred on black, limits the ripple to its area;
    // it is read as grey from its blue bytes.
    DrawComposeMask(mask, *compose);
  } else {
    BuildOverlayMask(mask);
  }
  *inForce = true;
  return true;
}

void Stage::DrawRippleFrame(const TransitionCall& c, const TBitmap& picture, const RippleParams& wave, bool masked) {
  TBitmap& work = bm_.work;
  // The first frame from a picture not read for a while would gather it
  // from memory at memory's latency: one in-order read brings it close.
  if (rippleSource_ != &picture) {
    rippleSource_ = &picture;
    touched_ += TouchRows(picture, c.dest);
  }
  auto holds = [&](const TBitmap& b) {
    return c.dest.Left >= 0 && c.dest.Top >= 0 && b.Width() >= c.dest.Right && b.Height() >= c.dest.Bottom;
  };
  if (!masked && !c.dest.IsEmpty() && holds(picture) && holds(work) && holds(c.stage)) {
    // The ripple fills the whole area when every picture holds it, so it
    // goes straight onto the stage: the same pixels as through the work
    // bitmap, without the copy.
    BitmapSurface to(c.stage), from(picture);
    RippleImage(to.get(), c.dest, from.get(), c.dest, WaveTerms(wave));
    return;
  }
  if (masked && !c.dest.IsEmpty() && holds(picture) && holds(work) && holds(c.stage)) {
    // The rippled rows go over the still background one by one, without
    // the work bitmap in between.
    DrawBackground(c.stage, c.dest, bm_.background);
    BitmapSurface to(c.stage), from(picture);
    if (RippleImageOver(to.get(), c.dest, from.get(), c.dest, WaveTerms(wave))) return;
  }
  {
    BitmapSurface to(work), from(picture);
    RippleImage(to.get(), c.dest, from.get(), c.dest, WaveTerms(wave));
  }
  if (!masked) {
    c.stage.CopyRect(c.dest, work, c.dest);
    return;
  }
  // The still background, and the rippled picture over it by the mask in
  // its alpha bytes.
  DrawBackground(c.stage, c.dest, bm_.background);
  BlendBySourceAlpha(c.stage, c.dest, work, c.dest);
  BitmapSurface scratch(work);
  SurfaceFillBytes(scratch.get(), 0, c.dest);
}

bool Stage::RippleFinal(const TransitionCall& c, uint32_t deadline) {
  c.stage.CopyRect(c.dest, c.newPicture, c.dest);
  PresentStageWait(true, c.dest, deadline);
  return true;
}

bool Stage::PrepareRipplePictures(const TransitionCall& c, bool layersOnly, RipplePictures& p) {
  rippleSource_ = nullptr;
  SetRippleDirection(switches_.rippleDirection);
  if (!BuildTransitionMask(layersOnly, &p.masked)) return false;
  p.from = &c.oldPicture;
  p.to = &c.newPicture;
  if (p.masked) {
    CopyWithGreyAlpha(maskedOld_, c.oldPicture, *frameWorkMask_, c.dest);
    p.from = &maskedOld_;
  }
  return true;
}

void Stage::MaskNewRipplePicture(const TransitionCall& c, RipplePictures& p, TBitmap& target) {
  if (!p.masked) return;
  // A compose picture limited the old picture; the new one is limited by
  // the character layers.
  if (overlays_->ComposePicture()) BuildOverlayMask(*frameWorkMask_);
  CopyWithGreyAlpha(target, c.newPicture, *frameWorkMask_, c.dest);
  p.to = &target;
}

// Every frame of a ripple transition gathers from one picture, each phase's
// picture copied into it in turn: the first few frames gathered from a
// picture the frames before did not gather from took up to twice their
// time, even with the picture just written.
bool Stage::RippleWaveTransition(const TransitionCall& c, bool layersOnly) {
  RipplePictures p;
  if (!PrepareRipplePictures(c, layersOnly, p)) return false;
  if (!p.masked) {
    maskedOld_ = c.oldPicture;
    p.from = &maskedOld_;
  }
  // The timing table never gives 0 steps; a caller's 0 runs as one.
  const int s = std::max(c.timing.stepValue, 1);
  const int frames = 40 * s;
  auto frame = [&](const TBitmap& picture, int g, uint32_t deadline) {
    const double ds = s;
    DrawRippleFrame(c, picture, RippleParams{g / ds, g / (3 * ds), g / (4 * ds), g / (40 * ds)}, p.masked);
    return PresentStageWait(false, c.dest, deadline);
  };
  for (int g = 0; g < frames; ++g) {
    const uint32_t deadline = StepDeadline(c, 0);
    if (frame(*p.from, g, deadline)) return RippleFinal(c, deadline);
  }
  if (p.masked) {
    MaskNewRipplePicture(c, p, maskedOld_);
  } else {
    maskedOld_ = c.newPicture;
    p.to = &maskedOld_;
  }
  for (int g = frames; g >= 0; --g) {
    const uint32_t deadline = StepDeadline(c, 0);
    if (frame(*p.to, g, deadline)) return RippleFinal(c, deadline);
  }
  return RippleFinal(c, StepDeadline(c, 0));
}

bool Stage::RippleDissolveTransition(const TransitionCall& c, bool layersOnly) {
  if (!rippleBlend_) return false;
  RipplePictures p;
  if (!PrepareRipplePictures(c, layersOnly, p)) return false;
  TBitmap& blend = *rippleBlend_;
  if (blend.PixelFormat() != TPixelFormat::pf32bit) blend = TBitmap(1, 1, TPixelFormat::pf32bit);
  if (blend.Width() < c.dest.Right || blend.Height() < c.dest.Bottom)
    blend.SetSize(std::max(blend.Width(), c.dest.Right), std::max(blend.Height(), c.dest.Bottom));
  const int64_t s = std::max(c.timing.stepValue, 1);
  // Each phase runs on the clock; a step time of 0 would never move it
  // on a clock that moves only while waited on, so a step lasts 1 ms at
  // least.
  RippleParams w{};
  uint32_t deadline = 0;
  // Runs frames until the phase's time, looked ahead to each frame's
  // deadline, reaches its length; true on skip input.
  auto phase = [&](int64_t length, auto&& draw) {
    const uint32_t begin = services_.Now();
    for (;;) {
      deadline = StepDeadline(c, 1);
      const int64_t t = std::min<int64_t>(static_cast<uint32_t>(deadline - begin), length);
      const double f = static_cast<double>(t) / static_cast<double>(length);
      draw(t, f);
      if (PresentStageWait(false, c.dest, deadline)) return true;
      if (t >= length) return false;
    }
  };
  const int64_t t1 = s * 750, t2 = s * 1500, t3 = s * 750;
  // The frames of all three phases gather from the blend picture (see
  // RippleWaveTransition).
  blend.CopyRect(c.dest, *p.from, c.dest);
  if (phase(t1, [&](int64_t, double f) {
        w = RippleParams{4 * f, 5 * f, 5 * f, 2 * f};
        DrawRippleFrame(c, blend, w, p.masked);
      }))
    return RippleFinal(c, deadline);
  MaskNewRipplePicture(c, p, maskedNew_);
  const RippleParams held = w;
  if (phase(t2, [&](int64_t t, double f) {
        const auto alpha = static_cast<uint8_t>(std::min<int64_t>(t * 255 / t2, 255));
        BlendImagesRgba(blend, c.dest, *p.from, c.dest, *p.to, c.dest, UniformWeightWord(alpha));
        w = RippleParams{held.amplitude, held.frequency1, held.frequency2, held.phase + 6 * f};
        DrawRippleFrame(c, blend, w, p.masked);
      }))
    return RippleFinal(c, deadline);
  const RippleParams calm = w;
  blend.CopyRect(c.dest, *p.to, c.dest);
  if (phase(t3, [&](int64_t, double f) {
        w = RippleParams{calm.amplitude * (1 - f), calm.frequency1, calm.frequency2, calm.phase + 2 * f};
        DrawRippleFrame(c, blend, w, p.masked);
      }))
    return RippleFinal(c, deadline);
  return RippleFinal(c, StepDeadline(c, 1));
}

// --- Layer animation ----------------------------------------------------------------

void Stage::DrawLayerAnimationFrame(LayerAnimationRun& run, int64_t t) {
  TBitmap& base = bm_.baseStage;
  TBitmap& work = bm_.work;
  const int64_t span = run.span;
  auto due = [&](int layer) {
    const size_t i = static_cast<size_t>(layer);
    if (t >= span) run.done[i] = true;
    return AnimationTerms(run.slots[i], run.slots[i + 3], std::min(t, span), span);
  };
  // Layer 0: the margins and the background, rippled or plain.
  const TRect& bs = rects_.backgroundSource;
  const TBitmap* backgroundShown = &bm_.background;
  if (run.flags[0] && !run.done[0]) {
    {
      BitmapSurface to(work), from(bm_.background);
      RippleImage(to.get(), bs, from.get(), bs, due(0));
    }
    if (run.done[0]) bm_.background.CopyRect(bs, work, bs);
    else backgroundShown = &work;
  }
  DrawBackground(base, base.BoundsRect(), *backgroundShown);
  overlays_->DrawStreamLine(base);
  // The character layers in their drawing order; a rippled one carries its
  // mask in its alpha bytes.
  auto layer = [&](int n) {
    const size_t i = static_cast<size_t>(n);
    TBitmap& picture = n == 1 ? bm_.layerA : bm_.layerB;
    TBitmap& mask = n == 1 ? bm_.layerAMask : bm_.layerBMask;
    const TRect& source = n == 1 ? rects_.layerASource : rects_.layerBSource;
    const TRect& dest = n == 1 ? rects_.layerADest : rects_.layerBDest;
    if (!run.flags[i] || run.done[i]) {
      if (n == 1) DrawLayerA(base);
      else DrawLayerBDefault(base);
      return;
    }
    {
      BitmapSurface to(work), from(picture);
      RippleImage(to.get(), source, from.get(), source, due(n));
    }
    if (run.done[i]) {
      picture.CopyRect(source, work, source);
      CopyAlphaToGrey(work, source, mask, source);
    }
    BlendBySourceAlpha(base, dest, work, source);
  };
  if (params_.layerBFirst) {
    layer(2);
    layer(1);
  } else {
    layer(1);
    layer(2);
  }
}

int32_t Stage::AnimateLayers(const LayerAnimationSlots& slots, const std::array<bool, 3>& flags, int32_t duration) {
  SetRippleDirection(0);
  LayerAnimationRun run{slots, flags, {}, int64_t{std::max(duration, 0)} * 10};
  // The masks go into the character layers' alpha bytes, so that the
  // ripple moves them with the picture.
  if (flags[1]) CopyGreyToAlpha(bm_.layerA, rects_.layerASource, bm_.layerAMask, rects_.layerASource);
  if (flags[2]) CopyGreyToAlpha(bm_.layerB, rects_.layerBSource, bm_.layerBMask, rects_.layerBSource);
  const TRect shown = displayRect();
  // The time since the start in 64 bits: a long animation outlasts the
  // clock's 32-bit turn.
  int64_t elapsed = 0;
  uint32_t last = services_.Now();
  while (elapsed < run.span) {
    const uint32_t now = services_.Now();
    elapsed += static_cast<uint32_t>(now - last);
    last = now;
    if (elapsed >= run.span) break;
    DrawLayerAnimationFrame(run, elapsed + 50);
    if (PresentStageWait(false, shown, now + 50)) break;
  }
  // Layers the loop did not take to their end (a skip, no time at all)
  // get their end values now.
  if ((flags[0] && !run.done[0]) || (flags[1] && !run.done[1]) || (flags[2] && !run.done[2]))
    DrawLayerAnimationFrame(run, run.span);
  // The frames drew the live layers (the message window among them) into
  // the stage picture; the composed stage replaces them, and the last
  // present draws them on a copy so that the stage picture stays clean.
  UpdateScreen(0, 0, 0, TColor{}, false);
  PresentStageWait(true, shown, 0);
  return 1;
}

}  // namespace zuk
