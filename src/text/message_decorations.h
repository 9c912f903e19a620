// The decorations of the message window that its drawing and the message
// command reach without knowing how they are made: the speaker's name plate,
// the Infoplate with its labels and the Faceplate reservations. The name
// plate implements this; the message window holds a pointer to it (null: no
// decorations).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/zuk_file.h"
#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk::text {

class MessageDecorations {
 public:
  virtual ~MessageDecorations() = default;

  // Splits a message's name line (or "" to clear), renders the speaker's
  // name and applies an "@" Faceplate form; with `redraw` the plate's
  // rectangle is presented at once. `name`, when given, receives the
  // speaker's name. False when the plate's work bitmap cannot be made.
  virtual bool SetNamePlate(std::string_view nameLine, bool redraw, std::string* name) = 0;

  // True when the name plate is set up and drawn with the window.
  virtual bool NamePlateEnabled() const = 0;

  // Draws the plate into the frame bitmap within `clip` and, when given,
  // within `clip2` as well.
  virtual void DrawNamePlate(TBitmap& target, const TRect& clip, const TRect* clip2) = 0;

  // Draws the Infoplate's current page and its labels likewise.
  virtual void DrawFrameLabels(TBitmap& target, const TRect& clip, const TRect* clip2) = 0;

  // Stores Faceplate reservation `number` (0-3; others are ignored, as is
  // every call while a routine handler runs).
  virtual void RecordFaceplateReservation(int number, const PackFileRef& file, bool sideBySide,
                                          int patternCount, uint32_t colourKey, int x, int y,
                                          std::string_view fileName) = 0;
};

}  // namespace zuk::text
