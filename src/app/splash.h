// The splash: the first picture of a run, shown while the engine starts.
// The game's logo is blended through a grey mask onto the window with a
// one-line start-up text under it, black on a silver outline. Logo, mask and
// text come from the archive's start-up block and header, or from the loose
// "top" folder, before the data-file system exists.
#pragma once

#include <memory>
#include <string>

#include "platform/font_service.h"
#include "platform/window.h"
#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk {

inline constexpr int kSplashWidth = 475;
inline constexpr int kSplashHeight = 314;
inline constexpr TColor kSplashBackground = RGBColor(128, 0, 0);  // maroon
// "システム初期化中 ．．．"
inline constexpr char kSplashDefaultText[] = "\x83\x56\x83\x58\x83\x65\x83\x80\x8f\x89\x8a\xfa\x89\xbb\x92\x86\x20\x81\x44\x81\x44\x81\x44";

struct SplashContent {
  TBitmap logo;                                  // 32-bit; empty when none
  TBitmap mask{0, 0, TPixelFormat::pf8bit};     // 8-bit grey, 255 opaque
  std::string text = kSplashDefaultText;         // CP932
};

// Reads the logo, its mask and the text from `folder`: "ZUKDatas.pck" when
// it exists, else "top\ZUKLogo.bmp", "top\ZUKLogo_m.bmp" and
// "top\Splash.msg". Whatever is missing or unreadable keeps its default (no
// logo, an opaque mask, the designed text); nothing is reported.
SplashContent LoadSplashContent(const std::string& folder);

// Where the text's top goes for a logo of `logoHeight` placed at
// `logoBottom` and a text line `textHeight` high.
int SplashTextTop(int logoHeight, int logoBottom, int textHeight);

// Composes the splash picture (client size): background, the logo blended
// through its mask, centred, and the text. `font` may be null (no text).
TBitmap ComposeSplash(const SplashContent& content, platform::Font* font);

class TSplash {
 public:
  TSplash(platform::Window& window, platform::Fonts* fonts) : window_(window), fonts_(fonts) {}
  // Loads the content from the data folder and shows it at once.
  void Show(const std::string& folder);
  // Shows the picture again (after the window was covered).
  void Paint();
  const TBitmap& composed() const { return composed_; }

 private:
  platform::Window& window_;
  platform::Fonts* fonts_;
  TBitmap composed_;
};

}  // namespace zuk
