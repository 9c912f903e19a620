/*
 * Draws lines of text by rendering them black on white into a 1-bit scratch bitmap and then
 * carrying the ink over to the target in the wanted colour. The plain path maps one scratch pixel
 * to one target pixel; the anti-aliased path renders at twice the size and turns each 2 x 2 block
 * into one blend weight. The font must be chosen to match beforehand, PrepareGlyphFont for the
 * first and PrepareGlyphFontDouble for the second. Each draw overwrites the scratch corner, so its
 * contents last only until the next one.
 */
#include "text/glyph_output.h"

#include <algorithm>
#include <cstring>

#include "platform/font_sizes.h"
#include "raster/bitmap_surface.h"
#include "raster/cpu.h"

namespace zuk::text {
namespace {

TRect Intersect(const TRect& a, const TRect& b) {
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

// The view points at the bitmap's own rows, so what a font draws through it lands there, and it
// must not outlive the bitmap.
platform::MonoBitmapView ViewOf(TBitmap& bitmap) {
  return platform::MonoBitmapView{bitmap.ScanLine(0), bitmap.Stride(), bitmap.Width(), bitmap.Height()};
}


// Writes the line into the scratch's corner for a clip of w x h scratch
// pixels, the text's top-left at (x, y) scratch pixels. False when nothing
// can be drawn.
bool WriteScratch(GlyphScratch& scratch, int w, int h, int x, int y, std::string_view text) {
  TBitmap& bitmap = scratch.bitmap();
  if (bitmap.PixelFormat() != TPixelFormat::pf1bit || bitmap.Empty()) return false;
  w = std::min(w, bitmap.Width());
  h = std::min(h, bitmap.Height());
  if (w <= 0 || h <= 0) return false;
  // Only the corner about to be read is cleared; the rest may still hold older text.
  WhitenMonoArea(bitmap, w, h);
  scratch.font().DrawText(ViewOf(bitmap), platform::Rect{0, 0, w, h}, x, y, text);
  return true;
}

}  // namespace

// A negative size counts by its magnitude, so -12 and 12 give the same height.
int CanvasFont::PixelHeight() const { return platform::PixelsFromPoints(size < 0 ? -size : size); }

// Negative sizes become 0; such an empty scratch makes every draw end in WriteScratch without
// output.
GlyphScratch::GlyphScratch(platform::Fonts& fonts, int width, int height)
    : fonts_(fonts), bitmap_(std::max(width, 0), std::max(height, 0), TPixelFormat::pf1bit) {}

// Keeps the open font when name, style and pixel height agree, since opening one per line would be
// wasteful. The colour and point size are stored even then.
void GlyphScratch::SelectFont(const CanvasFont& font, int pixelHeight) {
  if (font_ && font.name == canvasFont_.name && font.style == canvasFont_.style && pixelHeight == pixelHeight_) {
    canvasFont_ = font;
    return;
  }
  canvasFont_ = font;
  pixelHeight_ = pixelHeight;
  font_ = fonts_.Open(platform::FontRequest{font.name, std::max(pixelHeight, 1), font.style});
}

// Opens the stored font on first use, so a scratch that had no SelectFont call still returns one.
platform::Font& GlyphScratch::font() {
  if (!font_) SelectFont(canvasFont_, canvasFont_.PixelHeight());
  return *font_;
}

void PrepareGlyphFont(GlyphScratch& scratch, const CanvasFont& font) {
  CanvasFont f = font;
  f.colour = TColor{};
  scratch.SelectFont(f, f.PixelHeight());
}

void PrepareGlyphFontDouble(GlyphScratch& scratch, const CanvasFont& font) {
  CanvasFont f = font;
  f.colour = TColor{};
  // Doubles the points before they are converted to pixels, and drops the sign first.
  f.size = (font.size < 0 ? -font.size : font.size) * 2;
  scratch.SelectFont(f, f.PixelHeight());
}

void DrawTextPlain(GlyphScratch& scratch, TBitmap& target, const TRect& clip, std::string_view text, int y, int x,
                   TColor colour) {
  if (text.empty()) return;
  const TRect c = Intersect(clip, target.BoundsRect());
  if (c.IsEmpty()) return;
  // One pass covers no more than the scratch holds; a clip wider or higher than that gets its
  // top-left part only.
  const int w = std::min(c.Width(), scratch.bitmap().Width());
  const int h = std::min(c.Height(), scratch.bitmap().Height());
  // Offsets are taken in 64 bits so that far-off positions cannot wrap.
  const auto sx = static_cast<int>(std::clamp<int64_t>(int64_t{x} - c.Left, INT32_MIN / 2, INT32_MAX / 2));
  const auto sy = static_cast<int>(std::clamp<int64_t>(int64_t{y} - c.Top, INT32_MIN / 2, INT32_MAX / 2));
  // Positions are relative to the clip: text at x 90 with the clip at 100 starts at -10, and its
  // first ten columns fall outside the scratch.
  if (!WriteScratch(scratch, w, h, sx, sy, text)) return;
  const TRect source{0, 0, w, h};
  const TRect dest{c.Left, c.Top, c.Left + w, c.Top + h};
  // Other formats get a plain copy, white paper included, and `colour` plays no part.
  if (target.PixelFormat() != TPixelFormat::pf32bit) {
    target.CopyRect(dest, scratch.bitmap(), source);
    return;
  }
  BlendText(target, scratch.bitmap(), colour, source, dest);
}

void DrawTextAntiAliased(GlyphScratch& scratch, TBitmap& target, const TRect& clip, std::string_view text, int y,
                         int x, TColor colour) {
  if (text.empty()) return;
  const TRect c = Intersect(clip, target.BoundsRect());
  if (c.IsEmpty()) return;
  // Each target pixel takes two scratch pixels both ways, so a scratch 1280 wide serves 640 target
  // columns.
  const int w = std::min(c.Width(), scratch.bitmap().Width() / 2);
  const int h = std::min(c.Height(), scratch.bitmap().Height() / 2);
  const auto sx = static_cast<int>(std::clamp<int64_t>(2 * (int64_t{x} - c.Left), INT32_MIN / 2, INT32_MAX / 2));
  const auto sy = static_cast<int>(std::clamp<int64_t>(2 * (int64_t{y} - c.Top), INT32_MIN / 2, INT32_MAX / 2));
  if (!WriteScratch(scratch, 2 * w, 2 * h, sx, sy, text)) return;
  const TRect source{0, 0, 2 * w, 2 * h};
  const TRect dest{c.Left, c.Top, c.Left + w, c.Top + h};
  if (target.PixelFormat() != TPixelFormat::pf32bit) {
    target.CopyRect(dest, scratch.bitmap(), source);
    return;
  }
  BlendAntiAliasedText(target, dest, colour, source, scratch.bitmap());
}

// Opens just the rows the rectangles use in both bitmaps; when either surface cannot be had, the
// target is left alone and the result is false.
bool BlendText(TBitmap& target, const TBitmap& text, TColor colour, const TRect& source, const TRect& dest) {
  // The painter only reads the text image.
  TBitmap& mask = const_cast<TBitmap&>(text);
  BitmapSurface d(target, dest.Top, dest.Bottom);
  BitmapSurface m(mask, source.Top, source.Bottom);
  if (!d.ok() || !m.ok()) return false;
  return PaintGlyphMask(d.get(), m.get(), colour, dest, source);
}

bool BlendAntiAliasedText(TBitmap& target, const TRect& dest, TColor colour, const TRect& source,
                          const TBitmap& text) {
  // From here the mask is counted in 2 x 2 blocks; odd edges round down, so 3 to 9 becomes 1 to 4.
  const TRect half{source.Left >> 1, source.Top >> 1, source.Right >> 1, source.Bottom >> 1};
  TBitmap& mask = const_cast<TBitmap&>(text);
  BitmapSurface d(target, dest.Top, dest.Bottom);
  BitmapSurface m(mask, 2 * half.Top, 2 * half.Bottom);
  if (!d.ok() || !m.ok()) return false;
  // Both painters take the same block rectangle and weight table, so the choice depends on the
  // processor alone.
  if (MmxAvailable()) return BlendAntiAliasedTextMmx(d.get(), dest, m.get(), half, colour, AntiAliasWeightTable);
  return DownsampleBlendText(d.get(), dest, m.get(), half, colour, AntiAliasWeightTable);
}

// Computes each target pixel from a 2 x 2 block of mask bits, whose pattern looks up the weight of
// the colour. False means a wrong format, an unusable surface or rectangles that miss the limits.
bool DownsampleBlendText(DirectBmpControl& dest, const TRect& destRect, const DirectBmpControl& mask,
                         const TRect& maskRect, TColor colour, const AntiAliasWeights& weights) {
  if (dest.bitsPerPixel != 32 || mask.bitsPerPixel != 1) return false;
  if (!SurfaceUsable(dest) || !SurfaceUsable(mask)) return false;
  // Clip as the painters do: a left or top edge before its picture moves
  // both rectangles along; the run ends inside both. The mask counts in
  // whole 2 x 2 blocks.
  const TRect maskLimits{0, (mask.firstRow + 1) / 2, mask.width / 2, mask.lastRow / 2};
  const TRect destLimits = SurfaceLimits(dest);
  // The larger overhang moves both rectangles, keeping text and target aligned: a mask edge at -3
  // and a target edge at -5 shift both by 5.
  int64_t shiftX = std::max<int64_t>({0, int64_t{maskLimits.Left} - maskRect.Left,
                                      int64_t{destLimits.Left} - destRect.Left});
  int64_t shiftY = std::max<int64_t>({0, int64_t{maskLimits.Top} - maskRect.Top,
                                      int64_t{destLimits.Top} - destRect.Top});
  int64_t w = std::min<int64_t>(int64_t{maskRect.Right} - maskRect.Left, int64_t{destRect.Right} - destRect.Left) -
              shiftX;
  int64_t h = std::min<int64_t>(int64_t{maskRect.Bottom} - maskRect.Top, int64_t{destRect.Bottom} - destRect.Top) -
              shiftY;
  const int64_t mx = int64_t{maskRect.Left} + shiftX, my = int64_t{maskRect.Top} + shiftY;
  const int64_t dx = int64_t{destRect.Left} + shiftX, dy = int64_t{destRect.Top} + shiftY;
  w = std::min({w, maskLimits.Right - mx, destLimits.Right - dx});
  h = std::min({h, maskLimits.Bottom - my, destLimits.Bottom - dy});
  // A negative size means the rectangles lie beyond the limits and counts as failure; exactly zero
  // is a success with nothing to paint.
  if (w < 0 || h < 0) return false;
  if (w == 0 || h == 0) return true;

  const int cb = BlueOf(colour), cg = GreenOf(colour), cr = RedOf(colour);
  const int first = static_cast<int>(mx), count = static_cast<int>(w);
  for (int64_t j = 0; j < h; ++j) {
    const uint8_t* upper = mask.rows[2 * (my + j)];
    const uint8_t* lower = mask.rows[2 * (my + j) + 1];
    uint8_t* d = dest.rows[dy + j] + dx * 4;
    // Target pixel i reads mask columns 2(first + i) and +1; a mask byte
    // holds four such pairs. Pixels outside the run read as paper.
    int i = 0;
    while (i < count) {
      const int px = first + i;
      // Block 5 sits in byte 1 at place 1, so at most three blocks are taken before the next byte
      // begins.
      const int byteIndex = px >> 2;
      const int inByte = px & 3;
      const int take = std::min(4 - inByte, count - i);
      const uint16_t pair = static_cast<uint16_t>(upper[byteIndex] << 8 | lower[byteIndex]);
      // Set bits are paper; when both rows are all ones, the four blocks of this byte hold no ink
      // and are skipped together.
      if (pair == 0xFFFF) {
        i += take;
        continue;
      }
      for (int k = 0; k < take; ++k) {
        const int shift = 6 - 2 * (inByte + k);
        // The upper row's two bits go above the lower row's: upper 10 and lower 11 make pattern
        // 11. Pattern 15 is all paper and leaves the pixel unchanged.
        const int pattern = ((upper[byteIndex] >> shift) & 3) << 2 | ((lower[byteIndex] >> shift) & 3);
        if (pattern == 15) continue;
        // The cap keeps 256 - wt from going negative. Weight 128 brings a channel from 0 towards
        // 255 to 255 * 128 >> 8 = 127; the fourth byte is not written.
        const int wt = static_cast<int>(std::min<uint32_t>(weights[pattern], 256));
        uint8_t* p = d + 4 * (i + k);
        p[0] = static_cast<uint8_t>((cb * wt + p[0] * (256 - wt)) >> 8);
        p[1] = static_cast<uint8_t>((cg * wt + p[1] * (256 - wt)) >> 8);
        p[2] = static_cast<uint8_t>((cr * wt + p[2] * (256 - wt)) >> 8);
      }
      i += take;
    }
  }
  return true;
}

// Returns the position to pass in next. "a\nb" yields "a" with 2, "b" with 3, then nothing. A
// newline at the very end adds no empty line, and `line` keeps its old value once the text is used
// up.
std::optional<size_t> NextTextLine(std::string_view text, std::string& line, size_t pos) {
  if (pos >= text.size()) return std::nullopt;
  const size_t lf = text.find('\n', pos);
  if (lf == std::string_view::npos) {
    line.assign(text.substr(pos));
    return text.size();
  }
  line.assign(text.substr(pos, lf - pos));
  return lf + 1;
}

void WhitenMonoArea(TBitmap& scratch, int w, int h) {
  w = std::min(w, scratch.Width());
  h = std::min(h, scratch.Height());
  if (w <= 0 || h <= 0) return;
  const int whole = w / 8, rest = w % 8;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = scratch.ScanLine(y);
    std::memset(row, 0xFF, static_cast<size_t>(whole));
    // Sets only the leftmost `rest` bits, the highest ones, and keeps the others: for w 11, 0xFF00
    // >> 3 leaves 0xE0 in the low byte, three pixels.
    if (rest != 0) row[whole] |= static_cast<uint8_t>(0xFF00 >> rest);
  }
}

}  // namespace zuk::text
