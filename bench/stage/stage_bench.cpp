// One step of each pixel transition, as the step loop does it (the step
// picture drawn into the work bitmap and copied onto the stage picture),
// one frame of the ripple dissolve and of the layers' ripple animation
// beside a memcpy of the frame, and one ComposeStage of a background and
// two masked character layers, at
// 800 x 600 and 1024 x 768, with the vector routines as the engine uses
// them ("Plain" runs switch them off).
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "raster/cpu.h"
#include "raster/transition_blends.h"
#include "stage/stage.h"

namespace zuk {
namespace {

class NullServices : public StageServices {
 public:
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
BENCHMARK(BM_RippleDissolveFrame)->Apply(Sizes);
BENCHMARK(BM_AnimateLayersFrame)->Apply(Sizes);

}  // namespace
}  // namespace zuk
