// The part-animation player's drawing of one 256 x 256 slot into an
// 800 x 600 frame: an alpha-keyed image (every other pixel transparent) and
// an opaque one, against the peer memcpy of the same 256 rows of 1024 bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "commands/frame_animation.h"
#include "pantool/pan_writer.h"

namespace zuk {
namespace {

// Builds a one-image animation in memory, parses it and times the player drawing it at (100, 100),
// with DrawSlot running the loop for both the keyed and the opaque variant. BM_MemcpyRows copies
// to the same place in an equal frame, and the three count the same bytes per iteration, so their
// rates compare directly.
constexpr uint16_t kSide = 256;

std::vector<uint8_t> Animation(bool opaque) {
  pantool::PanSpec spec;
  spec.width = spec.height = kSide;
  pantool::PanImageSpec image = pantool::SolidImage(kSide, kSide, 10, 20, 30, 255);
  // Byte 3 is the alpha of pixel 0 and 8 bytes span two pixels, so pixels 0, 2, 4 and on become
  // transparent. The opaque variant carries the same bytes and differs only in its flag.
  for (size_t i = 3; i < image.pixels.size(); i += 8) image.pixels[i] = 0;
  image.opaque = opaque;
  spec.images.push_back(std::move(image));
  spec.parts.push_back({0, 0, 0, {{0, 1, 1, false}}});
  return pantool::WritePan(spec);
}

void DrawSlot(benchmark::State& state, bool opaque) {
  const std::vector<uint8_t> bytes = Animation(opaque);
  PanData data;
  if (!ParsePanData(bytes, data)) state.SkipWithError("bad fixture");
  oFrameAnimation player([] { return 0u; }, Extent{800, 600});
  TBitmap target(800, 600, TPixelFormat::pf32bit);
  player.target = &target;
  player.StartAnimeSlot(0, data, bytes, 100, 100, false);
  for (auto _ : state) {
    // Set again before every draw, so each iteration presents the slot as changed.
    player.slots[0].changed = 1;
    player.DrawPartAnimes(TRect{});
    benchmark::DoNotOptimize(target.ScanLine(100));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_DrawKeyed(benchmark::State& state) { DrawSlot(state, false); }
void BM_DrawOpaque(benchmark::State& state) { DrawSlot(state, true); }

void BM_MemcpyRows(benchmark::State& state) {
  const std::vector<uint8_t> source(size_t{kSide} * kSide * 4, 7);
  TBitmap target(800, 600, TPixelFormat::pf32bit);
  for (auto _ : state) {
    // Offset 400 is x = 100 at 4 bytes a pixel; rows 100 to 355 fit the frame.
    for (int r = 0; r < kSide; ++r)
      std::memcpy(target.ScanLine(100 + r) + 400, source.data() + size_t(r) * kSide * 4, size_t{kSide} * 4);
    benchmark::DoNotOptimize(target.ScanLine(100));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

BENCHMARK(BM_DrawKeyed);
BENCHMARK(BM_DrawOpaque);
BENCHMARK(BM_MemcpyRows);

}  // namespace
}  // namespace zuk
