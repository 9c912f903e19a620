// 800 x 600 pictures, the stage size of most games. Each blend is set
// against pixman doing the same compositing (OVER through an a8 mask, and
// OVER of a premultiplied picture); the copies against one memcpy of the
// same bytes. The masks are a soft-edged disc (a sprite); the masked copy
// also runs through a mask of random bits, its worst case. The "Plain" runs are the integer routines, "Sse2" and "Avx2"
// the vector forms at that instruction level.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "raster/bitmap.h"
#include "raster/composite.h"
#include "raster/cpu.h"
#include "raster/filters.h"
#include "raster/mask_copy.h"
#include "raster/simd.h"
#include "raster/surface.h"
#include "raster/surface_ops.h"

namespace zuk {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Pictures {
  TBitmap dest{kWidth, kHeight, TPixelFormat::pf32bit};
  TBitmap source{kWidth, kHeight, TPixelFormat::pf32bit};
  TBitmap grey{kWidth, kHeight, TPixelFormat::pf8bit};
  TBitmap sprite{kWidth, kHeight, TPixelFormat::pf1bit};
  TBitmap noise{kWidth, kHeight, TPixelFormat::pf1bit};  // every bit random: the worst case
  Pictures() {
    std::mt19937 rng(7);
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* d = dest.ScanLine(y);
      uint8_t* s = source.ScanLine(y);
      for (int x = 0; x < kWidth * 4; ++x) {
        d[x] = static_cast<uint8_t>(rng());
        s[x] = static_cast<uint8_t>(rng());
      }
      // A soft-edged disc: opaque inside, a ramp at the edge, clear outside.
      for (int x = 0; x < kWidth; ++x) {
        const double r = std::hypot(x - kWidth / 2.0, y - kHeight / 2.0);
        const double v = std::clamp((280.0 - r) * 8.0, 0.0, 255.0);
        grey.ScanLine(y)[x] = static_cast<uint8_t>(v);
        s[4 * x + 3] = static_cast<uint8_t>(v);
        // Premultiplied for pixman's OVER.
        for (int c = 0; c < 3; ++c) s[4 * x + c] = static_cast<uint8_t>(s[4 * x + c] * v / 255.0);
        if (r > 280.0) sprite.ScanLine(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
      for (int x = 0; x < noise.Stride(); ++x) noise.ScanLine(y)[x] = static_cast<uint8_t>(rng());
    }
  }
};

Pictures& Shared() {
  static Pictures p;
  return p;
}

pixman_image_t* Wrap(TBitmap& b, pixman_format_code_t format) {
  return pixman_image_create_bits(format, b.Width(), b.Height(), reinterpret_cast<uint32_t*>(b.ScanLine(0)), b.Stride());
}

enum Path { kPlain, kSse2, kAvx2 };

bool Choose(benchmark::State& state, Path path) {
  if (path == kPlain) {
    SetMmxAvailable(false);
    return true;
  }
  const SimdLevel level = path == kAvx2 ? SimdLevel::Avx2 : SimdLevel::Sse2;
  if (!SimdLevelSupported(level)) {
    state.SkipWithError("instruction level not available");
    return false;
  }
  UseSimdLevel(level);
  SetMmxAvailable(true);
  return true;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

void BM_BlendByGreyMask(benchmark::State& state, Path path) {
  Pictures& p = Shared();
  if (!Choose(state, path)) return;
  const TRect all = p.dest.BoundsRect();
  for (auto _ : state) {
    BlendByGreyMask(p.dest, all, p.source, all, p.grey, all);
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_PixmanOverA8Mask(benchmark::State& state) {
  Pictures& p = Shared();
  pixman_image_t* src = Wrap(p.source, PIXMAN_a8r8g8b8);
  pixman_image_t* mask = Wrap(p.grey, PIXMAN_a8);
  pixman_image_t* dst = Wrap(p.dest, PIXMAN_x8r8g8b8);
  // The mask weighs an opaque source, as the grey-mask blend does.
  pixman_image_t* solidSrc = Wrap(p.source, PIXMAN_x8r8g8b8);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, solidSrc, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  for (pixman_image_t* i : {src, mask, dst, solidSrc}) pixman_image_unref(i);
  SetBytes(state);
}

void BM_BlendBySourceAlpha(benchmark::State& state, Path path) {
  Pictures& p = Shared();
  if (!Choose(state, path)) return;
  const TRect all = p.dest.BoundsRect();
  for (auto _ : state) {
    BlendBySourceAlpha(p.dest, all, p.source, all);
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_PixmanOverPremultiplied(benchmark::State& state) {
  Pictures& p = Shared();
  pixman_image_t* src = Wrap(p.source, PIXMAN_a8r8g8b8);
  pixman_image_t* dst = Wrap(p.dest, PIXMAN_x8r8g8b8);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  SetBytes(state);
}

void BM_Memcpy(benchmark::State& state) {
  Pictures& p = Shared();
  const size_t bytes = static_cast<size_t>(p.dest.Stride()) * kHeight;
  for (auto _ : state) {
    std::memcpy(p.dest.ScanLine(0), p.source.ScanLine(0), bytes);
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_SurfaceCopy(benchmark::State& state) {
  Pictures& p = Shared();
  DirectBmpControl d, s;
  SurfaceInit(d);
  SurfaceInit(s);
  SurfaceAttachBitmap(d, p.dest, 0, kHeight - 1);
  SurfaceAttachBitmap(s, p.source, 0, kHeight - 1);
  const TRect all = p.dest.BoundsRect();
  for (auto _ : state) {
    SurfaceCopy(d, all, s, all);
    benchmark::ClobberMemory();
  }
  SurfaceRelease(d);
  SurfaceRelease(s);
  SetBytes(state);
}

void BM_BitmapCopyRect(benchmark::State& state) {
  Pictures& p = Shared();
  const TRect all = p.dest.BoundsRect();
  for (auto _ : state) {
    p.dest.CopyRect(all, p.source, all);
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_CopyThroughMask(benchmark::State& state, Path path, bool noisy) {
  Pictures& p = Shared();
  if (!Choose(state, path)) return;
  const TBitmap& mask = noisy ? p.noise : p.sprite;
  for (auto _ : state) {
    CopyThroughMask(p.dest, 0, 0, p.source, &mask, p.source.BoundsRect());
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

// The colour filters, the wide blur and the thumbnail reduction on a
// 1024 x 768 frame, beside one memcpy of that frame.
constexpr int kFrameW = 1024, kFrameH = 768;

TBitmap NoiseFrame() {
  TBitmap b(kFrameW, kFrameH, TPixelFormat::pf32bit);
  std::mt19937 rng(11);
  for (int y = 0; y < kFrameH; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < kFrameW * 4; ++x) row[x] = static_cast<uint8_t>(rng());
  }
  return b;
}

// A frame of rows sampled from two pictures at a step of `step` / 100
// pixels and blended at half weight, the morph's inner loop: steps below 2
// take the AVX2 permute road, longer ones the one-by-one gather.
void BM_SampleBlendRows(benchmark::State& state, Path path, int step) {
  Pictures& p = Shared();
  if (!Choose(state, path)) return;
  static TBitmap o(kWidth, kHeight, TPixelFormat::pf32bit), d(kWidth, kHeight, TPixelFormat::pf32bit);
  const int64_t du = (int64_t{step} << kSamplePlaceBits) / 100;
  const int pixels = static_cast<int>(std::min<int64_t>(kWidth, ((int64_t{kWidth - 1} << kSamplePlaceBits) / du) + 1));
  const auto kernel = Kernels().sampleBlendRows;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y)
      kernel(o.ScanLine(y), d.ScanLine(y), p.source.ScanLine(y), kWidth, 0, du, p.dest.ScanLine(y), kWidth, 0, du,
             pixels, 128);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * pixels * kHeight);
}

// A frame of rows sampled from a picture at a step of `step` / 100 pixels
// with the alpha of the disc mask, laid over the destination at full weight:
// the layers-only morph's inner loop.
void BM_SampleOverRow(benchmark::State& state, Path path, int step) {
  Pictures& p = Shared();
  if (!Choose(state, path)) return;
  static TBitmap d(kWidth, kHeight, TPixelFormat::pf32bit);
  const int64_t du = (int64_t{step} << kSamplePlaceBits) / 100;
  const int pixels = static_cast<int>(std::min<int64_t>(kWidth, ((int64_t{kWidth - 1} << kSamplePlaceBits) / du) + 1));
  const auto kernel = Kernels().sampleOverRow;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y)
      kernel(d.ScanLine(y), p.source.ScanLine(y), p.grey.ScanLine(y), kWidth, 0, du, pixels, 256);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * pixels * kHeight);
}

void BM_FrameMemcpy(benchmark::State& state) {
  TBitmap a = NoiseFrame(), b(kFrameW, kFrameH, TPixelFormat::pf32bit);
  const size_t bytes = static_cast<size_t>(a.Stride()) * kFrameH;
  for (auto _ : state) {
    std::memcpy(b.ScanLine(0), a.ScanLine(0), bytes);
    benchmark::ClobberMemory();
  }
}

// One preset over the whole frame (the picture is refreshed outside the
// timing, so every run filters the same colours).
void BM_FramePreset(benchmark::State& state, uint32_t preset) {
  const TBitmap source = NoiseFrame();
  TBitmap frame(kFrameW, kFrameH, TPixelFormat::pf32bit);
  const ColourFilterPreset p = GetColourFilterPreset(preset);
  for (auto _ : state) {
    state.PauseTiming();
    frame.CopyRect(frame.BoundsRect(), source, source.BoundsRect());
    state.ResumeTiming();
    ApplyColourFilterPreset(frame, frame.BoundsRect(), p);
    benchmark::ClobberMemory();
  }
}

void BM_FrameBlur7(benchmark::State& state) {
  TBitmap frame = NoiseFrame();
  for (auto _ : state) {
    BlurRegion(frame, frame.BoundsRect(), 7);
    benchmark::ClobberMemory();
  }
}

void BM_FrameCaptureAverage(benchmark::State& state) {
  const TBitmap frame = NoiseFrame();
  TBitmap thumb(160, 120, TPixelFormat::pf32bit);
  for (auto _ : state) {
    ScaleAreaAverage(frame, thumb, 160.0 / kFrameW, 120.0 / kFrameH, Extent{kFrameW, kFrameH}, Extent{160, 120});
    benchmark::ClobberMemory();
  }
}

// One ripple frame of the whole 1024 x 768 frame, beside BM_FrameMemcpy: the
// wave transition's strongest frame (every pixel from elsewhere, up to 40
// rows away) and the dissolve's gentle one, each by the plain gather and the
// vector kernels.
void BM_RippleFrame(benchmark::State& state, Path path, bool strongest) {
  TBitmap source = NoiseFrame(), dest(kFrameW, kFrameH, TPixelFormat::pf32bit);
  if (!Choose(state, path)) return;
  DirectBmpControl s, d;
  SurfaceInit(s);
  SurfaceInit(d);
  SurfaceAttachBitmap(s, source, 0, kFrameH - 1);
  SurfaceAttachBitmap(d, dest, 0, kFrameH - 1);
  const RippleTerms wave = strongest ? RippleTerms{39.7, 39.7, 13.2, 9.9, 1, 39.7, 39.7, 13.2, 9.9, 1}
                                     : RippleTerms{4, 4, 5, 5, 2, 4, 4, 5, 5, 2};
  const TRect all = source.BoundsRect();
  for (auto _ : state) {
    RippleImage(d, all, s, all, wave);
    benchmark::ClobberMemory();
  }
  SurfaceRelease(s);
  SurfaceRelease(d);
  SetMmxAvailable(false);
}

BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RippleFrame, StrongestPlain, kPlain, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RippleFrame, StrongestSse2, kSse2, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RippleFrame, StrongestAvx2, kAvx2, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RippleFrame, GentlePlain, kPlain, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RippleFrame, GentleSse2, kSse2, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RippleFrame, GentleAvx2, kAvx2, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FramePreset, Grey, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FramePreset, Sepia, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FramePreset, Tint, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameBlur7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameCaptureAverage)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_BlendByGreyMask, Plain, kPlain);
BENCHMARK_CAPTURE(BM_BlendByGreyMask, Sse2, kSse2);
BENCHMARK_CAPTURE(BM_BlendByGreyMask, Avx2, kAvx2);
BENCHMARK(BM_PixmanOverA8Mask);
BENCHMARK_CAPTURE(BM_BlendBySourceAlpha, Plain, kPlain);
BENCHMARK_CAPTURE(BM_BlendBySourceAlpha, Sse2, kSse2);
BENCHMARK_CAPTURE(BM_BlendBySourceAlpha, Avx2, kAvx2);
BENCHMARK(BM_PixmanOverPremultiplied);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_SurfaceCopy);
BENCHMARK(BM_BitmapCopyRect);
BENCHMARK_CAPTURE(BM_SampleBlendRows, Sse2Step090, kSse2, 90)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleBlendRows, Avx2Step090, kAvx2, 90)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleBlendRows, Sse2Step130, kSse2, 130)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleBlendRows, Avx2Step130, kAvx2, 130)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleBlendRows, Sse2Step250, kSse2, 250)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleBlendRows, Avx2Step250, kAvx2, 250)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleOverRow, Sse2Step090, kSse2, 90)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleOverRow, Avx2Step090, kAvx2, 90)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleOverRow, Sse2Step130, kSse2, 130)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleOverRow, Avx2Step130, kAvx2, 130)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CopyThroughMask, Plain, kPlain, false);
BENCHMARK_CAPTURE(BM_CopyThroughMask, Sse2, kSse2, false);
BENCHMARK_CAPTURE(BM_CopyThroughMask, Avx2, kAvx2, false);
BENCHMARK_CAPTURE(BM_CopyThroughMask, NoisyPlain, kPlain, true);
BENCHMARK_CAPTURE(BM_CopyThroughMask, NoisySse2, kSse2, true);
BENCHMARK_CAPTURE(BM_CopyThroughMask, NoisyAvx2, kAvx2, true);

}  // namespace
}  // namespace zuk
