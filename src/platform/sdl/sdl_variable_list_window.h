// The variable-list window over SDL: a second SDL window beside the game's
// with its own renderer and ImGui context, made at its first showing (never
// before the listing is switched on). Only the events that SDL gives this
// window reach it; the event pump routes them here by their window id
// (EventWindowId) before anything else sees them, so that its keys and clicks
// never reach the game, and every other event goes on to the game.
//
// Private to the SDL backend.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/variable_list_window.h"

namespace zuk::platform::sdl {

// The window an input or window event belongs to; empty for the events
// that belong to no window (quit, device and clipboard events).
std::optional<Uint32> EventWindowId(const SDL_Event& ev);

class SdlVariableListWindow final : public VariableListWindow {
 public:
  // `gameWindow` is the window it stands beside and hands the keyboard
  // back to when it shows.
  explicit SdlVariableListWindow(SDL_Window* gameWindow);
  ~SdlVariableListWindow() override;
  SdlVariableListWindow(const SdlVariableListWindow&) = delete;
  SdlVariableListWindow& operator=(const SdlVariableListWindow&) = delete;

  void SetRows(VariableGridView locals, VariableGridView globals, std::string scriptName) override;
  void Show() override;
  void Hide() override;
  void Refresh() override { dirty_ = true; }

  // SDL's id of the window; 0 while it has not been made.
  Uint32 windowId() const { return windowId_; }
  // True when `ev` is this window's (its id is the window's): the pump
  // hands it to Feed and nobody else.
  bool Owns(const SDL_Event& ev) const;
  void Feed(const SDL_Event& ev);
  // After the pump: draws a frame when one is due (input, new values, at
  // most every kFrameMs while values change), then runs what the frame
  // asked for: a row's edit (rowClicked) or the close button (closed).
  void Update();

  // Where the rows of a grid lie in the window, for tests: the top of the
  // first row and the row pitch, in window pixels.
  struct GridPlace {
    int left = 0, top = 0, width = 0, rowPitch = 0;
  };
  GridPlace placeOf(bool local) const { return local ? localPlace_ : globalPlace_; }

  static constexpr int kWidth = 212, kHeight = 326, kMaxWidth = 270;
  static constexpr int kTopPanel = 141, kTopPanelMin = 48;
  static constexpr int kRowHeight = 16;
  static constexpr uint32_t kFrameMs = 50;

 private:
  bool Make();
  void Frame();
  void CoverTexts(const std::string& text);
  void BuildFont();
  void DrawGrid(bool local, const VariableGridView& grid, float height);

  SDL_Window* gameWindow_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Uint32 windowId_ = 0;
  void* context_ = nullptr;  // ImGuiContext
  struct Font;
  Font* font_ = nullptr;
  bool shownNow_ = false;
  bool dirty_ = true;
  int framesWanted_ = 0;
  Uint32 lastFrame_ = 0;
  float topPanel_ = kTopPanel;
  std::string atlasText_;
  bool fontStale_ = true;
  // What the last frame asked for.
  std::optional<std::pair<bool, size_t>> clicked_;
  bool closeAsked_ = false;
  GridPlace localPlace_, globalPlace_;
};

}  // namespace zuk::platform::sdl
