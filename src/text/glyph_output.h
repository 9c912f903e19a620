// How every line of text inside the engine's own pictures is drawn: the line
// is written black on white into a 1-bit scratch bitmap with the platform's
// text output, and that 1-bit image is laid onto the 32-bit target in the
// text colour. Plain lines paint their ink pixels in the colour; anti-aliased
// lines are written at double size and each 2 x 2 block of ink becomes one
// target pixel blended by its coverage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/font_service.h"
#include "raster/bitmap.h"
#include "raster/glyph.h"
#include "raster/surface.h"
#include "raster/types.h"

namespace zuk::text {

// A font as a canvas or a text control holds it: a CP932 face name, style
// bits (platform::FontStyle), a size in whole points and a colour.
struct CanvasFont {
  std::string name;
  uint8_t style = 0;
  int size = 9;  // points
  TColor colour{};
  friend bool operator==(const CanvasFont&, const CanvasFont&) = default;

  // The pixel height the size gives (points x 96 / 72, truncated).
  int PixelHeight() const;
};

// The 1-bit scratch bitmap every text line is drawn into (black = ink =
// bit 0), with the platform font currently selected into it. One line at a
// time is drawn into its top-left corner.
class GlyphScratch {
 public:
  // A scratch of width x height pixels (twice the stage for anti-aliased
  // lines). The fonts are not owned and must outlive the scratch.
  GlyphScratch(platform::Fonts& fonts, int width, int height);

  TBitmap& bitmap() { return bitmap_; }
  const TBitmap& bitmap() const { return bitmap_; }

  // Selects the font at `pixelHeight` pixels; the same font again keeps the
  // one already open.
  void SelectFont(const CanvasFont& font, int pixelHeight);
  // The selected font (a default face until one is selected).
  platform::Font& font();
  const CanvasFont& canvasFont() const { return canvasFont_; }
  platform::Fonts& fonts() { return fonts_; }

 private:
  platform::Fonts& fonts_;
  TBitmap bitmap_;
  CanvasFont canvasFont_;
  int pixelHeight_ = 0;
  std::shared_ptr<platform::Font> font_;
};

// The scratch takes the font's name, style and size (PrepareGlyphFont) or
// twice its size (PrepareGlyphFontDouble, for anti-aliased lines).
// Sets the area (0, 0, w, h) of a 1-bit bitmap, within the bitmap, to
// paper (bit 1).
void WhitenMonoArea(TBitmap& bitmap, int w, int h);

void PrepareGlyphFont(GlyphScratch& scratch, const CanvasFont& font);
void PrepareGlyphFontDouble(GlyphScratch& scratch, const CanvasFont& font);

// Draws one line with the top-left of its first character cell at (x, y)
// in target coordinates, limited to `clip`, in `colour`, through the
// scratch's font. An empty text draws nothing. A 32-bit target gets the ink
// painted (alpha byte 0 in painted pixels); another target gets the
// scratch's black-and-white area copied into the clip rectangle.
void DrawTextPlain(GlyphScratch& scratch, TBitmap& target, const TRect& clip, std::string_view text, int y, int x,
                   TColor colour);
// The same through the double-size scratch (prepared with
// PrepareGlyphFontDouble): each target pixel takes the 2 x 2 block at twice
// its offset from the clip's corner. A 32-bit target keeps its alpha bytes
// (on the plain worker); another target gets a shrinking copy.
void DrawTextAntiAliased(GlyphScratch& scratch, TBitmap& target, const TRect& clip, std::string_view text, int y,
                         int x, TColor colour);

// Paints the ink pixels of `source` (in `text`) onto `dest` (in `target`)
// in the colour. The painter's result: false when the formats do not fit or
// the clipped size is negative.
bool BlendText(TBitmap& target, const TBitmap& text, TColor colour, const TRect& source, const TRect& dest);

// Blends a double-size 1-bit text image onto the target by coverage;
// `source` is in double-size coordinates. The worker's result (false when
// nothing could be drawn). Runs the vector worker while MmxAvailable() is
// set, else DownsampleBlendText.
bool BlendAntiAliasedText(TBitmap& target, const TRect& dest, TColor colour, const TRect& source,
                          const TBitmap& text);

// The plain worker: `maskRect` is in target pixels (half the double-size
// rectangle). Two text rows a byte at a time (four target pixels); a pair
// of all-paper bytes skips four pixels; each other block with weight w from
// the table makes every colour byte (colour x w + target x (256 - w)) >> 8.
// The alpha byte is never written. False on wrong formats or a negative
// clipped size; true otherwise (also when nothing overlaps).
bool DownsampleBlendText(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& mask,
                         const TRect& maskRect, TColor colour, const AntiAliasWeights& weights);

// Copies `text` from `pos` up to the next LF (or the end) into `line` and
// returns the position behind that LF (or the end). Nothing is written and
// nullopt comes back when no text is left at `pos`.
std::optional<size_t> NextTextLine(std::string_view text, std::string& line, size_t pos = 0);

}  // namespace zuk::text
