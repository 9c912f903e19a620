/*
 * Composes the background and layers into a stage picture, moves the screen from the old picture
 * to the new one, and presents frames with windows and animations on top. UpdateScreen drives
 * this: the new picture is built in stageBitmap, the old one is saved from baseStage into
 * oldScreen, Dispatch chooses a transition routine by number, and stageBitmap finally becomes the
 * baseStage from which the next update starts. The routines are reached through a replaceable
 * interface whose default forwards to the stage's own methods. The work bitmap is scratch shared
 * by merging, composing and presenting, so its content must be used before another call draws into
 * it.
 */
#include "stage/stage.h"

#include <algorithm>
#include <new>

#include "platform/clock.h"
#include "platform/input.h"
#include "raster/composite.h"
#include "raster/transition_blends.h"

namespace zuk {
namespace {

// Adding 3 and clearing the two low bits takes 801 to 804 and leaves 800 as it is.
int RoundUp4(int v) { return (v + 3) & ~3; }

// Keeps a bitmap at least `w` x `h`: layers may be loaded larger than the
// display, and a work buffer smaller than the stage must never be overrun.
void EnsureSize(TBitmap& b, int w, int h) {
  // Each side grows on its own and neither shrinks: an 800 x 100 bitmap asked for 640 x 480
  // becomes 800 x 480.
  if (b.Width() < w || b.Height() < h) b.SetSize(std::max(b.Width(), w), std::max(b.Height(), h));
}

}  // namespace

// Rectangles that only touch do not intersect. The result is computed before it is written, so out
// may be one of the inputs; on a miss it becomes all zero, and a null out just asks the question.
bool IntersectRects(TRect* out, const TRect& a, const TRect& b) {
  const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom)};
  const bool hit = r.Left < r.Right && r.Top < r.Bottom;
  if (out) *out = hit ? r : TRect{};
  return hit;
}

// The stage's own routines.
class Stage::OwnRoutines final : public TransitionRoutines {
 public:
  // The stage owns this object through own_, so the reference held here stays valid as long as the
  // object does.
  explicit OwnRoutines(Stage& s) : s_(s) {}
  bool Crossfade(const TransitionCall& c) override { return s_.CrossfadeTransition(c); }
  bool AlphaFade(const TransitionCall& c) override { return s_.PatternDissolveHard(c); }
  bool AlphaFadeSoft(const TransitionCall& c, int direction, bool changed) override {
    return s_.PatternDissolveSoft(c, changed, direction);
  }
  bool RandomBlock(const TransitionCall& c) override { return s_.RandomBlockTransition(c); }
  bool Mosaic(const TransitionCall& c, bool layersOnly, int direction) override {
    return s_.MosaicTransition(c, layersOnly, direction);
  }
  bool RippleWave(const TransitionCall& c, bool layers) override { return s_.RippleWaveTransition(c, layers); }
  bool RippleDissolve(const TransitionCall& c, bool layers) override { return s_.RippleDissolveTransition(c, layers); }
  bool Morph(const TransitionCall& c, bool layersOnly) override { return s_.MorphTransition(c, layersOnly); }
  bool TiledPattern(const TransitionCall& c, uint32_t pattern) override { return s_.TiledPatternSequence(c, pattern); }
  bool ShapeWipe(const TransitionCall& c, uint32_t shape, int bit) override {
    // Puts back together the number that Dispatch split: effect 19 arrives as shape 9 and bit 1
    // and becomes 19 again.
    return s_.ShapeWipeTransition(c, 2 * shape + static_cast<uint32_t>(bit & 1));
  }
  bool Wipe(const TransitionCall& c, uint32_t effect, int sub, bool changed) override {
    switch (effect) {
      case 0: return s_.BandWipeTransition(c, sub);
      case 1: return s_.GradientWipeTransition(c, sub);
      case 2: return s_.CheckerWipeTransition(c, sub);
      case 3: return s_.CombWipeTransition(c, sub);
      case 4: return s_.InterleaveWipeTransition(c, sub);
      case 5: return s_.GlowBandWipe(c, sub, changed);
      default: return s_.WaveLightBandWipe(c, sub, changed);
    }
  }
  bool PatternDissolve(const TransitionCall& c, int sub, uint32_t pattern) override {
    return s_.PatternDissolveTransition(c, sub, pattern);
  }
  bool Slide(const TransitionCall& c, uint32_t effect, int sub, bool changed, bool pair) override {
    return s_.SlideTransition(c, effect, sub, changed, pair);
  }
  bool LayerSlide(const TransitionCall& c, int layer, int sub) override {
    return s_.LayerSlideInTransition(c, layer, sub);
  }
  bool Tint(const TransitionCall& c, int sub, uint32_t effect) override { return s_.TintScreen(c, sub, effect); }
  bool TileScatter(const TransitionCall& c, uint32_t effect, bool) override {
    return s_.TileScatterTransition(c, effect);
  }

