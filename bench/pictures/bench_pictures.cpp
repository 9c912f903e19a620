// An 800 × 600 24-bit photo-like picture: the ".lag" decode (running-sum
// rows in zlib blocks, 32-bit output as the image loader asks for it) beside
// bare zlib inflate of the same blocks and libpng decoding the same picture
// stored as PNG. Goal: the decode within 1.3 × the inflate, and faster than
// libpng. Then the other stored forms: LZSS and packed-delta rows, 8-bit and
// masked pictures (BM_LagDecode/...).
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "archive/lag_decode.h"
#include "base/byte_order.h"
#include "lagtool/lag_writer.h"

namespace {

// Times picture decoding on one synthetic photo stored in several ways. The first four benchmarks
// share a Fixture, built once on first use, that holds the photo as a ".lag" file and as a PNG,
// plus the position of each zlib stream inside the ".lag" bytes, so the bare inflate works on the
// very data the decoder reads. The later group goes through a table of stored forms, and
// BM_LagDecodeForm encodes its own picture for each before timing. Rates count the bytes of the
// plain picture, not of the stored file.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Smooth light and shade with a little sensor noise.
zuk::Picture Photo() {
  zuk::Picture p = *zuk::MakePicture(kWidth, kHeight, 24);
  uint32_t state = 12345;
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = p.row(y);
    for (int x = 0; x < kWidth; ++x) {
      // A linear congruential generator; unsigned overflow wraps by definition, so the noise is
      // the same on every run. The low bits of such a generator repeat quickly, hence the shift by
      // 16 before the remainder, which yields -3 to 3.
      state = state * 1103515245u + 12345u;
      int n = static_cast<int>((state >> 16) % 7) - 3;
      double base = 120 + 60 * std::sin(x / 90.0) * std::cos(y / 70.0) + 40 * std::sin((x + y) / 230.0);
      for (int c = 0; c < 3; ++c) {
        // Channel 0 gets no tint and channel 2 up to 50 either way. With a base of 20 to 220 and
        // the noise, the sum can reach about -33 or 273, so the next line clamps it before the
        // cast.
        int v = static_cast<int>(base + c * 25 * std::sin((x - y * c) / 150.0)) + n;
        row[3 * x + c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
      }
    }
  }
  return p;
}

struct Fixture {
  // Initialised before the constructor body runs, which encodes it twice.
  zuk::Picture photo = Photo();
  std::vector<uint8_t> lag;
  std::vector<std::pair<size_t, size_t>> blocks;  // offset and length of each zlib stream
  std::vector<uint8_t> png;

