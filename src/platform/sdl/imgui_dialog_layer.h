// Modal views drawn by the engine with Dear ImGui: the message and question
// boxes, and the place for the settings dialogs. A view runs in a nested
// loop of its own: it takes SDL's events, lets the engine's timers fire
// between frames and repaints, until it is answered. It is drawn over the
// stage of the game's window when that window is up, else in a small window
// of its own (at start-up, before the main window shows). Its texts use the
// Japanese face that fontconfig gives the menu band.
//
// Private to the SDL backend. Each view has an ImGui context of its own and
// leaves the menu band's context current as it found it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/geometry.h"

namespace zuk::platform::sdl {

// What a view's frame tells its loop.
enum class ModalStep : uint8_t { Continue, Done };

// The keys a view gets besides ImGui's own handling: Enter (and the keypad
// Enter, Space), Esc, and the arrows and Tab that move between buttons.
struct ModalKeys {
  bool enter = false;
  bool escape = false;
  int move = 0;  // steps: -1 each left / Shift+Tab, +1 each right / Tab
};

class ImGuiDialogLayer {
 public:
  struct Hooks {
    // Draws the game window's picture (stage and menu band) into its
    // renderer, without presenting.
    std::function<void()> drawGameWindow;
    // Whether a view may be drawn over the game's window: it is shown, has
    // its frame, and is large enough for `size`.
    std::function<bool(Size size)> gameWindowUsable;
    // Between frames: the engine's due timers; returns the ms to the next.
    std::function<std::optional<uint32_t>()> betweenFrames;
    // The game window's picture changed behind a view in a window of its
    // own (an exposed window): repaint it.
    std::function<void()> repaintGameWindow;
  };

  ImGuiDialogLayer(SDL_Window* gameWindow, SDL_Renderer* gameRenderer, Hooks hooks);
  ImGuiDialogLayer(const ImGuiDialogLayer&) = delete;
  ImGuiDialogLayer& operator=(const ImGuiDialogLayer&) = delete;

  // Runs a modal view. `frame` draws the view's contents inside its ImGui
  // window each frame and says when it is done; `keys` are the frame's key
  // presses. `dismiss` runs when the view is closed otherwise (Esc is left
  // to the frame; the close button of its own window, a quit request). The
  // characters of `texts` (UTF-8) are the ones the font must carry, beside
  // Latin. `size` is the view's expected size, for choosing where it goes.
  // False when no renderer could be made: nothing was shown.
  bool RunModal(const std::string& title, const std::string& texts, Size size,
                const std::function<ModalStep(const ModalKeys& keys)>& frame,
                const std::function<void()>& dismiss);

  // Re-renders the open view's last frame over the game window (a repaint
  // from a timer while the view is up). Nothing when none is open there.
  void DrawOverGameWindow();

  // Where the last frame drew the view's first text line, in the target's
  // pixels, and whether the target was the game's window. For tests.
  struct LastFrame {
    Rect text;
    bool inGameWindow = false;
    int fontPixels = 0;
  };
  const LastFrame& lastFrame() const { return last_; }
  // The view's frame records where its text went (window pixels).
  void NoteTextRect(Rect r) { last_.text = r; }

  static constexpr float kFontPixels = 16.0f;

 private:
  SDL_Window* gameWindow_;
  SDL_Renderer* gameRenderer_;
  Hooks hooks_;
  // The running view's context while it draws over the game window.
  void* overGame_ = nullptr;
  LastFrame last_;
};

// A message or question box as a modal view: the icon's colour mark, the
// text, the buttons in order (`preferred` is selected first, else the first
// button). Enter answers the selected button, Esc and closing answer
// `dismissed`. Texts are UTF-8. Empty when it could not be shown.
std::optional<MessageAnswer> RunMessageBox(ImGuiDialogLayer& layer, const std::string& text,
                                           const std::string& caption, const std::vector<MessageAnswer>& buttons,
                                           MessageAnswer dismissed, MessageIcon icon, MessageAnswer preferred);

// The label of a box's button (UTF-8).
const char* ButtonLabel(MessageAnswer a);

}  // namespace zuk::platform::sdl
