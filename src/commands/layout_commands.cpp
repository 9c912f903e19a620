/*
 * Carries out the script's layout commands by decoding their bytes, changing the entries of the
 * shared object tables and passing pictures, fonts, mouse and display work to the host. Install
 * must run first, since it ties the opcodes to the methods and hands over the object itself as
 * context. A handler reads its operands through At, At16 and Value, finds or creates a table
 * entry, and returns a code that tells the script how to proceed. Parts, buttons, captions and
 * fill areas have to be created before the later commands can find them by id. Captions may also
 * be bound to a typing text that lives in the host, so a text change goes to both places.
 */
#include "commands/layout_commands.h"

#include <algorithm>

#include "base/byte_order.h"
#include "archive/image_loader.h"
#include "base/safe_format.h"
#include "script/command_layout.h"

namespace zuk {
namespace {

// Handler results: kRedrawn follows a PresentStage call, kError a failed command. MouseCommand can
// also return WaitMouseButton.
constexpr int32_t kGoOn = 0;
constexpr int32_t kRedrawn = 1;
constexpr int32_t kError = 3;
// Positions and sizes from variables are held to this so the rectangles'
// sums cannot overflow.
constexpr int32_t kCoordinateLimit = 1 << 20;
// The longest caption text kept.
constexpr size_t kCaptionTextLimit = 64 * 1024;

// A byte of the command; 0 beyond its length.
uint8_t At(const uint8_t* cmd, int k) { return k < cmd[0] ? cmd[k] : 0; }
// Big-endian. A missing byte counts as zero, so a word whose second byte lies past the end, with
// 0x12 as its first, reads as 0x1200.
uint16_t At16(const uint8_t* cmd, int k) { return static_cast<uint16_t>((At(cmd, k) << 8) | At(cmd, k + 1)); }

// The key needs four whole bytes, and a set top bit means no key. 0x00FF8000 gives red 255, green
// 128, blue 0; 0x80000000 gives none.
std::optional<TColor> ColourKeyAt(const uint8_t* cmd, int k) {
  if (k + 4 > cmd[0]) return std::nullopt;
  const uint32_t v = LoadBE32(cmd + k);
  if (v & 0x80000000u) return std::nullopt;
  return RGBColor(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
}

TColor RgbAt(const uint8_t* cmd, int k) { return RGBColor(At(cmd, k), At(cmd, k + 1), At(cmd, k + 2)); }

// The length test comes first so that FromBytes gets four bytes that belong to the command; a
// shorter command yields a bare image reference.
PackFileRef RefAt(const uint8_t* cmd, int k) {
  return k + 4 <= cmd[0] ? PackFileRef::FromBytes(cmd + k) : PackFileRef::OfKind(kKindImage);
}

// Makes a plain function out of a method, as the script's handler table takes no member pointers.
// The context `x` is the `this` given in Install, so the object has to stay alive for as long as
// the script can call its handlers.
template <int32_t (LayoutCommands::*M)(const uint8_t*)>
int32_t Handler(ZUKScript&, const uint8_t* c, void* x) {
  return (static_cast<LayoutCommands*>(x)->*M)(c);
}

// A picture doubled in height with a copy of itself in the lower half, for
// a save-slot thumbnail to be drawn over the upper half and taken away
// again.
void MakeSnapshotFrame(TBitmap* image, int height) {
  if (!image || height <= 0) return;
  if (!image->SetHeight(2 * height)) return;
  // The destination comes first, the source second. A picture 60 high becomes 120 high, and rows
  // 0-59 are repeated in rows 60-119, so SetHeight has to keep the old rows.
  image->CopyRect(Bounds(0, height, image->Width(), height), *image, Bounds(0, 0, image->Width(), height));
}

// False means nothing was touched: there is no picture, or the cell is past the last one. A
// negative cell hides the button but keeps its cell number, so a later query still reports it.
bool ShowCell(LayoutButton& b, int cell) {
  if (!b.image || cell >= b.cellCount) return false;
  if (cell < 0) {
    b.shown = 0;
    return true;
  }
  b.shown = 1;
  b.cell = static_cast<int16_t>(cell);
  // Cells lie in one strip, side by side or stacked. Cell 2 of a strip across with 40-pixel cells
  // starts at x = 80.
  if (b.cellsAcross) b.srcRect = Bounds(cell * b.cellWidth, 0, b.cellWidth, b.cellHeight);
  else b.srcRect = Bounds(0, cell * b.cellHeight, b.cellWidth, b.cellHeight);
  return true;
}

// Start of a line inside its box: 0 is left, 1 right, any other value centred. For width 200 and a
// line of 50 that is 0, 150 or 75. A line wider than its box starts at a negative x, and the shift
// rounds down: 100 - 105 gives -3.
int AlignX(int align, int width, int lineWidth) {
  if (align == 0) return 0;
  if (align == 1) return width - lineWidth;
  return (width - lineWidth) >> 1;
}

}  // namespace

void LayoutCommands::Install() {
  script_.SetCommandHandler(95, &Handler<&LayoutCommands::DeleteObjectsCommand>, this);
  script_.SetCommandHandler(96, &Handler<&LayoutCommands::SetLayoutBackgroundCommand>, this);
  script_.SetCommandHandler(97, &Handler<&LayoutCommands::CreateLayoutPartCommand>, this);
  script_.SetCommandHandler(98, &Handler<&LayoutCommands::CreateLayoutButtonCommand>, this);
  script_.SetCommandHandler(99, &Handler<&LayoutCommands::CreateLayoutCaptionCommand>, this);
  script_.SetCommandHandler(100, &Handler<&LayoutCommands::CreateFillAreaCommand>, this);
  script_.SetCommandHandler(102, &Handler<&LayoutCommands::LayerCommand>, this);
  script_.SetCommandHandler(103, &Handler<&LayoutCommands::SetCaptionFontCommand>, this);
  script_.SetCommandHandler(108, &Handler<&LayoutCommands::AlignCaptionPair>, this);
  script_.SetCommandHandler(109, &Handler<&LayoutCommands::SetObjectVisibleCommand>, this);
  script_.SetCommandHandler(110, &Handler<&LayoutCommands::MouseCommand>, this);
  script_.SetCommandHandler(112, &Handler<&LayoutCommands::SetFillAreaCommand>, this);
  script_.SetCommandHandler(113, &Handler<&LayoutCommands::SetButtonGlyphCommand>, this);
  script_.SetCommandHandler(114, &Handler<&LayoutCommands::CaptionTextOrColoursCommand>, this);
  script_.SetCommandHandler(116, &Handler<&LayoutCommands::FillScreenRectCommand>, this);
  script_.SetCommandHandler(117, &Handler<&LayoutCommands::ButtonStateOrSegmentCommand>, this);
  script_.SetCommandHandler(120, &Handler<&LayoutCommands::DefaultDisplayBoundsCommand>, this);
  script_.SetCommandHandler(121, &Handler<&LayoutCommands::DisplayBoundsCommand>, this);
}

// A two-byte operand, either a literal or taken from the script's variables as the flag says. A
// literal is sign-extended, so 0xFFF6 is -10; the other kind is held to the coordinate limit, ids
// included. An operand past the command's end is 0.
int32_t LayoutCommands::Value(const uint8_t* cmd, int offset, bool immediate) {
  if (offset + 2 > cmd[0]) return 0;
  const int32_t v = script_.Value16(cmd + offset, immediate);
  return immediate ? static_cast<int16_t>(v) : std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

// In material-check mode the missing picture is noted and the script goes on without an error box.
// Table entries are not touched here, so a caller that has created one must delete it first.
int32_t LayoutCommands::LoadFailure(std::string_view name, const char* message) {
  if (host_.ReportMissing(name)) return kGoOn;
  script_.ShowScriptError(message);
  return kError;
}

// --- Creation ---------------------------------------------------------------

int32_t LayoutCommands::DeleteObjectsCommand(const uint8_t* cmd) {
  // Byte 6 is the object kind, as in the cleanup calls after a failed picture load. Bit 7 of byte
  // 7 becomes the flag those calls pass as true.
  const uint8_t b7 = At(cmd, 7);
  tables_.DeleteLayoutObjects(At(cmd, 6), Value(cmd, 10, b7 & 1), (b7 & 0x80) != 0);
  return kGoOn;
}

int32_t LayoutCommands::SetLayoutBackgroundCommand(const uint8_t* cmd) {
  const std::string name = script_.ReadInlineText(cmd);
  PackFileRef ref = RefAt(cmd, 8);
  int w = 0, h = 0;
  // The background takes no colour key, and its size is received only because the call demands it.
  if (!host_.LoadObjectPicture(ref, name, std::nullopt, kTargetLayoutBackground, w, h))
    return LoadFailure(name, kMsgLayoutBackgroundLoadFailed);
  return kGoOn;
}

int32_t LayoutCommands::CreateLayoutPartCommand(const uint8_t* cmd) {
  const uint8_t f = At(cmd, 14);
  const int32_t id = Value(cmd, 6, f & 1), x = Value(cmd, 8, f & 2), y = Value(cmd, 10, f & 4);
  const bool snapshot = (f & 0x40) != 0;
  const std::string name = script_.ReadInlineText(cmd);
  PackFileRef ref = RefAt(cmd, 16);
  LayoutPart* p = tables_.CreatePart(id);
  if (!p) {
    script_.ShowScriptError(kMsgTooManyParts);
    return kError;
  }
  // The host addresses the picture by table slot, not by script id: slot 3 is target
  // kTargetLayoutPart + 3. The entry therefore has to exist before its picture is loaded.
  const int index = static_cast<int>(p - tables_.parts().data());
  int w = 0, h = 0;
  if (!host_.LoadObjectPicture(ref, name, ColourKeyAt(cmd, 20), kTargetLayoutPart + index, w, h)) {
    // Takes the half-made entry out again, so that no part without a picture stays in the table
    // when the script goes on.
    tables_.DeleteLayoutObjects(kLayoutParts, id, true);
    return LoadFailure(name, kMsgLayoutPartLoadFailed);
  }
  // Looked up again by slot, so nothing depends on the old pointer surviving the host call.
  p = &tables_.parts()[static_cast<size_t>(index)];
  p->visible = 1;
  p->x = static_cast<int16_t>(x);
  p->y = static_cast<int16_t>(y);
  p->width = static_cast<int16_t>(w);
  p->height = static_cast<int16_t>(h);
  // Both rectangles use the loaded height. For a snapshot part they are set before the picture is
  // doubled and so cover only its upper half; the spare copy below stays outside them.
  p->destRect = Bounds(p->x, p->y, w, h);
  p->srcRect = Bounds(0, 0, w, h);
  p->snapshotSlot = 255;
  p->snapshotFrame = snapshot ? 1 : 0;
  if (snapshot) MakeSnapshotFrame(p->image.get(), h);
  // Reached only once the picture is loaded. Buttons do the same; creating a caption or a fill
  // area does not set this mark.
  tables_.objectLayerFilled = tables_.objectLayerAutoShow;
  return kGoOn;
}

int32_t LayoutCommands::CreateLayoutButtonCommand(const uint8_t* cmd) {
  const uint8_t f = At(cmd, 6);
  const int32_t id = Value(cmd, 12, f & 1), x = Value(cmd, 14, f & 2), y = Value(cmd, 16, f & 4);
  const bool snapshot = (f & 0x40) != 0;
  const std::string name = script_.ReadInlineText(cmd);
  PackFileRef ref = RefAt(cmd, 20);
  LayoutButton* b = tables_.CreateButton(id);
  if (!b) {
    script_.ShowScriptError(kMsgTooManyButtons);
    return kError;
  }
  const int index = static_cast<int>(b - tables_.buttons().data());
  int count = At(cmd, 7);
  // At least one cell, because the count divides the picture's size below. A snapshot button is a
  // single cell, as its lower half will hold the copy.
  if (count == 0 || snapshot) count = 1;
  b->cell = 0;
  b->cellCount = static_cast<uint8_t>(count);
  b->cellsAcross = (f & 0x80) ? 1 : 0;
  // Only a count of exactly 2 or 3 forms a group by itself; 6 cells start with groups of 1 until
  // opcode 117 changes that.
  b->groupCells = static_cast<uint8_t>(count == 2 || count == 3 ? count : 1);
  b->x = static_cast<int16_t>(x);
  b->y = static_cast<int16_t>(y);
  // No cell size is known until the picture has been loaded.
  b->cellWidth = b->cellHeight = -1;
  b->clickSound = At(cmd, 19);
  b->pressDx = b->pressDy = 1;
  int w = 0, h = 0;
  if (!host_.LoadObjectPicture(ref, name, ColourKeyAt(cmd, 8), kTargetLayoutButton + index, w, h)) {
    tables_.DeleteLayoutObjects(kLayoutButtons, id, true);
    return LoadFailure(name, kMsgLayoutButtonLoadFailed);
  }
  b = &tables_.buttons()[static_cast<size_t>(index)];
  // Whole pixels only: a strip 100 wide with 3 cells across gives cells of 33, and the last column
  // belongs to none.
  const int cw = b->cellsAcross ? w / count : w, ch = b->cellsAcross ? h : h / count;
  b->enabled = 1;
  b->shown = 1;
  b->cellWidth = static_cast<int16_t>(cw);
  b->cellHeight = static_cast<int16_t>(ch);
  b->destRect = Bounds(b->x, b->y, cw, ch);
  b->srcRect = Bounds(0, 0, cw, ch);
  b->snapshotSlot = 255;
  b->snapshotFrame = snapshot ? 1 : 0;
  if (snapshot) MakeSnapshotFrame(b->image.get(), h);
  tables_.objectLayerFilled = tables_.objectLayerAutoShow;
  return kGoOn;
}

int32_t LayoutCommands::CreateLayoutCaptionCommand(const uint8_t* cmd) {
  const uint8_t f = At(cmd, 18);
  const int32_t x = Value(cmd, 8, f & 2), y = Value(cmd, 10, f & 4), w = Value(cmd, 12, f & 8),
                h = Value(cmd, 14, f & 16), id = Value(cmd, 16, f & 1);
  const int found = tables_.FindCaption(id);
  // Read before CreateCaption and put back afterwards, so a caption created again under the same
  // id stays bound to its typing text. A new id starts unbound.
  const uint8_t binding = found >= 0 ? tables_.captions()[static_cast<size_t>(found)].binding : 0;
  LayoutCaption* c = tables_.CreateCaption(id);
  if (!c) {
    script_.ShowScriptError(kMsgTooManyCaptions);
    return kError;
  }
  c->binding = binding;
  c->visible = 1;
  c->fontIndex = At(cmd, 19);
  c->align = At(cmd, 24);
  c->sizePx = At(cmd, 6);
  c->linePitch = At(cmd, 7);
  c->x = static_cast<int16_t>(x);
  c->y = static_cast<int16_t>(y);
  c->width = static_cast<int16_t>(w);
  c->height = static_cast<int16_t>(h);
  c->textColour = RgbAt(cmd, 21);
  c->backColour = RgbAt(cmd, 25);
  // Drops an offset set earlier by AlignCaptionToText; the alignment must be asked for again after
  // a caption is re-created.
  c->leftOffset = 0;
  c->style = At(cmd, 20) & 15;
  c->hasText = false;
  c->text.clear();
  c->destRect = Bounds(c->x, c->y, c->width, c->height);
  c->srcRect = Bounds(0, 0, c->width, c->height);
  return kGoOn;
}

int32_t LayoutCommands::CreateFillAreaCommand(const uint8_t* cmd) {
  const uint8_t f = At(cmd, 6);
  const int32_t id = Value(cmd, 8, f & 1), x = Value(cmd, 12, f & 2), y = Value(cmd, 14, f & 4),
                w = Value(cmd, 16, f & 8), h = Value(cmd, 18, f & 16);
  FillArea* a = tables_.CreateFillArea(id);
  if (!a) {
    script_.ShowScriptError(kMsgTooManyFillAreas);
    return kError;
  }
  // Only the base rectangle is set. The drawn rectangle stays empty and the alpha 0 until
  // SetFillAreaCommand supplies them, with its offsets counted from this base.
  a->baseRect = Bounds(x, y, w, h);
  a->rect = TRect{};
  a->colour = TColor{};
  a->alpha = 0;
  return kGoOn;
}

int32_t LayoutCommands::LayerCommand(const uint8_t* cmd) {
  tables_.LayoutLayerCommand(At(cmd, 6));
  return kGoOn;
}

// --- Captions ---------------------------------------------------------------

int32_t LayoutCommands::SetCaptionFontCommand(const uint8_t* cmd) {
  const std::string name = script_.ReadInlineText(cmd);
  const int index = At(cmd, 10);
  // Four caption fonts exist, 0-3. A bad index stops the command before the font lookup and before
  // the result variable is written.
  if (index >= 4) {
    script_.ShowScriptError(kMsgBadCaptionFont);
    return kError;
  }
  std::optional<std::string> face;
  if (!name.empty()) face = host_.FindFontFace(name);
  // An unknown or empty name leaves the slot's present face in place.
  if (face) host_.SetCaptionFace(index, *face);
  // Unless bit 0 of byte 7 is set, the script learns whether the face was found, so it can try
  // another name.
  if (!(At(cmd, 7) & 1)) script_.SetScriptVariable(At16(cmd, 8), face ? 1 : 0);
  return kGoOn;
}

// Measures where a's text begins and stores that as b's left offset. It is done once: a later
// change of a's text or alignment does not move b. With neither binding nor text in a, the offset
// is 0.
bool LayoutCommands::AlignCaptionToText(int32_t a, int32_t b) {
  const int ia = tables_.FindCaption(a), ib = tables_.FindCaption(b);
  if (ia < 0 || ib < 0) {
    script_.ShowScriptError(kMsgCaptionMissing);
    return false;
  }
  const LayoutCaption& ca = tables_.captions()[static_cast<size_t>(ia)];
  int x = 0;
  if (ca.binding != 0) {
    const std::string shown = host_.TypingText(ca.binding & 15, ca.binding >> 4);
    x = AlignX(ca.align, ca.width, host_.CaptionTextWidth(ca, shown));
  } else if (ca.hasText) {
    // The leftmost line start wins, with half the width as the upper bound. Centred lines of 100
    // and 160 in a width of 200 start at 50 and 20, so the result is 20.
    x = ca.width / 2;
    int pitch = 0;
    std::string_view rest = ca.text;
    // Lines whose top lies below the box do not count. With a height of 60 and a pitch of 30, the
    // lines at 0, 30 and 60 are measured. A pitch of 0 still ends, as each round removes one line
    // from the rest.
    while (pitch <= ca.height) {
      const size_t lf = rest.find('\n');
      std::string_view line = rest.substr(0, lf);
      // Texts may end their lines with CR LF; the CR must not add to the measured width.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      x = std::min(x, AlignX(ca.align, ca.width, host_.CaptionTextWidth(ca, line)));
      if (lf == std::string_view::npos) break;
      rest.remove_prefix(lf + 1);
      pitch += ca.linePitch;
    }
  }
  LayoutCaption& cb = tables_.captions()[static_cast<size_t>(ib)];
  // Held to the field's 16-bit range, as a very long line can start far to the left.
  cb.leftOffset = static_cast<int16_t>(std::clamp(x, -32768, 32767));
  // The offset counts from the left edge, so b becomes left-aligned whatever it was before.
  cb.align = 0;
  return true;
}

int32_t LayoutCommands::AlignCaptionPair(const uint8_t* cmd) {
  // Any other value in byte 6 makes the command do nothing, without an error.
  if (At(cmd, 6) != 0) return kGoOn;
  const uint8_t f = At(cmd, 7);
  return AlignCaptionToText(Value(cmd, 8, f & 1), Value(cmd, 10, f & 2)) ? kGoOn : kError;
}

std::string LayoutCommands::FormatCaptionText(std::string_view format, const std::vector<int32_t>& args) {
  // Without arguments the text is taken literally, so a percent sign in it needs no doubling.
  if (args.empty()) return std::string(format);
  // Up to eight arguments go in together; each further one is a pass of its own over the result so
  // far. Ten arguments take three passes.
  const size_t first = std::min<size_t>(args.size(), 8);
  std::string text = SafeFormatInts(format, std::span<const int32_t>(args.data(), first), kCaptionTextLimit);
  for (size_t i = first; i < args.size(); ++i)
    text = SafeFormatInts(text, std::span<const int32_t>(&args[i], 1), kCaptionTextLimit);
  return text;
}

int32_t LayoutCommands::SetCaptionText(int32_t id, std::string text, const uint8_t* cmd) {
  const int index = tables_.FindCaption(id);
  if (index < 0) {
    script_.ShowScriptError(kMsgNoSuchCaption);
    return kError;
  }
  std::vector<int32_t> args;
  const int count = At(cmd, 7);
  for (int i = 0; i < count; ++i) {
    // An argument takes a flag byte and a two-byte value, four bytes apart from byte 13. With a
    // length of 20, those at 13 and 17 fit and a third at 21 does not, whatever count byte 7
    // gives.
    const int k = 13 + 4 * i;
    if (k + 3 > cmd[0]) break;  // arguments past the command are not there
    args.push_back(Value(cmd, k + 1, At(cmd, k) & 1));
  }
  LayoutCaption& c = tables_.captions()[static_cast<size_t>(index)];
  c.text = FormatCaptionText(text, args);
  c.hasText = true;
  // A bound caption is read back from the host, as in AlignCaptionToText, so the formatted text
  // has to be stored there too.
  if (c.binding != 0) host_.SetTypingText(c.binding & 15, c.binding >> 4, c.text);
  return kGoOn;
}

int32_t LayoutCommands::CaptionTextOrColoursCommand(const uint8_t* cmd) {
  const uint8_t b6 = At(cmd, 6);
  const int32_t id = Value(cmd, 8, b6 & 1);
  // Bit 7 is tested before bit 5, so a command with both set changes the text from a string
  // variable and leaves the colours alone. With neither set, the text is inline.
  if (b6 & 0x80) {
    const int n = script_.SelectStringVariable(At16(cmd, 10), false, (b6 & 0x40) != 0);
    if (n < 0) return kError;
    return SetCaptionText(id, std::string(script_.stringVariable(n).view()), cmd);
  }
  if (b6 & 0x20) {
    const int index = tables_.FindCaption(id);
    if (index < 0) {
      script_.ShowScriptError(kMsgNoSuchCaption);
      return kError;
    }
    LayoutCaption& c = tables_.captions()[static_cast<size_t>(index)];
    c.textColour = RgbAt(cmd, 10);
    c.backColour = RgbAt(cmd, 13);
    return kGoOn;
  }
  std::string text = script_.ReadInlineText(cmd);
  return SetCaptionText(id, std::move(text), cmd);
}

// --- Visibility, fill areas, buttons ------------------------------------------

int32_t LayoutCommands::SetObjectVisibleCommand(const uint8_t* cmd) {
  const int32_t id = Value(cmd, 8, At(cmd, 6) & 1);
  // Only 1 shows the object; every other value hides it.
  const uint8_t on = At(cmd, 7) == 1 ? 1 : 0;
  // An unknown id or kind is passed over without an error box, unlike in the commands that change
  // texts, areas or cells.
  switch (At(cmd, 10)) {
    case 2:
      if (const int i = tables_.FindPart(id); i >= 0) tables_.parts()[static_cast<size_t>(i)].visible = on;
      break;
    case 3:
    case 4:
      if (const int i = tables_.FindButton(id); i >= 0) tables_.buttons()[static_cast<size_t>(i)].shown = on;
      break;
    case 5:
      if (const int i = tables_.FindCaption(id); i >= 0) tables_.captions()[static_cast<size_t>(i)].visible = on;
      break;
    default:
      break;
  }
  return kGoOn;
}

int32_t LayoutCommands::SetFillAreaCommand(const uint8_t* cmd) {
  const uint8_t b6 = At(cmd, 6);
  const int index = tables_.FindFillArea(Value(cmd, 8, b6 & 1));
  if (index < 0) {
    script_.ShowScriptError(kMsgNoSuchFillArea);
    return kError;
  }
  FillArea& a = tables_.fills()[static_cast<size_t>(index)];
  const bool keepColour = (b6 & 0x80) != 0, keepAlpha = (b6 & 0x40) != 0;
  std::optional<TColor> colour;
  uint8_t alpha = 0;
  int at = 0;
  // Two encodings, which also decide where the geometry starts. With bit 5 the colour comes from
  // one variable, alpha on top: 0x80FF0000 is red 255 with alpha 128. If the colour is to be kept,
  // byte 11 is the alpha itself. Without bit 5, colour and alpha are literal bytes 12-15.
  if (b6 & 0x20) {
    if (keepColour) {
      alpha = At(cmd, 11);
    } else {
      const auto v = static_cast<uint32_t>(script_.GetVariable(At16(cmd, 10)));
      colour = RGBColor(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
      alpha = static_cast<uint8_t>(v >> 24);
    }
    at = 12;
  } else {
    if (!keepColour) colour = RgbAt(cmd, 12);
    alpha = At(cmd, 15);
    at = 16;
  }
  const int32_t dx = Value(cmd, at, b6 & 2), dy = Value(cmd, at + 2, b6 & 4), w = Value(cmd, at + 4, b6 & 8),
                h = Value(cmd, at + 6, b6 & 16);
  // Offsets count from the base, not from the last position, so repeating a command does not move
  // the area further: base 100 with offset 10 is 110 each time. Width and height replace the old
  // ones outright.
  a.rect = Bounds(a.baseRect.Left + dx, a.baseRect.Top + dy, w, h);
  if (colour) a.colour = *colour;
  if (!keepAlpha) a.alpha = alpha;
  if (At(cmd, 7) == 1) {
    host_.PresentStage(a.baseRect);
    return kRedrawn;
  }
  return kGoOn;
}

int32_t LayoutCommands::SetButtonGlyphCommand(const uint8_t* cmd) {
  const uint8_t b6 = At(cmd, 6);
  const int index = tables_.FindButton(Value(cmd, 10, b6 & 1));
  if (index < 0) {
    script_.ShowScriptError(kMsgGlyphNoButton);
    return kError;
  }
  LayoutButton& b = tables_.buttons()[static_cast<size_t>(index)];
  const int mode = At(cmd, 7);
  // Mode 4 enables the button, 6 leaves it as it is, all others disable it. This comes before the
  // snapshot test, so snapshot buttons can be switched too although their cell stays fixed.
  if (mode == 4) b.enabled = 1;
  else if (mode != 6) b.enabled = 0;
  if (b.snapshotFrame) return kGoOn;
  const auto cell = static_cast<int16_t>(Value(cmd, 8, b6 & 2));
  const int16_t oldCell = b.cell;
  const uint8_t oldShown = b.shown;
  // The result is not needed, as the comparison below finds out whether anything changed. A cell
  // past the last one leaves both fields alone and so causes no redraw.
  ShowCell(b, cell);
  const bool changed = b.cell != oldCell || b.shown != oldShown;
  if (changed && (b6 & 0x80)) {
    host_.PresentStage(b.destRect);
    return kRedrawn;
  }
  return kGoOn;
}

int32_t LayoutCommands::ButtonStateOrSegmentCommand(const uint8_t* cmd) {
  const uint8_t b6 = At(cmd, 6);
  // Byte 5 selects the form. The query answers -1 for an unknown button instead of raising an
  // error, and the id sits at byte 8, not at byte 10 as in the second form.
  if (At(cmd, 5) == 0) {
    const int index = tables_.FindButton(Value(cmd, 8, b6 & 1));
    script_.SetScriptVariable(At16(cmd, 10), index < 0 ? -1 : tables_.buttons()[static_cast<size_t>(index)].cell);
    return kGoOn;
  }
  if (At(cmd, 5) != 1) return kGoOn;
  const int index = tables_.FindButton(Value(cmd, 10, b6 & 1));
  if (index < 0) {
    script_.ShowScriptError(kMsgGlyphSegmentNoButton);
    return kError;
  }
  LayoutButton& b = tables_.buttons()[static_cast<size_t>(index)];
  if (b.snapshotFrame) return kGoOn;
  const int c = b.cellCount;
  // The group size is meant to divide the cell count. With 6 cells, choices 0 to 3 give 1, 1, 2
  // and 3. With 5 cells, choice 2 falls back to 1, while choice 3 keeps the size it had.
  switch (At(cmd, 8)) {
    case 0: b.groupCells = static_cast<uint8_t>(c == 2 || c == 3 ? c : 1); break;
    case 1: b.groupCells = 1; break;
    case 2: b.groupCells = static_cast<uint8_t>(c % 2 == 0 ? 2 : 1); break;
    case 3:
      if (c > 2 && c % 3 == 0) b.groupCells = 3;
      break;
    default: break;
  }
  return kGoOn;
}

// --- Mouse and display ------------------------------------------------------

int32_t LayoutCommands::MouseCommand(const uint8_t* cmd) {
  const uint16_t first = At16(cmd, 8), second = At16(cmd, 10);
  switch (const int sub = At(cmd, 6)) {
    case 1: {
      int x = 0, y = 0;
      host_.CursorPosition(x, y);
      script_.SetScriptVariable(first, x);
      script_.SetScriptVariable(second, y);
      return kGoOn;
    }
    case 128:
      // Set before the wait starts, so the variable reads -1 until a release stores an id. With no
      // active button there is nothing to wait for, and the script goes on with the -1.
      script_.SetScriptVariable(first, -1);
      if (tables_.CountActiveButtons() == 0) return kGoOn;
      host_.StartButtonWait(first);
      return WaitMouseButton;
    case 192:
      script_.SetScriptVariable(first, host_.MouseButtonDown() ? 1 : 0);
      return kGoOn;
    case 224: {
      const uint8_t b7 = At(cmd, 7);
      // With bit 7 the cursor returns to the position last given here, or to 0, 0 if none was; the
      // coordinates in the command are then not read.
      if (!(b7 & 0x80)) {
        rememberedX = Value(cmd, 8, b7 & 1);
        rememberedY = Value(cmd, 10, b7 & 2);
      }
      host_.MoveCursor(rememberedX, rememberedY);
      return kGoOn;
    }
    default:
      // Any other sub-command number is itself the hit-test kind.
      script_.SetScriptVariable(first, host_.HitTestAtCursor(sub));
      return kGoOn;
  }
}

int32_t LayoutCommands::FillScreenRectCommand(const uint8_t* cmd) {
  const uint8_t f = At(cmd, 10);
  // Goes straight to the display and leaves no entry in the tables, unlike a fill area.
  host_.PresentFilledRect(Value(cmd, 12, f & 1), Value(cmd, 14, f & 2), Value(cmd, 16, f & 4), Value(cmd, 18, f & 8),
                          RgbAt(cmd, 6), At(cmd, 9));
  return kGoOn;
}

int32_t LayoutCommands::DefaultDisplayBoundsCommand(const uint8_t*) {
  const Extent d = host_.DisplaySize();
  host_.SetDisplayBounds(0, 0, d.Width, d.Height);
  return kGoOn;
}

int32_t LayoutCommands::DisplayBoundsCommand(const uint8_t* cmd) {
  const uint8_t f = At(cmd, 6);
  // The size is read and checked before the position. Since missing operands read as 0, a command
  // too short to hold a size changes nothing.
  const int32_t w = Value(cmd, 12, f & 4), h = Value(cmd, 14, f & 8);
  // A stage needs a size; a zero or negative one keeps the bitmaps as they are.
  if (w <= 0 || h <= 0 || w > TBitmap::kMaxSide || h > TBitmap::kMaxSide) return kGoOn;
  // The position is not checked and may be negative.
  host_.SetDisplayBounds(Value(cmd, 8, f & 1), Value(cmd, 10, f & 2), w, h);
  return kGoOn;
}

}  // namespace zuk
