// CD audio: the time from PlayCdTrack to its first second of sectors queued
// in the ring, beside one mixer period (1024 frames at 44.1 kHz, 23.2 ms;
// the goal is to stay below it) and beside copying the same bytes; and the
// sustained read of a track, as a multiple of real time, from a BIN image
// through libcdio and from memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "audio/cd_audio.h"
#include "cdimage/cd_image_writer.h"
#include "platform/cdio/cdio_cd_audio.h"
#include "platform/files.h"

namespace {

constexpr double kPeriodMs = 1024.0 * 1000.0 / 44100.0;
constexpr double kRealTimeBytesPerSecond = 44100.0 * 4;

struct Image {
  Image() {
    image = zuk::cdimage::BuildCdImage("BENCH", {}, {zuk::cdimage::TonePcm(440, 30)});
    zuk::cdimage::WriteCdImage(image, folder.path(), "bench", &cue);
  }
  zuk::files::PrivateTempFolder folder{"zukcdbench"};
  zuk::cdimage::CdImage image;
  std::string cue;
};

Image& TheImage() {
  static Image image;
  return image;
}

void BM_PlayCdTrackToFirstSectorsQueued(benchmark::State& state) {
  zuk::platform::CdioCdAudio cd;
  zuk::CdDriveTable drives(&cd, "/");
  zuk::platform::FakeMixer mixer;
  zuk::CDirectSound device;
  device.InitSoundDevice(&mixer, 44100);
  zuk::CDAudio audio(drives);
  audio.OpenCdAudio(device, TheImage().cue);
  for (auto _ : state) {
    if (!audio.PlayCdTrack(2, true, false)) state.SkipWithError("no play");
    state.PauseTiming();
    audio.StopCdAudio();
    state.ResumeTiming();
  }
  state.counters["period_ms"] = kPeriodMs;
}
BENCHMARK(BM_PlayCdTrackToFirstSectorsQueued)->Unit(benchmark::kMillisecond);

// The peer: copying one second of CD audio.
void BM_CopyOneSecondOfAudio(benchmark::State& state) {
  std::vector<uint8_t> from(176400, 1), to(176400);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_CopyOneSecondOfAudio)->Unit(benchmark::kMillisecond);

void SustainedRead(benchmark::State& state, std::unique_ptr<zuk::platform::CdDisc> disc) {
  if (!disc) {
    state.SkipWithError("no disc");
    return;
  }
  std::shared_ptr<zuk::platform::CdDisc> shared(std::move(disc));
  zuk::CdTrackStream stream(shared, *shared->FindTrack(2));
  stream.playOnce = false;
  std::vector<uint8_t> half(176400);
  for (auto _ : state) {
    stream.FillCdLooped(static_cast<uint32_t>(half.size()), half.data());
    benchmark::DoNotOptimize(half.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(half.size()));
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * half.size() /
                                                    kRealTimeBytesPerSecond, benchmark::Counter::kIsRate);
}

void BM_SustainedReadFromBinImage(benchmark::State& state) {
  zuk::platform::CdioCdAudio cd;
  SustainedRead(state, cd.OpenDisc(TheImage().cue, nullptr));
}
BENCHMARK(BM_SustainedReadFromBinImage)->Unit(benchmark::kMillisecond);

void BM_SustainedReadFromMemory(benchmark::State& state) {
  zuk::platform::FakeCdAudio cd;
  cd.discs["m"] = {TheImage().image.toc, std::make_shared<std::vector<uint8_t>>(TheImage().image.bin), {}};
  SustainedRead(state, cd.OpenDisc("m", nullptr));
}
BENCHMARK(BM_SustainedReadFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace
