/*
 * Builds the stage's set of work bitmaps in one call and drops them in another. CreateWorkSurfaces
 * sizes some bitmaps by the stage, some by the display and some by fixed sides, then draws the
 * backlog palette, lays the buttons out over it and fills the tables. The buttons point at the
 * palette and mask inside the same WorkSurfaces, so that object must stay where it is while they
 * are in use.
 */
#include "app/work_surfaces.h"

#include "raster/composite.h"

namespace zuk {

TBitmap DefaultBacklogPalette() {
  // Three looks side by side (normal, hover, pressed) for each of the seven
  // button rows of 68 pixels; drawn as framed panels of three greys.
  TBitmap palette(72, 480, TPixelFormat::pf32bit);
  const TColor faces[3] = {RGBColor(96, 96, 112), RGBColor(144, 144, 176), RGBColor(64, 64, 80)};
  for (int column = 0; column < 3; ++column) {
    // The dark fill stays visible as a one-pixel frame round each 22 by 66 panel, and as the
    // bottom 4 lines, since 7 rows of 68 end at 476.
    palette.FillRect(Bounds(column * 24, 0, 24, 480), RGBColor(32, 32, 40));
    for (int row = 0; row < 7; ++row) palette.FillRect(Bounds(column * 24 + 1, row * 68 + 1, 22, 66), faces[column]);
  }
  return palette;
}

// Sizes come from the palette: 72 by 480 gives buttons 24 wide and 68 high, two of them halved to
// 34. Each button keeps the addresses of `palette` and `paletteMask`, so both must outlive the
// layout.
BacklogLayout LayoutBacklogButtons(int stageWidth, int stageHeight, TBitmap& palette, TBitmap& paletteMask) {
  BacklogLayout out;
  const int cw = palette.Width() / 3;
  const int u = palette.Height() / 7;
  const int x0 = stageWidth - cw;
  auto button = [&](int id, int x, int y, int h, int sourceY, int cell) {
    ImageButton b;
    b.id = id;
    b.cell = cell;
    b.cellCount = 3;
    b.enabled = b.shown = true;
    b.cellsSideBySide = true;
    b.cellWidth = cw;
    b.clickSound = -1;
    b.dest = Bounds(x, y, cw, h);
    // The source must follow the cell: cell 2 of a 24-pixel column reads from x 48.
    b.source = Bounds(cell * cw, sourceY, cw, h);
    b.image = &palette;
    b.mask = &paletteMask;
    return b;
  };
  // The column from the top: (record, id, height, source y).
  struct Row {
    int record, id, height, sourceY;
  };
  // The order here is the order on screen; the record index, one less than the id, says where the
  // button is stored.
  const Row rows[] = {{1, 2, u / 2, 320}, {5, 6, u, 160}, {3, 4, u, 0}, {4, 5, u, 80}, {6, 7, u, 240}, {2, 3, u / 2, 360}};
  int y = 0;
  for (const Row& r : rows) {
    out.buttons[r.record] = button(r.id, x0, y, r.height, r.sourceY, 2);
    y += r.height;
  }
  // Pinned to the bottom edge, apart from the stacked column. On a 640 by 480 stage the column
  // fills 0 to 340 at x 616, and this button starts at 412.
  out.buttons[0] = button(1, x0, stageHeight - u, u, 400, 2);
  out.textArea = Rect(0, 0, x0, stageHeight);
  out.textInset = Rect(8, 8, x0 - 8, stageHeight - 8);
  TRect bounds{};
  for (const ImageButton& b : out.buttons) bounds = ExtendRect(bounds, b.dest);
  out.buttonBounds = bounds;
  return out;
}

// The highest bit comes first: entry 5 (0101) becomes 4, 0, 4, 0.
std::array<std::array<uint8_t, 4>, 16> MakePatternNibbleTable() {
  std::array<std::array<uint8_t, 4>, 16> t{};
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 4; ++j) t[i][j] = (i >> (3 - j)) & 1 ? 0 : 4;
  return t;
}

void CreateWorkSurfaces(WorkSurfaces& s, Extent stage, Extent display, ZUKFile& files) {
  const int w = stage.Width, h = stage.Height;
  s.layer0 = TBitmap();
  s.baseStage = TBitmap();
  s.mesAreaTextField = TBitmap();
  s.mesAreaSave = TBitmap();
  // A fixed side whatever the stage size, which is why StageFitsWorkSurfaces limits a stage to it.
  s.stageWork = TBitmap(kStageWorkSide, kStageWorkSide, TPixelFormat::pf32bit);
  s.overlayMask = TBitmap(kStageWorkSide, kStageWorkSide, TPixelFormat::pf8bit);
  s.equalPixelMask = TBitmap(kEqualPixelMaskSide, kEqualPixelMaskSide, TPixelFormat::pf1bit);
  s.transitionMask = TBitmap(64, 64, TPixelFormat::pf8bit);
  s.glyphScratch = TBitmap(2 * w, 2 * h, TPixelFormat::pf1bit);
  // The from- and to-pictures of every transition; the stage picture too.
  s.newStage = TBitmap(display.Width, display.Height, TPixelFormat::pf32bit);
  s.oldScreen = TBitmap(display.Width, display.Height, TPixelFormat::pf32bit);
  s.baseStage = TBitmap(display.Width, display.Height, TPixelFormat::pf32bit);
  s.rippleBlendPicture = TBitmap(1024, 1024, TPixelFormat::pf32bit);
  s.layer1 = TBitmap(display.Width, display.Height, TPixelFormat::pf32bit);  // new bitmaps are black
  s.layer2 = TBitmap(64, 64, TPixelFormat::pf32bit);
  s.layer1Alpha = TBitmap(display.Width, display.Height, TPixelFormat::pf8bit);
  s.layer2Alpha = TBitmap(64, 64, TPixelFormat::pf8bit);
  s.choiceText = TBitmap(2 * w, 2 * h, TPixelFormat::pf1bit);
  s.messageBack = TBitmap(64, 64, TPixelFormat::pf32bit);
  s.messageBackMask = TBitmap(64, 64, TPixelFormat::pf1bit);
  s.messageFront = TBitmap(64, 64, TPixelFormat::pf32bit);
  s.messageFrontMask = TBitmap(64, 64, TPixelFormat::pf1bit);
  s.stripA = TBitmap(64, 64, TPixelFormat::pf32bit);
  s.stripAMask = TBitmap(64, 64, TPixelFormat::pf8bit);
  s.stripB = TBitmap(64, 64, TPixelFormat::pf32bit);
  s.stripBMask = TBitmap(64, 64, TPixelFormat::pf8bit);
  s.backlogPalette = DefaultBacklogPalette();
  // All black: every pixel of a backlog button counts as a hit.
  s.backlogPaletteMask = TBitmap(s.backlogPalette.Width(), s.backlogPalette.Height(), TPixelFormat::pf1bit);
  // Must come after the palette and its mask are assigned: the layout measures the palette and
  // stores the addresses of both.
  s.backlog = LayoutBacklogButtons(w, h, s.backlogPalette, s.backlogPaletteMask);
  s.patternNibbles = MakePatternNibbleTable();
  s.dissolvePatterns = LoadDissolvePatterns(files);
}

// Assigning a fresh object also resets the button layout, the tables and the snapshot, so no
// button is left describing a freed picture.
void FreeWorkSurfaces(WorkSurfaces& s) { s = WorkSurfaces{}; }

}  // namespace zuk