 private:
  Stage& s_;
};

Stage::Stage(StageBitmaps bitmaps, Extent display, StageServices& services, const ScriptSwitches& switches,
             const OParams& params)
    : bm_(bitmaps), display_(display), services_(services), switches_(switches), params_(params) {
  own_ = std::make_unique<OwnRoutines>(*this);
  routines_ = own_.get();
  // Spreads a 4-bit pattern row over four entries, highest bit first, with 0 for a set bit and 4
  // for a clear one: row 5 (0101) becomes 4, 0, 4, 0.
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 4; ++j) patternNibbles_[i][j] = (i >> (3 - j)) & 1 ? 0 : 4;
  for (uint8_t& b : effectRandom_) b = static_cast<uint8_t>(RuntimeRand());
  const int w = display.Width, h = display.Height;
  for (TBitmap* b : {&bm_.baseStage, &bm_.stageBitmap, &bm_.oldScreen, &bm_.work}) EnsureSize(*b, w, h);
  // The stage picture has the frame scratch's size.
  EnsureSize(bm_.baseStage, bm_.work.Width(), bm_.work.Height());
  // A background large enough for the display is kept with its pixels, but only its display-sized
  // top-left part is selected.
  if (bm_.background.Width() < w || bm_.background.Height() < h) ResetStageLayer(w, h);
  else rects_.backgroundDest = rects_.backgroundSource = TRect{0, 0, w, h};
  EnsureSize(bm_.layerA, 1, 1);
  EnsureSize(bm_.layerB, 1, 1);
  // Picture and mask are read with the same source rectangle when a layer is blended, so a mask
  // must be at least as large as its picture.
  EnsureSize(bm_.layerAMask, bm_.layerA.Width(), bm_.layerA.Height());
  EnsureSize(bm_.layerBMask, bm_.layerB.Width(), bm_.layerB.Height());
}

// Null goes back to the stage's own routines. A routine object passed in is only pointed to, so it
// must live as long as it is in use.
void Stage::SetRoutines(TransitionRoutines* routines) { routines_ = routines ? routines : own_.get(); }

// --- Layers -------------------------------------------------------------------

void Stage::ResetStageLayer(int width, int height) {
  // The bitmap takes its size from display_ but the rectangles take theirs from the arguments. The
  // two must agree, which is why CreateScreenBitmaps sets display_ before calling this.
  bm_.background = TBitmap(std::max(display_.Width, 1), std::max(display_.Height, 1), TPixelFormat::pf32bit);
  rects_.backgroundDest = rects_.backgroundSource = TRect{0, 0, width, height};
}

void Stage::ResetWorkBuffers(int target, std::optional<int> aw, std::optional<int> ah, std::optional<int> bw,
                             std::optional<int> bh) {
  // Target 2 resets both layers, 3 and 5 only layer A, 4 and 6 only layer B; other values change
  // nothing.
  const bool a = target == 2 || target == 3 || target == 5;
  const bool b = target == 2 || target == 4 || target == 6;
  auto reset = [](TBitmap& pic, TBitmap& mask, int w, int h, TRect& dest, TRect& source) {
    if (pic.Width() != w || pic.Height() != h) pic.SetSize(w, h);
    if (mask.Width() != pic.Width() || mask.Height() != pic.Height()) mask.SetSize(pic.Width(), pic.Height());
    const TRect r{0, 0, pic.Width(), pic.Height()};
    // Picture and mask are both blackened, so the layer contributes nothing until new content and
    // a new mask are put in.
    pic.FillRect(r, RGBColor(0, 0, 0));
    mask.FillRect(r, RGBColor(0, 0, 0));
    dest = source = r;
  };
  if (a) {
    int w = display_.Width, h = display_.Height;
    if (aw && ah && *aw > 0 && *ah > 0) {
      // The limit is applied before rounding, with 3 to spare, so that rounding up to a multiple
      // of 4 cannot pass kMaxSide.
      w = RoundUp4(std::min(*aw, TBitmap::kMaxSide - 3));
      h = RoundUp4(std::min(*ah, TBitmap::kMaxSide - 3));
    }
    reset(bm_.layerA, bm_.layerAMask, w, h, rects_.layerADest, rects_.layerASource);
  }
  if (b) {
    int w = bm_.layerB.Width(), h = bm_.layerB.Height();
    if (bw && bh && *bw > 0 && *bh > 0) {
      w = RoundUp4(std::min(*bw, TBitmap::kMaxSide - 3));
      h = RoundUp4(std::min(*bh, TBitmap::kMaxSide - 3));
    } else {
      // Without a usable requested size layer B keeps its present one, cut to half the display on
      // each side. On a display one pixel wide that half is 0, hence the minimum of 1 below.
      w = std::min(w, display_.Width / 2);
      h = std::min(h, display_.Height / 2);
    }
    reset(bm_.layerB, bm_.layerBMask, std::max(w, 1), std::max(h, 1), rects_.layerBDest, rects_.layerBSource);
  }
}

