// LZSS decode and encode beside zlib inflate (and the archive tool's streaming
// encoder beside zlib deflate) of the same data and memcpy, on
// a picture-like buffer (24-bit rows of gradients with noise and flat areas)
// and text-like data, about 1 MiB each. Bytes processed are plain bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "archive/lzss.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Times compression and decompression of two generated buffers, a picture and a text, with memcpy
// as the floor. The buffers come from fixed seeds and are built once, on the first call of Data,
// which the benchmarks make before their timed loops. The decode runs also pack their input before
// timing starts. The benchmark argument picks the buffer, and rates count unpacked bytes, so the
// codecs can be compared whatever their ratios.
constexpr int kWidth = 640;
constexpr int kHeight = 546;  // 640 * 546 * 3 = about 1 MiB
constexpr size_t kRowBytes = kWidth * 3;

// The fixed seed gives the same bytes on every run, which keeps ratios and times comparable
// between runs. The three areas compress very differently: the flat left third is pure repetition,
// the sky has slow gradients, and the ground is mostly noise.
Bytes Picture() {
  std::mt19937 rng(12);
  Bytes b(kRowBytes * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &b[y * kRowBytes + x * 3];
      if (x < kWidth / 3) {  // flat panel, as behind a message window
        p[0] = 40;
        p[1] = 30;
        p[2] = 20;
      } else if (y < kHeight / 2) {  // sky gradient with a little noise
        // No channel wraps here: y stays below 273, so this one falls from 202 at most to 132 at
        // least.
        p[0] = static_cast<uint8_t>(200 - y / 4 + rng() % 3);
        p[1] = static_cast<uint8_t>(120 + x / 8);
        p[2] = static_cast<uint8_t>(60 + y / 6 + rng() % 2);
      } else {  // textured ground: more noise
        // The base is 0 to 63, so the largest value below is 63 + 40 + 23 = 126, well inside a
        // byte.
        const uint8_t base = static_cast<uint8_t>((x * 7 + y * 3) % 64);
        p[0] = static_cast<uint8_t>(base + rng() % 24);
        p[1] = static_cast<uint8_t>(base + 40 + rng() % 24);
        p[2] = static_cast<uint8_t>(base + 20 + rng() % 24);
      }
    }
  }
  return b;
}

Bytes Text() {
  static const char* words[] = {"\x82\xa0\x82\xa2", "\x8e\x84\x82\xcd", "window ", "\x81\x41", "script ",
                                "\x81\x42\r\n", "\x8c\xa9\x82\xbd", "\x90\x6c", "message ", "\x82\xbe"};
  std::mt19937 rng(4);
  std::string s;
  while (s.size() < (1u << 20)) s += words[rng() % 10];
  // The loop above may run past 1 MiB by part of a word; the cut makes the length exactly
  // 1,048,576, even if it splits a two-byte character.
  s.resize(1u << 20);
  return Bytes(s.begin(), s.end());
}

// Both buffers are built on the first call, whichever one is asked for, and the references stay
// valid until the program ends. Any argument but 0 gives the text, and Name follows the same rule.
const Bytes& Data(int which) {
  static const Bytes picture = Picture();
  static const Bytes text = Text();
  return which == 0 ? picture : text;
}

const char* Name(int which) { return which == 0 ? "picture" : "text"; }

