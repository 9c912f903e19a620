// Seeds of the picture and pattern readers, made with the project's writers.
#include "archive/dissolve_patterns.h"
#include "lagtool/bmp_writer.h"
#include "lagtool/lag_writer.h"
#include "lagtool/pattern_writer.h"
#include "seeds.h"

namespace {

// The result of MakePicture is dereferenced unchecked, so callers must pass a size and depth it
// accepts. The mask, when asked for, holds one byte of 255 per pixel.
zuk::Picture Sample(int32_t w, int32_t h, int bits, bool mask) {
  zuk::Picture p = *zuk::MakePicture(w, h, bits);
  for (size_t i = 0; i < p.palette.size(); ++i) p.palette[i] = zuk::PaletteEntry{uint8_t(i), uint8_t(i * 3), 9};
  // Bytes rise by one every three, with 40 added at each eleventh: index 33 gives 11 + 40 = 51.
  // The cast wraps larger values.
  for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<uint8_t>(i / 3 + (i % 11 == 0 ? 40 : 0));
  if (mask) p.mask.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 255);
  return p;
}

const bool lag = zuk::fuzz::RegisterSeeds("fuzz_lag_decode", [] {
  std::vector<zuk::fuzz::SeedFile> seeds;
  struct Form {
    // Must agree with the other fields, as the target reads its bits: 1 keeps the mask, 2 asks for
    // 32-bit output, 4 picks the long key. The third form has 3, for a masked picture with 32-bit
    // output.
    uint8_t optionByte;
    int bits;
    bool mask;
    uint8_t filter;
    zuk::lagtool::LagBlockForm blocks;
    const char* key;
  } forms[] = {
      {0, 8, false, 0, zuk::lagtool::LagBlockForm::kPlain, ""},
      {1, 24, true, 1, zuk::lagtool::LagBlockForm::kZlib, ""},
      {3, 24, true, 3, zuk::lagtool::LagBlockForm::kAlternate, "k"},
      {4, 16, false, 6, zuk::lagtool::LagBlockForm::kZlib, "abcdefghijklmnop"},
      {0, 1, false, 7, zuk::lagtool::LagBlockForm::kPlain, "k"},
      {2, 4, false, 2, zuk::lagtool::LagBlockForm::kPlain, ""},
  };
  for (const Form& f : forms) {
    zuk::lagtool::LagWriteOptions o;
    o.rowFilters = {f.filter};
    o.blocks = f.blocks;
    o.key = f.key;
    o.blockSize = 200;
    if (f.bits == 8) o.cell = zuk::LagCellRecord::Make(2);
    // With a width of 23, rows of 1 and 4 bits end inside a byte (23 bits, 92 bits). A form the
    // writer refuses is left out.
    std::optional<std::vector<uint8_t>> bytes = zuk::lagtool::WriteLag(Sample(23, 9, f.bits, f.mask), o);
    if (!bytes) continue;
    // The target takes its options from the first byte and decodes from the second, so the picture
    // has to start one byte in.
    bytes->insert(bytes->begin(), f.optionByte);
    seeds.push_back(std::move(*bytes));
  }
  // One option byte serves the whole chain, since the target decodes each following picture with
  // the same options.
  std::optional<std::vector<uint8_t>> chain =
      zuk::lagtool::WriteLagChain({Sample(5, 4, 8, false), Sample(6, 3, 24, true)}, {});
  if (chain) {
    chain->insert(chain->begin(), 1);
    seeds.push_back(std::move(*chain));
  }
  return seeds;
});

const bool bmp = zuk::fuzz::RegisterSeeds("fuzz_bmp_reader", [] {
  std::vector<zuk::fuzz::SeedFile> seeds;
  // At 13 pixels, only the 32-bit rows (52 bytes) fill whole four-byte units; a 24-bit row has 39
  // bytes and needs padding.
  for (int bits : {1, 4, 8, 16, 24, 32}) seeds.push_back(zuk::lagtool::WriteBmp(Sample(13, 5, bits, false), bits == 8));
  zuk::OneBitMask mask = zuk::MakeOneBitMask(13, 4);
  mask.setTransparent(2, 1, true);
  seeds.push_back(zuk::lagtool::WriteMaskBmp(mask));
  return seeds;
});

const bool pdat = zuk::fuzz::RegisterSeeds("fuzz_pdat", [] {
  std::vector<zuk::fuzz::SeedFile> seeds;
  std::vector<std::vector<uint8_t>> all;
  for (uint32_t i = 0; i < zuk::kBuiltInPatternCount; ++i) all.push_back(zuk::BuiltInDissolvePattern(i));
  seeds.push_back(all[1]);
  // 24 bytes, the product of the last three numbers given to the header below (2, 4, 3); change
  // them together.
  std::vector<uint8_t> weights(3 * 2 * 4, 0x80);
  seeds.push_back(zuk::lagtool::WritePdat(zuk::lagtool::MakePatternHeader("w", "w", 1, 2, 4, 3), weights));
  // Relies on the seed just pushed still being the last one.
  all.push_back(seeds.back());
  seeds.push_back(zuk::lagtool::WriteDissolveBlock(all));
  return seeds;
});

const bool names = zuk::fuzz::RegisterSeeds("fuzz_dissnames", [] {
  // The added names have one extension, none, and two dots; the target aborts unless each is asked
  // for with a ".pdat" ending.
  return std::vector<zuk::fuzz::SeedFile>{zuk::lagtool::WriteDissNames({"", "", "", ""}),
                                          zuk::lagtool::WriteDissNames({"", "", "", "", "wave.bmp", "star", "a.b.c"})};
});

}  // namespace