void Stage::ClearStageBitmap() {
  const int w = std::max(display_.Width, 1), h = std::max(display_.Height, 1);
  if (bm_.background.Width() != w || bm_.background.Height() != h) bm_.background.SetSize(w, h);
  bm_.background.FillRect(bm_.background.BoundsRect(), RGBColor(0, 0, 0));
  // The bitmap is at least 1 x 1 even for an empty display, while the rectangles keep the
  // display's real size.
  rects_.backgroundDest = rects_.backgroundSource = TRect{0, 0, display_.Width, display_.Height};
}

void Stage::CreateScreenBitmaps(int width, int height) {
  // A size outside the range leaves the display and all bitmaps as they were.
  if (width <= 0 || height <= 0 || width > TBitmap::kMaxSide || height > TBitmap::kMaxSide) return;
  display_ = Extent{width, height};
  bm_.stageBitmap = TBitmap(width, height, TPixelFormat::pf32bit);
  bm_.oldScreen = TBitmap(width, height, TPixelFormat::pf32bit);
  EnsureSize(bm_.work, width, height);
  // The base picture follows the work bitmap, which may be larger than the display because it only
  // grows.
  EnsureSize(bm_.baseStage, bm_.work.Width(), bm_.work.Height());
  ResetStageLayer(width, height);
}

// Flattens both layers into layer A. Their pixels are collected over black in the work bitmap and
// their combined mask in the frame work mask; then both are copied back as a display-sized layer.
// Without a frame work mask nothing happens.
void Stage::MergeOverlayLayers(bool clearLayerB) {
  if (!frameWorkMask_) return;
  TBitmap& work = bm_.work;
  TBitmap& alpha = *frameWorkMask_;
  work.FillRect(work.BoundsRect(), RGBColor(0, 0, 0));
  alpha.FillRect(alpha.BoundsRect(), RGBColor(0, 0, 0));
  auto drawA = [&] {
    DrawLayerA(work);
    BlendAlphaMask(alpha, rects_.layerADest, bm_.layerAMask, rects_.layerASource);
  };
  auto drawB = [&] {
    // A running telop strip gives its own mask in place of layer B's.
    if (overlays_->DrawLayerB(&work, rects_.layerBDest, &alpha)) return;
    BlendByGreyMask(work, rects_.layerBDest, bm_.layerB, rects_.layerBSource, bm_.layerBMask, rects_.layerBSource);
    BlendAlphaMask(alpha, rects_.layerBDest, bm_.layerBMask, rects_.layerBSource);
  };
  if (params_.layerBFirst) {
    drawB();
    drawA();
  } else {
    drawA();
    drawB();
  }
  const TRect d = displayRect();
  const int w = std::max(d.Width(), 1), h = std::max(d.Height(), 1);
  // Layer A can be resized only now, because drawA reads its old pixels and rectangles; until this
  // point the merged result exists only in the scratch bitmaps.
  if (bm_.layerA.Width() != w || bm_.layerA.Height() != h) bm_.layerA.SetSize(w, h);
  if (bm_.layerAMask.Width() != w || bm_.layerAMask.Height() != h) bm_.layerAMask.SetSize(w, h);
  rects_.layerADest = rects_.layerASource = d;
  bm_.layerA.CopyRect(d, work, d);
  bm_.layerAMask.CopyRect(d, alpha, d);
  if (clearLayerB) {
    bm_.layerB.FillRect(d, RGBColor(0, 0, 0));
    bm_.layerBMask.FillRect(d, RGBColor(0, 0, 0));
  }
}

