// One warped mesh over the whole stage, one frame of each morph variant,
// pixman's nearest-filter transformed composite of the same area (a mild
// rotation and scale, the kind of bend a morph frame draws), and memcpy of
// the frame, at 800 x 600 and 1024 x 768.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "raster/bitmap_surface.h"
#include "stage/morph.h"

namespace zuk {
namespace {

TBitmap Noise(int w, int h, uint32_t seed, bool opaque) {
  TBitmap b(w, h, TPixelFormat::pf32bit);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Stride(); ++x) row[x] = static_cast<uint8_t>(rng());
    if (opaque)
      for (int x = 0; x < w; ++x) row[4 * x + 3] = (x / 64) % 2 ? 255 : 0;
  }
  return b;
}

struct MorphScene {
  int w, h;
  TBitmap oldPic, newPic, stage, work, background;
  CDrawMorph draw;
  MorphScene(int width, int height)
      : w(width), h(height), oldPic(Noise(w, h, 1, true)), newPic(Noise(w, h, 2, true)),
        stage(w, h, TPixelFormat::pf32bit), work(w, h, TPixelFormat::pf32bit), background(Noise(w, h, 3, false)) {
    // The default pull: the display's corners and the left quarter point
    // drawn to the right quarter.
    for (int k = 0; k < 4; ++k) {
      const int x = (k & 1) ? w : 0, y = (k & 2) ? h : 0;
      draw.AddMorphPair(x, y, x, y);
    }
    draw.AddMorphPair(w / 4, h / 2, 3 * (w / 4), h / 2);
    draw.SetupMorphGrids(w, h, 10, 10);
    draw.SetMorphParameters(false, false, 0);
  }
};

void BM_DrawWarpedMesh(benchmark::State& state) {
  MorphScene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  BitmapSurface target(s.stage), source(s.oldPic);
  int a = 0;
  for (auto _ : state) {
    s.draw.DrawWarpedMesh(target.get(), source.get(), s.draw.forward(), a);
    a = (a + 37) % 256;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * s.w * s.h);
}

// A character's mask: a soft-edged disc in the middle, a third of the
// height across.
TBitmap CharacterMask(int w, int h) {
  TBitmap m(w, h, TPixelFormat::pf8bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double r = std::hypot(x - w / 2.0, y - h / 2.0);
      m.ScanLine(y)[x] = static_cast<uint8_t>(std::clamp((h / 3.0 - r) * 8.0, 0.0, 255.0));
    }
  return m;
}

// Variant 0: the whole-stage frame; 1: over the background, the pictures'
// alpha bytes in stripes; 2: over the background through a character mask
// plane the drawer reads; 3: its peer, the pictures carrying that mask in
// their alpha bytes.
void BM_MorphFrame(benchmark::State& state) {
  MorphScene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const int variant = static_cast<int>(state.range(2));
  TBitmap mask = CharacterMask(s.w, s.h);
  if (variant == 3)
    for (TBitmap* pic : {&s.oldPic, &s.newPic})
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) pic->ScanLine(y)[4 * x + 3] = mask.ScanLine(y)[x];
  BitmapSurface st(s.stage), wk(s.work), o(s.oldPic), n(s.newPic), bg(s.background), m(mask);
  const bool overBackground = variant != 0;
  if (overBackground) s.draw.SetBackground(&bg.get(), Rect(0, 0, s.w, s.h), Rect(0, 0, s.w, s.h), s.draw.clip());
  if (variant == 2) s.draw.SetPictureMask(&m.get());
  int p = 1;
  for (auto _ : state) {
    if (overBackground) s.draw.DrawMorphFrameOverBackground(st.get(), o.get(), n.get(), wk.get(), p);
    else s.draw.DrawMorphFrame(st.get(), o.get(), n.get(), wk.get(), p);
    p = p % 254 + 1;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * s.w * s.h);
}

void BM_PixmanNearestTransform(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  TBitmap source = Noise(w, h, 1, true), dest(w, h, TPixelFormat::pf32bit);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, reinterpret_cast<uint32_t*>(source.ScanLine(0)),
                                                 source.Stride());
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, reinterpret_cast<uint32_t*>(dest.ScanLine(0)),
                                                 dest.Stride());
  pixman_transform_t t;
  const double angle = 0.05, scale = 1.1;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(std::cos(angle) * scale);
  t.matrix[0][1] = pixman_double_to_fixed(-std::sin(angle) * scale);
  t.matrix[1][0] = pixman_double_to_fixed(std::sin(angle) * scale);
  t.matrix[1][1] = pixman_double_to_fixed(std::cos(angle) * scale);
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_MemcpyFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  TBitmap a = Noise(w, h, 1, false), b(w, h, TPixelFormat::pf32bit);
  const size_t bytes = static_cast<size_t>(a.Stride()) * static_cast<size_t>(h);
  for (auto _ : state) {
    std::memcpy(b.ScanLine(0), a.ScanLine(0), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

BENCHMARK(BM_DrawWarpedMesh)->Args({800, 600})->Args({1024, 768})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanNearestTransform)->Args({800, 600})->Args({1024, 768})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MorphFrame)->ArgsProduct({{800}, {600}, {0, 1, 2, 3}})->ArgsProduct({{1024}, {768}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyFrame)->Args({800, 600})->Args({1024, 768})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zuk

