// One thumbnail record of the ".snp" file written from a 160 x 120 picture
// and read back into one, the fit test of the whole file, and a new file
// of ten empty records, beside a memcpy of one record's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "save/snapshot_file.h"

namespace zuk::save {
namespace {

// Times the record write, record read, fit test and new-file build against a plain memory copy,
// all on this one layout so the figures compare. The write and read runs prepare a file and a
// noise picture before their timed loop, then move on one slot per pass.
const SnapshotLayout kLayout{160, 120, 10};

// The fixed seed gives the same bytes on every run. The inner loop counts stride bytes, not
// pixels, so all four channels get noise.
TBitmap NoiseThumbnail() {
  TBitmap b(kLayout.width, kLayout.height, TPixelFormat::pf32bit);
  std::mt19937 rng(3);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Stride(); ++x) b.ScanLine(y)[x] = static_cast<uint8_t>(rng());
  return b;
}

void BM_MemcpyRecord(benchmark::State& state) {
  std::vector<uint8_t> a(kLayout.recordSize(), 7), b(kLayout.recordSize());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    // Makes the compiler treat the copied bytes as read, so the copy can't be dropped.
    benchmark::ClobberMemory();
  }
}

void BM_WriteSnapshotRecord(benchmark::State& state) {
  std::vector<uint8_t> file = BuildNewSnapshotFile(kLayout);
  const TBitmap thumbnail = NoiseThumbnail();
  int slot = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteSnapshotRecord(file, kLayout, slot, thumbnail));
    // Stays inside the file: after slot 9, (9 + 1) % 10 is 0.
    slot = (slot + 1) % kLayout.slotCount;
    benchmark::ClobberMemory();
  }
}

void BM_ReadSnapshotRecord(benchmark::State& state) {
  std::vector<uint8_t> file = BuildNewSnapshotFile(kLayout);
  const TBitmap thumbnail = NoiseThumbnail();
  // Fills all ten slots first, so no timed read meets an empty record.
  for (int i = 0; i < kLayout.slotCount; ++i) WriteSnapshotRecord(file, kLayout, i, thumbnail);
  int slot = 0;
  for (auto _ : state) {
    auto picture = ReadSnapshotRecord(file, kLayout, slot);
    benchmark::DoNotOptimize(picture);
    slot = (slot + 1) % kLayout.slotCount;
  }
}

void BM_SnapshotFileFits(benchmark::State& state) {
  const std::vector<uint8_t> file = BuildNewSnapshotFile(kLayout);
  for (auto _ : state) benchmark::DoNotOptimize(SnapshotFileFits(file, kLayout));
}

void BM_BuildNewSnapshotFile(benchmark::State& state) {
  for (auto _ : state) {
    auto file = BuildNewSnapshotFile(kLayout);
    // The vector is also freed inside the pass, so the time includes its release.
    benchmark::DoNotOptimize(file.data());
  }
}

BENCHMARK(BM_MemcpyRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteSnapshotRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadSnapshotRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotFileFits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildNewSnapshotFile)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zuk::save