// Rebuilds only the combined mask of the two layers, in the same drawing order as the picture. The
// null target passed to DrawLayerB leaves out the picture, and a true result means that layer B's
// own mask is not used.
void Stage::BuildOverlayMask(TBitmap& target) {
  target.FillRect(target.BoundsRect(), RGBColor(0, 0, 0));
  auto a = [&] { BlendAlphaMask(target, rects_.layerADest, bm_.layerAMask, rects_.layerASource); };
  auto b = [&] {
    if (!overlays_->DrawLayerB(nullptr, rects_.layerBDest, &target))
      BlendAlphaMask(target, rects_.layerBDest, bm_.layerBMask, rects_.layerBSource);
  };
  if (params_.layerBFirst) {
    b();
    a();
  } else {
    a();
    b();
  }
}

bool Stage::MergeLayersIntoBase() {
  const TRect& bd = rects_.backgroundDest;
  // The new background covers both the display and the old background. With a 640 x 480 display
  // and a background lying from x = -20 to 620, u runs from -20 to 640 and the picture becomes 660
  // wide.
  TRect u = displayRect();
  if (u.Width() <= 0 || u.Height() <= 0) u = bd;
  else u = TRect{std::min(u.Left, bd.Left), std::min(u.Top, bd.Top), std::max(u.Right, bd.Right),
                 std::max(u.Bottom, bd.Bottom)};
  const int uw = std::clamp(u.Width(), 1, TBitmap::kMaxSide), uh = std::clamp(u.Height(), 1, TBitmap::kMaxSide);
  // The old content moves to where it lay inside the grown picture; the
  // bands around it are black.
  const TBitmap old = bm_.background;
  // bs and bd refer to the stored rectangles themselves, so the copy must be done before the two
  // assignments that overwrite them.
  const TRect& bs = rects_.backgroundSource;
  bm_.background = TBitmap(uw, uh, TPixelFormat::pf32bit);
  bm_.background.CopyRect(Bounds(bd.Left - u.Left, bd.Top - u.Top, bs.Width(), bs.Height()), old, bs);
  rects_.backgroundSource = TRect{0, 0, uw, uh};
  rects_.backgroundDest = Bounds(u.Left, u.Top, uw, uh);
  // Stage coordinates become coordinates of the new picture by subtracting its origin: with u.Left
  // at -20, a layer at x = 0 is drawn at x = 20.
  auto moved = [&](const TRect& r) {
    return TRect{r.Left - u.Left, r.Top - u.Top, r.Right - u.Left, r.Bottom - u.Top};
  };
  const TRect aDest = moved(rects_.layerADest), bDest = moved(rects_.layerBDest);
  auto drawA = [&] {
    BlendByGreyMask(bm_.background, aDest, bm_.layerA, rects_.layerASource, bm_.layerAMask, rects_.layerASource);
  };
  auto drawB = [&] {
    if (!overlays_->DrawLayerB(&bm_.background, bDest, nullptr))
      BlendByGreyMask(bm_.background, bDest, bm_.layerB, rects_.layerBSource, bm_.layerBMask, rects_.layerBSource);
  };
  if (params_.layerBFirst) {
    drawB();
    drawA();
  } else {
    drawA();
    drawB();
  }
  // The layers are part of the background now. Blackening their masks keeps them from being
  // blended a second time, while their pixels and rectangles stay.
  bm_.layerAMask.FillRect(rects_.layerASource, RGBColor(0, 0, 0));
  bm_.layerBMask.FillRect(rects_.layerBSource, RGBColor(0, 0, 0));
  return true;
}

// Makes a zeroed table with 16 bytes for each whole 4 x 4 cell; leftover pixels get none, so 642 x
// 480 gives 160 columns, 120 rows and 307200 bytes. The old table is dropped first, so a failed
// allocation leaves an empty one. A size without whole cells succeeds with no bytes.
bool Stage::AllocEffectCells(int width, int height) {
  effectCells_ = EffectCellTable{};
  const int columns = std::max(width, 0) >> 2, rows = std::max(height, 0) >> 2;
  const size_t size = static_cast<size_t>(columns) * static_cast<size_t>(rows) * 16;
  effectCells_.bytes = ZeroedBuffer(size);
  if (size != 0 && effectCells_.bytes.empty()) return false;
  effectCells_.columns = columns;
  effectCells_.rows = rows;
  return true;
}

