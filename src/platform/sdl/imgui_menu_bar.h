// The menu bar of the SDL window, drawn with Dear ImGui over the window's
// renderer. Private to the SDL backend: the window asks it for its band
// height and draws it after the stage; the event source feeds it SDL's
// events and takes its clicks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <imgui.h>

#include "platform/menu_bar.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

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
  // True when an event was fed since the last Draw.
  bool dirty() const { return dirty_; }

 protected:
  void Changed() override;

 private:
  bool EnsureContext();
  void BuildFontAtlas();
  void CoverCaptions();

  static constexpr float kFontSize = 16.0f;

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::function<void()> changed_;
  bool context_ = false;
  bool dirty_ = false;
  float fontSize_ = kFontSize;
  std::string fontFile_;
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
};

// The file of a Japanese face for the bar's captions (fontconfig's choice
// for Gothic with lang=ja); empty when there is none.
std::string JapaneseMenuFontFile();

}  // namespace zuk::platform::sdl
