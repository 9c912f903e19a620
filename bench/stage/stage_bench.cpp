// One step of each pixel transition, as the step loop does it (the step
// picture drawn into the work bitmap and copied onto the stage picture),
// one frame of the ripple dissolve and of the layers' ripple animation
// beside a memcpy of the frame, one ComposeStage of a background and
// two masked character layers and one save-thumbnail capture, at
// 800 x 600 and 1024 x 768, with the vector routines as the engine uses
// them ("Plain" runs switch them off); the alpha-fade dissolve's steps (the
// plain blend, the washed blend and the wash fading off, each also with
// changed pixels only); a mosaic step (blocks of 2 and the masked blend)
// and a step of the glow-band and wave-light wipes. Then every transition
// family the
// screen update reaches, step by step, at both sizes (BM_Step/...).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "archive/dissolve_patterns.h"
#include "raster/cpu.h"
#include "raster/effects.h"
#include "raster/mosaic.h"
#include "raster/composite.h"
#include "raster/pattern_blends.h"
#include "raster/transition_blends.h"
#include "stage/snapshot.h"
#include "stage/stage.h"

namespace zuk {
namespace {

class NullServices : public StageServices {
 public:
  void ServiceSoundFades() override {}
  // Every reading is a second later, so a step's wait ends at once.
  uint32_t Now() override { return clock_ += 1000; }
  void SpinPause() override {}
  void Sleep(uint32_t) override {}
  void Pump() override {}
  void ProcessMessages() override {}
  void Present(const TBitmap&, const TRect&) override {}
  bool IsKeyDown(uint16_t) override { return false; }

 private:
  uint32_t clock_ = 0;
};

TBitmap Noise(int w, int h, TPixelFormat f, uint32_t seed) {
  TBitmap b(w, h, f);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Stride(); ++x) row[x] = static_cast<uint8_t>(rng());
  }
  return b;
}

struct Scene {
  int w, h;
  TBitmap background, layerA, layerAMask, layerB, layerBMask, baseStage, stageBitmap, oldScreen, work;
  NullServices services;
  ScriptSwitches switches;
  OParams params;
  std::unique_ptr<Stage> stage;
  Scene(int width, int height)
      : w(width), h(height), background(Noise(w, h, TPixelFormat::pf32bit, 1)),
        layerA(Noise(w, h, TPixelFormat::pf32bit, 2)), layerAMask(Noise(w, h, TPixelFormat::pf8bit, 3)),
        layerB(Noise(w / 2, h / 2, TPixelFormat::pf32bit, 4)), layerBMask(Noise(w / 2, h / 2, TPixelFormat::pf8bit, 5)),
        baseStage(w, h, TPixelFormat::pf32bit), stageBitmap(Noise(w, h, TPixelFormat::pf32bit, 6)),
        oldScreen(Noise(w, h, TPixelFormat::pf32bit, 7)), work(1152, 1152, TPixelFormat::pf32bit) {
    stage = std::make_unique<Stage>(StageBitmaps{background, layerA, layerAMask, layerB, layerBMask, baseStage,
                                                 stageBitmap, oldScreen, work},
                                    Extent{w, h}, services, switches, params);
    StageRects& r = stage->rects();
    r.backgroundDest = r.backgroundSource = TRect{0, 0, w, h};
    r.layerADest = r.layerASource = TRect{0, 0, w, h};
    r.layerBDest = Bounds(w / 4, h / 2, w / 2, h / 2);
    r.layerBSource = TRect{0, 0, w / 2, h / 2};
  }
};

void SetVector(benchmark::State& state) { SetMmxAvailable(state.range(2) != 0 && HasMmx()); }