// --- Composition ----------------------------------------------------------------

void Stage::DrawLayerA(TBitmap& target) {
  BlendByGreyMask(target, rects_.layerADest, bm_.layerA, rects_.layerASource, bm_.layerAMask, rects_.layerASource);
}

void Stage::DrawLayerBDefault(TBitmap& target) {
  // When the overlays draw something in layer B's place they return true, and the layer's own
  // bitmap is skipped.
  if (overlays_->DrawLayerB(&target, rects_.layerBDest, nullptr)) return;
  BlendByGreyMask(target, rects_.layerBDest, bm_.layerB, rects_.layerBSource, bm_.layerBMask, rects_.layerBSource);
}

void Stage::DrawBackground(TBitmap& target, const TRect& area, const TBitmap& picture) {
  const TRect& d = rects_.backgroundDest;
  // The surroundings need black only when the picture is moved or cut. The top and bottom bands
  // span the whole area and the side bands only the picture's height, so the four together frame
  // it without overlapping.
  if (!(rects_.backgroundSource == d)) {
    const TColor black = RGBColor(0, 0, 0);
    target.FillRect(TRect{area.Left, area.Top, area.Right, d.Top}, black);
    target.FillRect(TRect{area.Left, d.Top, d.Left, d.Bottom}, black);
    target.FillRect(TRect{d.Right, d.Top, area.Right, d.Bottom}, black);
    target.FillRect(TRect{area.Left, d.Bottom, area.Right, area.Bottom}, black);
  }
  // Drawn with the source's top-left at the destination's top-left, at the
  // smaller of the two sizes.
  const TRect& s = rects_.backgroundSource;
  const int w = std::min(d.Width(), s.Width()), h = std::min(d.Height(), s.Height());
  if (w > 0 && h > 0) target.CopyRect(Bounds(d.Left, d.Top, w, h), picture, Bounds(s.Left, s.Top, w, h));
}

void Stage::ComposeStage(TBitmap& target) {
  // The background comes first because it overwrites old content of the target. Of the two layers
  // the one drawn later covers the other, so layerBFirst puts layer B underneath.
  DrawBackground(target, target.BoundsRect(), bm_.background);
  overlays_->DrawStreamLine(target);
  if (params_.layerBFirst) {
    DrawLayerBDefault(target);
    DrawLayerA(target);
  } else {
    DrawLayerA(target);
    DrawLayerBDefault(target);
  }
}

void Stage::ComposeWithObjects(const TRect& dest) {
  ComposeStage(bm_.stageBitmap);
  if (overlays_->ObjectLayerVisible() && switches_.objectLayerStageMode > 0)
    overlays_->DrawObjectLayer(bm_.stageBitmap, dest);
}

void Stage::DrawLiveLayers(TBitmap& target, const TRect& rect, const TRect* rect2, bool objectLayer, bool tick) {
  TRect animRect = rect;
  // The animations take one rectangle, so with two areas they get the box around both; the windows
  // receive the two separately.
  if (rect2) animRect = TRect{std::min(rect.Left, rect2->Left), std::min(rect.Top, rect2->Top),
                              std::max(rect.Right, rect2->Right), std::max(rect.Bottom, rect2->Bottom)};
  // The order of these calls is the stacking order: each later group is drawn over the earlier
  // ones, with the object layer between the second and third animation groups.
  overlays_->DrawPartAnimes(target, animRect, 0, tick);
  overlays_->DrawWindows(target, rect, rect2);
  // The layer lies at one of the three depths; that one ticks when asked.
  overlays_->DrawPartAnimes(target, animRect, 4, tick);
  if (objectLayer && overlays_->ObjectLayerVisible()) overlays_->DrawObjectLayer(target, rect);
  overlays_->DrawPartAnimes(target, animRect, 16, tick);
}

void Stage::DispImagePaint() {
  const TRect dest = displayRect();
  // Nothing over the stage: it is shown as it is, without the copy into the
  // work picture (whose pages the copy would first have to touch).
  if (!overlays_->LiveLayersShown() && !overlays_->ObjectLayerVisible()) {
    services_.Present(bm_.stageBitmap, dest);
    return;
  }
  bm_.work.CopyRect(dest, bm_.stageBitmap, dest);
  // A plain repaint passes false for tick, so showing the same picture again does not ask the
  // animations to advance.
  DrawLiveLayers(bm_.work, dest, nullptr, true, false);
  services_.Present(bm_.work, dest);
}

