/*
 * Draws the panel in two stages: the font writes both texts into a one-bit buffer, then InkWhite
 * copies the inked bits as white pixels onto the red bitmap. The buffer and the bitmap have the
 * same size, so a bit and its pixel share coordinates.
 */
#include "app/material_panel.h"

#include <string>
#include <vector>

#include "raster/types.h"

namespace zuk {

namespace {

// White where the font inked (0 bits), inside the panel.
void InkWhite(TBitmap& dest, const std::vector<uint8_t>& bits, int stride) {
  // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
  for (int y = 0; y < dest.Height(); ++y)
    for (int x = 0; x < dest.Width(); ++x)
      if (!((bits[size_t(y) * stride + (x >> 3)] >> (7 - (x & 7))) & 1))
        dest.SetPixel(x, y, ColorToPixel(RGBColor(255, 255, 255)));
}

}  // namespace

TBitmap ComposeMaterialPanel(std::string_view cp932Name, std::string_view cp932Category, platform::Font* font) {
  TBitmap out(kMaterialPanelWidth, kMaterialPanelHeight, TPixelFormat::pf32bit);
  out.FillRect(out.BoundsRect(), RGBColor(255, 0, 0));
  if (!font) return out;
  const int stride = (kMaterialPanelWidth + 7) / 8;
  // Set bits are blank paper, so the buffer starts as all ones.
  std::vector<uint8_t> bits(size_t(stride) * kMaterialPanelHeight, 0xFF);
  platform::MonoBitmapView view{bits.data(), stride, kMaterialPanelWidth, kMaterialPanelHeight};
  const platform::Rect clip{0, 0, kMaterialPanelWidth, kMaterialPanelHeight};
  const std::string label = " [ " + std::string(cp932Category) + " ] ";
  font->DrawText(view, clip, 2, 2, label);
  const int nameWidth = font->TextWidth(cp932Name);
  // A name 100 pixels wide starts at 110; one that fills the panel or more starts at 2, keeping
  // its beginning readable.
  const int nameLeft = nameWidth < kMaterialPanelWidth ? (kMaterialPanelWidth - nameWidth) / 2 : 2;
  font->DrawText(view, clip, nameLeft, kMaterialPanelHeight - font->metrics().height - 4, cp932Name);
  InkWhite(out, bits, stride);
  return out;
}

}  // namespace zuk