void BM_CrossfadeStep(benchmark::State& state) {
  SetVector(state);
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const TRect dest{0, 0, s.w, s.h};
  uint8_t a = 1;
  for (auto _ : state) {
    BlendImages(s.work, dest, s.oldScreen, dest, s.stageBitmap, dest, MakeWeightWord(a, a, a, 0));
    s.baseStage.CopyRect(dest, s.work, dest);
    a = static_cast<uint8_t>(a + 8);
    benchmark::ClobberMemory();
  }
  SetMmxAvailable(false);
}

void BM_PatternDissolveStep1Bit(benchmark::State& state) {
  SetVector(state);
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const TRect dest{0, 0, s.w, s.h};
  // A 32 x 32 one-bit tile expanded to selectors, as each step does.
  std::mt19937 rng(9);
  std::array<uint8_t, 128> rows{};
  for (uint8_t& b : rows) b = static_cast<uint8_t>(rng());
  std::array<uint8_t, 1024> selectors{};
  for (auto _ : state) {
    uint8_t* out = selectors.data();
    for (uint8_t byte : rows)
      for (int bit = 7; bit >= 0; --bit) *out++ = (byte >> bit) & 1 ? 0 : 4;
    SelectByTiledPattern(s.work, dest, s.stageBitmap, dest, s.oldScreen, dest, selectors, Extent{32, 32});
    s.baseStage.CopyRect(dest, s.work, dest);
    benchmark::ClobberMemory();
  }
  SetMmxAvailable(false);
}

void BM_PatternDissolveStep8Bit(benchmark::State& state) {
  SetVector(state);
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const TRect dest{0, 0, s.w, s.h};
  std::vector<uint8_t> tile(32 * 32);
  std::mt19937 rng(10);
  for (uint8_t& b : tile) b = static_cast<uint8_t>(rng());
  for (auto _ : state) {
    BlendByTiledPattern(s.work, dest, s.stageBitmap, dest, s.oldScreen, dest, tile, Extent{32, 32});
    s.baseStage.CopyRect(dest, s.work, dest);
    benchmark::ClobberMemory();
  }
  SetMmxAvailable(false);
}

// An alpha-fade frame of noise at half the stage size.
std::vector<uint8_t> NoiseFrame(int w, int h, uint32_t seed) {
  std::vector<uint8_t> f(static_cast<size_t>(w / 2) * static_cast<size_t>(h / 2));
  std::mt19937 rng(seed);
  for (uint8_t& b : f) b = static_cast<uint8_t>(rng());
  return f;
}

// One step of the pattern dissolves as their loops draw it: the step into
// the work bitmap, then copied onto the stage picture. `kind` 0 the hard
// blend, 1 the washed blend of the first phase, 2 the wash fading off;
// range 3 set: changed pixels only (a quarter of the pixels equal).
void BM_AlphaFadeStep(benchmark::State& state, int kind) {
  BuildEffectTables();
  SetVector(state);
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const bool changedOnly = state.range(3) != 0;
  if (changedOnly)
    for (int y = 0; y < s.h; y += 2) std::memcpy(s.stageBitmap.ScanLine(y), s.oldScreen.ScanLine(y), size_t(s.w) * 2);
  const TRect dest{0, 0, s.w, s.h};
  const std::vector<uint8_t> frameBytes = NoiseFrame(s.w, s.h, 12);
  const PatternFrame frame{frameBytes.data(), s.w / 2, s.h / 2};
  int phase = 0;
  for (auto _ : state) {
    if (kind == 0) BlendByPatternFrame(s.work, dest, s.oldScreen, dest, s.stageBitmap, dest, frame);
    else if (kind == 1)
      BlendWashedByPatternFrame(s.work, dest, s.oldScreen, dest, s.stageBitmap, dest, frame, phase, changedOnly);
    else FadeOutWash(s.work, dest, s.oldScreen, dest, s.stageBitmap, dest, 143, phase, changedOnly);
    s.baseStage.CopyRect(dest, s.work, dest);
    phase += 4;
    benchmark::ClobberMemory();
  }
  SetMmxAvailable(false);
}

