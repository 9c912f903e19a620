// The choice window: the script's choices shown either as a text popup
// above the message window (a rounded, alpha-filled box with the texts one
// below the other and a highlight bar on the item under the mouse) or as a
// column of picture chips ("Menu Pict Chip") inside a choice area. The
// window lays both out, renders the texts into the 1-bit choice text bitmap
// (twice the stage size) and draws itself into a frame; the input handlers
// pick items from the geometry it publishes in ChoiceState.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/font_service.h"
#include "raster/bitmap.h"
#include "raster/types.h"
#include "script/zuk_script.h"
#include "text/glyph_output.h"
#include "text/message_window.h"

namespace zuk {

inline constexpr int kChoiceLimit = 8;

// One choice. `id` goes into the result variable when it is picked; a
// text of "-" is a separator that cannot be picked.
struct ChoiceEntry {
  std::string text;  // CP932
  bool selectable = true;
  TRect item{};      // chip mode: the entry's rectangle on the stage
  int32_t id = 0;
  uint32_t colour = 0xFFFFFF;
};

// The choices as the choice window lays them out; the window fills the
// geometry when it opens, the input handlers highlight and pick from it.
struct ChoiceState {
  std::vector<ChoiceEntry> entries;
  int highlighted = -1;
  TRect window{};      // chip mode: the area hit-tested
  TRect text{};        // popup: the texts' area on the stage
  int itemPitch = 20;  // chip mode: from one chip's top to the next
  int lineHeight = 20; // popup: the item pitch
};

}  // namespace zuk

namespace zuk::text {

inline constexpr int kChoiceMinimumWidth = 64;

// The "Menu Pict Chip" picture and the chip layout: the two cells of the
// picture (normal, highlighted), the chip and text sizes, and per item the
// chip, the text's place in the choice text bitmap and on the stage, and
// the fill under (or over) the chip.
struct MenuPictChipState {
  bool valid = false;
  bool cellsAcross = false;
  bool secondCell = false;
  uint8_t glyphCount = 2;
  uint8_t clickSound = 0;
  int chipWidth = -1, chipHeight = -1;
  std::array<TRect, 2> cells{};
  int textWidth = 0, textHeight = 0;
  std::unique_ptr<TBitmap> image;
  std::unique_ptr<TBitmap> mask;  // 1-bit, black = opaque; may be null
  std::array<bool, kChoiceLimit> drawn{};
  std::array<TRect, kChoiceLimit> itemRects{}, textSource{}, textDest{}, fillRects{};
  int itemPitch = 0;
};

// Rounded-rectangle outline: the pen's centre line is `path` with corner
// ellipses `corner` x `corner`, the pen `pen` pixels wide; only pixels
// inside `clip` change.
void DrawRoundedOutline(TBitmap& target, const TRect& clip, const TRect& path, int corner, int pen, TColor colour);

class ChoiceWindow {
 public:
  // `textBitmap` is the 1-bit choice text bitmap (twice the stage size);
  // `state` the entries and geometry shared with the input handlers.
  ChoiceWindow(ZUKScript& script, platform::Fonts& fonts, TBitmap& textBitmap, ChoiceState& state);
  ChoiceWindow(const ChoiceWindow&) = delete;
  ChoiceWindow& operator=(const ChoiceWindow&) = delete;

  // --- Fields -------------------------------------------------------------------
  bool choiceDoubleSize = false;
  TRect choiceTextRect{};   // the texts in the text bitmap
  TRect choicePopupRect{};  // the texts on the stage
  TRect choiceFrameRect{};  // the whole window on the stage
  TRect choiceAreaRect{120, 40, 520, 280};
  bool choiceWindowOpen = false;
  // The text bitmap's font: the message font after each layout of the
  // message window, the choice font after the choice-font command.
  CanvasFont font{"\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", 0, 12, TColor{}};
  Margins textInset, fillInset;
  MenuPictChipState chip;

  ChoiceState& state() { return state_; }
  TBitmap& textBitmap() { return textBitmap_; }

  // --- Operations ---------------------------------------------------------------
  // After the area, the insets or the chip picture changed: places the
  // first chip; the chip state is valid when its text and fill rectangles
  // are not empty. Chip mode is switched off.
  void PlaceChoiceWindow();
  // Clears the text bitmap to white and sets its font size (points).
  void PrepareTextBitmap(int points);
  // The chip layout and its texts (nothing without choices).
  void LayoutChoiceItems();
  void LayoutChoices();
  // The popup layout and its texts, above `windowRect` (the message
  // window's rectangle).
  void BuildChoicePopup(const TRect& windowRect);
  // Draws the open window onto a 32-bit target within `clip`; true.
  bool DrawChoiceWindow(TBitmap& target, const TRect& clip);
  bool DrawImageChoiceWindow(TBitmap& target, const TRect& clip);

 private:
  platform::Font& TextFont();
  void Publish();

  ZUKScript& script_;
  platform::Fonts& fonts_;
  TBitmap& textBitmap_;
  ChoiceState& state_;
  std::shared_ptr<platform::Font> font_;
  CanvasFont fontFor_;
};

}  // namespace zuk::text
