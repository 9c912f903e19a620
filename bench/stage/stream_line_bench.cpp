// The stream line's drawing: one strip window of 800 x 600 drawn through its
// colour table into the stage, opaque and with a transparent colour, beside
// pixman's SRC composite of the same indexed picture and palette into an
// a8r8g8b8 picture, and memcpy of the output's bytes.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "stage/stream_line.h"

namespace {

constexpr int kW = 800, kH = 600;

// A strip twice the window's width: a cloud pattern of 64 colours, index 0
// (the sky) where `sky` says.
struct Strip {
  std::vector<uint8_t> data;
  zuk::StreamLinePlayer player;
  explicit Strip(bool transparent) : data(size_t{2 * kW} * kH) {
    for (size_t y = 0; y < kH; ++y)
      for (size_t x = 0; x < 2 * kW; ++x) {
        const size_t v = (x * 7 + y * 3 + (x * y) / 97) % 96;
        data[y * 2 * kW + x] = static_cast<uint8_t>(v < 32 ? 0 : v - 32);
      }
    zuk::SlpHeader& h = player.header;
    h.stripWidth = h.dataWidth = 2 * kW;
    h.stripHeight = h.dataHeight = kH;
    h.viewWidth = kW;
    h.viewHeight = kH;
    h.step = 4;
    h.interval = 1;
    h.bitsPerPixel = 8;
    h.colourCount = 64;
    if (transparent) h.transparentFlags = 0x80;  // black: index 0
    for (uint32_t i = 1; i < 64; ++i) player.colours[i] = 0xFF000000u | (i * 0x030405u);
    player.headerPresent = true;
    player.data = data.data();
    zuk::SetUpStreamLine(player, 0);
    player.state.x = 96;  // somewhere along the strip
  }
};

void BM_StreamLineStrip(benchmark::State& state, bool transparent) {
  Strip strip(transparent);
  zuk::TBitmap target(kW, kH, zuk::TPixelFormat::pf32bit);
  for (auto _ : state) {
    zuk::DrawStreamLineStrip(target, strip.player, zuk::StreamLineWindow(strip.player));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_PixmanIndexedSrc(benchmark::State& state) {
  Strip strip(false);
  zuk::TBitmap target(kW, kH, zuk::TPixelFormat::pf32bit);
  static pixman_indexed_t indexed;
  indexed.color = 0;
  for (int i = 0; i < 256; ++i) indexed.rgba[i] = strip.player.colours[static_cast<size_t>(i)];
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_c8, 2 * kW, kH, reinterpret_cast<uint32_t*>(strip.data.data()),
                                                 2 * kW);
  pixman_image_set_indexed(src, &indexed);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH,
                                                 reinterpret_cast<uint32_t*>(target.ScanLine(0)), target.Stride());
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 96, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_MemcpyStreamLineOutput(benchmark::State& state) {
  zuk::TBitmap from(kW, kH, zuk::TPixelFormat::pf32bit), to(kW, kH, zuk::TPixelFormat::pf32bit);
  for (auto _ : state) {
    std::memcpy(to.ScanLine(0), from.ScanLine(0), static_cast<size_t>(from.Stride()) * kH);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

BENCHMARK_CAPTURE(BM_StreamLineStrip, Opaque, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StreamLineStrip, Transparent, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanIndexedSrc)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyStreamLineOutput)->Unit(benchmark::kMicrosecond);

}  // namespace
