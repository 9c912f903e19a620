// A deterministic stand-in for the system fonts in tests: every single-byte
// character is `charWidth` pixels wide and every double-byte character twice
// that; each character but the space draws as a box. No FreeType, no files.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font_service.h"

namespace zuk::platform {

// Cell: height = the pixel height, ascent = height - height / 4, descent =
// height / 4, no leadings. A glyph is the outline of the rectangle from the
// cell's top-left corner to one pixel short of its advance and of its
// bottom; bold fills the rectangle. The underline is the cell's last row,
// the strike-out the row ascent / 2 rows above the baseline.
class FakeFont final : public Font {
 public:
  // `charWidth` below 1 is taken as 1; the height is clamped like Open's.
  FakeFont(int pixelHeight, int charWidth, uint8_t style);
  int charWidth() const { return charWidth_; }

 protected:
  Glyph RenderGlyph(uint16_t code) override;

 private:
  int charWidth_;
};

class FakeFonts final : public Fonts {
 public:
  // `charWidth` 0 makes single-byte characters half the pixel height wide
  // (at least 1).
  explicit FakeFonts(int charWidth = 0) : charWidth_(charWidth) {}

  std::shared_ptr<Font> Open(const FontRequest& request) override;
  // Every non-empty name is "available".
  bool HasFamily(std::string_view cp932_name) override { return !cp932_name.empty(); }

  // The requests Open received, in order.
  const std::vector<FontRequest>& requests() const { return requests_; }

 private:
  int charWidth_;
  std::vector<FontRequest> requests_;
};

}  // namespace zuk::platform