void AlphaFadeSizes(benchmark::internal::Benchmark* b) {
  for (int changed : {0, 1}) {
    b->Args({800, 600, 1, changed});
    b->Args({1024, 768, 1, changed});
  }
  b->ArgNames({"w", "h", "vector", "changed"});
  b->Unit(benchmark::kMicrosecond);
}

// One step of the stage's own routines, run through the routine itself on
// a stage whose presenter does nothing: a band wipe (bands of 8 rows, the
// whole height so every step copies one band) and a push (one full work
// picture composed and copied per step). Reported per step.
void BM_BandWipeStep(benchmark::State& state) {
  SetVector(state);
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const TRect dest{0, 0, s.w, s.h};
  const int steps = (s.h + 7) / 8;
  for (auto _ : state) {
    s.stage->BandWipeTransition(TransitionCall{s.baseStage, dest, s.stageBitmap, s.oldScreen, {8, 0}}, 1);
    benchmark::ClobberMemory();
  }
  state.counters["per_step"] = benchmark::Counter(
      steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  SetMmxAvailable(false);
}

void BM_PushSlideStep(benchmark::State& state) {
  SetVector(state);
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const TRect dest{0, 0, s.w, s.h};
  // 32 pixels a step over the height.
  const int steps = (s.h + 31) / 32;
  for (auto _ : state) {
    s.stage->SlideTransition(TransitionCall{s.baseStage, dest, s.stageBitmap, s.oldScreen, {32, 0}}, 0, 0, false,
                             false);
    benchmark::ClobberMemory();
  }
  state.counters["per_step"] = benchmark::Counter(
      steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  SetMmxAvailable(false);
}

void BM_ComposeStage(benchmark::State& state) {
  SetVector(state);
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    s.stage->ComposeStage(s.stageBitmap);
    benchmark::ClobberMemory();
  }
  SetMmxAvailable(false);
}

// The peer of the ripple frames: one copy of the whole frame.
void BM_MemcpyFrame(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const size_t bytes = static_cast<size_t>(s.stageBitmap.Stride()) * static_cast<size_t>(s.h);
  for (auto _ : state) {
    std::memcpy(s.baseStage.ScanLine(0), s.stageBitmap.ScanLine(0), bytes);
    benchmark::ClobberMemory();
  }
}

// One frame of the ripple dissolve's middle phase, as its loop draws it:
// the two pictures blended (alpha included) into the blend picture, which
// is rippled into the work bitmap and copied onto the stage picture.
void BM_RippleDissolveFrame(benchmark::State& state) {
  SetVector(state);
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  TBitmap blend(1024, 1024, TPixelFormat::pf32bit);
  const TRect dest{0, 0, s.w, s.h};
  const TransitionCall c{s.baseStage, dest, s.stageBitmap, s.oldScreen, {1, 40}};
  uint8_t a = 1;
  double phase = 0;
  for (auto _ : state) {
    BlendImagesRgba(blend, dest, s.oldScreen, dest, s.stageBitmap, dest, UniformWeightWord(a));
    s.stage->DrawRippleFrame(c, blend, Stage::RippleParams{4, 5, 5, 2 + phase}, false);
    a = static_cast<uint8_t>(a + 3);
    phase += 0.01;
    benchmark::ClobberMemory();
  }
  SetMmxAvailable(false);
}

// One frame of the layers' ripple animation with all three layers flagged:
// the background, layer A over the whole stage and layer B over a quarter.
void BM_AnimateLayersFrame(benchmark::State& state) {
  SetVector(state);
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Stage::LayerAnimationRun run;
  run.flags = {true, true, true};
  run.span = 1000000;
  for (size_t i = 0; i < 6; ++i) {
    run.slots[i].prepared = true;
    run.slots[i].phase = static_cast<uint16_t>(100 * i);
    run.slots[i].values = {40, 30, 20, 15, 35, 25, 10, 12};
  }
  int64_t t = 0;
  for (auto _ : state) {
    s.stage->DrawLayerAnimationFrame(run, t);
    t += 50;
    benchmark::ClobberMemory();
  }
  SetMmxAvailable(false);
}

// A save thumbnail taken from the stage: the composition afresh, then
// reduced to 160 x 120 by area averaging (scale mode 1) or a stretch copy
// (mode 0); beside BM_MemcpyFrame and BM_ComposeStage of the same sizes.
void BM_CaptureSnapshot(benchmark::State& state, int scaleMode) {
  SetVector(state);
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  s.switches.snapshotScaleMode = scaleMode;
  ScreenSnapshot snapshot;
  SetSnapshotBuffer(snapshot, true, Extent{160, 120}, Extent{s.w, s.h});
  for (auto _ : state) {
    s.stage->CaptureSnapshot(snapshot, true);
    benchmark::ClobberMemory();
  }
  SetMmxAvailable(false);
}

// The held thumbnail greyed or tinted by the filter bits (1 grey, 2 tint,
// 3 sepia), the capture's mark cleared outside the timing so that every
// run filters.
void BM_FilterSnapshot(benchmark::State& state, int flags) {
  ScreenSnapshot snapshot;
  SetSnapshotBuffer(snapshot, true, Extent{160, 120}, Extent{1024, 768});
  const TBitmap noise = Noise(160, 120, TPixelFormat::pf32bit, 8);
  snapshot.filterFlags = static_cast<uint8_t>(flags);
  for (auto _ : state) {
    state.PauseTiming();
    snapshot.bitmap->CopyRect(snapshot.rect, noise, snapshot.rect);
    snapshot.taken = true;
    state.ResumeTiming();
    FilterSnapshot(snapshot);
    benchmark::ClobberMemory();
  }
}

// One step of the mosaic transition at its finest, as its loop does it:
// the old picture in blocks of 2 into the work bitmap, blended onto the
// stage picture through an 8-bit mask (the character layers' case).
void BM_MosaicStep(benchmark::State& state) {
  SetVector(state);
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const TRect dest{0, 0, s.w, s.h};
  for (auto _ : state) {
    MosaicBlocks(s.work, dest, 2, dest, s.oldScreen);
    BlendByGreyMask(s.baseStage, dest, s.work, dest, s.layerAMask, dest);
    benchmark::ClobberMemory();
  }
  SetMmxAvailable(false);
}

// One step of the glow-band and wave-light wipes (a band 128 rows deep,
// 8 steps: 8 rows a step upward), run through the routine on a stage whose
// presenter does nothing. Reported per step.
void BM_BandGlowStep(benchmark::State& state, bool waveLight) {
  SetVector(state);
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const TRect dest{0, 0, s.w, s.h};
  int steps = 0;
  for (int p = 8; p < s.h - 8 + 128; p += 8) ++steps;
  for (auto _ : state) {
    const TransitionCall c{s.baseStage, dest, s.stageBitmap, s.oldScreen, {8, 0}};
    if (waveLight) s.stage->WaveLightBandWipe(c, 0, false);
    else s.stage->GlowBandWipe(c, 0, false);
    benchmark::ClobberMemory();
  }
  state.counters["per_step"] = benchmark::Counter(
      steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  SetMmxAvailable(false);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int vector : {1, 0}) {
    b->Args({800, 600, vector});
    b->Args({1024, 768, vector});
  }
  b->ArgNames({"w", "h", "vector"});
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_CrossfadeStep)->Apply(Sizes);
BENCHMARK(BM_PatternDissolveStep1Bit)->Apply(Sizes);
BENCHMARK(BM_PatternDissolveStep8Bit)->Apply(Sizes);
BENCHMARK(BM_BandWipeStep)->Apply(Sizes);
BENCHMARK(BM_PushSlideStep)->Apply(Sizes);
BENCHMARK(BM_ComposeStage)->Apply(Sizes);
BENCHMARK(BM_MemcpyFrame)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_AlphaFadeStep, Hard, 0)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_AlphaFadeStep, Washed, 1)->Apply(AlphaFadeSizes);
BENCHMARK_CAPTURE(BM_AlphaFadeStep, WashFadingOff, 2)->Apply(AlphaFadeSizes);
BENCHMARK(BM_RippleDissolveFrame)->Apply(Sizes);
BENCHMARK(BM_AnimateLayersFrame)->Apply(Sizes);
BENCHMARK(BM_MosaicStep)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_BandGlowStep, GlowBand, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_BandGlowStep, WaveLight, true)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_CaptureSnapshot, AreaAverage, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_CaptureSnapshot, Stretch, 0)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FilterSnapshot, Grey, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FilterSnapshot, Tint, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FilterSnapshot, Sepia, 3)->Unit(benchmark::kMicrosecond);

