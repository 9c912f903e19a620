// Builds both morph meshes from fuzzed grid sizes, settings and point pairs
// on a small stage, then draws a frame of each kind at a fuzzed position:
// no grid, warp or quad may read or write outside the pictures.
//
// Input: columns and rows (big-endian 16-bit, 12 bits kept, as the script's
// system variables), radius (16-bit signed), a flag byte (staggered, radius
// limit, falloff), the position p (16-bit), then pairs of four signed
// 16-bit values.
#include <cstdint>
#include <cstdlib>

#include "raster/bitmap_surface.h"
#include "stage/morph.h"

namespace {

int32_t Be16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

zuk::TBitmap Picture(int w, int h, uint8_t seed) {
  zuk::TBitmap b(w, h, zuk::TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, zuk::MakePixel(static_cast<uint8_t>(x * seed), static_cast<uint8_t>(y), seed, static_cast<uint8_t>(x ^ y)));
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 9;
  if (size < kHeader) return 0;
  constexpr int W = 48, H = 32;
  const int32_t columns = Be16(data) & 0xFFF, rows = Be16(data + 2) & 0xFFF;
  const int32_t radius = Be16(data + 4);
  const uint8_t flags = data[6];
  const int p = Be16(data + 7);

  zuk::CDrawMorph draw;
  for (size_t at = kHeader; at + 8 <= size; at += 8)
    draw.AddMorphPair(Be16(data + at), Be16(data + at + 2), Be16(data + at + 4), Be16(data + at + 6));
  if (!draw.SetupMorphGrids(W, H, columns, rows)) return 0;
  if (draw.forward().calc().pairCount > zuk::kMorphPairLimit) std::abort();
  draw.SetStaggered(flags & 1);
  draw.SetMorphParameters(flags & 2, flags & 4, radius);

  zuk::TBitmap oldPic = Picture(W, H, 3), newPic = Picture(W, H, 5), stage(W, H, zuk::TPixelFormat::pf32bit),
               work(W, H, zuk::TPixelFormat::pf32bit), background = Picture(W / 2, H / 2, 7);
  zuk::BitmapSurface o(oldPic), n(newPic), s(stage), w(work), b(background);
  draw.DrawMorphFrame(s.get(), o.get(), n.get(), w.get(), p);
  draw.SetBackground(&b.get(), zuk::Rect(-4, 3, W / 2 - 4, H / 2 + 3), zuk::Rect(0, 0, W / 2, H / 2), draw.clip());
  draw.DrawMorphFrameOverBackground(s.get(), o.get(), n.get(), w.get(), 256 - p);
  return 0;
}
