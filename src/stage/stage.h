// The stage: its picture layers (the background and the character layers A
// and B), the composition of a new stage from them, the screen update that
// shows it at once, through a solid colour or by a timed transition, and the
// presenting of frames and transition steps to the window.
//
// The stage works on bitmaps it is given (the main form owns them) and
// reaches the platform, the live top layers and the transition routines
// through the interfaces below, so it runs the same on the fakes of the
// tests. Every drawing clips: a rectangle from a script or "Config.bin"
// never reaches outside a bitmap.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "archive/dissolve_patterns.h"
#include "base/zeroed_buffer.h"
#include "raster/bitmap.h"
#include "raster/filters.h"
#include "raster/types.h"
#include "script/zuk_script.h"
#include "stage/alpha_fade_pattern.h"
#include "stage/morph.h"
#include "stage/mosaic_region.h"
#include "stage/snapshot.h"
#include "stage/transition_timing.h"

namespace zuk {

// The bitmaps the stage draws on. `work` is the frame scratch (at least the
// display size; 32-bit); the masks of the character layers are 8-bit.
struct StageBitmaps {
  TBitmap& background;
  TBitmap& layerA;
  TBitmap& layerAMask;
  TBitmap& layerB;
  TBitmap& layerBMask;
  TBitmap& baseStage;    // the stage as last shown (the size of `work`); transition steps go here
  TBitmap& stageBitmap;  // the stage being composed (the new picture)
  TBitmap& oldScreen;    // the picture on screen when a transition starts
  TBitmap& work;         // frame and step scratch
};

// What the stage needs of the platform.
class StageServices {
 public:
  virtual ~StageServices() = default;
  // The 1 ms clock.
  virtual uint32_t Now() = 0;
  // One turn of a busy wait (the fake clock moves on).
  virtual void SpinPause() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // Takes the window's events in without handing them to the engine.
  virtual void Pump() = 0;
  // Hands queued events and due timers to the engine.
  virtual void ProcessMessages() = 0;
  // Shows `rect` of `picture` in the window at the same place.
  virtual void Present(const TBitmap& picture, const TRect& rect) = 0;
  virtual bool IsKeyDown(uint16_t virtualKey) = 0;
  // Steps the sound channels' volume fades.
  virtual void ServiceSoundFades() = 0;
};

// The live layers drawn over a frame, and the stage's other contributors;
// their subsystems implement them. Every call draws clipped to `rect`.
class StageOverlays {
 public:
  virtual ~StageOverlays() = default;
  // Part animations of depth 0, 4 or 16 (called for each; only the layer's
  // own depth draws); `tick` first advances them.
  virtual void DrawPartAnimes(TBitmap& target, const TRect& rect, int depth, bool tick) = 0;
  // The message window (when open and not hidden) and then the choice
  // window (when open and meeting the rectangle).
  virtual void DrawWindows(TBitmap& target, const TRect& rect, const TRect* rect2) = 0;
  // True while a part animation is loaded or the message or choice window
  // is shown: what DrawPartAnimes and DrawWindows may draw. While this is
  // false and the object layer is hidden, a repaint draws nothing over the
  // stage.
  virtual bool LiveLayersShown() = 0;
  // The object layer (layout objects).
  virtual bool ObjectLayerVisible() = 0;
  virtual void DrawObjectLayer(TBitmap& target, const TRect& rect) = 0;
  // The stream-line strip, composed between the background and the layers.
  virtual void DrawStreamLine(TBitmap& target) = 0;
  // Character layer B at `dest`: true when the overlays drew it themselves
  // (a running telop strip shows in place of the layer), its colour into
  // `target` and its mask over `maskTarget` (8-bit), each when given; false
  // leaves the layer to the stage.
  virtual bool DrawLayerB(TBitmap* target, const TRect& dest, TBitmap* maskTarget) = 0;
  // An alpha-fade pattern is loaded: the buffer exists and a pattern name
  // is remembered (effects 1 to 3 play it; without one they run the
  // crossfade).
  virtual bool AlphaFadePatternLoaded() = 0;
  // The compose picture (32-bit) while one is loaded; null when none is.
  virtual const TBitmap* ComposePicture() = 0;
  // The screen flash holds the part animations (neither drawn nor
  // advanced) while it runs: true before its first step, false after its
  // last; the owner keeps and restores its own flags.
  virtual void HoldPartAnimes(bool hold) = 0;
};

// A stage with nothing over its layers (before its owner attaches the real
// overlays, and for stages that have none): nothing is drawn over the
// layers, layer B draws itself, no pattern or compose picture is loaded.
// Fakes that answer one or two of the hooks start from it.
class NoStageOverlays : public StageOverlays {
 public:
  void DrawPartAnimes(TBitmap&, const TRect&, int, bool) override {}
  void DrawWindows(TBitmap&, const TRect&, const TRect*) override {}
  bool LiveLayersShown() override { return false; }
  bool ObjectLayerVisible() override { return false; }
  void DrawObjectLayer(TBitmap&, const TRect&) override {}
  void DrawStreamLine(TBitmap&) override {}
  bool DrawLayerB(TBitmap*, const TRect&, TBitmap*) override { return false; }
  bool AlphaFadePatternLoaded() override { return false; }
  const TBitmap* ComposePicture() override { return nullptr; }
  void HoldPartAnimes(bool) override {}
};

// One call of a transition routine: it draws each step into `stage`,
// presents it through the stage and ends on the complete new picture.
struct TransitionCall {
  TBitmap& stage;
  TRect dest;
  const TBitmap& newPicture;
  const TBitmap& oldPicture;
  TransitionTiming timing;
};

// The routines that the screen update selects; false reports a failed
// precondition. The stage's own implementation runs the crossfade, the
// alpha-fade pattern dissolves, the tiled pattern sequence, the random
// blocks, the mosaic, the shape wipe, the wipes with the glow and
// wave-light bands, the pattern dissolve, the ripples, the slides, the tile
// scatter, the morph and the colour-filter fade.
class TransitionRoutines {
 public:
  virtual ~TransitionRoutines() = default;
  virtual bool Crossfade(const TransitionCall& c) = 0;
  virtual bool AlphaFade(const TransitionCall& c) = 0;
  virtual bool AlphaFadeSoft(const TransitionCall& c, int direction, bool changedOnly) = 0;
  virtual bool RandomBlock(const TransitionCall& c) = 0;
  // direction -1, 0, +1
  virtual bool Mosaic(const TransitionCall& c, bool layersOnly, int direction) = 0;
  virtual bool RippleWave(const TransitionCall& c, bool layersOnly) = 0;
  virtual bool RippleDissolve(const TransitionCall& c, bool layersOnly) = 0;
  virtual bool Morph(const TransitionCall& c, bool layersOnly) = 0;
  virtual bool TiledPattern(const TransitionCall& c, uint32_t pattern) = 0;
  virtual bool ShapeWipe(const TransitionCall& c, uint32_t shape, int directionBit) = 0;
  // Family 16 effects 0 to 6 (band, soft gradient, checker, comb, two-edge,
  // glow band, wave-light band).
  virtual bool Wipe(const TransitionCall& c, uint32_t effect, int subKind, bool changedOnly) = 0;
  virtual bool PatternDissolve(const TransitionCall& c, int subKind, uint32_t pattern) = 0;
  // Family 24 effects 0-2 and 4-14; `pairFlag` for 10, 12 and 14.
  virtual bool Slide(const TransitionCall& c, uint32_t effect, int subKind, bool changedOnly, bool pairFlag) = 0;
  // Character layer 0 (A) or 1 (B) slides in over the old picture.
  virtual bool LayerSlide(const TransitionCall& c, int layer, int subKind) = 0;
  virtual bool Tint(const TransitionCall& c, int subKind, uint32_t effect) = 0;
  virtual bool TileScatter(const TransitionCall& c, uint32_t effect, bool changedOnly) = 0;
};

// Where the layers lie: a layer's pixels in its source rectangle are drawn
// with the source's top-left at the destination's top-left.
struct StageRects {
  TRect backgroundDest, backgroundSource;
  TRect layerADest, layerASource;
  TRect layerBDest, layerBSource;
};

// "画像表示の更新に失敗しました。メモリが逼迫しているか、システムが不安定になっています"
inline constexpr char kMsgUpdateFailed[] =
    "\x89\xE6\x91\x9C\x95\x5C\x8E\xA6\x82\xCC\x8D\x58\x90\x56\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC"
    "\x82\xB5\x82\xBD\x81\x42\x83\x81\x83\x82\x83\x8A\x82\xAA\x95\x4E\x94\x97\x82\xB5\x82\xC4\x82\xA2"
    "\x82\xE9\x82\xA9\x81\x41\x83\x56\x83\x58\x83\x65\x83\x80\x82\xAA\x95\x73\x88\xC0\x92\xE8\x82\xC9"
    "\x82\xC8\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7";

class Stage {
 public:
  // `display` is the paint box (the window's client size); `switches`
  // carries the script's transition switches and `params` the layer order.
  Stage(StageBitmaps bitmaps, Extent display, StageServices& services, const ScriptSwitches& switches,
        const OParams& params);
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  void SetOverlays(StageOverlays* overlays) { overlays_ = overlays ? overlays : &noOverlays_; }
  // Another set of routines (tests record the dispatch with one); null gives
  // back the stage's own.
  void SetRoutines(TransitionRoutines* routines);
  TransitionRoutines& routines() { return *routines_; }
  void SetDissolvePatterns(const DissolvePatternTable* table) { patterns_ = table; }
  // The alpha-fade pattern buffer; the dissolves play it while the
  // overlays say a pattern is loaded.
  void SetAlphaFadePattern(const AlphaFadePattern* pattern) { alphaFade_ = pattern; }

