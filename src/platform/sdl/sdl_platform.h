// The real platform over SDL2: one window with a renderer and a streaming
// texture, SDL's events turned into the engine's input events, message boxes,
// the system clock and fontconfig's private fonts, bundled as a Platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zuk::platform::sdl {

// The file of the Japanese face fontconfig chooses for the engine's own UI
// (the menu bar's, the boxes'); empty when there is none.
std::string JapaneseMenuFontFile();

class SdlPlatform {
 public:
  // Starts SDL's video and event subsystems and makes the main window, hidden,
  // with a client area of `stage` pixels. nullptr with `error` set when SDL
  // cannot start (no display and no dummy driver) or the window cannot be
  // made. Only one may exist at a time. SIGINT and SIGTERM arrive as close
  // requests, like the window's close button.
  static std::unique_ptr<SdlPlatform> Create(Size stage, std::string* error);
  // Closes the window and shuts SDL down (SDL_Quit): every other user of SDL
  // (the mixer) must have ended before.
  ~SdlPlatform();
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  Platform& platform();
  // Where the menu bar takes its Japanese face file from (fontconfig's
  // choice when not set or set to nothing).
  void SetMenuFaceSource(std::function<std::string()> source);

  // The picture the window shows now, rendered again and read back as
  // 0x00RRGGBB values, row by row, with its size (the output size, bars
  // included in full screen). For tests and screenshots; false on failure.
  bool CaptureFrame(std::vector<uint32_t>& pixels, Size& size);
  // Where the last message box drew its text (window pixels), the pixel
  // height of its font, and whether it was drawn over the game's window
  // (else in a window of its own). For tests.
  struct MessageBoxText {
    Rect text;
    int fontPixels = 0;
    bool inGameWindow = false;
  };
  MessageBoxText LastMessageBoxText() const;
  // Whether the menu bar's font, as the bar last drew, has the character's
  // own glyph (not the fallback). For tests.
  bool MenuHasGlyph(uint32_t codePoint) const;
  // SDL's id of the main window, for tests that feed it window events.
  uint32_t WindowId() const;
  // SDL's id of the variable-list window; 0 until it first shows.
  uint32_t VariableListWindowId() const;
  // The name of SDL's video driver ("x11", "wayland", "dummy", ...).
  std::string VideoDriver() const;

  struct Impl;

 private:
  explicit SdlPlatform(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Whether the n-th click count that SDL reports for a left press is a double
// click for the engine: the second press of each pair (2, 4, ...), as the
// window system counts them.
constexpr bool IsDoubleClickCount(int clicks) { return clicks >= 2 && clicks % 2 == 0; }

}  // namespace zuk::platform::sdl
