// Text output into 1-bit bitmaps, in the way the engine's text drawing
// expects of the system's TextOut: a face chosen by its CP932 name, a pixel
// height and styles; CP932 strings drawn black with the top of the character
// cell at y; per-character advances that are exactly what drawing moves; the
// bytes of a string that fit in a width. The real service (FreeType and
// fontconfig) lives in platform/fonts/; FakeFonts (fake_font.h) stands in for
// it in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/geometry.h"

namespace zuk::platform {

// A 1-bit bitmap in the engine's layout: most significant bit first, bit 0 =
// ink (black), bit 1 = paper (white). Row y starts at bits + y * stride; the
// stride may be negative for bitmaps stored bottom-up. The view does not own
// the bits.
struct MonoBitmapView {
  uint8_t* bits = nullptr;
  ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
};

// Style bits, valued as the script commands give them.
enum FontStyle : uint8_t {
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
  kFontStrikeOut = 8,
};

struct FontRequest {
  std::string faceName;  // CP932, as a script or the configuration names it
  int pixelHeight = 16;  // em height in pixels (a negative GDI height)
  uint8_t style = 0;     // FontStyle bits
};

// The text metrics the message window and the layouts use, as in GDI's
// TEXTMETRIC, plus where the underline and strike-out go.
struct TextMetrics {
  int height = 0;           // ascent + descent: the character cell's height
  int ascent = 0;           // cell top to baseline
  int descent = 0;          // baseline to cell bottom
  int internalLeading = 0;  // height - em height
  int externalLeading = 0;
  int averageCharWidth = 0;
  int maxCharWidth = 0;
  // With the cell's top at y, the underline's rows start at y + ascent +
  // underlineOffset (y + ascent is the first row below the glyphs' baseline)
  // and the strike-out's at y + ascent - strikeOutOffset; each line is
  // `thickness` rows high and spans the text's advance.
  int underlineOffset = 0;
  int underlineThickness = 1;
  int strikeOutOffset = 0;
  int strikeOutThickness = 1;
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

// One face at one size and style. Not thread-safe: window thread only.
class Font {
 public:
  virtual ~Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const TextMetrics& metrics() const { return metrics_; }
  // The em height in pixels the font was made with.
  int pixelHeight() const { return pixelHeight_; }
  uint8_t style() const { return style_; }

  // Advance in pixels of the one character at text[pos] (a lead byte takes
  // the next byte with it; a lead byte at the end stands alone). Exactly
  // what DrawText moves the pen by for it. 0 when pos is past the end.
  int CharAdvance(std::string_view cp932_text, size_t pos);

  // Sum of the per-character advances, saturated at INT32_MAX.
  int TextWidth(std::string_view cp932_text);

  // Width as TextWidth, height the cell height (also for an empty text).
  TextExtent MeasureText(std::string_view cp932_text);

  // Number of leading bytes of the text whose characters fit in `maxWidth`
  // pixels together (summed advances <= maxWidth). Never ends inside a
  // double-byte character. 0 for a negative width.
  size_t BytesThatFit(std::string_view cp932_text, int maxWidth);

  // Draws the text in ink with the top-left corner of its first character
  // cell at (x, y): the baseline is at y + ascent. Only pixels inside both
  // the clip rectangle (bitmap pixels) and the bitmap change, and only ink
  // is written: paper stays as it was, so the caller clears the area first.
  // Returns the pen position after the last character (x + TextWidth,
  // saturated). Characters that are not valid CP932 draw as the face's
  // missing-glyph box.
  int DrawText(const MonoBitmapView& target, const Rect& clip, int x, int y,
               std::string_view cp932_text);

 protected:
  // A rendered glyph. Bits are MSB first with 1 = ink; `left` is the offset
  // of the first column from the pen, `top` the number of rows from the
  // first row down to the baseline.
  struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int pitch = 0;
    std::vector<uint8_t> bits;
  };

  Font(int pixelHeight, uint8_t style) : pixelHeight_(pixelHeight), style_(style) {}

  // Renders the character with CP932 code `code` (the byte, or lead << 8 |
  // trail). The result is cached, so a code is rendered once as long as
  // the cache holds it.
  virtual Glyph RenderGlyph(uint16_t code) = 0;

  TextMetrics metrics_;

 private:
  const Glyph& GlyphFor(uint16_t code);

  int pixelHeight_;
  uint8_t style_;
  std::unordered_map<uint16_t, Glyph> glyphs_;
};

// Opens fonts. Window thread only.
class Fonts {
 public:
  virtual ~Fonts() = default;

  // A font for the request; never null. A face that cannot be found is
  // replaced by the default Japanese face so that a game still shows text.
  // Heights are clamped to 1..kMaxFontPixelHeight (their sign is dropped).
  virtual std::shared_ptr<Font> Open(const FontRequest& request) = 0;

  // True when a face of that CP932 name is available, by its own family
  // name or by one of the Windows names mapped to a local face.
  virtual bool HasFamily(std::string_view cp932_name) = 0;
};

inline constexpr int kMaxFontPixelHeight = 1024;

// The height a request really gets: |h| clamped to 1..kMaxFontPixelHeight.
int ClampFontPixelHeight(int pixelHeight);

// The Unicode code point of the CP932 character `code` (the byte, or lead <<
// 8 | trail), converted with the system's CP932 table; -1 when the code is
// not a CP932 character.
int32_t Cp932CodeToUnicode(uint16_t code);

}  // namespace zuk::platform