// --- Every transition family, step by step -----------------------------------
//
// Each run is one whole screen update through the dispatcher (the script's
// kind and effect), on a stage whose clock reads a second later at every
// look, so no step waits. A step is the work between two presents (the two
// rectangles of one step's present count as one); the benchmark's time is
// the mean step, and the counters give the median and the worst step, the
// pixels a step shows and (first_us) the first step: from the update's call
// to its first present, the new stage's composition and the transition's
// set-up included.
class StepClock : public StageServices {
 public:
  void ServiceSoundFades() override {}
  using Clock = std::chrono::steady_clock;
  uint32_t Now() override {
    looked_ = true;
    return clock_ += tick_;
  }
  void SpinPause() override {}
  void Sleep(uint32_t) override {}
  void Pump() override {}
  void ProcessMessages() override {}
  void Present(const TBitmap&, const TRect& r) override {
    const Clock::time_point now = Clock::now();
    shown_ += static_cast<double>(std::max(r.Width(), 0)) * std::max(r.Height(), 0);
    if (!looked_ && started_) return;  // the second rectangle of the same step
    if (started_) {
      const double us = std::chrono::duration<double, std::micro>(now - last_).count();
      if (first_) firstSteps_.push_back(us);
      else steps_.push_back(us);
    }
    first_ = false;
    started_ = true;
    looked_ = false;
    last_ = now;
  }
  bool IsKeyDown(uint16_t) override { return false; }