  Fixture() {
    zuk::lagtool::LagWriteOptions o;
    o.blocks = zuk::lagtool::LagBlockForm::kZlib;
    o.rowFilters = {zuk::kLagFilterRunningSum};
    lag = *zuk::lagtool::WriteLag(photo, o);
    zuk::LagHeader h = *zuk::ParseLagHeader(lag);
    // The blocks start after the fixed header and the extra bytes whose length it gives.
    size_t at = zuk::kLagHeaderSize + h.extraLength;
    while (at + 4 <= lag.size()) {
      // Each block is a 4-byte big-endian word, with a flag bit to mask off, followed by that many
      // bytes. With the word at 100 and a length of 5000, the stream starts at 104 and the next
      // word is at 5104.
      size_t n = zuk::LoadBE32(&lag[at]) & ~zuk::kLagBlockZlibFlag;
      blocks.emplace_back(at + 4, n);
      at += 4 + n;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_BGR;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed. The second call writes the file and
    // sets the size actually used, to which the vector is then cut. A row stride of 0 means
    // tightly packed rows, here 2400 bytes.
    png_image_write_to_memory(&image, nullptr, &size, 0, photo.pixels.data(), 0, nullptr);
    png.resize(size);
    png_image_write_to_memory(&image, png.data(), &size, 0, photo.pixels.data(), 0, nullptr);
    png.resize(size);
  }
};

// Called before each timed loop, so building the fixture never counts as decoding time.
const Fixture& Data() {
  static Fixture f;
  return f;
}

void BM_LagDecode32(benchmark::State& state) {
  const Fixture& f = Data();
  zuk::LagDecodeOptions o;
  o.to32Bit = true;
  for (auto _ : state) {
    std::optional<zuk::LagPicture> got = zuk::DecodeLagPicture(f.lag, o);
    if (!got) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(got);
  }
  state.counters["lag_bytes"] = static_cast<double>(f.lag.size());
  // Counts 3 bytes a pixel, 1,440,000 in all, although the output has 4, so the rate can be set
  // beside the inflate and the 24-bit decode.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_LagDecode32)->Unit(benchmark::kMillisecond);

void BM_LagDecode24(benchmark::State& state) {
  const Fixture& f = Data();
  for (auto _ : state) {
    std::optional<zuk::LagPicture> got = zuk::DecodeLagPicture(f.lag, {});
    if (!got) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_LagDecode24)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateSameBlocks(benchmark::State& state) {
  const Fixture& f = Data();
  std::vector<uint8_t> out(zuk::kLagBlockSize);
  for (auto _ : state) {
    for (auto [offset, length] : f.blocks) {
      // Room on entry, bytes written on return, so it is set afresh for each block. The one output
      // buffer is reused, as only the inflate itself is of interest.
      uLongf produced = static_cast<uLongf>(out.size());
      if (uncompress(out.data(), &produced, f.lag.data() + offset, static_cast<uLong>(length)) != Z_OK)
        state.SkipWithError("inflate failed");
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["blocks"] = static_cast<double>(f.blocks.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_ZlibInflateSameBlocks)->Unit(benchmark::kMillisecond);

void BM_LibpngDecode32(benchmark::State& state) {
  const Fixture& f = Data();
  std::vector<uint8_t> out(size_t{kWidth} * kHeight * 4);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, f.png.data(), f.png.size())) state.SkipWithError("png header");
    // Must come after the header read, which fills in the file's own format, and before the
    // finishing call, which converts to the format set here. The 4-byte pixels match the output of
    // BM_LagDecode32.
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) state.SkipWithError("png decode");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["png_bytes"] = static_cast<double>(f.png.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_LibpngDecode32)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The other stored forms of a picture, each decoded whole: LZSS rows,
// packed-delta rows, an 8-bit indexed picture and a 24-bit picture with its
// mask plane (a soft-edged disc). Beside them in the same run, the zlib
// inflate and libpng figures above.
struct Form {
  const char* name;
  uint8_t filter;
  zuk::lagtool::LagBlockForm blocks;
  // 8 or 24; it selects the picture, whether 32-bit output is requested, and the byte count per
  // pixel.
  int bits;
  bool masked;
};

constexpr Form kForms[] = {
    {"Lzss", zuk::kLagFilterLzss, zuk::lagtool::LagBlockForm::kPlain, 24, false},
    {"PackedDelta", zuk::kLagFilterPackedDelta, zuk::lagtool::LagBlockForm::kPlain, 24, false},
    {"PackedDeltaZlib", zuk::kLagFilterPackedDelta, zuk::lagtool::LagBlockForm::kZlib, 24, false},
    {"EightBit", zuk::kLagFilterRunningSum, zuk::lagtool::LagBlockForm::kZlib, 8, false},
    {"EightBitLzss", zuk::kLagFilterLzss, zuk::lagtool::LagBlockForm::kPlain, 8, false},
    {"Masked", zuk::kLagFilterRunningSum, zuk::lagtool::LagBlockForm::kZlib, 24, true},
};

zuk::Picture PictureFor(const Form& f) {
  const zuk::Picture photo = Photo();
  if (f.bits == 8) {
    zuk::Picture p = *zuk::MakePicture(kWidth, kHeight, 8);
    // Index i maps to (i, i, 255 - i), so index 200 gives 200, 200, 55 and no two entries are
    // equal.
    for (int i = 0; i < 256; ++i) p.palette[i] = zuk::PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(255 - i)};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* c = photo.row(y) + 3 * x;
        // The middle channel weighs double: 100, 150 and 200 give 600 / 4 = 150. The largest sum
        // is 1020, which still gives 255.
        p.row(y)[x] = static_cast<uint8_t>((c[0] + 2 * c[1] + c[2]) / 4);
      }
    return p;
  }
  zuk::Picture p = photo;
  if (f.masked) {
    p.mask.resize(size_t{kWidth} * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const double r = std::hypot(x - kWidth / 2.0, y - kHeight / 2.0);
        // Full inside a radius of about 248, zero from 280 outwards, a ramp between: at 260 it is
        // 20 * 8 = 160. The clamp must precede the cast, because converting an out-of-range double
        // to a byte is undefined.
        p.mask[size_t(y) * kWidth + x] = static_cast<uint8_t>(std::clamp((280.0 - r) * 8.0, 0.0, 255.0));
      }
  }
  return p;
}

void BM_LagDecodeForm(benchmark::State& state, Form form) {
  zuk::lagtool::LagWriteOptions o;
  o.blocks = form.blocks;
  o.rowFilters = {form.filter};
  const zuk::Picture picture = PictureFor(form);
  std::string error;
  const std::optional<std::vector<uint8_t>> lag = zuk::lagtool::WriteLag(picture, o, &error);
  if (!lag) {
    // Reports the writer's own message and leaves before the empty result is dereferenced.
    state.SkipWithError(error.c_str());
    return;
  }
  zuk::LagDecodeOptions d;
  d.to32Bit = form.bits == 24;
  d.wantMask = form.masked;
  for (auto _ : state) {
    std::optional<zuk::LagPicture> got = zuk::DecodeLagPicture(*lag, d);
    if (!got) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(got);
  }
  state.counters["lag_bytes"] = static_cast<double>(lag->size());
  // The mask adds one byte a pixel: 3 + 1 = 4 for the masked form, 1 for the 8-bit ones.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * (form.bits / 8 + form.masked));
}

// Registration happens as a side effect of initialising this constant, before main runs the
// benchmarks. The table is constexpr, so it is ready by then, and each Form is passed on by value.
const bool kFormsRegistered = [] {
  for (const Form& f : kForms)
    benchmark::RegisterBenchmark((std::string("BM_LagDecode/") + f.name).c_str(), BM_LagDecodeForm, f)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
