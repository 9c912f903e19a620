/*
 * Decodes the byte commands of the choice menu and turns them into changes of the choice window,
 * the script's presentation settings and the host form. Entries collect in the window's state
 * until ShowChoices lays them out, opens the window and returns a wait; the number of the variable
 * for the result is kept in the script's wait variables meanwhile. The style, area and chip
 * commands write into that same window, and the chip mode switch picks one of two layouts. The
 * first byte of a command is its length, and operands beyond it read as zero or as absent.
 */
#include "commands/choice_commands.h"

#include <algorithm>

#include "base/byte_order.h"
#include "base/cp932.h"
#include "platform/font_sizes.h"
#include "script/command_layout.h"

namespace zuk {
namespace {

constexpr int32_t kGoOn = 0;
constexpr int32_t kError = 3;
constexpr int32_t kCoordinateLimit = 1 << 20;

// A byte of the command; 0 beyond its length.
uint8_t At(const uint8_t* cmd, int k) { return k < cmd[0] ? cmd[k] : 0; }

// Reads a big-endian word as red, green and blue in its low three bytes. A set top bit, or a
// command too short for all four bytes, means no key; 0x00FF8000 gives red 255, green 128, blue 0.
std::optional<TColor> ColourKeyAt(const uint8_t* cmd, int k) {
  if (k + 4 > cmd[0]) return std::nullopt;
  const uint32_t v = LoadBE32(cmd + k);
  if (v & 0x80000000u) return std::nullopt;
  return RGBColor(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
}

// The method is a template argument, so each instantiation is a plain function the script can
// store. The context must be the object given in Install, which has to stay alive as long as the
// handlers can be called.
template <int32_t (ChoiceCommands::*M)(const uint8_t*)>
int32_t Handler(ZUKScript&, const uint8_t* c, void* x) {
  return (static_cast<ChoiceCommands*>(x)->*M)(c);
}

// The longest head of `text` of at most `limit` bytes that ends on a whole
// character.
std::string_view CutText(std::string_view text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + cp932::CharLength(text, end);
    // With a limit of 63, a double-byte character starting at byte 62 would end at 64, so the text
    // is cut to 62 bytes.
    if (next > limit) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace

void ChoiceCommands::Install() {
  script_.SetCommandHandler(38, &Handler<&ChoiceCommands::ClearChoicesCommand>, this);
  script_.SetCommandHandler(39, &Handler<&ChoiceCommands::AddChoiceCommand>, this);
  script_.SetCommandHandler(40, &Handler<&ChoiceCommands::ShowChoicesCommand>, this);
  script_.SetCommandHandler(41, &Handler<&ChoiceCommands::ChoiceStyleCommand>, this);
  script_.SetCommandHandler(42, &Handler<&ChoiceCommands::ChoiceWindowCommand>, this);
}

// An immediate is narrowed to a signed 16-bit number, so 65534 becomes -2; only a variable's value
// needs the clamp. An operand that does not fit in the command counts as 0.
int32_t ChoiceCommands::Value(const uint8_t* cmd, int offset, bool immediate) {
  if (offset + 2 > cmd[0]) return 0;
  const int32_t v = script_.Value16(cmd + offset, immediate);
  // Variables may hold any 32-bit value; far beyond any stage it only
  // matters that the layout's sums cannot overflow.
  return immediate ? static_cast<int16_t>(v) : std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

int32_t ChoiceCommands::ClearChoicesCommand(const uint8_t*) {
  window_.state().entries.clear();
  host_.ClearLastChoiceText();
  return kGoOn;
}

int32_t ChoiceCommands::AddChoiceCommand(const uint8_t* cmd) {
  // Byte 6 holds two things: the top bit says the text comes from a string variable, the low seven
  // bits are the entry's id. 0x85 is id 5 with its text in a variable.
  const uint8_t b6 = At(cmd, 6);
  std::string text;
  if (b6 & 0x80) {
    const int n = script_.SelectStringVariable(static_cast<uint16_t>((At(cmd, 8) << 8) | At(cmd, 9)), false,
                                               (At(cmd, 10) & 0x80) != 0);
    text = script_.stringVariable(n).view();
  } else {
    // The inline text is read whether or not the entry is kept.
    text = script_.ReadInlineText(cmd);
  }
  AddChoice(b6 & 0x7F, text);
  return kGoOn;
}

void ChoiceCommands::AddChoice(int32_t id, std::string_view text) {
  std::vector<ChoiceEntry>& entries = window_.state().entries;
  if (entries.size() >= kChoiceLimit) return;  // a ninth entry is dropped
  ChoiceEntry e;
  e.text = std::string(CutText(text, kChoiceTextLimit));
  e.id = id;
  // The test is on the text after the cut: exactly one hyphen makes an entry that cannot be
  // picked, while "--" or "- a" stays selectable.
  e.selectable = e.text != "-";
  e.colour = 0xFFFFFF;
  entries.push_back(std::move(e));
}

int32_t ChoiceCommands::ShowChoicesCommand(const uint8_t* cmd) {
  return ShowChoices(static_cast<uint16_t>((At(cmd, 6) << 8) | At(cmd, 7)));
}

int32_t ChoiceCommands::ShowChoices(uint16_t resultVariable) {
  ChoiceState& state = window_.state();
  if (state.entries.empty()) {
    // With nothing to pick there is no wait: the result is -1 at once and the script goes on.
    script_.SetScriptVariable(resultVariable, -1);
    return kGoOn;
  }
  state.highlighted = -1;
  // The pick happens after this call has returned, so the variable's number has to be remembered
  // for the input handlers.
  script_.waitVariables().choice = resultVariable;
  ScriptSwitches& sw = script_.switches();
  // Bit 2 of the flags leaves a hidden window hidden; bit 0x80 below records that it was shown
  // only for the choices.
  if (host_.WindowHiddenByPlayer() && !(sw.choiceWindowFlags & 2)) {
    // The window comes back for the choices and goes again when they close.
    host_.ShowHiddenWindow();
    sw.choiceWindowFlags |= 0x80;
  }
  window_.choiceDoubleSize = script_.scenario().textSwitches[3] != 0;
  const int points = host_.MessageFontPoints();
  // With double size on, a 12 point message font is prepared at 24 points, before either layout
  // runs.
  window_.PrepareTextBitmap(window_.choiceDoubleSize ? 2 * points : points);
  host_.SetSystemButtonsEnabled(false);
  if (sw.chipChoiceMode) window_.LayoutChoices();
  else window_.BuildChoicePopup(host_.MessageWindowRect());
  host_.SetSystemButtonsEnabled(true);
  // Set before the host is told, because the host presents a frame in which the window is already
  // open.
  window_.choiceWindowOpen = true;
  host_.ChoiceWindowOpened(window_.choiceFrameRect);
  return WaitChoice;
}

int32_t ChoiceCommands::ChoiceStyleCommand(const uint8_t* cmd) {
  return At(cmd, 5) == 0 ? SetChoiceColorCommand(cmd) : SetChoiceFontCommand(cmd);
}

int32_t ChoiceCommands::SetChoiceColorCommand(const uint8_t* cmd) {
  auto& colours = script_.presentation().choiceColours;
  // Bytes 8, 9 and 10 go from the lowest byte up: 0x10, 0x20, 0x30 give 0x302010. Only colours 1
  // and 3 also keep byte 11 as their top byte; a selector above 3 changes nothing.
  const uint32_t rgb = uint32_t{At(cmd, 8)} | (uint32_t{At(cmd, 9)} << 8) | (uint32_t{At(cmd, 10)} << 16);
  const uint32_t withAlpha = rgb | (uint32_t{At(cmd, 11)} << 24);
  switch (At(cmd, 7)) {
    case 0: colours[0] = rgb; break;
    case 1: colours[1] = withAlpha; break;
    case 2: colours[2] = rgb; break;
    case 3: colours[3] = withAlpha; break;
    default: break;
  }
  return kGoOn;
}

int32_t ChoiceCommands::SetChoiceFontCommand(const uint8_t* cmd) {
  std::string face;
  // The face name ends at a zero byte or at the command's end, whichever comes first.
  for (int k = 12; k < cmd[0] && cmd[k] != 0; ++k) face.push_back(static_cast<char>(cmd[k]));
  text::CanvasFont& f = window_.font;
  f.name = face;
  // Pixels become whole points with the fraction dropped: at 96 pixels per inch, 16 pixels are 12
  // points and 15 pixels are 11.
  f.size = At(cmd, 11) * 72 / platform::kPixelsPerInch;
  f.style = At(cmd, 10) & 0x0F;
  const int h = f.PixelHeight();
  // Without a given pitch it is one and a half heights, made even by the mask: height 16 gives 24.
  // The mask also drops everything from 64 up, so height 44 gives 66 and then 2, which the next
  // line raises to 44.
  int pitch = At(cmd, 6) != 0 ? At(cmd, 6) : ((h + h / 2) & 0x3E);
  if (pitch < h) pitch = h;
  ScriptPresentation& p = script_.presentation();
  p.choicePitch = pitch;
  // Centres the text in its row: height 16 in pitch 24 leaves 4 above. With less than 2 pixels to
  // spare the offset is 1.
  p.choiceTextOffset = pitch - h < 2 ? 1 : (pitch - h) / 2;
  return kGoOn;
}

int32_t ChoiceCommands::ChoiceWindowCommand(const uint8_t* cmd) {
  switch (At(cmd, 5)) {
    case 0: {
      const uint8_t f = At(cmd, 6);
      window_.choiceAreaRect =
          TRect{Value(cmd, 8, f & 1), Value(cmd, 10, f & 2), Value(cmd, 12, f & 4), Value(cmd, 14, f & 8)};
      window_.PlaceChoiceWindow();
      return kGoOn;
    }
    case 1: {
      // A 16-byte command carries one set of four margins for both insets, with its flags in byte
      // 6. Other lengths are read as two sets, with the flags of all eight values in byte 7.
      if (cmd[0] == 16) {
        const uint8_t f = At(cmd, 6);
        const text::Margins m{Value(cmd, 8, f & 1), Value(cmd, 10, f & 2), Value(cmd, 12, f & 4),
                              Value(cmd, 14, f & 8)};
        window_.textInset = window_.fillInset = m;
      } else {
        const uint8_t f = At(cmd, 7);
        window_.textInset = text::Margins{Value(cmd, 8, f & 1), Value(cmd, 10, f & 2), Value(cmd, 12, f & 4),
                                          Value(cmd, 14, f & 8)};
        window_.fillInset = text::Margins{Value(cmd, 16, f & 16), Value(cmd, 18, f & 32), Value(cmd, 20, f & 64),
                                          Value(cmd, 22, f & 128)};
      }
      window_.PlaceChoiceWindow();
      return kGoOn;
    }
    case 2: return SetMenuPictChipCommand(cmd);
    default: return kGoOn;
  }
}

int32_t ChoiceCommands::SetMenuPictChipCommand(const uint8_t* cmd) {
  const int64_t nameLength = InlineDataLength(cmd);
  const std::string name =
      nameLength > 0 ? script_.GetStringOperand(0, true, static_cast<uint32_t>(nameLength), true) : std::string();
  text::MenuPictChipState& chip = window_.chip;
  // The state is reset before anything can fail, so an error leaves no half-replaced chip behind.
  chip = text::MenuPictChipState{};  // releases the previous picture
  // Zero stands for the default of 2, the only count accepted below.
  chip.glyphCount = At(cmd, 8) == 0 ? 2 : At(cmd, 8);
  chip.cellsAcross = (At(cmd, 6) & 0x80) != 0;
  if (chip.glyphCount != 2) {
    script_.switches().chipChoiceMode = 0;  // no chips to show any more
    script_.ShowScriptError(kMsgBadChipGlyphCount);
    return kError;
  }
  PackFileRef ref = cmd[0] >= 20 ? PackFileRef::FromBytes(cmd + 16) : PackFileRef::OfKind(kKindImage);
  if (!host_.LoadChipPicture(ref, name, ColourKeyAt(cmd, 12)) || !chip.image || chip.image->Empty()) {
    chip = text::MenuPictChipState{};
    // Chip mode goes off on failure, so the next ShowChoices builds the popup instead of a layout
    // without a picture.
    script_.switches().chipChoiceMode = 0;
    script_.ShowScriptError(kMsgChipLoadFailed);
    return kError;
  }
  const int w = chip.image->Width(), h = chip.image->Height();
  // The two cells lie side by side or one above the other, each half the picture. An odd size
  // loses its last column or row: width 101 across gives cells 0 to 50 and 50 to 100.
  const int cw = chip.cellsAcross ? w / 2 : w, ch = chip.cellsAcross ? h : h / 2;
  chip.chipWidth = cw;
  chip.chipHeight = ch;
  chip.cells[0] = TRect{0, 0, cw, ch};
  chip.cells[1] = chip.cellsAcross ? TRect{cw, 0, 2 * cw, ch} : TRect{0, ch, cw, 2 * ch};
  if (chip.cells[1].Right > w || chip.cells[1].Bottom > h || chip.cells[1].IsEmpty()) chip.cells[1] = chip.cells[0];
  else chip.secondCell = true;
  chip.clickSound = At(cmd, 7);
  window_.PlaceChoiceWindow();
  return kGoOn;
}

}  // namespace zuk
