// The two small windows of full-screen play. TMenuForm carries the script
// menus at the top of the screen while the main window has no menu bar; it
// shows on demand and hides when the pointer goes below it. THideBackForm
// fills the screen around the stage with one colour or a two-colour
// gradient and counts the clicks that land on it for the script.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/menu_bar.h"
#include "raster/bitmap.h"

namespace zuk {

class TMenuForm {
 public:
  // The strip's own copy of the script menus (built by the main form).
  std::vector<platform::MenuView> MainMenu1;
  bool visible() const { return visible_; }
  void Show() { visible_ = true; }
  void Hide() { visible_ = false; }
  // The strip's height: the pointer below it hides the strip.
  static constexpr int kBevelTop = 20;

 private:
  bool visible_ = false;
};

class THideBackForm {
 public:
  THideBackForm();
  // The picture becomes one colour (TColor: red in the low byte).
  void SetBackdropColour(uint32_t colour);
  // A gradient from colour A to colour B in direction 0-3 (A left, right,
  // top, bottom); other directions keep the picture as it was.
  void SetBackdropGradient(int direction, uint32_t colourA, uint32_t colourB);
  // The hit test of a pointer over the backdrop: a primary (secondary) press
  // and release seen here adds one to `leftClicks` (`rightClicks`). Returns
  // 1 (client) while the application is not active, else 0 (nowhere), and
  // 0 without counting while the backdrop is hidden.
  int CountBackdropClicks(bool primaryDown, bool secondaryDown, bool applicationActive, int32_t& leftClicks,
                          int32_t& rightClicks);

  bool visible = false;
  const TBitmap& picture() const { return picture_; }
  int direction() const { return direction_; }

 private:
  TBitmap picture_;
  uint32_t colourA_ = 0, colourB_ = 0;
  int direction_ = 0;
  int32_t primaryCount_ = 0, secondaryCount_ = 0;
};

// One line of the gradient: each channel A + ((B - A) * i) >> 8, i 0-255.
uint32_t BackdropGradientColour(uint32_t colourA, uint32_t colourB, int i);

}  // namespace zuk
