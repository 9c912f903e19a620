/*
 * Computes metrics and glyph bitmaps from the pixel height and character width alone, so a test
 * can predict each pixel. Open logs the request before it builds the font.
 */
#include "platform/fake_font.h"

#include <algorithm>

namespace zuk::platform {

FakeFont::FakeFont(int pixelHeight, int charWidth, uint8_t style)
    : Font(ClampFontPixelHeight(pixelHeight), style), charWidth_(std::max(1, charWidth)) {
  const int h = this->pixelHeight();
  metrics_.height = h;
  metrics_.descent = h / 4;
  metrics_.ascent = h - metrics_.descent;
  metrics_.averageCharWidth = charWidth_;
  metrics_.maxCharWidth = 2 * charWidth_;
  metrics_.underlineOffset = std::max(0, metrics_.descent - 1);
  metrics_.underlineThickness = 1;
  metrics_.strikeOutOffset = metrics_.ascent / 2;
  metrics_.strikeOutThickness = 1;
}

Font::Glyph FakeFont::RenderGlyph(uint16_t code) {
  Glyph g;
  // With charWidth 8, code 0x41 advances 8 pixels and code 0x8140 advances 16.
  g.advance = code > 0xFF ? 2 * charWidth_ : charWidth_;
  if (code == ' ') return g;
  g.width = std::max(1, g.advance - 1);
  g.rows = std::max(1, metrics_.height - 1);
  g.top = metrics_.ascent;
  // One bit per pixel, with rows padded to whole bytes: a width of 15 gives a pitch of 2.
  g.pitch = (g.width + 7) / 8;
  g.bits.assign(static_cast<size_t>(g.pitch) * g.rows, 0);
  // The leftmost pixel is the high bit of its byte, so column 10 is 0x20 in byte 1.
  const bool solid = style() & kFontBold;
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.width; ++c)
      if (solid || r == 0 || r == g.rows - 1 || c == 0 || c == g.width - 1)
        g.bits[static_cast<size_t>(r) * g.pitch + c / 8] |= static_cast<uint8_t>(0x80u >> (c % 8));
  return g;
}

std::shared_ptr<Font> FakeFonts::Open(const FontRequest& request) {
  requests_.push_back(request);
  // Clamped before halving, so the default width follows the height the font really gets.
  const int h = ClampFontPixelHeight(request.pixelHeight);
  return std::make_shared<FakeFont>(h, charWidth_ > 0 ? charWidth_ : std::max(1, h / 2), request.style);
}

}  // namespace zuk::platform