  // Milliseconds the clock moves at every look.
  void SetTick(uint32_t ms) { tick_ = ms; }
  // Before an update: its first step runs from now to its first present
  // (the composition of the new stage, the transition's set-up and its
  // first frame).
  void Restart() {
    clock_ = 0;
    started_ = true;
    looked_ = true;
    first_ = true;
    last_ = Clock::now();
  }
  std::vector<double>& steps() { return steps_; }
  std::vector<double>& firstSteps() { return firstSteps_; }
  void ClearShown() { shown_ = 0; }
  double shown() const { return shown_; }

 private:
  uint32_t clock_ = 0, tick_ = 1000;
  bool looked_ = false, started_ = false, first_ = false;
  Clock::time_point last_{};
  std::vector<double> steps_, firstSteps_;
  double shown_ = 0;
};

// An 8-bit dissolve pattern of 32 x 32 weights in 32 stages.
std::vector<uint8_t> EightBitPattern() {
  std::vector<uint8_t> pdat(kDissolveHeaderSize + 32 * 32 * 32);
  pdat[DissolvePatternLayout::kFormat] = kDissolveFormat;
  pdat[DissolvePatternLayout::kMaskKind] = 1;
  pdat[DissolvePatternLayout::kTileRows] = 32;
  pdat[DissolvePatternLayout::kBytesPerRow] = 32;
  pdat[DissolvePatternLayout::kStages] = 32;
  std::mt19937 rng(11);
  for (size_t i = kDissolveHeaderSize; i < pdat.size(); ++i) pdat[i] = static_cast<uint8_t>(rng());
  return pdat;
}

