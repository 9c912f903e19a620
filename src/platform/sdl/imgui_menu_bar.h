// The menu bar of the SDL window, drawn with Dear ImGui over the window's
// renderer. Private to the SDL backend: the window asks it for its band
// height and draws it after the stage; the event source feeds it SDL's
// events and takes its clicks.
//
// The keyboard reaches the bar as players expect of a menu bar: Alt pressed
// and released alone gives the bar the keyboard (the first menu's title
// lights); the arrow keys move between the titles and the items, Down opens
// a menu, Enter or Space picks the item, Esc closes the menu and then leaves
// the bar, and Alt again leaves it. While the bar holds the keyboard, the
// keys are the bar's alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <imgui.h>

#include "platform/menu_bar.h"

namespace zuk::platform::sdl {

class ImGuiMenuBar final : public MenuBar {
 public:
  // `changed` runs after every change of the bar (the window resizes its
  // band and redraws there).
  ImGuiMenuBar(SDL_Window* window, SDL_Renderer* renderer, std::function<void()> changed);
  ~ImGuiMenuBar() override;
  ImGuiMenuBar(const ImGuiMenuBar&) = delete;
  ImGuiMenuBar& operator=(const ImGuiMenuBar&) = delete;

  int BandHeight() const override;
  // Whether anything is drawn at all (menus, and in strip mode the strip
  // shown).
  bool drawn() const;
  // Hands an SDL event to the bar; true when it is the bar's alone (the
  // pointer on the bar or in an open menu), so the engine does not see it.
  // `windowY` is the pointer's height in window pixels for mouse events.
  bool Feed(const SDL_Event& event, int windowY);
  // Draws the bar over the renderer's picture (before it is presented).
  // Clicks on items are queued for TakeClicks.
  void Draw();
  std::vector<uint32_t> TakeClicks();
  // Where the bar's Japanese face file comes from (JapaneseMenuFontFile when
  // not set); asked once, when the bar is first needed.
  void SetFaceSource(std::function<std::string()> source) { faceSource_ = std::move(source); }
  // True when an event was fed since the last Draw.
  bool dirty() const { return dirty_; }
  // Whether the bar holds the keyboard (after Alt, until a pick or Esc).
  bool keyboardFocus() const { return keyboardFocus_; }
  // Whether the font the bar last drew with has the character's own glyph
  // (not ImGui's fallback); false before the bar's first frame.
  bool HasGlyph(uint32_t codePoint) const;

 protected:
  void Changed() override;

 private:
  bool EnsureContext();
  void BuildFontAtlas();
  void CoverCaptions();
  // One frame of the bar (drawn later by Draw).
  void Frame();
  // Hands the waiting events to ImGui; the number of frames that took.
  int FlushPending();
  // Follows the alone press and release of Alt; true when it was one.
  bool AltToggled(const SDL_Event& event);
  void LeaveKeyboard();

  static constexpr float kFontSize = 16.0f;
  static constexpr size_t kMaxPending = 256;

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::function<void()> changed_;
  bool context_ = false;
  bool dirty_ = false;
  float fontSize_ = kFontSize;
  std::string fontFile_;
  std::function<std::string()> faceSource_;
  // The face's file, mapped read-only for as long as the atlas may use it.
  struct MappedFont {
    void* data = nullptr;
    size_t size = 0;
    void Map(const std::string& path);
    ~MappedFont();
  };
  MappedFont fontMap_;
  bool warnedNoFont_ = false;
  // The characters the font atlas was built for (beside Latin).
  ImFontGlyphRangesBuilder atlasChars_;
  std::string atlasText_;
  ImVector<ImWchar> glyphRanges_;  // must outlive the atlas's font
  std::vector<uint32_t> clicks_;
  // Events for ImGui, handed over with a frame after each key or button
  // change: its backend keeps only whether a key is down, so a press and
  // its release in one batch would otherwise never be seen.
  std::vector<SDL_Event> pending_;
  bool altAlone_ = false;       // Alt is down and nothing else happened since
  bool keyboardFocus_ = false;  // the bar holds the keyboard
  bool enterMenus_ = false;     // the next frame puts the keyboard on the first title
  bool leaveMenus_ = false;     // the next frame gives the keyboard back
  bool closeMenu_ = false;      // the next frame closes the open menu (Esc)
  ImGuiID enterTitle_ = 0;      // the title to go to (0: the first enabled)
  ImGuiID openTitle_ = 0;       // the title whose menu is open
};

// The file of a Japanese face for the bar's captions (fontconfig's choice
// for Gothic with lang=ja); empty when there is none.
std::string JapaneseMenuFontFile();

}  // namespace zuk::platform::sdl
