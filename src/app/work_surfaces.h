// The bitmaps every drawing path of the stage works on, owned by the main
// form for the whole run and made at once in the second start-up stage:
// the overlay layers and their alpha, the stage work copy, the transition
// masks, the message-frame parts, the picture strips, the backlog buttons'
// picture, the glyph scratch and the choice text bitmap. The same step lays
// out the backlog buttons, fills the pattern nibble table and loads the
// dissolve patterns. Beside them lives the save thumbnail, made only while
// the script has snapshots on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "archive/dissolve_patterns.h"
#include "archive/zuk_file.h"
#include "raster/bitmap.h"
#include "raster/image_button.h"
#include "stage/snapshot.h"

namespace zuk {

inline constexpr int kStageWorkSide = 1152;
inline constexpr int kEqualPixelMaskSide = 1024;
inline constexpr int kBacklogButtonCount = 8;

// True when a stage of this size can be composed in the work bitmaps: each
// side from 1 to kStageWorkSide.
constexpr bool StageFitsWorkSurfaces(int width, int height) {
  return width >= 1 && height >= 1 && width <= kStageWorkSide && height <= kStageWorkSide;
}

struct BacklogLayout {
  std::array<ImageButton, kBacklogButtonCount> buttons{};
  TRect textArea{};
  TRect textInset{};
  TRect buttonBounds{};
};

struct WorkSurfaces {
  TBitmap layer0;                                       // background picture layer
  TBitmap layer1, layer2;                               // overlay layers, 32-bit
  TBitmap layer1Alpha{0, 0, TPixelFormat::pf8bit}, layer2Alpha{0, 0, TPixelFormat::pf8bit};
  TBitmap baseStage, mesAreaTextField, mesAreaSave;     // stage and message-area pictures
  TBitmap stageWork;                                    // StageWorkBitmap
  TBitmap overlayMask{0, 0, TPixelFormat::pf8bit};      // OverlayMaskBitmap
  TBitmap equalPixelMask{0, 0, TPixelFormat::pf1bit};   // EqualPixelMask
  TBitmap transitionMask{0, 0, TPixelFormat::pf8bit};
  TBitmap glyphScratch{0, 0, TPixelFormat::pf1bit};
  TBitmap newStage, oldScreen;                          // NewStageBitmap, OldScreenBitmap
  TBitmap rippleBlendPicture;                           // the ripple dissolve's blend, 1024 x 1024 at first
  TBitmap choiceText{0, 0, TPixelFormat::pf1bit};
  TBitmap messageBack, messageBackMask{0, 0, TPixelFormat::pf1bit};
  TBitmap messageFront, messageFrontMask{0, 0, TPixelFormat::pf1bit};
  TBitmap stripA, stripAMask{0, 0, TPixelFormat::pf8bit};
  TBitmap stripB, stripBMask{0, 0, TPixelFormat::pf8bit};
  TBitmap backlogPalette, backlogPaletteMask{0, 0, TPixelFormat::pf1bit};
  BacklogLayout backlog;
  // Entry i, byte j: 0 when bit (3 - j) of i is set, else 4.
  std::array<std::array<uint8_t, 4>, 16> patternNibbles{};
  std::optional<DissolvePatternTable> dissolvePatterns;
  // The save thumbnail (made and freed by the snapshot commands).
  ScreenSnapshot snapshot;
};

// The engine's own picture of the backlog buttons' cells (72 × 480: three
// columns of looks, seven rows of buttons).
TBitmap DefaultBacklogPalette();

// Lays out the eight backlog buttons at the right edge of a stage of
// `stageWidth` × `stageHeight` over the given palette.
BacklogLayout LayoutBacklogButtons(int stageWidth, int stageHeight, TBitmap& palette, TBitmap& paletteMask);

std::array<std::array<uint8_t, 4>, 16> MakePatternNibbleTable();

// Makes every work bitmap for a stage of `stage` size shown in a display of
// `display` size, and loads the dissolve patterns through `files`.
void CreateWorkSurfaces(WorkSurfaces& s, Extent stage, Extent display, ZUKFile& files);

// Frees every work bitmap and the pattern table (the form's destroy step).
void FreeWorkSurfaces(WorkSurfaces& s);

}  // namespace zuk