  StageBitmaps& bitmaps() { return bm_; }
  StageRects& rects() { return rects_; }
  Extent display() const { return display_; }
  TRect displayRect() const { return TRect{0, 0, display_.Width, display_.Height}; }

  // --- Layers --------------------------------------------------------------
  // The background takes the display size (its content dropped), black, and
  // both its rectangles become (0, 0, width, height).
  void ResetStageLayer(int width, int height);
  // Resets character layers: target 2 both, 3 and 5 layer A, 4 and 6 layer
  // B. With both sizes given and above 0 a layer takes them rounded up to
  // multiples of 4; without, layer A takes the display size and layer B is
  // cut to half the display where larger. The layer and its mask are black
  // and both its rectangles become (0, 0, width, height).
  void ResetWorkBuffers(int target, std::optional<int> layerAWidth, std::optional<int> layerAHeight,
                        std::optional<int> layerBWidth, std::optional<int> layerBHeight);
  // The background at the display size (only resized when different),
  // black, rectangles the display.
  void ClearStageBitmap();
  // A new stage size: the stage, new, old and background pictures take it.
  void CreateScreenBitmaps(int width, int height);

  // The 8-bit plane the character layers' alpha is combined in (at least
  // the display size); without one the merges that need it do nothing.
  void SetFrameWorkMask(TBitmap* mask) { frameWorkMask_ = mask; }
  // Bakes both character layers (in the drawing order) into layer A, which
  // then covers the display; with `clearLayerB` layer B becomes transparent.
  void MergeOverlayLayers(bool clearLayerB);
  // `target` (8-bit) := the union of the character layers' masks.
  void BuildOverlayMask(TBitmap& target);
  // Bakes both character layers into the background, which grows to hold
  // the display and wherever it lay; both layers become transparent.
  bool MergeLayersIntoBase();
  // The tile scatter's cells: (width / 4) x (height / 4) zeroed records of
  // 16 bytes (fresh zero pages, touched only where written). False when they
  // cannot be allocated.
  bool AllocEffectCells(int width, int height);
  struct EffectCellTable {
    int columns = 0, rows = 0;
    ZeroedBuffer bytes;
  };
  const EffectCellTable& effectCells() const { return effectCells_; }

