// Drawing the object layer: the layout background, the picture parts, the
// image buttons, the fill areas and the text captions of the layout tables,
// painted where they meet a clip rectangle onto a 32-bit picture in stage
// coordinates. Used for the live frame, for the stage when the object layer
// is composed into it, and for snapshots. Pure over the tables: no window.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "commands/layout_tables.h"
#include "raster/bitmap.h"
#include "raster/types.h"
#include "text/glyph_output.h"

namespace zuk {

// What the captions need beside the tables.
struct CaptionDrawing {
  // The 1-bit scratch the caption lines are written into (twice the stage
  // for double-size text).
  text::GlyphScratch* scratch = nullptr;
  // Caption fonts 0-3 (face and character style; the size comes from each
  // caption).
  std::array<text::CanvasFont, 4> fonts{};
  bool captionDoubleSize = false;     // own texts drawn at double size and reduced
  bool typingTextDoubleSize = false;  // bound texts likewise
  // The typing-game text a caption bound to (kind 1-5, line 0-3) shows;
  // none: the empty text.
  std::function<std::string(int kind, int line)> typingText;
};

// The caption font at the caption's pixel height (converted to whole
// points at 96 pixels per inch) and style.
text::CanvasFont CaptionCanvasFont(const CaptionDrawing& drawing, const LayoutCaption& caption);

// x of a line of `lineWidth` pixels in a box `width` wide: 0 left, width -
// line width right, half of that centred.
int AlignedX(int align, int width, int lineWidth);

// Paints the layer's objects inside `clip`: the background picture, then the
// objects in drawing order (with a layer mark, everything created before the
// mark below everything created after it). True.
bool DrawObjectLayer(TBitmap& target, const TRect& clip, const LayoutObjectTables& tables, CaptionDrawing& drawing);

// Paints one caption; `clip` is the part of its box to paint (already
// inside the box). 1.
int DrawCaptions(TBitmap& target, const LayoutCaption& caption, const TRect& clip, CaptionDrawing& drawing);

}  // namespace zuk