// Builds the new stage picture, brings it to the screen by the chosen kind and makes it the base
// for the next update. Kind 0 shows it at once, and kind 2 only composes and stores it, without
// presenting. The stage is stored even when the routine returns false, since the result is only
// passed on.
bool Stage::UpdateScreen(int32_t kind, uint32_t effect, uint32_t speedLevel, TColor colour, bool changedPixelsOnly) {
  const TRect dest = displayRect();
  bool result = false;
  // With effects switched off every kind except 2 turns into an immediate display, which also
  // removes the solid-colour phase.
  if (switches_.effectsOff && kind != 2) kind = 0;
  // Bit 4 asks for two passes: kind 12 is family 8 with this bit, so the effect first runs to the
  // plain colour and then from the colour to the stage.
  bool solidPhase = (kind & 4) != 0;
  if (solidPhase) {
    FillAlpha(bm_.stageBitmap, dest, colour, Opacity(255));
    // An object layer that belongs to the stage is drawn over the colour too, so it stays visible
    // through the first pass.
    if (overlays_->ObjectLayerVisible() && switches_.objectLayerStageMode > 0)
      overlays_->DrawObjectLayer(bm_.stageBitmap, dest);
  } else {
    ComposeWithObjects(dest);
  }
  if (kind == 2) {
    result = true;
  } else if (kind == 0) {
    DispImagePaint();
    result = true;
  } else {
    for (;;) {
      // The routines are handed baseStage as the picture to work on, so the old picture needs its
      // own copy to remain available. In the second pass this copy holds the solid colour.
      bm_.oldScreen.CopyRect(dest, bm_.baseStage, dest);
      result = Dispatch(kind, effect, speedLevel, changedPixelsOnly);
      if (!solidPhase) break;
      solidPhase = false;
      // The colour is on screen now; the same effect runs on to the stage.
      bm_.baseStage.CopyRect(dest, bm_.stageBitmap, dest);
      ComposeWithObjects(dest);
    }
  }
  // From mode 2 on the object layer takes part in the transition but must not remain in the stored
  // stage, so the picture is composed again without it. That composition is unfiltered, so a held
  // filter preset is applied to it.
  if (overlays_->ObjectLayerVisible() && switches_.objectLayerStageMode >= 2) {
    ComposeStage(bm_.stageBitmap);
    if (stageFilter_) ApplyColourFilterPreset(bm_.stageBitmap, dest, *stageFilter_);
  }
  // The preset counts for one update only; left set, it would also colour a later one.
  stageFilter_.reset();
  bm_.baseStage.CopyRect(dest, bm_.stageBitmap, dest);
  return result;
}