  // --- Composition ----------------------------------------------------------
  // Margins (black bands outside the background when its rectangles
  // differ), the background, the stream line, then layers A and B in the
  // `layerBFirst` order.
  void ComposeStage(TBitmap& target);
  // The screen update. `kind`: 0 and 9 show at once, 2 only composes; the
  // families 8, 16, 24, 32, 64 run their transitions, the bit of value 4
  // going through `colour` first. False when a routine failed (BaseStage
  // still holds the new stage).
  bool UpdateScreen(int32_t kind, uint32_t effect, uint32_t speedLevel, TColor colour, bool changedPixelsOnly);
  // Shows the composed stage with the live layers at once.
  void DispImagePaint();
  // Captures the stage into the thumbnail: composed afresh (with the object
  // layer when it belongs to the stage), then area-averaged down (scale mode
  // 1) or stretch-copied (mode 0, or a thumbnail of the display's size).
  // With `take` false the held capture is only dropped. False when there is
  // no thumbnail bitmap.
  bool CaptureSnapshot(ScreenSnapshot& snapshot, bool take);

  // --- Presenting -----------------------------------------------------------
  // Shows the stage with a rectangle filled in `colour` at `alpha` and the
  // live layers over it; the stage itself does not change.
  void PresentFilledRect(int x, int y, int width, int height, TColor colour, uint8_t alpha);
  // Presents `rect` of the stage with every live layer now (`direct`: drawn
  // onto BaseStage itself, else on a copy).
  void PresentStage(bool direct, const TRect& rect);
  // Presents one transition step: the live layers (no object layer) on
  // BaseStage (`clean`: on a copy), the wait until `deadline` (0: none),
  // `rect` and `rect2` shown; true when skip input was seen (only while the
  // script allows skipping).
  bool PresentStageWait(bool clean, const TRect& rect, uint32_t deadline, const TRect* rect2 = nullptr);
  // Blocks until both mouse buttons (resp. Enter and Space) are up; pumps
  // the window and steps the sound fades, never runs the script.
  void WaitMouseRelease();
  void WaitKeyRelease();

