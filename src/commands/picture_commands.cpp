/*
 * Carries out the script's picture commands: it loads pictures into the background and the two
 * character layers, draws cells from strips over them, clears, fills, tints, blurs and pixelates
 * them, and passes screen updates to the stage. Most changes are made twice, to the stage's
 * bitmaps and rectangles at once and, while AtDepth0 holds, to records_, which describes how each
 * layer came about. live_ holds the strip in use for each character layer at any depth; index 0 is
 * layer A (strip number 5) and index 1 is layer B (strip number 6). A picture loaded through
 * opcode 49 waits behind composePictureLoaded for the next layer effect or screen update, which
 * clears the flag.
 */
#include "commands/picture_commands.h"

#include <algorithm>
#include <cstdio>

#include "base/byte_order.h"
#include "platform/dialogs.h"
#include "script/command_layout.h"
#include "script/journal.h"

namespace zuk {
namespace {

constexpr int32_t kCentre = 32005;  // a position operand meaning "centred"

// ctx must be the very PictureCommands pointer that Install registered, since the cast from void*
// checks nothing.
int32_t Handler(ZUKScript&, const uint8_t* cmd, void* ctx, int32_t (PictureCommands::*fn)(const uint8_t*)) {
  return (static_cast<PictureCommands*>(ctx)->*fn)(cmd);
}

// The name without its extension (the last dot after the last folder
// separator).
std::string Stem(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.find_last_of('.');
  // Just the last extension goes: "bg.v2.lag" gives "bg.v2". A dot before the last separator
  // belongs to a folder and is kept.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

}  // namespace

// The strip bitmaps are kept as pointers, A at index 0 and B at index 1, so they must outlive this
// object. stageBottom starts at the display's height and is the line on which the character
// pictures stand.
PictureCommands::PictureCommands(ZUKScript& script, Stage& stage, PictureSource& source, TBitmap& stripA,
                                 TBitmap& stripAMask, TBitmap& stripB, TBitmap& stripBMask)
    : script_(script), stage_(stage), source_(source), strip_{&stripA, &stripB}, stripMask_{&stripAMask, &stripBMask} {
  stageBottom = stage.display().Height;
}

void NoPictureEffects::MosaicPictureLayers(const MosaicRegion&, int) { ReportNotAvailable("picture-layer mosaic"); }

void PictureCommands::Install() {
  script_.SetCommandHandler(48, [](ZUKScript& s, const uint8_t* c, void* x) {
    return Handler(s, c, x, &PictureCommands::LoadPictureCommand);
  }, this);
  script_.SetCommandHandler(63, [](ZUKScript& s, const uint8_t* c, void* x) {
    return Handler(s, c, x, &PictureCommands::CellStripCommand);
  }, this);
  script_.SetCommandHandler(129, [](ZUKScript& s, const uint8_t* c, void* x) {
    return Handler(s, c, x, &PictureCommands::ClearPictureLayersCommand);
  }, this);
  script_.SetCommandHandler(50, [](ZUKScript& s, const uint8_t* c, void* x) {
    return Handler(s, c, x, &PictureCommands::LayerEffectCommand);
  }, this);
  script_.SetCommandHandler(49, [](ZUKScript& s, const uint8_t* c, void* x) {
    return Handler(s, c, x, &PictureCommands::OpeGraphOrUpdateCommand);
  }, this);
  // Opcode 45 shares its code with the plain updates of opcode 49, but asks for changed pixels
  // only. That extra argument is why it does not go through Handler.
  script_.SetCommandHandler(45, [](ZUKScript&, const uint8_t* c, void* x) {
    return static_cast<PictureCommands*>(x)->UpdateScreenCommand(c, true);
  }, this);
}

int32_t PictureCommands::Operand16(const uint8_t* cmd, int offset, bool immediate) {
  // An operand beyond a short command reads 0 rather than the next command.
  if (offset + 2 > cmd[0]) return 0;
  // Callers pass a masked flag byte, so any nonzero bit means a literal. Literals are
  // sign-extended, and 0xFFFF reads as -1; a variable keeps its full value.
  const int32_t v = script_.Value16(cmd + offset, immediate);
  return immediate ? static_cast<int16_t>(v) : v;
}

std::string PictureCommands::InlineName(const uint8_t* cmd) {
  return script_.ReadInlineText(cmd);
}

int32_t PictureCommands::LoadFailure(std::string_view name, const char* message) {
  // When the source takes note of the missing name, the script goes on without a box, and the
  // layer that was to be loaded keeps its old rectangles and record.
  if (source_.ReportMissing(name)) return kScriptGoOn;
  // The box says only that a picture failed; the line names it for whoever
  // started the game from a terminal.
  std::fprintf(stderr, "zukengine: cannot read the picture \"%s\"\n", platform::Cp932ToUtf8Lossy(name).c_str());
  script_.ShowScriptError(message);
  return kScriptError;
}

void PictureCommands::ClearLayerRecord(PictureLayerRecord& r) { r = PictureLayerRecord{}; }

// Sets where a layer is drawn and which part of its bitmap is used. A negative width or height
// stands for the bitmap's own: -1 for both with a 640 x 480 picture gives the source (0, 0, 640,
// 480).
void PictureCommands::SetPictureLayerRects(int kind, int x, int y, int width, int height) {
  StageRects& r = stage_.rects();
  StageBitmaps& b = stage_.bitmaps();
  auto set = [&](TRect& dest, TRect& source, const TBitmap& picture) {
    const int w = width < 0 ? picture.Width() : width;
    const int h = height < 0 ? picture.Height() : height;
    dest = Bounds(x, y, w, h);
    source = TRect{0, 0, w, h};
  };
  switch (kind) {
    case 0: case 1: set(r.backgroundDest, r.backgroundSource, b.background); break;
    case 2: case 3: case 5: set(r.layerADest, r.layerASource, b.layerA); break;
    case 4: case 6: set(r.layerBDest, r.layerBSource, b.layerB); break;
    default: break;
  }
}

// --- Opcode 48 ------------------------------------------------------------------

int32_t PictureCommands::LoadPictureCommand(const uint8_t* cmd) {
  const std::string name = InlineName(cmd);
  const int kind = cmd[6];
  PackFileRef ref = cmd[0] >= 12 ? PackFileRef::FromBytes(cmd + 8) : PackFileRef::OfKind(kKindImage);
  // The position form needs all 20 bytes: x, y and the strip count at 12, 14 and 16, and their
  // literal flags in byte 18. A shorter command takes the default place.
  const bool withPosition = cmd[0] >= 20;
  const uint8_t flags = withPosition ? cmd[18] : 0;
  const int32_t px = withPosition ? Operand16(cmd, 12, flags & 1) : 0;
  const int32_t py = withPosition ? Operand16(cmd, 14, flags & 2) : 0;
  const int32_t count = withPosition ? Operand16(cmd, 16, flags & 4) : 0;
  const bool depth0 = AtDepth0();

  const PictureSource::Loaded pic = source_.LoadPicture(ref, name, kind);
  // Leaves before any record, rectangle or live strip is changed.
  if (!pic.ok) return LoadFailure(name, kMsgPictureLoadFailed);
  if (kind > 6) return kScriptGoOn;  // a target without a layer to place
  // Kinds 0 and 2 emptied both character layers, and with them their strips.
  if (kind == 0 || kind == 2) live_ = {};

  const int w = pic.width, h = pic.height;
  const int W = stage_.display().Width, H = stage_.display().Height, S = stageBottom;
  int x = 0, y = 0;
  PictureLayerRecord* rec = nullptr;
  // The kind picks both the place and the record. 0 and 1 centre a background, 2 centres layer A,
  // 3 and 4 put A in the left and B in the right half, and 5 and 6 place A and B freely.
  switch (kind) {
    case 0:
    case 1:
      if (kind == 0 && depth0) {
        ClearLayerRecord(records_.layerA);
        ClearLayerRecord(records_.layerB);
      }
      // A picture larger than the display gets a negative start and is cut evenly on both sides:
      // 800 wide on 640 gives x = -80.
      x = (W - w) / 2;
      y = (H - h) / 2 + backgroundYOffset;
      rec = &records_.background;
      break;
    case 2:
      // Kind 2 leaves layer A as the only character, so B's record must go as well.
      if (depth0) ClearLayerRecord(records_.layerB);
      x = (W - w) / 2;
      y = S - h;
      rec = &records_.layerA;
      break;
    case 3:
      // Centres the picture in the left half: with W = 640 and w = 200, x is 60 and the picture's
      // middle lies at 160.
      x = (W / 2 - w) / 2;
      y = S - h;
      rec = &records_.layerA;
      break;
    case 4:
      // The counterpart at three quarters of the width: with W = 640 and w = 200, x is 380 and the
      // middle lies at 480.
      x = (W / 4) * 3 - w / 2;
      y = S - h;
      rec = &records_.layerB;
      break;
    default:  // 5, 6
      if (withPosition) {
        // The centre value counts only as a literal; a variable that happens to hold 32005 is an
        // ordinary position. For y it stands for 0, which puts the picture's foot on the stage
        // bottom.
        const int32_t cx = (px == kCentre && (flags & 1)) ? W / 2 : px;
        const int32_t cy = (py == kCentre && (flags & 2)) ? 0 : py;
        x = cx - w / 2;
        // y counts upwards from the stage bottom to the picture's foot: with S = 480, cy = 20 and
        // h = 300 the top is at 160.
        y = S - cy - h;
      } else {
        x = (W - w) / 2;
        y = S - h;
      }
      rec = kind == 5 ? &records_.layerA : &records_.layerB;
      break;
  }
  // Stored positions are 16-bit; a variable's value beyond them is held
  // there, so no rectangle below can overflow.
  x = std::clamp(x, -32768, 32767);
  y = std::clamp(y, -32768, 32767);
  if (depth0) {
    // The layer's record starts afresh: its file and position, no strip,
    // tint, filter, mosaic or fill.
    *rec = PictureLayerRecord{};
    rec->ref = ref.bytes;
    rec->name = name;
    rec->x = static_cast<int16_t>(x);
    rec->y = static_cast<int16_t>(y);
    // The character loaded last is drawn above the other.
    if (kind == 3 || kind == 5) script_.params().layerBFirst = !records_.layerB.name.empty();
    else if (kind == 4 || kind == 6) script_.params().layerBFirst = false;
  }
  // Done at any depth, and after the clamping, so the rectangles and the record agree on the
  // position.
  SetPictureLayerRects(kind, x, y, w, h);
  if (kind >= 2) {
    const int layer = (kind == 4 || kind == 6) ? 1 : 0;
    // The strip of the picture before must not stay usable on the new one, even when no strip is
    // found below.
    live_[layer] = LiveStrip{};
    if (pic.ownStrip) {
      LoadCellStrip(kind == 4 || kind == 6 ? 6 : 5, ref, name, 1, true);
      // Showing cell 0 first fixes the place: the area under the strip is saved as cell 0 and
      // copied straight back. The picture looks the same, and later cells land on this spot.
      ShowStripCell(kind == 4 || kind == 6 ? 6 : 5, true, pic.ownStripX, pic.ownStripY, 0);
    } else {
      SearchStrip(kind, ref, name, count);
    }
  }
  if (script_.CountsUsesOf(kKindImage)) source_.CountUse(ref, name);
  return kScriptGoOn;
}

// Looks beside the picture for a file with "_V" added to its stem, so "face.lag" leads to
// "face_V.lag". The loads are quiet: a picture without a usable strip is still shown.
void PictureCommands::SearchStrip(int kind, PackFileRef ref, const std::string& name, int32_t count) {
  const int strip = (kind == 4 || kind == 6) ? 6 : 5;
  const std::string base = Stem(name) + "_V";
  if (kind <= 4) {
    const std::string lag = base + ".lag";
    // No count is passed for these kinds; LoadStrip reports how many cells it loaded.
    if (source_.PictureExists(ref, lag)) LoadCellStrip(strip, ref, lag, std::nullopt, true);
    return;
  }
  // A count outside 0 to 1023 means that no strip is looked for.
  if (count < 0 || count > 1023) return;
  for (const char* ext : {".bmp", ".lag"}) {
    const std::string file = base + ext;
    if (source_.PictureExists(ref, file)) {
      // The first file that exists decides, and .bmp comes before .lag; if it then fails to load,
      // the other is not tried. A count of 0 is taken as 1.
      LoadCellStrip(strip, ref, file, std::max(count, 1), true);
      return;
    }
  }
}

// --- Opcode 63 ------------------------------------------------------------------

int32_t PictureCommands::CellStripCommand(const uint8_t* cmd) {
  const uint8_t b6 = cmd[6];
  // Bit 7 of byte 6 chooses between loading a strip and showing a cell; byte 7 names the strip, 5
  // or 6, in both forms.
  if (b6 & 0x80) {
    const std::string name = InlineName(cmd);
    const PackFileRef ref = cmd[0] >= 16 ? PackFileRef::FromBytes(cmd + 12) : PackFileRef::OfKind(kKindImage);
    const int32_t count = Operand16(cmd, 8, b6 & 1) & 0xFFFF;
    return LoadCellStrip(cmd[7], ref, name, count, false);
  }
  // Without bit 6 the command carries no place, and x and y are 0.
  const bool positioned = (b6 & 0x40) != 0;
  const int32_t cell = Operand16(cmd, 8, b6 & 1);
  const int32_t x = positioned ? Operand16(cmd, 12, b6 & 2) : 0;
  const int32_t y = positioned ? Operand16(cmd, 14, b6 & 4) : 0;
  return ShowStripCell(cmd[7], positioned, x, y, cell);
}

// Loads a strip for one character layer and makes it the live one. live_ is written after
// LoadStrip succeeds, so a failure leaves this function's record of the old strip as it was. With
// quiet set a failure neither reports nor stops the script.
int32_t PictureCommands::LoadCellStrip(int strip, PackFileRef ref, std::string_view name, std::optional<int> count,
                                       bool quiet) {
  if (strip != 5 && strip != 6) {
    script_.ShowScriptError(kMsgBadPictureBuffer);
    return kScriptError;
  }
  const int layer = strip - 5;
  std::optional<int> cells = count;
  if (cells && *cells <= 0) cells = 1;
  int loaded = 0, cellHeight = 0;
  if (!source_.LoadStrip(ref, name, layer, cells, loaded, cellHeight)) {
    if (quiet) return kScriptGoOn;
    return LoadFailure(name, kMsgPictureLoadFailed);
  }
  LiveStrip& s = live_[layer];
  // A fresh record also forgets the old place, so the next cell shown chooses its position anew
  // and saves the picture under it.
  s.record = CellStripRecord{};
  s.record.count = static_cast<uint16_t>(std::clamp(loaded, 0, 0xFFFF));
  s.record.ref = ref.bytes;
  s.record.name = std::string(name);
  s.cellHeight = cellHeight;
  if (AtDepth0()) (layer == 0 ? records_.layerA : records_.layerB).strip = s.record;
  return kScriptGoOn;
}

// Copies one cell of the strip, picture and mask alike, onto its layer. The cells lie below one
// another in the strip bitmap; cell 0 is the saved picture and cells 1 to count are the loaded
// ones.
int32_t PictureCommands::ShowStripCell(int strip, bool positioned, int32_t x, int32_t y, int32_t cell) {
  if (strip != 5 && strip != 6) {
    script_.ShowScriptError(kMsgBadPictureBuffer);
    return kScriptError;
  }
  const int layer = strip - 5;
  LiveStrip& s = live_[layer];
  cell = std::max(cell, 0);
  if (!positioned) x = y = 0;
  // The limit of 0xFFFE keeps 0xFFFF free, which in the record means "not placed yet".
  x = std::clamp(x, 0, 0xFFFE);
  y = std::clamp(y, 0, 0xFFFE);
  // cell may equal count, because cell 0 comes on top of the loaded ones: with a count of 3, cells
  // 0 to 3 are valid.
  if (s.record.count == 0 || cell > s.record.count) return kScriptGoOn;
  StageBitmaps& b = stage_.bitmaps();
  TBitmap& pic = layer == 0 ? b.layerA : b.layerB;
  TBitmap& mask = layer == 0 ? b.layerAMask : b.layerBMask;
  TBitmap& sp = *strip_[layer];
  TBitmap& sm = *stripMask_[layer];
  const int ch = s.cellHeight, sw = sp.Width();
  s.record.cell = static_cast<uint16_t>(cell);
  if (s.record.x == 0xFFFF) {
    // Placed once: cell 0 keeps what the strip covers, to restore it.
    s.record.x = static_cast<uint16_t>(x);
    s.record.y = static_cast<uint16_t>(y);
    const TRect area = Bounds(x, y, sw, ch);
    // Must come before the cell is drawn, or cell 0 would keep the cell instead of the picture.
    // Later calls skip this block, so their x and y have no effect.
    sp.CopyRect(Bounds(0, 0, sw, ch), pic, area);
    sm.CopyRect(Bounds(0, 0, sw, ch), mask, area);
  }
  // With cells 40 rows high, cell 2 starts at row 80 and ends before row 120.
  const TRect from = Bounds(0, cell * ch, sw, ch);
  const TRect to = Bounds(s.record.x, s.record.y, sw, ch);
  pic.CopyRect(to, sp, from);
  mask.CopyRect(to, sm, from);
  if (AtDepth0()) {
    // LoadCellStrip has already put the file and the count into this record; just the cell and its
    // place are new.
    CellStripRecord& r = (layer == 0 ? records_.layerA : records_.layerB).strip;
    r.cell = s.record.cell;
    r.x = s.record.x;
    r.y = s.record.y;
  }
  return kScriptGoOn;
}

// --- Opcode 129 -----------------------------------------------------------------

void PictureCommands::ClearCharacterLayer(int layer) {
  // Bitmaps, live strip and record are cleared together. A live strip left behind could still
  // paint its cells onto the empty layer.
  stage_.ResetWorkBuffers(layer == 0 ? 3 : 4, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  live_[layer] = LiveStrip{};
  if (AtDepth0()) ClearLayerRecord(layer == 0 ? records_.layerA : records_.layerB);
}

// Kind 2 clears both character layers, and kind 0 runs on into the background case to clear
// everything.
void PictureCommands::ClearPictureLayers(int kind) {
  switch (kind) {
    case 0:
    case 2:
      ClearCharacterLayer(0);
      ClearCharacterLayer(1);
      if (kind == 2) break;
      [[fallthrough]];
    case 1:
      stage_.ClearStageBitmap();
      if (AtDepth0()) ClearLayerRecord(records_.background);
      break;
    case 3: case 5: ClearCharacterLayer(0); break;
    case 4: case 6: ClearCharacterLayer(1); break;
    default: break;
  }
}

int32_t PictureCommands::ClearPictureLayersCommand(const uint8_t* cmd) {
  ClearPictureLayers(cmd[6]);
  return kScriptGoOn;
}

// --- Opcode 50 ------------------------------------------------------------------

void PictureCommands::FillBaseLayer(uint8_t red, uint8_t green, uint8_t blue) {
  const Extent d = stage_.display();
  TBitmap& bg = stage_.bitmaps().background;
  // A display without a size still gets a bitmap of 1 x 1.
  const int w = std::max(d.Width, 1), h = std::max(d.Height, 1);
  if (bg.Width() != w || bg.Height() != h) bg.SetSize(w, h);
  bg.FillRect(bg.BoundsRect(), RGBColor(red, green, blue));
  stage_.rects().backgroundDest = stage_.rects().backgroundSource = TRect{0, 0, d.Width, d.Height};
  if (AtDepth0()) {
    PictureLayerRecord& r = records_.background;
    // A fill replaces the picture, so its file, position, tint and filter leave the record; the
    // mosaic fields are carried over.
    PictureLayerRecord kept;
    kept.mosaicBlock = r.mosaicBlock;
    kept.mosaicOn = r.mosaicOn;
    kept.mosaic = r.mosaic;
    r = kept;
    r.fillOn = true;
    r.fillRed = red;
    r.fillGreen = green;
    r.fillBlue = blue;
  }
}

// Lists the layers an effect touches, each with its bitmap, source rectangle and record. Kinds
// without a case of their own, 3 and 5 among them, give layer A.
std::vector<PictureCommands::EffectLayer> PictureCommands::EffectLayers(int kind) {
  StageBitmaps& b = stage_.bitmaps();
  StageRects& r = stage_.rects();
  const EffectLayer bg{&b.background, r.backgroundSource, &records_.background};
  const EffectLayer a{&b.layerA, r.layerASource, &records_.layerA};
  const EffectLayer lb{&b.layerB, r.layerBSource, &records_.layerB};
  switch (kind) {
    case 0: return {bg, a, lb};
    case 1: return {bg};
    case 2: return {a, lb};
    case 4: case 6: return {lb};
    default: return {a};
  }
}

namespace {
// A record keeps value + 1, 0 meaning none; 255 stays 255 rather than
// wrapping to none.
uint8_t RecordOf(uint32_t value) { return static_cast<uint8_t>(std::min<uint32_t>(value + 1, 255)); }
}  // namespace

void PictureCommands::TintPictureLayers(int kind, const ColourFilterPreset& preset, std::optional<uint32_t> record) {
  const bool depth0 = AtDepth0();
  for (const EffectLayer& l : EffectLayers(kind)) {
    ApplyColourFilterPreset(*l.picture, l.source, preset);
    // A tint with explicit values comes without a number and leaves the record as it is. Preset 3
    // is stored as 4, and a second preset overwrites the first.
    if (record && depth0) l.record->tint = RecordOf(*record);
  }
}

void PictureCommands::FilterPictureLayers(int kind, int type) {
  // Checked here because EffectLayers would turn an unknown kind into layer A.
  if (kind > 6 || kind < 0) return;
  const bool depth0 = AtDepth0();
  for (const EffectLayer& l : EffectLayers(kind)) {
    BlurRegion(*l.picture, l.source, type);
    if (depth0) l.record->filter = RecordOf(static_cast<uint32_t>(type));
  }
}

int32_t PictureCommands::LayerEffectCommand(const uint8_t* cmd) {
  const uint8_t sub = cmd[6], b7 = cmd[7];
  const int len = cmd[0];
  // The order of the tests matters: sub-op 7 uses byte 7 just for its literal flags, while for the
  // other sub-ops bit 7 of that byte turns the command into a fill with a given colour.
  if (sub == 7) {
    if (len >= 16) {
      // Explicit filter values: byte 9 bit 0 grey, 1 mix, 2 negative, 3
      // contrast curve; the factors' low bytes.
      const uint8_t flags = cmd[9];
      ColourFilterPreset p;
      p.mono = flags & 1;
      p.mix = (flags >> 1) & 1;
      p.invert = (flags >> 2) & 1;
      p.contrast = (flags >> 3) & 1;
      // Keeps the low byte, so 256 becomes 0 and -1 becomes 255.
      p.red = Operand16(cmd, 10, b7 & 1) & 0xFF;
      p.green = Operand16(cmd, 12, b7 & 2) & 0xFF;
      p.blue = Operand16(cmd, 14, b7 & 4) & 0xFF;
      TintPictureLayers(cmd[8], p, std::nullopt);
    }
  } else if (b7 & 0x80) {
    FillBaseLayer(static_cast<uint8_t>(Operand16(cmd, 10, b7 & 1)), static_cast<uint8_t>(Operand16(cmd, 12, b7 & 2)),
                  static_cast<uint8_t>(Operand16(cmd, 14, b7 & 4)));
  } else {
    switch (sub) {
      case 0: FillBaseLayer(255, 255, 255); break;
      case 2:
        if (len >= 10) TintPictureLayers(cmd[8], GetColourFilterPreset(cmd[9]), cmd[9]);
        break;
      case 4: if (len >= 10) FilterPictureLayers(cmd[8], cmd[9]); break;
      // The four corners take up bytes 12 to 19, hence the 20 bytes. The region is built here,
      // while composePictureLoaded still tells whether a picture belongs to it.
      case 6: if (len >= 20) effects_->MosaicPictureLayers(BuildMosaicRegion(cmd), cmd[9]); break;
      default: FillBaseLayer(0, 0, 0); break;  // 1, and the undefined forms
    }
  }
  // A loaded picture serves one effect; whichever sub-op ran, the next one starts without it.
  composePictureLoaded = false;
  return kScriptGoOn;
}

MosaicRegion PictureCommands::BuildMosaicRegion(const uint8_t* cmd) {
  const uint8_t b7 = cmd[7];
  const int kind = cmd[9];
  MosaicRegion r;
  r.shape = cmd[8];
  // Masked to 0 to 127 and then rounded down to a power of two from 2 to 64: 50 becomes 32, and 3
  // becomes 2. Size 0 also becomes 2, except for kind 12, where 0 asks for the merge without a
  // mosaic.
  const int32_t size = Operand16(cmd, 10, b7 & 1) & 0x7F;
  if (size >= 64) r.blockSize = 64;
  else if (size >= 32) r.blockSize = 32;
  else if (size >= 16) r.blockSize = 16;
  else if (size >= 8) r.blockSize = 8;
  else if (size >= 4) r.blockSize = 4;
  else r.blockSize = size == 0 && kind == 12 ? 0 : 2;
  auto corner = [&](int offset, int bit) {
    return static_cast<int16_t>(std::clamp(Operand16(cmd, offset, (b7 >> bit) & 1), -32768, 32767));
  };
  const int16_t x0 = corner(12, 1), y0 = corner(14, 2), x1 = corner(16, 3), y1 = corner(18, 4);
  // The script may give the corners in any order; sorting them makes left <= right and top <=
  // bottom.
  r.left = std::min(x0, x1);
  r.right = std::max(x0, x1);
  r.top = std::min(y0, y1);
  r.bottom = std::max(y0, y1);
  if (composePictureLoaded) {
    r.ref = opeGraph.ref.bytes;
    r.name = opeGraph.name.substr(0, kMosaicNameMax);
    if (opeGraph.mask) r.flags |= kMosaicMaskFlag;
  }
  // A rectangle without width or height stands for the whole target: the layer's place on the
  // stage, or the display for kinds 0 and 2. Other kinds, 12 among them, keep the empty rectangle.
  if (r.left == r.right || r.top == r.bottom) {
    const StageRects& rects = stage_.rects();
    TRect place{};
    switch (kind) {
      case 1: place = rects.backgroundDest; break;
      case 3: case 5: place = rects.layerADest; break;
      case 4: case 6: place = rects.layerBDest; break;
      case 0: case 2:
        place = stage_.displayRect();
        if (r.shape == 1) r.shape = 0;
        break;
      default: return r;
    }
    auto c16 = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    r.left = c16(place.Left);
    r.top = c16(place.Top);
    r.right = c16(place.Right);
    r.bottom = c16(place.Bottom);
  }
  return r;
}

void PictureCommands::ApplyMosaicPictureLayers(const MosaicRegion& record, int kind) {
  const bool depth0 = AtDepth0();
  // A working copy, since the merge below adds a flag that the caller's region must not get.
  MosaicRegion r = record;
  struct Target {
    PictureLayerRecord* record;
    int mode;
  };
  const Target bg{&records_.background, 1}, a{&records_.layerA, 5}, b{&records_.layerB, 6};
  std::vector<Target> targets;
  switch (kind) {
    case 0: targets = {bg, a, b}; break;
    case 1: targets = {bg}; break;
    case 2: targets = {a, b}; break;
    case 3: case 5: targets = {a}; break;
    case 4: case 6: targets = {b}; break;
    case 12:
      // The character layers go into the background, and with them their
      // mosaics.
      if (depth0) {
        for (PictureLayerRecord* l : {&records_.layerA, &records_.layerB}) {
          l->mosaicOn = false;
          l->mosaic = MosaicRegion{};
          l->mosaicBlock = 0;
        }
      }
      // After the merge the characters are part of the background, so that is the one target left;
      // the flag notes the merge in the region that is recorded and applied.
      stage_.MergeLayersIntoBase();
      r.flags |= kMosaicMergedFlag;
      targets = {bg};
      break;
    default: return;
  }
  for (const Target& t : targets) {
    if (depth0) {
      t.record->mosaicOn = true;
      t.record->mosaic = r;
      t.record->mosaicBlock = r.blockSize;
    }
    // Block size 0 is still recorded above but changes no pixels.
    if (r.blockSize != 0) stage_.ApplyMosaicRegion(r, t.mode);
  }
}

// --- Opcodes 49 and 45 ----------------------------------------------------------

int32_t PictureCommands::OpeGraphOrUpdateCommand(const uint8_t* cmd) {
  const uint8_t sub = cmd[6];
  if (sub == 112) {
    // Sets the speed that UpdateScreenCommand uses in place of level 5.
    if (cmd[7] == 0 && cmd[0] >= 12) scriptUpdateSpeed = cmd[11];
    return kScriptGoOn;
  }
  if (sub == 113 || sub == 114) {
    const std::string name = InlineName(cmd);
    PackFileRef ref = cmd[0] >= 20 ? PackFileRef::FromBytes(cmd + 16) : PackFileRef::OfKind(kKindImage);
    opeGraph.ref = ref;
    opeGraph.mask = sub == 114;
    // The remembered name is cut to 37 bytes; LoadPicture below gets it in full.
    opeGraph.name = name.substr(0, 37);
    if (!source_.LoadPicture(ref, name, sub == 114 ? 11 : 10).ok)
      return LoadFailure(name, kMsgOpeGraphLoadFailed);
    composePictureLoaded = true;
    return kScriptGoOn;
  }
  return UpdateScreenCommand(cmd, false);
}

int32_t PictureCommands::UpdateScreenCommand(const uint8_t* cmd, bool changedPixelsOnly) {
  if (cmd[0] < 12) {
    script_.ShowScriptError(kMsgUpdateFailed);
    return kScriptError;
  }
  std::array<uint8_t, 12> c{};
  std::copy(cmd, cmd + 12, c.begin());
  // Kind 2 leaves before lastUpdateCommand is written, so a later repeat brings back the update
  // before it. It also skips the skip key and keeps composePictureLoaded.
  if (c[6] == 2) {
    stage_.UpdateScreen(2, 0, 0, RGBColor(0, 0, 0), false);
    return kScriptEndPass;
  }
  // The whole command is replaced by the remembered one, while changedPixelsOnly still comes from
  // the opcode that is running now.
  if (c[6] == 1) c = lastUpdateCommand;  // the previous update again
  else lastUpdateCommand = c;
  int32_t kind = c[6] == 1 ? 0 : c[6];
  uint32_t level = c[7];
  // The remembered bytes keep the 5, so a repeated update uses the speed set by then, not the one
  // from its first run.
  if (level == 5) level = scriptUpdateSpeed;
  const uint32_t effect = LoadBE16(c.data() + 8);
  effects_->ApplyObjectLayerAutoShow();
  // White needs both bit 2 of the kind and a 1 in byte 10. It is worked out before the skip key
  // can set kind to 0.
  const TColor colour = ((kind & 4) && c[10] == 1) ? RGBColor(255, 255, 255) : RGBColor(0, 0, 0);
  const int32_t skipKey = script_.switches().skipKey;
  // While the skip key is held the update runs as kind 0; a key code of 0 or less means that there
  // is no such key.
  if (skipKey > 0 && script_.hosts().input->IsKeyDown(skipKey)) kind = 0;
  const bool ok = stage_.UpdateScreen(kind, effect, level, colour, changedPixelsOnly);
  // Cleared before the result is tested, so a failed update uses up the loaded picture too.
  composePictureLoaded = false;
  if (!ok) {
    script_.ShowScriptError(kMsgUpdateFailed);
    return kScriptError;
  }
  return kScriptEndPass;
}

}  // namespace zuk
