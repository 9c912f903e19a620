/*
 * Puts 1-bit text masks onto 32-bit surfaces in one colour, either hard-edged or blended by the
 * ink coverage of 2 x 2 mask blocks, and keeps the one global renderer record. Each painter checks
 * the formats, has TextRun clip mask and destination to a common run, then walks that run row by
 * row. Index 0 of the run's start positions belongs to the mask and index 1 to the destination.
 * The renderer's first surface lies over its own bitmap, so the two live and end together.
 */
#include "raster/glyph.h"

#include <algorithm>
#include <cstring>

#include "raster/clip.h"
#include "raster/cpu.h"
#include "raster/simd.h"

namespace zuk {
namespace {

using detail::ClipRun;
using detail::Placed;
using detail::Run;


// The mask's usable area in destination pixels: whole 2 x 2 blocks only.
TRect HalfLimits(const DirectBmpControl& s) {
  // The top rounds up while the right and bottom round down, so no block reaches for a row or
  // column the mask lacks. With firstRow 3 the top is 2, because block row 1 would need mask row
  // 2; a width of 7 gives 3 blocks.
  if (!SurfaceUsable(s)) return TRect{};
  return TRect{0, (s.firstRow + 1) / 2, s.width / 2, s.lastRow / 2};
}

// Index 0 the mask, 1 the destination.
Run TextRun(const DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& mask, const TRect& maskRect,
            bool halved) {
  return ClipRun({Placed{maskRect, halved ? HalfLimits(mask) : SurfaceLimits(mask)}, Placed{destRect, SurfaceLimits(dest)}});
}

bool TextFormats(const DirectBmpControl& dest, const DirectBmpControl& mask) {
  return dest.bitsPerPixel == 32 && mask.bitsPerPixel == 1;
}

// The cap at 256 keeps 256 - w from going below 0 in the blends.
int ClampWeight(uint32_t w) { return static_cast<int>(std::min<uint32_t>(w, 256)); }

int Bit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// The upper left pixel gives bit 3, the upper right bit 2, the lower left bit 1 and the lower
// right bit 0. A block with background only at its lower right is pattern 1, weight 192 in
// AntiAliasWeightTable.
int PatternAt(const uint8_t* upper, const uint8_t* lower, int column) {
  const int x = 2 * column;
  return (Bit(upper, x) << 3) | (Bit(upper, x + 1) << 2) | (Bit(lower, x) << 1) | Bit(lower, x + 1);
}

// The two weights add up to 256, so 256 gives the exact colour and 0 keeps the old byte. Colour
// byte 200 over 100 at w = 128 gives (25600 + 12800) >> 8 = 150.
void BlendTextPixelPlain(uint8_t* d, int w, TColor colour) {
  d[0] = static_cast<uint8_t>((BlueOf(colour) * w + d[0] * (256 - w)) >> 8);
  d[1] = static_cast<uint8_t>((GreenOf(colour) * w + d[1] * (256 - w)) >> 8);
  d[2] = static_cast<uint8_t>((RedOf(colour) * w + d[2] * (256 - w)) >> 8);
}

}  // namespace

bool PaintGlyphMask(DirectBmpControl& dest, const DirectBmpControl& mask, TColor colour, const TRect& destRect,
                    const TRect& maskRect) {
  if (!TextFormats(dest, mask)) return false;
  const Run r = TextRun(dest, destRect, mask, maskRect, false);
  if (r.w < 0 || r.h < 0) return false;
  if (r.empty()) return true;
  const auto pixel = static_cast<uint32_t>(ColorToPixel(colour));
  const int mx = r.x[0], w = static_cast<int>(r.w);
  for (int j = 0; j < r.h; ++j) {
    const uint8_t* m = mask.rows[r.y[0] + j];
    uint8_t* d = dest.rows[r.y[1] + j] + r.x[1] * 4;
    int i = 0;
    // Bit by bit up to the next mask byte, then a byte at a time.
    for (; i < w && ((mx + i) & 7) != 0; ++i) {
      if (Bit(m, mx + i) == 0) std::memcpy(d + 4 * i, &pixel, 4);
    }
    // Here mx + i is a multiple of 8, so bit 7 - k of the byte belongs to pixel i + k. A run of 20
    // from mask column 5 takes 3 single pixels, two whole bytes and 1 last pixel.
    for (; i + 8 <= w; i += 8) {
      const uint8_t b = m[(mx + i) >> 3];
      if (b == 0xFF) continue;
      for (int k = 0; k < 8; ++k) {
        if (((b >> (7 - k)) & 1) == 0) std::memcpy(d + 4 * (i + k), &pixel, 4);
      }
    }
    for (; i < w; ++i) {
      if (Bit(m, mx + i) == 0) std::memcpy(d + 4 * i, &pixel, 4);
    }
  }
  return true;
}

bool BlendAntiAliasedText(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& mask,
                          const TRect& maskRect, TColor colour, const AntiAliasWeights& weights) {
  if (MmxAvailable()) return BlendAntiAliasedTextMmx(dest, destRect, mask, maskRect, colour, weights);
  if (!TextFormats(dest, mask)) return false;
  const Run r = TextRun(dest, destRect, mask, maskRect, true);
  if (r.w < 0 || r.h < 0) return false;
  for (int j = 0; j < r.h; ++j) {
    const uint8_t* upper = mask.rows[2 * (r.y[0] + j)];
    const uint8_t* lower = mask.rows[2 * (r.y[0] + j) + 1];
    uint8_t* d = dest.rows[r.y[1] + j] + r.x[1] * 4;
    for (int i = 0; i < r.w; ++i) {
      const int w = ClampWeight(weights[PatternAt(upper, lower, r.x[0] + i)]);
      if (w != 0) BlendTextPixelPlain(d + 4 * i, w, colour);
    }
  }
  return true;
}

bool BlendAntiAliasedTextMmx(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& mask,
                             const TRect& maskRect, TColor colour, const AntiAliasWeights& weights) {
  if (!TextFormats(dest, mask)) return false;
  const Run r = TextRun(dest, destRect, mask, maskRect, true);
  if (r.w < 0 || r.h < 0) return false;
  if (r.empty()) return true;
  // The products colour * w are worked out once per pattern. They reach at most 255 * 256 = 65280,
  // which fits a 16-bit lane, even after d * inverse is added. Both fourth lanes are 0, which
  // clears the fourth byte of a blended pixel.
  TextBlendLanes lanes[16];
  for (int p = 0; p < 16; ++p) {
    const auto w = static_cast<uint16_t>(ClampWeight(weights[p]));
    const auto inv = static_cast<uint16_t>(256 - w);
    lanes[p] = TextBlendLanes{{inv, inv, inv, 0},
                              {static_cast<uint16_t>(BlueOf(colour) * w), static_cast<uint16_t>(GreenOf(colour) * w),
                               static_cast<uint16_t>(RedOf(colour) * w), 0}};
  }
  const auto groupsKernel = Kernels().blendTextGroups;
  const int mx = r.x[0], w = static_cast<int>(r.w);
  // One mask byte holds four blocks of a row, so the lead runs to the next block column divisible
  // by 4. With mx = 5 and w = 14 the lead is 3, then come 2 groups, and the tail starts at 11.
  const int lead = std::min(w, (4 - (mx & 3)) & 3);
  const int groups = (w - lead) / 4;
  const int tailStart = lead + groups * 4;
  for (int j = 0; j < r.h; ++j) {
    const uint8_t* upper = mask.rows[2 * (r.y[0] + j)];
    const uint8_t* lower = mask.rows[2 * (r.y[0] + j) + 1];
    uint8_t* d = dest.rows[r.y[1] + j] + r.x[1] * 4;
    auto single = [&](int i) {
      const int p = PatternAt(upper, lower, mx + i);
      if (p != 15) BlendTextPixelPlain(d + 4 * i, ClampWeight(weights[p]), colour);
    };
    for (int i = 0; i < lead; ++i) single(i);
    if (groups > 0) {
      const int byte = (mx + lead) >> 2;
      groupsKernel(d + 4 * lead, upper + byte, lower + byte, groups, lanes);
    }
    for (int i = tailStart; i < w; ++i) single(i);
  }
  return true;
}

OrgFontDraw::OrgFontDraw(const GlyphFont& font) {
  glyphSurface.gdiHandle = nullptr;
  secondSurface.gdiHandle = nullptr;
  SurfaceInit(glyphSurface);
  SurfaceInit(secondSurface);
  weightTable = AntiAliasWeightTable;
  glyphBitmap = TBitmap(256, 256, TPixelFormat::pf1bit);
  SurfaceAttachBitmap(glyphSurface, glyphBitmap, 0, 255);
  const int ppi = font.PixelsPerInch > 0 ? font.PixelsPerInch : 96;
  pointSize = font.Size >= 0 ? font.Size : font.Height * 72 / ppi;
  canvasFont = font;
  canvasFont.Size = 2 * pointSize;
  // Adding 36, half of 72, rounds the pixel height to the nearest. Size 18 at 96 pixels per inch
  // gives -1764 / 72 = -24.
  canvasFont.Height = -(canvasFont.Size * ppi + 36) / 72;
  int s = -canvasFont.Size;
  // A positive Size makes s negative, so the size is recovered from the rounded height: 72 * 24 /
  // 96 = 18. Halving then rounds up, giving 9 here and 5 for an s of 9.
  if (s < 0) s = -72 * canvasFont.Height / ppi;
  outputSize = doubleSize ? (s >> 1) + (s & 1) : s;
  // Characters that are no hex digit keep the 0 of the table's initializer, the same value as '0'.
  for (int c = '0'; c <= '9'; ++c) HexDigitTable[c] = static_cast<uint8_t>(c - '0');
  for (int c = 0; c < 6; ++c) {
    HexDigitTable['A' + c] = static_cast<uint8_t>(10 + c);
    HexDigitTable['a' + c] = static_cast<uint8_t>(10 + c);
  }
}

// The body runs before the members are destroyed, so glyphSurface is released while glyphBitmap
// still exists.
OrgFontDraw::~OrgFontDraw() {
  SurfaceDeleteHandle(secondSurface);
  SurfaceRelease(secondSurface);
  SurfaceDeleteHandle(glyphSurface);
  SurfaceRelease(glyphSurface);
}

namespace {
std::unique_ptr<OrgFontDraw>& GlobalRenderer() {
  static std::unique_ptr<OrgFontDraw> renderer;
  return renderer;
}
}  // namespace

void CreateGlyphRenderer(const GlyphFont& font) {
  // While a renderer exists, a different font is ignored; it takes effect only after
  // DestroyGlyphRenderer.
  if (!GlobalRenderer()) GlobalRenderer() = std::make_unique<OrgFontDraw>(font);
}

// Pointers got earlier from GlyphRenderer dangle after this. With no renderer it does nothing.
void DestroyGlyphRenderer() { GlobalRenderer().reset(); }

OrgFontDraw* GlyphRenderer() { return GlobalRenderer().get(); }

}  // namespace zuk
