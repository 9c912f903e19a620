// The missing-material panel of material-check mode: a red panel of
// 320 x 48 pixels over the stage's top left corner whose label gives the
// category (" [ GRAPH ] ") and whose caption is the missing file's name, in
// white bold 16-pixel text. It stays for 5000 ms after the last report.
#pragma once

#include <string_view>

#include "platform/font_service.h"
#include "raster/bitmap.h"

namespace zuk {

inline constexpr int kMaterialPanelWidth = 320;
inline constexpr int kMaterialPanelHeight = 48;

// The panel's picture: the red ground, the category label at its top left
// and the name centred below it (cut at the panel's edges). CP932 texts.
// Without a font the panel is only red.
TBitmap ComposeMaterialPanel(std::string_view cp932Name, std::string_view cp932Category, platform::Font* font);

}  // namespace zuk