  // --- Transitions ----------------------------------------------------------
  // Old to new in N steps (N = step value, at most 256); always true.
  bool CrossfadeTransition(const TransitionCall& c);
  // The colour-filter fade (family 32) with the preset `effect`: sub-kind 0
  // fades from the stage to its filtered copy, which stays on screen; any
  // other sub-kind fades from a filtered copy back to the stage. The picture
  // that was on screen is replaced by the unfiltered stage first.
  bool TintScreen(const TransitionCall& c, int subKind, uint32_t effect);
  // The loaded alpha-fade pattern step by step, each step (T x N) >> 4 ms
  // (N at most 256), the new picture blending in by the frame's weights;
  // without a playable pattern the crossfade. Always true.
  bool PatternDissolveHard(const TransitionCall& c);
  // The same under a rainbow wash that scrolls four rows a sub-step
  // (`direction` +1 down, -1 up): N / 8 sub-steps (at least 1) of
  // ((T x N) >> 4) x 2 / 3 / sub ms per pattern step, then the wash fades
  // off the new picture over 15 levels. With `changedOnly` the pixels equal
  // in both pictures keep the old picture's value and are never washed.
  bool PatternDissolveSoft(const TransitionCall& c, bool changedOnly, int direction);
  // The dissolve pattern `pattern` stage by stage; false for a picture that
  // is not 32-bit, a pattern outside the table or without stages.
  bool TiledPatternSequence(const TransitionCall& c, uint32_t pattern);

