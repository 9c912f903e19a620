#include "platform/font_service.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <limits>

#include "base/cp932.h"

namespace zuk::platform {

namespace {

// Beyond this many distinct characters the glyph cache starts over; a game's
// text uses far fewer, so this only bounds memory against odd input.
constexpr size_t kMaxCachedGlyphs = 8192;

uint16_t CodeAt(std::string_view text, size_t pos, size_t length) {
  auto b = static_cast<uint8_t>(text[pos]);
  if (length == 1) return b;
  return static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(text[pos + 1]));
}

// Decodes one UTF-8 sequence that iconv produced; -1 unless exactly one.
int32_t SingleCodePoint(const std::string& utf8) {
  if (utf8.empty()) return -1;
  auto b0 = static_cast<uint8_t>(utf8[0]);
  size_t n = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (n == 0 || utf8.size() != n) return -1;
  int32_t cp = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (size_t i = 1; i < n; ++i) cp = cp << 6 | (static_cast<uint8_t>(utf8[i]) & 0x3F);
  return cp;
}

int Saturate(int64_t v) {
  constexpr int64_t kMax = std::numeric_limits<int>::max();
  constexpr int64_t kMin = std::numeric_limits<int>::min();
  return static_cast<int>(std::clamp(v, kMin, kMax));
}

}  // namespace

int32_t Cp932CodeToUnicode(uint16_t code) {
  // Each code is converted once; 0 marks "not yet", -1 "not CP932", other
  // values are the code point + 1.
  static std::array<std::atomic<int32_t>, 65536> table{};
  int32_t known = table[code].load(std::memory_order_relaxed);
  if (known != 0) return known < 0 ? -1 : known - 1;
  if (code > 0xFF && !cp932::IsLeadByte(static_cast<uint8_t>(code >> 8))) {
    table[code].store(-1, std::memory_order_relaxed);
    return -1;
  }
  std::string bytes;
  if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  int32_t cp = -1;
  if (auto utf8 = cp932::ToUtf8(bytes)) cp = SingleCodePoint(*utf8);
  table[code].store(cp < 0 ? -1 : cp + 1, std::memory_order_relaxed);
  return cp;
}

int ClampFontPixelHeight(int pixelHeight) {
  int64_t h = std::abs(static_cast<int64_t>(pixelHeight));
  return static_cast<int>(std::clamp<int64_t>(h, 1, kMaxFontPixelHeight));
}

const Font::Glyph& Font::GlyphFor(uint16_t code) {
  auto it = glyphs_.find(code);
  if (it != glyphs_.end()) return it->second;
  if (glyphs_.size() >= kMaxCachedGlyphs) glyphs_.clear();
  return glyphs_.emplace(code, RenderGlyph(code)).first->second;
}

int Font::CharAdvance(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  return GlyphFor(CodeAt(text, pos, cp932::CharLength(text, pos))).advance;
}

int Font::TextWidth(std::string_view text) {
  int64_t width = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = cp932::CharLength(text, i);
    width += GlyphFor(CodeAt(text, i, n)).advance;
    i += n;
  }
  return Saturate(width);
}

TextExtent Font::MeasureText(std::string_view text) { return {TextWidth(text), metrics_.height}; }

size_t Font::BytesThatFit(std::string_view text, int maxWidth) {
  if (maxWidth < 0) return 0;
  int64_t width = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = cp932::CharLength(text, i);
    width += GlyphFor(CodeAt(text, i, n)).advance;
    if (width > maxWidth) break;
    i += n;
  }
  return i;
}

namespace {

// Clears the bit of pixel (x, y), which the caller has checked is inside.
inline void Ink(const MonoBitmapView& t, int x, int y) {
  uint8_t* row = t.bits + static_cast<ptrdiff_t>(y) * t.stride;
  row[x >> 3] &= static_cast<uint8_t>(~(0x80u >> (x & 7)));
}

// Inks the set bits of glyph row `src` in columns [c0, c1) at target columns
// gx + c of row y, a source byte at a time. The caller has clipped c0, c1
// and y, so every destination byte that receives a bit lies inside the row.
void InkRow(const MonoBitmapView& t, const uint8_t* src, int64_t c0, int64_t c1, int64_t gx, int64_t y) {
  uint8_t* row = t.bits + static_cast<ptrdiff_t>(y) * t.stride;
  for (int64_t k = c0 >> 3; k <= (c1 - 1) >> 3; ++k) {
    unsigned bits = src[k];
    // Keep only the columns inside [c0, c1) of this byte.
    const int64_t first = std::max<int64_t>(c0 - 8 * k, 0), last = std::min<int64_t>(c1 - 8 * k, 8);
    bits &= (0xFFu >> first) & (0xFF00u >> last);
    if (!bits) continue;
    const int64_t dx = gx + 8 * k;  // target column of the byte's first bit
    const unsigned wide = (bits << 8) >> (dx & 7);
    const ptrdiff_t at = static_cast<ptrdiff_t>(dx >> 3);
    if (wide >> 8) row[at] &= static_cast<uint8_t>(~(wide >> 8));
    if (wide & 0xFF) row[at + 1] &= static_cast<uint8_t>(~wide);
  }
}

struct Area {
  int64_t left, top, right, bottom;
  bool empty() const { return right <= left || bottom <= top; }
};

void FillRows(const MonoBitmapView& t, const Area& clip, int64_t left, int64_t right, int64_t top,
              int64_t rows) {
  int64_t x0 = std::max(left, clip.left), x1 = std::min(right, clip.right);
  int64_t y0 = std::max(top, clip.top), y1 = std::min(top + rows, clip.bottom);
  for (int64_t y = y0; y < y1; ++y)
    for (int64_t x = x0; x < x1; ++x) Ink(t, static_cast<int>(x), static_cast<int>(y));
}

}  // namespace

int Font::DrawText(const MonoBitmapView& target, const Rect& clip, int x, int y,
                   std::string_view text) {
  Area area{std::max(0, clip.left), std::max(0, clip.top), std::min(clip.right, target.width),
            std::min(clip.bottom, target.height)};
  bool drawable = target.bits != nullptr && !area.empty();
  const int64_t baseline = static_cast<int64_t>(y) + metrics_.ascent;
  int64_t pen = x;
  for (size_t i = 0; i < text.size();) {
    size_t n = cp932::CharLength(text, i);
    const Glyph& g = GlyphFor(CodeAt(text, i, n));
    i += n;
    if (drawable) {
      const int64_t gx = pen + g.left, gy = baseline - g.top;
      const int64_t c0 = std::max<int64_t>(0, area.left - gx);
      const int64_t c1 = std::min<int64_t>(g.width, area.right - gx);
      const int64_t r0 = std::max<int64_t>(0, area.top - gy);
      const int64_t r1 = std::min<int64_t>(g.rows, area.bottom - gy);
      if (c0 < c1) {
        for (int64_t r = r0; r < r1; ++r)
          InkRow(target, g.bits.data() + r * g.pitch, c0, c1, gx, gy + r);
      }
    }
    pen += g.advance;
  }
  if (drawable && (style_ & kFontUnderline))
    FillRows(target, area, x, pen, baseline + metrics_.underlineOffset, metrics_.underlineThickness);
  if (drawable && (style_ & kFontStrikeOut))
    FillRows(target, area, x, pen, baseline - metrics_.strikeOutOffset, metrics_.strikeOutThickness);
  return Saturate(pen);
}

}  // namespace zuk::platform
