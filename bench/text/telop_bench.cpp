// One telop tick at 800 x 600: the strip (800 pixels across, blocks of 32
// lines, LZSS-packed) moves on by one block, so the tick unpacks the next
// block, copies it into the ring (colour and mask) and the frame draws the
// window's two pieces over the stage. The peer copies the same bytes with
// memcpy: the unpacked block into the ring and the whole window out of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "telop/telop_writer.h"
#include "text/telop_player.h"

namespace zuk::text {
namespace {

constexpr int kWidth = 800, kHeight = 600, kLines = 2048;

class MemoryStream final : public TelopStream {
 public:
  explicit MemoryStream(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  int32_t Read(void* buffer, int32_t count) override {
    const int64_t n = std::clamp<int64_t>(static_cast<int64_t>(bytes_.size()) - at_, 0, count);
    std::memcpy(buffer, bytes_.data() + at_, static_cast<size_t>(n));
    at_ += n;
    return static_cast<int32_t>(n);
  }
  int64_t Seek(int64_t offset, int origin) override {
    const int64_t size = static_cast<int64_t>(bytes_.size());
    at_ = std::clamp<int64_t>(origin == 0 ? offset : origin == 1 ? at_ + offset : size - offset, 0, size);
    return at_;
  }
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

 private:
  const std::vector<uint8_t>& bytes_;
  int64_t at_ = 0;
};

class Host final : public TelopHost {
 public:
  explicit Host(const std::vector<uint8_t>& file) : file_(file) {}
  uint32_t now = 1000;
  TRect dest{};
  uint32_t Now() override { return now; }
  int32_t TickInterval() override { return 32; }
  Extent PaintBox() override { return {kWidth, kHeight}; }
  bool TelopFileExists(PackFileRef&, std::string_view) override { return true; }
  std::unique_ptr<TelopStream> OpenTelopFile(PackFileRef&, std::string_view) override {
    return std::make_unique<MemoryStream>(file_);
  }
  bool ReportMissingFileOrError(std::string_view, std::string_view) override { return false; }
  void ShowScriptError(std::string_view) override {}
  void SetWaitState(int32_t) override {}
  void PlaceLayerB(const TRect& d, const TRect&) override { dest = d; }
  void ShowStageNow() override {}

 private:
  const std::vector<uint8_t>& file_;
};

// Credits: lines of "text" (a pattern of opaque runs) between transparent
// gaps, as a strip of names would look.
std::vector<uint8_t> CreditsFile() {
  telop::TelopStrip s;
  s.width = kWidth;
  s.height = kLines;
  s.log2Lines = 5;
  s.pixels.assign(size_t{kWidth} * kLines * 4, 0);
  for (int y = 0; y < kLines; ++y) {
    if (y % 48 >= 24) continue;
    for (int x = 200; x < 600; ++x) {
      if (((x * 7 + y * 3) / 5) % 3 == 0) continue;
      uint8_t* p = s.pixels.data() + (size_t(y) * kWidth + size_t(x)) * 4;
      p[0] = static_cast<uint8_t>(y);
      p[1] = static_cast<uint8_t>(x);
      p[2] = 0xE0;
      p[3] = static_cast<uint8_t>(((x + y) % 4) * 85);
    }
  }
  return telop::WriteTelop(s);
}

void BM_TelopTickOneBlockTwoPieces(benchmark::State& state) {
  const std::vector<uint8_t> file = CreditsFile();
  Host host(file);
  TBitmap ring(1, 1, TPixelFormat::pf32bit), mask(1, 1, TPixelFormat::pf8bit);
  TBitmap stage(kWidth, kHeight, TPixelFormat::pf32bit);
  stage.FillRect(stage.BoundsRect(), RGBColor(20, 40, 80));
  TelopPlayer player(host, ring, mask);
  // T = 2048 lines over 6.4 s: 32 lines, one block, every 100 ms.
  const TelopStartValues values{64, 0, 0, 0, kWidth, kHeight};
  auto restart = [&] {
    player.StartTelop({}, "credits", values);
    // Past the first window, so that every tick shows two pieces.
    host.now += 2000;
    player.TelopTick(nullptr);
  };
  restart();
  for (auto _ : state) {
    if (!player.running() || player.position() + 64 >= player.totalLength()) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
    host.now += 100;
    bool changed = false;
    player.TelopTick(&changed);
    player.DrawTelop(&stage, host.dest, nullptr);
    benchmark::DoNotOptimize(stage.ScanLine(300));
  }
  state.counters["pieces"] = player.pieceCount();
}

void BM_PeerMemcpyTelopTickBytes(benchmark::State& state) {
  const size_t block = size_t{kWidth} * 32 * 4, window = size_t{kWidth} * kHeight * 4;
  std::vector<uint8_t> unpacked(block, 0x40), ring(window + block, 0x41), frame(window);
  size_t at = 0;
  for (auto _ : state) {
    std::memcpy(ring.data() + at, unpacked.data(), block);
    at = (at + block) % window;
    std::memcpy(frame.data(), ring.data(), window);
    benchmark::DoNotOptimize(frame.data());
  }
}

BENCHMARK(BM_TelopTickOneBlockTwoPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerMemcpyTelopTickBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zuk::text
