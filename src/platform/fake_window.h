// A window for tests: no display, a recording presenter. It keeps the picture
// it would show and every presented rectangle with its pixels, so a test can
// check each step of a transition or typewriter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace zuk::platform {

class RecordingWindow final : public Window {
 public:
  struct Presented {
    Rect rect;                     // in the client area, after clipping; may be empty
    std::vector<uint32_t> pixels;  // rect's pixels, row by row, as B | G << 8 | R << 16 (alpha dropped)
    bool zero = false;             // the view said its pixels are known to be 0
  };

  explicit RecordingWindow(Size client = {640, 480});

  bool SetClientSize(Size size) override;
  Size ClientSize() const override { return size_; }
  void Present(const PixelView& stage, const Rect& rect) override;
  // Draws nothing (every present is shown at once here); counted.
  void Update() override {
    ++updates_;
    presentsAtUpdate_ = presents_.size();
  }
  void SetStageBounds(const Rect& bounds, uint32_t background) override;
  void SetCaption(std::string_view cp932) override { caption_ = std::string(cp932); }
  void SetPosition(Point p) override { position_ = p; }
  Point Position() const override { return position_; }
  void SetBordered(bool bordered) override { bordered_ = bordered; }
  bool IsBordered() const override { return bordered_; }
  void Show() override { visible_ = true; }
  void Hide() override { visible_ = false; }
  bool IsVisible() const override { return visible_; }
  bool SetFullScreen(bool on) override;
  bool IsFullScreen() const override { return fullScreen_; }
  void SetVsync(bool on) override { vsync_ = on; }
  DisplayInfo Desktop() const override { return desktop_; }
  void SetBackdrop(const PixelView* picture) override;
  void SetPanel(const PixelView* picture, Point at) override;

  // Test controls.
  void SetDesktop(const DisplayInfo& d) { desktop_ = d; }
  void RefuseFullScreen(bool refuse) { refuseFullScreen_ = refuse; }
  // Client sizes wider or higher than this are refused (0: no limit).
  void LimitClientSize(int side) { clientLimit_ = side; }

  // The stage's place in the client area.
  Rect stageBounds() const { return bounds_ ? *bounds_ : Rect{0, 0, size_.width, size_.height}; }
  // What the window shows (the panel over the stage): one pixel of the
  // client area as B | G << 8 | R << 16.
  uint32_t PixelAt(int x, int y) const;
  const std::vector<Presented>& presents() const { return presents_; }
  void ClearPresents() { presents_.clear(); }
  // Calls of Update, and how many presents had come at the last one.
  int updates() const { return updates_; }
  size_t presentsAtUpdate() const { return presentsAtUpdate_; }
  const std::string& caption() const { return caption_; }
  bool vsync() const { return vsync_; }
  // The backdrop's pixels as B | G << 8 | R << 16, empty without one.
  const std::vector<uint32_t>& backdrop() const { return backdrop_; }
  // The panel's place on the stage (stage pixels); empty when none is shown.
  Rect panelRect() const { return panelRect_; }

 private:
  Size size_;
  std::optional<Rect> bounds_;
  std::vector<uint32_t> screen_;
  std::vector<Presented> presents_;
  int updates_ = 0;
  size_t presentsAtUpdate_ = 0;
  std::string caption_;
  Point position_;
  bool visible_ = false;
  bool bordered_ = true;
  bool fullScreen_ = false;
  bool refuseFullScreen_ = false;
  int clientLimit_ = 0;
  bool vsync_ = true;
  DisplayInfo desktop_{1920, 1080, 24};
  std::vector<uint32_t> backdrop_;
  std::vector<uint32_t> panel_;
  Rect panelRect_;
};

}  // namespace zuk::platform