const DissolvePatternTable& Patterns() {
  static const DissolvePatternTable table = [] {
    DissolvePatternTable t;
    for (uint32_t i = 0; i < kBuiltInPatternCount; ++i) t.Append(BuiltInDissolvePattern(i));
    t.Append(EightBitPattern());
    return t;
  }();
  return table;
}
constexpr uint32_t kEightBitPattern = kBuiltInPatternCount;

// The stage of a scene: a background, a character (a disc of layer A) over
// it in the new picture and not in the old one, so the changed-pixels-only
// variants have a realistic share of equal pixels.
// Overlays with nothing to draw and an alpha-fade pattern loaded.
class PatternLoadedOverlays final : public NoStageOverlays {
 public:
  bool AlphaFadePatternLoaded() override { return true; }
};

struct StepScene {
  int w, h;
  PatternLoadedOverlays overlays;
  AlphaFadePattern alphaFade;
  TBitmap background, layerA, layerAMask, layerB, layerBMask, baseStage, stageBitmap, oldScreen, work;
  TBitmap oldPicture;
  TBitmap rippleBlend{1024, 1024, TPixelFormat::pf32bit}, frameMask;
  WipeFigures figures{};
  StepClock clock;
  ScriptSwitches switches;
  OParams params;
  std::unique_ptr<Stage> stage;
  StepScene(int width, int height)
      : w(width), h(height), background(Noise(w, h, TPixelFormat::pf32bit, 1)),
        layerA(Noise(w, h, TPixelFormat::pf32bit, 2)), layerAMask(w, h, TPixelFormat::pf8bit),
        layerB(w / 2, h / 2, TPixelFormat::pf32bit), layerBMask(w / 2, h / 2, TPixelFormat::pf8bit),
        baseStage(w, h, TPixelFormat::pf32bit), stageBitmap(w, h, TPixelFormat::pf32bit),
        oldScreen(w, h, TPixelFormat::pf32bit), work(w, h, TPixelFormat::pf32bit),
        frameMask(w, h, TPixelFormat::pf8bit) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double r = std::hypot(x - w / 2.0, y - h / 2.0);
        layerAMask.ScanLine(y)[x] = static_cast<uint8_t>(std::clamp((h / 3.0 - r) * 8.0, 0.0, 255.0));
      }
    oldPicture = background;
    stage = std::make_unique<Stage>(StageBitmaps{background, layerA, layerAMask, layerB, layerBMask, baseStage,
                                                 stageBitmap, oldScreen, work},
                                    Extent{w, h}, clock, switches, params);
    stage->SetDissolvePatterns(&Patterns());
    // A script's figure: an arrow of seven points on the 256 x 256 box.
    constexpr uint8_t kArrow[] = {128, 0, 255, 128, 176, 128, 176, 255, 80, 255, 80, 128, 0, 128};
    for (WipeFigure& f : figures) {
      f.count = 7;
      std::copy(std::begin(kArrow), std::end(kArrow), f.points.begin());
    }
    stage->SetWipeFigures(&figures);
    stage->SetRippleBlendPicture(&rippleBlend);
    stage->SetFrameWorkMask(&frameMask);
    // A 16-step alpha-fade pattern of noise frames.
    const size_t frameSize = static_cast<size_t>(w / 2) * static_cast<size_t>(h / 2);
    alphaFade.Allocate(kAlphaFadeHeadSize + 16 * frameSize);
    AlphaFadeHead head;
    head.stepCount = 16;
    head.width = static_cast<uint32_t>(w / 2);
    head.height = static_cast<uint32_t>(h / 2);
    head.frameSize = static_cast<uint32_t>(frameSize);
    for (uint8_t i = 0; i < 16; ++i) {
      head.steps[i] = i;
      const std::vector<uint8_t> f = NoiseFrame(w, h, 20u + i);
      std::copy(f.begin(), f.end(), alphaFade.frames() + i * frameSize);
    }
    alphaFade.SetHead(head);
    stage->SetAlphaFadePattern(&alphaFade);
    stage->SetOverlays(&overlays);
    BuildEffectTables();
    StageRects& r = stage->rects();
    r.backgroundDest = r.backgroundSource = TRect{0, 0, w, h};
    r.layerADest = r.layerASource = TRect{0, 0, w, h};
    r.layerBDest = Bounds(w / 4, h / 2, w / 2, h / 2);
    r.layerBSource = TRect{0, 0, w / 2, h / 2};
  }
  // The old picture on screen again, as before the update.
  void Reset() {
    baseStage.CopyRect(TRect{0, 0, w, h}, oldPicture, TRect{0, 0, w, h});
    clock.Restart();
  }
};

