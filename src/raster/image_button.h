// An image button: a picture of cells (a strip of looks) with its mask, a
// place on the stage and a state. The message parts, the system buttons, the
// backlog buttons and the layout buttons are all of this kind.
#pragma once

#include <cstdint>

#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk {

struct ImageButton {
  int32_t id = 0;
  int32_t cell = -1;       // current cell, -1 none shown
  int32_t cellCount = 0;
  bool enabled = false;
  bool shown = false;
  bool cellsSideBySide = false;  // cells run to the right (else downwards)
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t clickSound = -1;       // click buffer 1-7; 0 or -1: none
  int8_t pressDx = 0;            // how far a press moves the button
  int8_t pressDy = 0;
  uint8_t cellsPerGroup = 1;     // layout buttons: 1, 2 (normal, hover) or 3 (and a kept look)
  uint32_t startTime = 0;        // of the cell animation, 0 = not animating
  uint8_t hotKey = 0;            // low byte of the virtual key (F1-F24), 0 none
  TRect dest{};                  // on the stage
  TRect source{};                // of the current cell in the picture
  TBitmap* image = nullptr;      // not owned
  TBitmap* mask = nullptr;       // not owned; 1-bit, 0 bits hit
};

// The button-cell operation: shows cell `cell` (its source rectangle moves
// to that cell) or, for a negative cell, hides the button. False without a
// picture or for a cell past the last.
inline bool ShowButtonCell(ImageButton& b, int cell) {
  if (!b.image || cell >= b.cellCount) return false;
  b.cell = cell;
  b.shown = cell >= 0;
  if (cell < 0) return true;
  if (b.cellsSideBySide) {
    b.source.Left = cell * b.cellWidth;
    b.source.Right = b.source.Left + b.cellWidth;
  } else {
    b.source.Top = cell * b.cellHeight;
    b.source.Bottom = b.source.Top + b.cellHeight;
  }
  return true;
}

// The smallest rectangle holding both; an empty `a` is taken as a point at
// its top-left corner, as the backlog's button rectangle expects.
inline TRect ExtendRect(const TRect& a, const TRect& b) {
  return TRect{a.Left < b.Left ? a.Left : b.Left, a.Top < b.Top ? a.Top : b.Top,
               a.Right > b.Right ? a.Right : b.Right, a.Bottom > b.Bottom ? a.Bottom : b.Bottom};
}

}  // namespace zuk