bool Stage::Dispatch(int32_t kind, uint32_t effect, uint32_t speedLevel, bool changed) {
  // The low three bits are the variant and the rest is the family: kind 13 gives family 8 and sub
  // 5.
  const int32_t family = kind & ~7;
  const int sub = kind - family;
  const TRect dest = displayRect();
  auto call = [&](int32_t fam) {
    return TransitionCall{bm_.baseStage, dest, bm_.stageBitmap, bm_.oldScreen,
                          GetTransitionTiming(fam, effect, speedLevel)};
  };
  TransitionRoutines& r = *routines_;
  switch (family) {
    case 8: {
      // Kind 9 shares the family number of the fades but shows the stage at once, whatever the
      // effect.
      if (kind == 9) {
        DispImagePaint();
        return true;
      }
      const TransitionCall c = call(8);
      switch (effect) {
        case 0: return r.Crossfade(c);
        // Effects 1 to 3 need a loaded pattern; without one they fall back to a crossfade instead
        // of failing.
        case 1: return overlays_->AlphaFadePatternLoaded() ? r.AlphaFade(c) : r.Crossfade(c);
        case 2:
        case 3:
          return overlays_->AlphaFadePatternLoaded() ? r.AlphaFadeSoft(c, effect == 2 ? 1 : -1, changed)
                                                     : r.Crossfade(c);
        case 4: return r.RandomBlock(c);
        // In these pairs the even number is the layers-only form. The three mosaic pairs differ
        // only in the direction: 0, -1 and 1.
        case 5: case 6: return r.Mosaic(c, effect == 6, 0);
        case 7: case 8: return r.Mosaic(c, effect == 8, -1);
        case 9: case 10: return r.Mosaic(c, effect == 10, 1);
        case 11: case 12: return r.RippleWave(c, effect == 12);
        case 13: case 14: return r.RippleDissolve(c, effect == 14);
        case 15: case 16: return r.Morph(c, effect == 16);
        default:
          // Any of the bits 0x7000 selects a tiled pattern, and the rest is its number: 0x1003 is
          // pattern 3. Without them, effects from 17 up are shape wipes, 17 being shape 8 with bit
          // 1.
          if (effect & 0x7000) return r.TiledPattern(c, effect & ~0x7000u);
          return r.ShapeWipe(c, effect / 2, static_cast<int>(effect & 1));
      }
    }
    case 16: {
      // The equal-pixel mask of changed-pixels-only wipes is built by the
      // wipes that read it.
      const TransitionCall c = call(16);
      if (effect <= 6) return r.Wipe(c, effect, sub, changed);
      return r.PatternDissolve(c, sub, effect & ~0x7000u);
    }
    case 24: {
      const TransitionCall c = call(24);
      // Numbers above 15 draw nothing and return false; UpdateScreen still stores the new stage.
      if (effect > 15) return false;
      if (effect == 3 || effect == 15) {
        // The routine's result is kept across the final paint, which shows the finished stage
        // whether the slide succeeded or not.
        const bool ok = r.LayerSlide(c, effect == 3 ? 0 : 1, sub);
        DispImagePaint();
        return ok;
      }
      // True for effects 10, 12 and 14.
      const bool pair = effect >= 9 && (effect % 2) == 0;
      return r.Slide(c, effect, sub, changed, pair);
    }
    case 32: return r.Tint(call(32), sub, effect);
    case 64: return r.TileScatter(call(64), effect, changed);
    default:
      DispImagePaint();
      return true;
  }
}

// --- Presenting -------------------------------------------------------------------

void Stage::PresentStage(bool direct, const TRect& rect) {
  // Direct drawing puts the live layers into the base picture itself, where they stay. Otherwise
  // they go onto a copy of the rectangle and the base picture remains free of them.
  TBitmap* target = &bm_.baseStage;
  if (!direct) {
    bm_.work.CopyRect(rect, bm_.baseStage, rect);
    target = &bm_.work;
  }
  DrawLiveLayers(*target, rect, nullptr, true, false);
  services_.Present(*target, rect);
}

void Stage::PresentFilledRect(int x, int y, int width, int height, TColor colour, uint8_t alpha) {
  // The limits keep left plus width and top plus height far inside the range of an int, even for
  // extreme arguments.
  const TRect rect = Bounds(std::clamp(x, -32768, 32767), std::clamp(y, -32768, 32767),
                            std::clamp(width, 0, 32767), std::clamp(height, 0, 32767));
  const TRect d = displayRect();
  bm_.work.CopyRect(d, bm_.baseStage, d);
  FillAlpha(bm_.work, rect, colour, Opacity(alpha));
  // The fill may reach beyond the display, but only the visible part gets live layers and is
  // presented. The base picture is not changed, so the filled area is gone at the next normal
  // presentation.
  TRect shown;
  if (!IntersectRects(&shown, rect, d)) return;
  DrawLiveLayers(bm_.work, shown, nullptr, true, false);
  services_.Present(bm_.work, shown);
}

// Shows one frame of a running effect and reports whether the user asked to skip the rest.
// Everything is drawn before the wait, so that only presenting is left when the deadline comes; a
// deadline of 0 means no wait.
bool Stage::PresentStageWait(bool clean, const TRect& rect, uint32_t deadline, const TRect* rect2) {
  TBitmap* target = &bm_.baseStage;
  if (clean) {
    bm_.work.CopyRect(rect, bm_.baseStage, rect);
    if (rect2) bm_.work.CopyRect(*rect2, bm_.baseStage, *rect2);
    target = &bm_.work;
  }
  DrawLiveLayers(*target, rect, rect2, false, switches_.animationTicksInWaits != 0);
  if (deadline != 0) WaitUntil(deadline);
  services_.Present(*target, rect);
  if (rect2) services_.Present(*target, *rect2);
  return SkipInput();
}