struct Family {
  const char* name;
  int32_t kind;
  uint32_t effect;
  bool changedOnly;
  // The clock's move per look: the transitions that run on the clock (the
  // ripple dissolve's phases, the morph's duration) take a step per frame
  // time only when the clock moves by less than a step time.
  uint32_t tick = 1000;
};

// Every family the dispatcher reaches with the stage's own routines; the
// kind's low three bits are the direction (bit 4 first goes through a
// solid colour; the wipes show such kinds at once, so they have no steps).
constexpr Family kFamilies[] = {
    {"Crossfade", 8, 0, false},
    {"RandomBlocks", 8, 4, false},
    {"AlphaFade", 8, 1, false},
    {"AlphaFadeSoft", 8, 2, false},
    {"AlphaFadeSoftUp", 8, 3, false},
    {"AlphaFadeSoftChanged", 8, 2, true},
    {"TiledPattern1Bit", 8, 0x7000, false},
    {"TiledPattern8Bit", 8, 0x7000 | kEightBitPattern, false},
    {"RippleWave", 8, 11, false},
    {"RippleWaveLayers", 8, 12, false},
    {"RippleDissolve", 8, 13, false, 10},
    {"RippleDissolveLayers", 8, 14, false, 10},
    {"Mosaic", 8, 5, false},
    {"MosaicLayers", 8, 6, false},
    {"MosaicNewOnly", 8, 7, false},
    {"MosaicNewOnlyLayers", 8, 8, false},
    {"MosaicOldOnly", 8, 9, false},
    {"MosaicOldOnlyLayers", 8, 10, false},
    {"Morph", 8, 15, false, 10},
    {"MorphLayers", 8, 16, false, 10},
    {"ShapeRectangle", 8, 18, false},
    {"ShapeCircle", 8, 20, false},
    {"ShapeEllipseShrink", 8, 23, false},
    {"ShapeStar", 8, 24, false},
    {"ShapeStarTurning", 8, 26, false},
    {"ShapeFigure", 8, 30, false},
    {"ShapeFigureTurningShrink", 8, 35, false},
    {"BandWipe", 16, 0, false},
    {"BandWipeAcross", 16 + 3, 0, false},
    {"GradientWipe", 16, 1, false},
    {"GradientWipeAcross", 16 + 2, 1, false},
    {"CheckerWipe", 16, 2, false},
    {"CombWipe", 16, 3, false},
    {"InterleaveWipe", 16, 4, false},
    {"GlowBand", 16, 5, false},
    {"GlowBandChanged", 16, 5, true},
    {"WaveLight", 16 + 3, 6, false},
    {"PatternWipe1Bit", 16, 0x7000, false},
    {"PatternWipe1BitAcross", 16 + 3, 0x7000, false},
    {"PatternWipe8Bit", 16, 0x7000 | kEightBitPattern, false},
    {"Push", 24, 0, false},
    {"PushChanged", 24, 0, true},
    {"PushAcross", 24 + 2, 0, false},
    {"SlideIn", 24, 1, false},
    {"SlideOut", 24, 2, false},
    {"SqueezeStretch", 24, 4, false},
    {"SqueezeStretchAcross", 24 + 3, 4, false},
    {"SqueezeStretchChanged", 24, 4, true},
    {"SqueezeSlide", 24, 5, false},
    {"SlideStretch", 24, 6, false},
    {"SlideStretchAcross", 24 + 2, 6, false},
    {"Split", 24, 7, false},
    {"SplitChanged", 24, 7, true},
    {"FourWaySplit", 24, 8, false},
    {"FourWaySplitChanged", 24, 8, true},
    {"CombPush", 24, 9, false},
    {"CombPushPair", 24, 10, false},
    {"CombSlideIn", 24, 11, false},
    {"CombSlideInPair", 24 + 1, 12, false},
    {"CombSlideOut", 24 + 2, 13, false},
    {"CombSlideOutPair", 24, 14, false},
    {"LayerSlideA", 24, 3, false},
    {"LayerSlideB", 24 + 2, 15, false},
    {"TileScatter0", 64, 0, false},
    {"TileScatter1", 64, 1, false},
    {"TileScatter2", 64, 2, false},
    {"TileScatter3", 64, 3, false},
    {"TileScatter4", 64, 4, false},
    {"TileScatter5", 64, 5, false},
    {"TileScatter6", 64, 6, false},
    {"TileScatter7", 64, 7, false},
    {"TileScatter8", 64, 8, false},
    {"SolidCrossfade", 8 + 4, 0, false},
    {"SolidPush", 24 + 4, 0, false},
    {"TintToSepia", 32, 1, false},
    {"TintFromGrey", 32 + 1, 0, false},
};