void BM_Memcpy(benchmark::State& state) {
  const Bytes& plain = Data(static_cast<int>(state.range(0)));
  Bytes out(plain.size());
  for (auto _ : state) {
    std::memcpy(out.data(), plain.data(), plain.size());
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the copied bytes as read, so it can't drop the copy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
  state.SetLabel(Name(static_cast<int>(state.range(0))));
}

void BM_LzssDecode(benchmark::State& state) {
  const Bytes& plain = Data(static_cast<int>(state.range(0)));
  const Bytes packed = zuk::LzssEncode(plain);
  Bytes out(plain.size());
  for (auto _ : state) {
    const auto r = zuk::LzssDecode(packed.data(), packed.size(), out.data(), out.size());
    benchmark::DoNotOptimize(r);
    // A short decode would look fast, so the produced length is checked in every pass.
    if (r.produced != plain.size()) state.SkipWithError("bad decode");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
  // Integer division drops the fraction: 300,000 packed bytes of 1,048,576 show as 28%.
  state.SetLabel(std::string(Name(static_cast<int>(state.range(0)))) + " ratio " +
                 std::to_string(100 * packed.size() / plain.size()) + "%");
}

// Picture rows are packed one by one, so the decoder's per-call cost counts.
void BM_LzssDecodeRows(benchmark::State& state) {
  const Bytes& plain = Data(0);
  std::vector<Bytes> rows;
  for (int y = 0; y < kHeight; ++y) {
    // Each row is a separate stream of 1920 plain bytes, so row 1 starts at byte 1920 and can't
    // refer back to row 0.
    rows.push_back(zuk::LzssEncode(std::span<const uint8_t>(&plain[y * kRowBytes], kRowBytes)));
  }
  Bytes out(kRowBytes);
  for (auto _ : state) {
    for (const auto& row : rows) {
      const auto r = zuk::LzssDecode(row.data(), row.size(), out.data(), out.size());
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
  state.SetLabel("picture, one call per row");
}

void BM_LzssEncode(benchmark::State& state) {
  const Bytes& plain = Data(static_cast<int>(state.range(0)));
  // Allocated before the loop and freed after it, so neither call is timed.
  zuk::AllocLzssBuffers();
  for (auto _ : state) {
    const Bytes packed = zuk::LzssEncode(plain);
    benchmark::DoNotOptimize(packed.data());
  }
  zuk::FreeLzssBuffers();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
  state.SetLabel(Name(static_cast<int>(state.range(0))));
}

// The archive tool's streaming hash-chain encoder, and zlib's deflate at its
// default level (its peer) of the same bytes.
void BM_LzssStreamEncode(benchmark::State& state) {
  const Bytes& plain = Data(static_cast<int>(state.range(0)));
  // Kept outside the loop because the packed buffer dies at the end of each pass, while the label
  // needs its size afterwards.
  size_t packedLen = 0;
  for (auto _ : state) {
    const Bytes packed = zuk::LzssStreamEncode(plain);
    packedLen = packed.size();
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
  state.SetLabel(std::string(Name(static_cast<int>(state.range(0)))) + " ratio " +
                 std::to_string(100 * packedLen / plain.size()) + "%");
}

void BM_ZlibDeflate(benchmark::State& state) {
  const Bytes& plain = Data(static_cast<int>(state.range(0)));
  Bytes packed(compressBound(plain.size()));
  uLongf packedLen = 0;
  for (auto _ : state) {
    // zlib reads this as the room available and overwrites it with the packed size, so it must be
    // reset to the full capacity before each call.
    packedLen = packed.size();
    if (compress2(packed.data(), &packedLen, plain.data(), plain.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
      state.SkipWithError("bad deflate");
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
  state.SetLabel(std::string(Name(static_cast<int>(state.range(0)))) + " ratio " +
                 std::to_string(100 * packedLen / plain.size()) + "%");
}

void BM_ZlibInflate(benchmark::State& state) {
  const Bytes& plain = Data(static_cast<int>(state.range(0)));
  // Starts as the worst-case capacity and becomes the real length after compress. The vector keeps
  // its larger size, so the code below uses packedLen and not packed.size().
  uLongf packedLen = compressBound(plain.size());
  Bytes packed(packedLen);
  compress(packed.data(), &packedLen, plain.data(), plain.size());
  Bytes out(plain.size());
  for (auto _ : state) {
    uLongf outLen = out.size();
    if (uncompress(out.data(), &outLen, packed.data(), packedLen) != Z_OK) state.SkipWithError("bad inflate");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
  state.SetLabel(std::string(Name(static_cast<int>(state.range(0)))) + " ratio " +
                 std::to_string(100 * packedLen / plain.size()) + "%");
}

}  // namespace

// Argument 0 is the picture and 1 the text. BM_LzssDecodeRows takes none, since it works on the
// picture alone and never reads state.range.
BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1);
BENCHMARK(BM_LzssDecode)->Arg(0)->Arg(1);
BENCHMARK(BM_LzssDecodeRows);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1);
BENCHMARK(BM_LzssEncode)->Arg(0)->Arg(1);
BENCHMARK(BM_LzssStreamEncode)->Arg(0)->Arg(1);
BENCHMARK(BM_ZlibDeflate)->Arg(0)->Arg(1);