  // New blocks of the step value's size (8 to a quarter of the smaller
  // side) in a random order, four a step; false for pictures that are not
  // 32-bit.
  bool RandomBlockTransition(const TransitionCall& c);
  // The shape of effect number `effect` (17 to 77: rectangle, ellipses,
  // stars, the script's figures, some turning) grows over the old picture
  // (even numbers) or shrinks over the new one (odd) in N steps; false for
  // pictures that are not 32-bit.
  bool ShapeWipeTransition(const TransitionCall& c, uint32_t effect);
  // The ripples of family 8. The wave (effects 11, 12): the old picture
  // ripples ever harder for 40 N frames, then the new one calms down for
  // 40 N + 1 frames, each a step time long (N = the step value, at least
  // 1). The dissolve (effects 13, 14) runs three phases on the clock: the
  // old picture begins to ripple (N x 750 ms), dissolves rippling into the
  // new one (N x 1500 ms), whose ripple dies away (N x 750 ms). Both end on
  // the new picture, at once after skip input; the ripple's direction is
  // the script's (0xE053). With `layersOnly` only the character layers
  // ripple over the still background; a loaded compose picture limits the
  // old picture's ripple to its area. False when a mask is needed and no
  // mask plane is set, or (the dissolve) without a blend picture.
  bool RippleWaveTransition(const TransitionCall& c, bool layersOnly);
  bool RippleDissolveTransition(const TransitionCall& c, bool layersOnly);
  // The dissolve's blend of the two pictures (32-bit, grown to the display
  // when smaller).
  void SetRippleBlendPicture(TBitmap* picture) { rippleBlend_ = picture; }
  // One frame of the ripples: `picture` moved by the wave (amplitude in
  // pixels, frequencies and phase over a half turn of the rows and
  // columns) onto the stage picture, by the mask in its alpha bytes over
  // the still background when `masked`. Nothing is presented.
  struct RippleParams {
    double amplitude = 0, frequency1 = 0, frequency2 = 0, phase = 0;
  };
  void DrawRippleFrame(const TransitionCall& c, const TBitmap& picture, const RippleParams& wave, bool masked);

  // --- Layer animation ---------------------------------------------------------
  // Ripples the flagged layers (0 background, 1 character layer A, 2 B)
  // from the start values of slots 0-2 to the end values of slots 3-5 over
  // `duration` x 10 ms, a frame every 50 ms presented with the live layers;
  // skip input ends it early. The end values stay in the layers' pictures
  // (a duration of 0 or less applies them at once). Then the stage is
  // composed and shown. Gives 1.
  int32_t AnimateLayers(const LayerAnimationSlots& slots, const std::array<bool, 3>& flags, int32_t duration);
  // One frame of it at `t` ms into the stage picture (not presented); a
  // layer whose end is reached takes its end values for good.
  struct LayerAnimationRun {
    LayerAnimationSlots slots{};
    std::array<bool, 3> flags{};
    std::array<bool, 3> done{};
    int64_t span = 0;  // ms
  };
  void DrawLayerAnimationFrame(LayerAnimationRun& run, int64_t t);

  // The script's figures for the shape wipe (none: every figure is empty).
  void SetWipeFigures(const WipeFigures* figures) { figures_ = figures; }

  // The wipes; `direction` 0 upward, 1 downward, 2 leftward, 3 rightward
  // (4 to 7, the solid-colour kinds, go straight to the new picture).
  // Bands of N rows or columns (1 to 8) of the new picture, one a step.
  bool BandWipeTransition(const TransitionCall& c, int direction);
  // Cells of N pixels fill line by line, one colour of the board, then the
  // other in the opposite sense.
  bool CheckerWipeTransition(const TransitionCall& c, int direction);
  // Teeth 4N wide fill alternately from both ends in bands of N (at most 16).
  bool CombWipeTransition(const TransitionCall& c, int direction);
  // Even bands from one edge, odd ones from the other, two bands a step.
  bool InterleaveWipeTransition(const TransitionCall& c, int direction);
  // Bands of 16 blend in through a ramp N bands deep (N from 2 to 32).
  bool GradientWipeTransition(const TransitionCall& c, int direction);
  // Bands of the pattern's tile height run through the dissolve pattern's
  // stages one after another; false for a pattern outside the table.
  bool PatternDissolveTransition(const TransitionCall& c, int direction, uint32_t pattern);