void BM_TransitionStep(benchmark::State& state, Family family) {
  SetVector(state);
  StepScene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  s.clock.SetTick(family.tick);
  std::vector<double>& steps = s.clock.steps();
  // One untimed update first: the stage's pictures have been drawn on long
  // before a transition in a running game, so their pages' first touch
  // belongs to no step.
  s.Reset();
  s.stage->UpdateScreen(family.kind, family.effect, 0, RGBColor(255, 255, 255), family.changedOnly);
  steps.clear();
  s.clock.firstSteps().clear();
  s.clock.ClearShown();
  for (auto _ : state) {
    s.Reset();
    const size_t before = steps.size();
    s.stage->UpdateScreen(family.kind, family.effect, 0, RGBColor(255, 255, 255), family.changedOnly);
    double total = 0;
    for (size_t i = before; i < steps.size(); ++i) total += steps[i];
    const size_t n = steps.size() - before;
    state.SetIterationTime(n ? total / static_cast<double>(n) * 1e-6 : 0);
    benchmark::ClobberMemory();
  }
  if (!steps.empty()) {
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_us"] = sorted[sorted.size() / 2];
    state.counters["worst_us"] = sorted.back();
    state.counters["steps"] = static_cast<double>(steps.size()) / static_cast<double>(state.iterations());
    state.counters["shown_px"] = s.clock.shown() / static_cast<double>(steps.size());
  }
  const std::vector<double>& first = s.clock.firstSteps();
  if (!first.empty()) state.counters["first_us"] = *std::max_element(first.begin(), first.end());
  SetMmxAvailable(false);
}

void StepSizes(benchmark::internal::Benchmark* b) {
  for (int vector : {1, 0}) {
    b->Args({800, 600, vector});
    b->Args({1024, 768, vector});
  }
  b->ArgNames({"w", "h", "vector"});
  b->Unit(benchmark::kMicrosecond);
  b->UseManualTime();
  // A run is a whole transition (up to a few hundred steps).
  b->Iterations(2);
}

const bool kRegistered = [] {
  for (const Family& f : kFamilies)
    benchmark::RegisterBenchmark((std::string("BM_Step/") + f.name).c_str(), BM_TransitionStep, f)->Apply(StepSizes);
  return true;
}();

}  // namespace
}  // namespace zuk
