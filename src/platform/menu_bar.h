// The window's menu bar: a band above the stage with the script's menus, or,
// in full screen, a strip over the top of the picture shown on demand. The
// engine hands over the whole bar (captions in CP932, enabled and checked
// states, a tag per item); a click on an enabled item reaches the engine as
// a MenuCommand event with the item's tag, queued behind the frame that saw
// it. The SDL backend draws it with Dear ImGui; tests use the bar as it is,
// a model without drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuk::platform {

struct MenuItemView {
  std::string caption;  // CP932; "-" draws a separator
  bool enabled = true;
  bool checked = false;
  uint32_t tag = 0;
};

struct MenuView {
  std::string caption;  // CP932
  bool enabled = true;
  bool checked = false;
  std::vector<MenuItemView> items;
};

class MenuBar {
 public:
  virtual ~MenuBar() = default;
  // Replaces every menu. An empty list removes the band: the window is
  // then the stage alone.
  virtual void SetMenus(std::vector<MenuView> menus) { menus_ = std::move(menus); Changed(); }
  const std::vector<MenuView>& menus() const { return menus_; }
  // Full screen: the bar becomes a strip over the picture that shows only
  // while `SetStripShown(true)`; in a window it is a band of its own.
  virtual void SetStripMode(bool on) { stripMode_ = on; Changed(); }
  bool stripMode() const { return stripMode_; }
  virtual void SetStripShown(bool shown) { stripShown_ = shown; Changed(); }
  bool stripShown() const { return stripShown_; }
  // Height of the band in window pixels (0 without menus); the client area
  // of the stage starts below it.
  virtual int BandHeight() const { return menus_.empty() ? 0 : kDefaultBandHeight; }

  static constexpr int kDefaultBandHeight = 20;

 protected:
  // The bar changed: a backend redraws or resizes here.
  // Told after every change; a bar nobody draws has nothing to do.
  virtual void Changed() {}

 private:
  std::vector<MenuView> menus_;
  bool stripMode_ = false;
  bool stripShown_ = false;
};

}  // namespace zuk::platform