  // The slides; N is the distance per step in pixels. `effect`: 0 push,
  // 1 slide in, 2 slide out, 4 squeeze and stretch, 5 squeeze and slide,
  // 6 slide and stretch, 7 split, 8 four-way split, 9 to 14 the comb
  // pushes and slides (`pairFlag`: only where the character layers cover).
  // `changedOnly`: pixels equal in both pictures are never written.
  bool SlideTransition(const TransitionCall& c, uint32_t effect, int direction, bool changedOnly, bool pairFlag);
  // Character layer 0 (A) or 1 (B) slides in from an edge to its place over
  // the old picture; no closing present (the caller repaints).
  bool LayerSlideInTransition(const TransitionCall& c, int layer, int direction);

  // Variant 0 to 6: the old picture's 4 x 4 tiles fall, fly or burst away;
  // 7 and 8: the new picture's tiles fly in and land. Each step lasts the
  // step time; larger variants show the new picture at once.
  bool TileScatterTransition(const TransitionCall& c, uint32_t variant);

  // --- Shake and flash ---------------------------------------------------------
  // Three jumps of the view to different random offsets of the amplitude
  // (low 16 bits of `amplitudeAndSubSteps`), each in sub-steps (high 16
  // bits, at least 1) of `stepTime`, black showing where the picture moved
  // away; then `source` of `picture` at rest. Skip input does not stop it.
  // False when the picture has no reachable pixels.
  bool ShakeScreen(const TRect& dest, uint32_t stepTime, uint32_t amplitudeAndSubSteps, const TRect& source,
                   const TBitmap& picture);
  // A colour (low 24 bits, red lowest) rises to its opacity (top 8 bits)
  // in `steps` - 1 steps of 10 ms, is held `holdTime` ms, then the picture
  // returns. The part animations are held meanwhile. False when the
  // picture has no reachable pixels.
  bool FlashScreen(const TRect& dest, uint32_t colourWord, uint32_t holdTime, int steps, const TRect& source,
                   const TBitmap& picture);

  // 0 .. count - 1 in a random cyclic order (no entry stays in place).
  void ShuffleIndices(std::span<uint32_t> entries);

  // The morph of effects 15 and 16: the old picture bent along the script's
  // control points into the new geometry while the new one is bent out of
  // the old, cross-faded along the easing curve over steps x 1000 ms; with
  // `layersOnly` (or a loaded compose picture) only the masked area morphs
  // over the still background. A grid of 0 columns or rows (or one too
  // large) runs the crossfade instead. Always true.
  bool MorphTransition(const TransitionCall& c, bool layersOnly);
  // The script's morph points and settings (opcode 65), kept for the run.
  MorphPointList& morphPoints() { return morphPoints_; }
  MorphSettings& morphSettings() { return morphSettings_; }


  // --- Mosaics and the glow bands ---------------------------------------------
  // The region mosaic of `record` on the layer of `mode` (1 the background,
  // 5 character layer A, 6 B), inside the record's shape or, while a
  // compose picture is loaded, through that picture (centred on the
  // display) as a grey mask. The blocks are averaged into the frame scratch
  // first; everything clips to the layer's shown part and to the bitmaps.
  // False when the layer or the scratch is not 32-bit; another mode does
  // nothing.
  bool ApplyMosaicRegion(const MosaicRegion& record, int mode);
  // The mosaic transition (family 8, effects 5 to 10): the old picture
  // breaks into ever coarser blocks (`direction` 0 or +1), a hold of 4 (0)
  // or 8 (+1) step times without a present, then the new picture comes out
  // of blocks that grow finer (0 or -1), and the new picture. The ladder
  // of block sizes comes from the step count. With `layersOnly` only the
  // character layers' area changes, else a loaded compose picture limits it;
  // where that mask is 0 the stage keeps the old picture until the end.
  // Skip input in either half goes to the new picture. False when a mask is
  // needed and there is no mask plane.
  bool MosaicTransition(const TransitionCall& c, bool layersOnly, int direction);
  // The gradient-band wipes (family 16, effects 5 and 6): a band 128
  // pixels deep blends the new picture in behind a bright edge of the
  // script's wipe-edge colour, drawn from a fixed profile (glow) or from a
  // grey light texture (wave light). `direction` 0 upward, 1 downward, 2
  // leftward, 3 rightward; 4 to 7 show the new picture at once. With
  // `changedOnly` pixels equal in both pictures are never written.
  bool GlowBandWipe(const TransitionCall& c, int direction, bool changedOnly);
  bool WaveLightBandWipe(const TransitionCall& c, int direction, bool changedOnly);

  // The skip and the final present of a routine: `new` onto BaseStage, shown
  // clean without a deadline.
  void PresentFinal(const TransitionCall& c);

 private:
  class OwnRoutines;
  // The alpha-fade pattern when one is loaded and playable, else null.
  const AlphaFadePattern* LoadedAlphaFade();
  void DrawLiveLayers(TBitmap& target, const TRect& rect, const TRect* rect2, bool objectLayer, bool tick);
  void DrawLayerA(TBitmap& target);
  // The background layer from `picture` (the layer's bitmap or a rippled
  // copy) at its place, the bands of `area` around it black when the
  // layer's rectangles differ.
  void DrawBackground(TBitmap& target, const TRect& area, const TBitmap& picture);
  void DrawLayerBDefault(TBitmap& target);
  bool Dispatch(int32_t kind, uint32_t effect, uint32_t speedLevel, bool changedPixelsOnly);
  void ComposeWithObjects(const TRect& dest);
  bool SkipInput();
  // The run-time library's generator (never reseeded), and the tile
  // scatter's table of its low bytes with its running index.
  uint32_t RuntimeRand();
  // Inline: the tile scatter draws several times per tile and step.
  uint32_t DrawEffectRandom() { return effectRandom_[effectRandomIndex_++ % effectRandom_.size()]; }
  uint32_t StepDeadline(const TransitionCall& c, int32_t minimum = 1);
  // Work (0, 0, W, H) onto the stage at the area: plainly, or through the
  // equal-pixel mask when one is given.
  void CopyWorkToStage(const TransitionCall& c, const TBitmap* equalMask);
  bool PlainSlide(const TransitionCall& c, uint32_t effect, int direction, const TBitmap* equalMask);
  bool SplitTransition(const TransitionCall& c, int direction, const TBitmap* equalMask);
  bool FourWaySplitTransition(const TransitionCall& c, int direction, const TBitmap* equalMask);
  bool CombSlideTransition(const TransitionCall& c, uint32_t effect, int direction, const TBitmap* equalMask,
                           bool pairFlag);
  // The ripples' pictures: the old and new ones, copies of them with the
  // mask in their alpha bytes when one is in force.
  struct RipplePictures {
    bool masked = false;
    const TBitmap* from = nullptr;
    const TBitmap* to = nullptr;
  };
  // The mask in force of the ripples and the morph, in frameWorkMask: the
  // compose picture centred on black (read as grey from its blue bytes),
  // else for `layersOnly` the character layers' masks; false when one is
  // needed and there is no mask plane.
  bool BuildTransitionMask(bool layersOnly, bool* inForce);
  bool PrepareRipplePictures(const TransitionCall& c, bool layersOnly, RipplePictures& p);
  // With a mask in force, `target` becomes the new picture with it in its
  // alpha bytes, and the new picture of `p`.
  void MaskNewRipplePicture(const TransitionCall& c, RipplePictures& p, TBitmap& target);
  // The new picture onto the stage, shown clean with the deadline.
  bool RippleFinal(const TransitionCall& c, uint32_t deadline);
  // The compose picture centred on black in the 8-bit `mask` over the
  // display, read as grey from its blue bytes.
  void DrawComposeMask(TBitmap& mask, const TBitmap& compose);
  // The waiting rule of a timed step without a present.
  void WaitUntil(uint32_t deadline);
  // A step may show only the rectangles it changed while part animations
  // do not tick in waits (ticking ones move everywhere, so every step
  // shows the whole stage then).
  bool StepsShowChangedRects() const { return switches_.animationTicksInWaits == 0; }
  // One step of a transition that composes its steps in the work bitmap,
  // after its first (which shows the whole area): the rectangles `changed`
  // (area coordinates) go from the work bitmap onto the stage, the live
  // layers are drawn over each, and the smallest rectangle holding them all
  // is shown, in one present (the window draws itself anew at every
  // present). The rest of the stage still holds the last step with its
  // live layers, so the screen is the one a whole-stage step shows. True
  // on skip input.
  bool PresentChangedRects(const TransitionCall& c, std::span<const TRect> changed, uint32_t deadline);
  bool BandGlowWipe(const TransitionCall& c, int direction, bool changedOnly, bool waveLight);