// Brings only the altered parts of a frame to the screen. The rectangles are relative to the
// transition's area, whose pixels start at (0, 0) in the work bitmap, so with dest.Left = 100
// columns 8 to 16 land at 108 to 116 on the stage. They are presented together as one enclosing
// box, and if none lies inside the area only the wait and the input check remain.
bool Stage::PresentChangedRects(const TransitionCall& c, std::span<const TRect> changed, uint32_t deadline) {
  const TRect area{0, 0, c.dest.Width(), c.dest.Height()};
  TRect shown{};
  bool any = false;
  for (const TRect& r : changed) {
    TRect inside;
    if (!IntersectRects(&inside, r, area)) continue;
    const TRect at{c.dest.Left + inside.Left, c.dest.Top + inside.Top, c.dest.Left + inside.Right,
                   c.dest.Top + inside.Bottom};
    // Each rectangle gets the work bitmap's pixels before the live layers
    // are drawn over it, so where two meet the layers are drawn once.
    c.stage.CopyRect(at, bm_.work, inside);
    DrawLiveLayers(bm_.baseStage, at, nullptr, false, false);
    shown = any ? TRect{std::min(shown.Left, at.Left), std::min(shown.Top, at.Top), std::max(shown.Right, at.Right),
                        std::max(shown.Bottom, at.Bottom)}
                : at;
    any = true;
  }
  if (deadline != 0) WaitUntil(deadline);
  if (any) services_.Present(bm_.baseStage, shown);
  return SkipInput();
}

// Returns at once, without handling messages, when the deadline has already passed. The unsigned
// subtraction also holds across the clock's turn: with now 50 ticks before it and a deadline of
// 50, the difference is 100, which takes the short Pump path.
void Stage::WaitUntil(uint32_t deadline) {
  uint32_t now = services_.Now();
  // Compared through the tick difference: the clock turns over every 49.7
  // days, and a wait that spans the turn must neither end at once nor last
  // until the clock comes round again.
  while (!platform::TickReached(now, deadline)) {
    // The window stays responsive on every pass; the engine's handlers only
    // run while there is time for them.
    if (deadline - now > 100) services_.ProcessMessages();
    else services_.Pump();
    services_.SpinPause();
    // The time is read again after the messages were handled, because a handler may have used up
    // much of the remaining wait.
    now = services_.Now();
    services_.ServiceSoundFades();
  }
}

bool Stage::SkipInput() {
  // With skipping disabled no input is looked at and no messages are pumped here.
  if (!switches_.transitionSkipEnabled) return false;
  services_.Pump();  // the key state as of now
  using namespace platform;
  if (services_.IsKeyDown(VK_LBUTTON) || services_.IsKeyDown(VK_RBUTTON)) {
    // Waiting for the release keeps the same press from being seen again by a later check while
    // the button is still held.
    if (switches_.waitButtonRelease) WaitMouseRelease();
    return true;
  }
  // The script's key counts only from 1 to 255; 0 or a negative value means there is none, and the
  // check makes the narrowing cast lossless.
  const int32_t skipKey = switches_.skipKey;
  if (services_.IsKeyDown(VK_RETURN) || services_.IsKeyDown(VK_SPACE) ||
      (skipKey > 0 && skipKey < 256 && services_.IsKeyDown(static_cast<uint16_t>(skipKey)))) {
    if (switches_.waitKeyRelease) WaitKeyRelease();
    return true;
  }
  return false;
}

void Stage::WaitMouseRelease() {
  using namespace platform;
  // Passes 0 to 1000 only pause briefly, so a normal click ends without noticeable delay; after
  // that each pass sleeps 100, so a button held for long does not keep the processor busy.
  for (uint32_t polls = 0;; ++polls) {
    services_.Pump();
    if (!services_.IsKeyDown(VK_LBUTTON) && !services_.IsKeyDown(VK_RBUTTON)) return;
    // The script must not run here (the update command is still running):
    // only the window and the sound fades are kept alive.
    if (polls >= 1001) services_.Sleep(100);
    else services_.SpinPause();
    services_.ServiceSoundFades();
  }
}

void Stage::WaitKeyRelease() {
  using namespace platform;
  // The same two-stage polling as for the mouse: 1001 quick passes, then slow ones, until Return
  // and Space are both up.
  for (uint32_t polls = 0;; ++polls) {
    services_.Pump();
    if (!services_.IsKeyDown(VK_RETURN) && !services_.IsKeyDown(VK_SPACE)) return;
    if (polls >= 1001) services_.Sleep(100);
    else services_.SpinPause();
  }
}

}  // namespace zuk
