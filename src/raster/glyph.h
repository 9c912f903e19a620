// Painting glyph masks onto 32-bit surfaces. Text is drawn elsewhere as
// black ink (bit 0) on a white 1-bit mask (bit 1), at the final size or at
// double size for anti-aliasing; these painters put the mask onto the
// picture in the text colour. Colours are TColor (red in the low byte).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "raster/bitmap.h"
#include "raster/surface.h"
#include "raster/types.h"

namespace zuk {

// Weights of a 2 x 2 block of a double-size mask by its 4-bit pattern (a set
// bit = background): 256, 192, 128, 63 and 0 for 0 to 4 background pixels.
using AntiAliasWeights = std::array<uint32_t, 16>;
inline constexpr AntiAliasWeights AntiAliasWeightTable = {256, 192, 192, 128, 192, 128, 128, 63,
                                                          192, 128, 128, 63,  128, 63,  63,  0};

// Sets every destination pixel whose mask bit is 0 to the colour as a whole
// pixel (blue, green, red, fourth byte 0). Mask pixel (mask.Left + i,
// mask.Top + j) meets destination pixel (dest.Left + i, dest.Top + j); the
// run is clipped against both rectangles and both surfaces. The destination
// must be 32-bit and the mask 1-bit (else false); false also when the
// clipped size is negative.
bool PaintGlyphMask(DirectBmpControl& dest, const DirectBmpControl& mask, TColor colour, const TRect& destRect,
                    const TRect& maskRect);

// Blends the colour onto the destination by the coverage of a double-size
// mask: destination pixel (dest.Left + i, dest.Top + j) takes the 2 x 2
// block at mask columns 2(mask.Left + i) and +1, rows 2(mask.Top + j) and +1,
// weight w = weights[pattern], colour bytes (colour * w + d * (256 - w)) >> 8.
// `maskRect` is in destination pixels (half the mask's size). The fourth
// byte stays. Hands the call to the vector form while MmxAvailable is set.
bool BlendAntiAliasedText(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& mask,
                          const TRect& maskRect, TColor colour, const AntiAliasWeights& weights);
// The vector form: the same colour bytes; each whole group of 4 pixels (one
// mask byte per row) that is not all background is written with a fourth
// byte of 0. The partial groups at both ends keep their fourth byte.
bool BlendAntiAliasedTextMmx(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& mask,
                             const TRect& maskRect, TColor colour, const AntiAliasWeights& weights);

// The font of the glyph renderer as a canvas holds it: Size in points (or
// negative when given by pixel height), Height in pixels (negative when
// given by points), and the screen's pixels per inch.
struct GlyphFont {
  int Size = 9;
  int Height = -12;
  int PixelsPerInch = 96;
};

// The glyph renderer record, built once at start: a 256 x 256 1-bit glyph
// bitmap whose font is twice the point size, a surface over it, a second
// empty surface, the hex-digit table and a copy of the anti-aliasing
// weights.
class OrgFontDraw {
 public:
  explicit OrgFontDraw(const GlyphFont& font);
  ~OrgFontDraw();
  OrgFontDraw(const OrgFontDraw&) = delete;
  OrgFontDraw& operator=(const OrgFontDraw&) = delete;

  TBitmap glyphBitmap;
  GlyphFont canvasFont;  // the glyph bitmap's font, at double size
  int32_t pointSize = 0;
  int32_t outputSize = 0;
  bool doubleSize = true;
  DirectBmpControl glyphSurface;
  DirectBmpControl secondSurface;
  std::array<uint8_t, 256> HexDigitTable{};
  AntiAliasWeights weightTable{};
};

// The one global renderer: made by CreateGlyphRenderer (once; later calls do
// nothing) and ended by DestroyGlyphRenderer. Null outside that span.
void CreateGlyphRenderer(const GlyphFont& font);
void DestroyGlyphRenderer();
OrgFontDraw* GlyphRenderer();

}  // namespace zuk