  StageBitmaps bm_;
  Extent display_;
  StageServices& services_;
  const ScriptSwitches& switches_;
  const OParams& params_;
  StageRects rects_{};
  NoStageOverlays noOverlays_;
  StageOverlays* overlays_ = &noOverlays_;
  std::unique_ptr<TransitionRoutines> own_;
  TransitionRoutines* routines_ = nullptr;
  const DissolvePatternTable* patterns_ = nullptr;
  const AlphaFadePattern* alphaFade_ = nullptr;
  // Entry i, byte j: 0 when bit (3 - j) of i is set, else 4.
  std::array<std::array<uint8_t, 4>, 16> patternNibbles_{};
  TBitmap* frameWorkMask_ = nullptr;
  TBitmap* rippleBlend_ = nullptr;
  // The old and new pictures with the mask in force in their alpha bytes
  // (the masked ripples and morph), kept from one transition to the next so
  // that a transition's first step takes no new pages.
  TBitmap maskedOld_, maskedNew_;
  // The picture the last ripple frame was drawn from, and what reading a
  // new one through ahead of its first frame gave (kept, so the read stays).
  const TBitmap* rippleSource_ = nullptr;
  uint32_t touched_ = 0;
  // The paired comb slides' cover of the character layers (8-bit).
  TBitmap pairCover_;
  // Set by a filtered-ending colour fade: a recompose of the stage after
  // the transition gets the same filter, so the screen stays filtered.
  std::optional<ColourFilterPreset> stageFilter_;
  EffectCellTable effectCells_;
  const WipeFigures* figures_ = nullptr;
  MorphPointList morphPoints_{};
  MorphSettings morphSettings_{};
  uint32_t randState_ = 1;
  std::array<uint8_t, 1024> effectRandom_{};
  uint32_t effectRandomIndex_ = 0;
};

// The 1-bit mask of the pixels equal (all four bytes) in both pictures,
// the size of the smaller rectangle: bit 1 where equal, so a copy through
// it (CopyThroughMask) writes only the changed pixels.
TBitmap BuildEqualPixelMask(const TBitmap& oldPicture, const TRect& oldRect, const TBitmap& newPicture,
                            const TRect& newRect);

// The block sizes of the mosaic transition for a step count: bits 2 and 3
// of the count choose 2, 4 or 6 levels (none set: 6 from 16 steps on, else
// 2): (8, 64), (4, 8, 32, 64) or (2, 4, 8, 16, 32, 64).
std::vector<int> MosaicLadder(int steps);

// The soft edge of the region mosaic in the 8-bit `mask`: 0 over `shown`,
// then 15 filled ellipses, the k-th inset by k pixels on every side of
// `region` and of grey (k + 1) x 0x11, so the edge rises in steps of 0x11
// to 0xFF from 14 pixels in. An inset past the centre draws nothing.
// Clipped to `shown` and the mask.
void DrawSoftEllipseMask(TBitmap& mask, const TRect& shown, const TRect& region);

// The wave-light textures: 64 x 64 grey (8-bit) pictures, image `n` for
// wipe direction n. Image 0 is a streaky light whose row averages rise from
// about 4 (row 0) to about 187 (rows 19 and 20) and fall to 0 (row 63);
// image 1 is it upside down, image 2 it transposed, image 3 image 2
// mirrored left to right. Generated, always the same.
TBitmap WaveLightTexture(int n);

// The alpha of the glow band's edge, 64 lines from the new picture's side.
extern const std::array<uint8_t, 64> kGlowBandProfile;

// True when a and b overlap; `out` (when given) receives the overlap, or
// (0, 0, 0, 0).
bool IntersectRects(TRect* out, const TRect& a, const TRect& b);

}  // namespace zuk
