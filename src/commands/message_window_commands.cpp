/*
 * Turns script commands into changes of the message window. Install registers one handler for each
 * opcode, and opcodes 105 and 127 branch again on byte 5. Operands are read with bounds checks
 * that give a default when a command is too short. The handlers write the decoded values into
 * window_, which they share, then ask it for a new layout or have the host load pictures, set
 * button cells or repaint. A Faceplate picture arrives by a load command or from a reservation;
 * both go through LoadMessagePart, which notes the file in use so that a later reservation can
 * skip the load.
 */
#include "commands/message_window_commands.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/cp932.h"
#include "platform/font_sizes.h"
#include "script/command_layout.h"
#include "script/faceplate_reservation.h"

namespace zuk {
namespace {

// Results handed back to the script: kRedrawn comes from the commands that show or hide the
// Faceplate or the window, and kError follows a message already given through ShowScriptError.
constexpr int32_t kGoOn = 0;
constexpr int32_t kRedrawn = 1;
constexpr int32_t kError = 3;

// A byte of the command; 0 beyond its length.
uint8_t At(const uint8_t* cmd, int k) { return k < cmd[0] ? cmd[k] : 0; }

// The key takes four bytes, high byte first. A set top bit means no colour key, as does a command
// that ends before the fourth byte; 0x00FF8000 gives red 255, green 128, blue 0.
std::optional<TColor> ColourKeyAt(const uint8_t* cmd, int k) {
  if (k + 4 > cmd[0]) return std::nullopt;
  const uint32_t v = LoadBE32(cmd + k);
  if (v & 0x80000000u) return std::nullopt;
  return RGBColor(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
}

// A command too short for the four reference bytes yields a bare image-kind reference, so the
// loader then has only the name to go by.
PackFileRef RefAt(const uint8_t* cmd, int k) {
  if (k + 4 > cmd[0]) return PackFileRef::OfKind(kKindImage);
  return PackFileRef::FromBytes(cmd + k);
}

// Adapts a member function to the plain function pointer the script calls. The `x` it gets back is
// the `this` passed in Install, so this object has to outlive the registered handlers.
template <int32_t (MessageWindowCommands::*M)(const uint8_t*)>
int32_t Handler(ZUKScript&, const uint8_t* c, void* x) {
  return (static_cast<MessageWindowCommands*>(x)->*M)(c);
}

}  // namespace

void MessageWindowCommands::Install() {
  script_.SetCommandHandler(13, &Handler<&MessageWindowCommands::ClearMessageCommand>, this);
  script_.SetCommandHandler(105, &Handler<&MessageWindowCommands::FaceplateCommand>, this);
  script_.SetCommandHandler(125, &Handler<&MessageWindowCommands::SetSystemButtonState>, this);
  script_.SetCommandHandler(126, &Handler<&MessageWindowCommands::ShowMessageWindow>, this);
  script_.SetCommandHandler(127, &Handler<&MessageWindowCommands::MessageWindowCommand>, this);
}

// Reads a 16-bit operand, or 0 when its two bytes do not fit in the command. Only immediates are
// sign-extended here, so 0xFFFF written in the command reads as -1, while a value that is not
// immediate is returned just as the script gives it.
int32_t MessageWindowCommands::Value(const uint8_t* cmd, int offset, bool immediate) {
  if (offset + 2 > cmd[0]) return 0;
  const int32_t v = script_.Value16(cmd + offset, immediate);
  return immediate ? static_cast<int16_t>(v) : v;
}

std::string MessageWindowCommands::TrailingName(const uint8_t* cmd) {
  return script_.ReadInlineText(cmd);
}

int32_t MessageWindowCommands::ClearMessageCommand(const uint8_t*) {
  typewriter_.ClearMessageWindow();
  return kGoOn;
}

// --- Opcode 127 ---------------------------------------------------------------

int32_t MessageWindowCommands::MessageWindowCommand(const uint8_t* cmd) {
  // An unknown sub-op, or a command too short to have byte 5 (which then reads as sub-op 0),
  // raises no error at this point.
  switch (At(cmd, 5)) {
    case 0: return SetMessageFramePart(cmd);
    case 1: return SetMessageArea(cmd);
    case 2: return SetMessageFont(cmd);
    case 3: return SetMessageColours(cmd);
    case 4: return SetMessageMargins(cmd);
    case 5:
    case 7:
    case 8: {
      const std::string name = TrailingName(cmd);
      // LoadMessagePart may rewrite byte 9 in place, so the command bytes must be writable.
      return LoadMessagePart(const_cast<uint8_t*>(cmd), name);
    }
    case 6:
      // Outside a running handler there is no routine to return from, and the command does
      // nothing.
      return script_.HandlerRunning() ? script_.ReturnFromRoutineScene() : kGoOn;
    case 9: {
      const int part = static_cast<int8_t>(At(cmd, 6));
      if (part < 3 || part > 10) {
        script_.ShowScriptError(kMsgBadPartNumber);
        return kError;
      }
      return kGoOn;
    }
    default:
      return kGoOn;
  }
}

int32_t MessageWindowCommands::SetMessageFramePart(const uint8_t* cmd) {
  const std::string name = TrailingName(cmd);
  // Bits 0 and 1 mark x and y as immediates; bit 7 selects the back picture instead of the front
  // one.
  const uint8_t flags = At(cmd, 10);
  const int32_t x = Value(cmd, 6, flags & 1);
  const int32_t y = Value(cmd, 8, flags & 2);
  const std::optional<TColor> key = ColourKeyAt(cmd, 16);
  PackFileRef ref = RefAt(cmd, 12);
  const bool front = (flags & 0x80) == 0;
  text::FramePart& part = front ? window_.frontPart : window_.backPart;
  int width = 0, height = 0;
  const bool loaded = host_.LoadFramePart(ref, name, key, front, width, height);
  if (!loaded || width <= 0 || height <= 0) {
    // The command reports nothing and goes on; the part is left without a
    // picture. The missing file is still listed and journaled.
    part = text::FramePart{};
    host_.ReportMissing(name);
    host_.JournalLine("Message frame picture not loaded: " + name);
    window_.SetupFramePartMask(front);
    return kGoOn;
  }
  // The command gives only the top left corner, and the size comes from the loaded picture: x 10,
  // y 20 with a 300 by 80 picture gives 10, 20, 310, 100.
  part.rel = TRect{x, y, x + width, y + height};
  window_.SetupFramePartMask(front);
  window_.LayoutMessageWindow();
  return kGoOn;
}

int32_t MessageWindowCommands::SetMessageArea(const uint8_t* cmd) {
  const uint8_t f = At(cmd, 6);
  const TRect r{Value(cmd, 8, f & 1), Value(cmd, 10, f & 2), Value(cmd, 12, f & 4), Value(cmd, 14, f & 8)};
  window_.messageAreaRect = r;
  // Right and Bottom are exclusive, so an area whose opposite edges are equal is already empty and
  // refused. No layout is run for a refused area.
  if (r.Left >= r.Right || r.Top >= r.Bottom) {
    script_.ShowScriptError(kMsgBadMessageArea);
    return kError;
  }
  window_.LayoutMessageWindow();
  return kGoOn;
}

int32_t MessageWindowCommands::SetMessageFont(const uint8_t* cmd) {
  std::string face;
  // The face name runs from byte 12 to a zero byte or the end of the command, whichever comes
  // first.
  for (int k = 12; k < cmd[0] && cmd[k] != 0; ++k) face.push_back(static_cast<char>(cmd[k]));
  const int pixels = At(cmd, 9);
  const uint8_t style = At(cmd, 8) & 0x0F;
  for (text::CanvasFont* f : {&window_.messageFont, &window_.antiAliasedFont}) {
    f->name = face;
    f->style = style;
    // The colour is taken from the window without its top byte. As SetMessageColours also updates
    // both fonts, the font and colour commands may come in either order.
    f->colour = TColor{window_.textColour & 0xFFFFFF};
  }
  // Converts pixels to points. The anti-aliased font uses 144 instead of 72 and so gets about
  // double the size; each is rounded down by itself.
  window_.messageFont.size = pixels * 72 / platform::kPixelsPerInch;
  window_.antiAliasedFont.size = pixels * 144 / platform::kPixelsPerInch;
  ScriptSwitches& sw = script_.switches();
  sw.charInterval = At(cmd, 10);
  sw.scrollInterval = At(cmd, 11);
  host_.MessageFontSet(style);
  window_.linePitch = At(cmd, 7);
  // The choice window's item pitch and text offset follow the font.
  const int h = window_.messageFont.PixelHeight();
  // Without a given pitch, one and a half font heights are used, made even by the mask. A height
  // of 24 gives 36 and a text offset of 6. The mask also drops bits from 64 up, so the test below
  // is needed to keep the pitch from falling under the font height.
  int pitch = At(cmd, 7) != 0 ? At(cmd, 7) : ((h + h / 2) & 0x3E);
  if (pitch < h) pitch = h;
  ScriptPresentation& p = script_.presentation();
  p.choicePitch = pitch;
  p.choiceTextOffset = std::max((pitch - h) >> 1, 1);
  return kGoOn;
}

int32_t MessageWindowCommands::SetMessageColours(const uint8_t* cmd) {
  // Packs three bytes with the first one lowest: 0x10, 0x20, 0x30 become 0x302010.
  auto bgr = [&](int k) {
    return uint32_t{At(cmd, k)} | (uint32_t{At(cmd, k + 1)} << 8) | (uint32_t{At(cmd, k + 2)} << 16);
  };
  // Byte 8 becomes the top byte of the window colour, whereas the text colour gets a fixed 0xFF
  // there and the fonts get none.
  window_.windowColour = (uint32_t{At(cmd, 8)} << 24) | bgr(13);
  window_.textColour = 0xFF000000u | bgr(9);
  window_.messageFont.colour = window_.antiAliasedFont.colour = TColor{bgr(9)};
  return kGoOn;
}

int32_t MessageWindowCommands::SetMessageMargins(const uint8_t* cmd) {
  // The two forms are told apart by length alone. The 16-byte form has its immediate flags in byte
  // 6 and leaves the background margins as they were; the longer form has them in byte 7, with the
  // upper four bits for the background.
  if (cmd[0] == 16) {
    const uint8_t f = At(cmd, 6);
    window_.textMargins = {Value(cmd, 8, f & 1), Value(cmd, 10, f & 2), Value(cmd, 12, f & 4), Value(cmd, 14, f & 8)};
  } else {
    const uint8_t f = At(cmd, 7);
    window_.textMargins = {Value(cmd, 8, f & 1), Value(cmd, 10, f & 2), Value(cmd, 12, f & 4), Value(cmd, 14, f & 8)};
    window_.backgroundMargins = {Value(cmd, 16, f & 0x10), Value(cmd, 18, f & 0x20), Value(cmd, 20, f & 0x40),
                                 Value(cmd, 22, f & 0x80)};
  }
  window_.LayoutMessageWindow();
  return kGoOn;
}

// Loads one part and rebuilds its button from nothing. Part numbers 0 to 10 are used as the index
// directly, while -1 and -2 stand for the Faceplate and the Infoplate. The part's former picture
// is released before the new one is tried, so a failed load leaves the part without any.
int32_t MessageWindowCommands::LoadMessagePart(uint8_t* cmd, std::string_view name) {
  const int number = static_cast<int8_t>(At(cmd, 22));
  int index;
  if (number == -1)
    index = text::kFaceplatePart;
  else if (number == -2)
    index = text::kInfoplatePart;
  else if (number >= 0 && number <= 10)
    index = number;
  else {
    script_.ShowScriptError(kMsgBadPartNumber);
    return kError;
  }
  if (cmd[0] > 9 && cmd[9] == 0) cmd[9] = 1;
  ImageButton& b = window_.part(index);
  // The button holds plain pointers to these bitmaps, so it has to be blanked together with their
  // release or it would point at freed memory.
  window_.partImages[static_cast<size_t>(index)].reset();
  window_.partMasks[static_cast<size_t>(index)].reset();
  b = ImageButton{};
  b.id = number;
  // At gives 0 when the command ends before byte 9, so the lower bound of 1 is still needed to
  // keep the divisions below from dividing by zero.
  b.cellCount = std::max<int>(At(cmd, 9), 1);
  b.cellsSideBySide = (At(cmd, 8) & 0x80) != 0;
  const int32_t x = static_cast<int16_t>(Value(cmd, 16, At(cmd, 8) & 1));
  const int32_t y = static_cast<int16_t>(Value(cmd, 18, At(cmd, 8) & 2));
  b.cellWidth = b.cellHeight = -1;
  PackFileRef ref = RefAt(cmd, 24);
  int width = 0, height = 0;
  const int target = index == text::kFaceplatePart   ? 15000
                     : index == text::kInfoplatePart ? 15001
                                                     : 13000 + index;
  // The host must also have stored the bitmap in partImages; a success answer without one is
  // handled as a failure.
  if (!host_.LoadPartPicture(ref, name, ColourKeyAt(cmd, 12), target, width, height) ||
      !window_.partImages[static_cast<size_t>(index)]) {
    window_.partImages[static_cast<size_t>(index)].reset();
    window_.partMasks[static_cast<size_t>(index)].reset();
    // A missing picture that the host has noted is no script error, so kGoOn does not prove that
    // the part has a picture.
    if (host_.ReportMissing(name)) return kGoOn;
    script_.ShowScriptError(index == text::kFaceplatePart   ? kMsgFaceplateLoadFailed
                            : index == text::kInfoplatePart ? kMsgInfoplateLoadFailed
                                                            : kMsgPartLoadFailed);
    return kError;
  }
  b.image = window_.partImages[static_cast<size_t>(index)].get();
  b.mask = window_.partMasks[static_cast<size_t>(index)].get();
  // The loaded size covers all cells, so it is divided along the direction they are laid out in:
  // 400 by 30 with four cells side by side gives cells of 100 by 30.
  if (b.cellsSideBySide)
    width /= b.cellCount;
  else
    height /= b.cellCount;
  b.cellWidth = width;
  b.cellHeight = height;
  b.enabled = true;
  b.cell = 0;
  b.dest = Bounds(x, y, width, height);
  b.source = TRect{0, 0, width, height};
  b.pressDx = b.pressDy = 1;
  // Byte 7 has two meanings. For the two plates it is the starting cell plus one, so 1 selects
  // cell 0 and 0 leaves the plate hidden; for the other parts it is the click sound.
  const uint8_t initial = At(cmd, 7);
  if (index >= text::kFaceplatePart) {
    b.clickSound = 0;
    b.shown = false;
    if (initial != 0) host_.SetButtonHighlight(b, initial - 1);
    if (index == text::kFaceplatePart) {
      currentFaceplateRef = ref;
      currentFaceplateName = std::string(name.substr(0, 31));
    } else {
      host_.InfoPlateLoaded();
    }
  } else {
    b.clickSound = initial;
    b.shown = true;
    host_.ComputePartsBounds();
    if (index == 2) host_.UpdateMuteButton(false);
  }
  return kGoOn;
}

// --- Opcodes 105, 125, 126 --------------------------------------------------------

void MessageWindowCommands::SetFacePattern(int pattern) {
  ImageButton& b = window_.part(text::kFaceplatePart);
  if (!b.image) return;
  // Setting the cell can change the shown flag, so the earlier state is kept: a hidden Faceplate
  // takes the new pattern but stays hidden, and only a visible one is presented again.
  const bool wasShown = b.shown;
  host_.SetButtonHighlight(b, pattern);
  if (wasShown) {
    if (b.cell >= 0) b.shown = true;
    window_.host().PresentStage(b.dest);
  } else {
    b.shown = false;
  }
}

bool MessageWindowCommands::ApplyReservedFaceplate(int32_t slot, int32_t pattern) {
  const FaceplateReservation* r = FindFaceplateReservation(script_.params().faceplateReservations, slot, pattern);
  if (!r) return false;
  const ImageButton& face = window_.part(text::kFaceplatePart);
  // The image test matters because a failed load does not clear the noted reference and name,
  // which may then describe a picture that is gone.
  if (face.image && IsReservedFaceplateFile(*r, currentFaceplateRef, currentFaceplateName)) {
    SetFacePattern(pattern);
    return true;
  }
  std::array<uint8_t, kFaceplateLoadCommandSize> cmd = FaceplateLoadCommand(*r, pattern);
  // The result code alone is not enough, since a noted missing picture also gives kGoOn; `face`
  // refers to the live part and shows whether a picture arrived.
  return LoadMessagePart(cmd.data(), r->name()) == kGoOn && face.image != nullptr;
}

void MessageWindowCommands::ShowFaceplate(bool shown) {
  ImageButton& b = window_.part(text::kFaceplatePart);
  if (!b.image) return;
  b.shown = shown;
  window_.host().PresentStage(b.dest);
}

int32_t MessageWindowCommands::ReserveFaceplate(const uint8_t* cmd) {
  const std::string name = TrailingName(cmd);
  const uint8_t f = At(cmd, 6);
  const int32_t number = Value(cmd, 20, f & 4);
  // The number is checked before the early return below, so a bad one is reported even while a
  // handler runs.
  if (number < 0 || number > 3) {
    script_.ShowScriptError(kMsgBadReservation);
    return kError;
  }
  if (script_.HandlerRunning() || !window_.decorations) return kGoOn;
  // The default has the top bit set, which means no colour key.
  const uint32_t key = cmd[0] >= 12 ? LoadBE32(cmd + 8) : 0x80000000u;
  window_.decorations->RecordFaceplateReservation(number, RefAt(cmd, 16), (f & 0x80) != 0, At(cmd, 22), key,
                                                  Value(cmd, 12, f & 1), Value(cmd, 14, f & 2), name);
  return kGoOn;
}

int32_t MessageWindowCommands::FaceplateCommand(const uint8_t* cmd) {
  const bool imm = At(cmd, 6) & 1;
  ImageButton& face = window_.part(text::kFaceplatePart);
  switch (At(cmd, 5)) {
    case 1: SetFacePattern(Value(cmd, 10, imm)); return kGoOn;
    case 2: ShowFaceplate(true); return kRedrawn;
    case 3: ShowFaceplate(false); return kRedrawn;
    case 4: ShowFaceplate(Value(cmd, 10, imm) != 0); return kRedrawn;
    case 5:
      // For sub-ops 5 and 6, bytes 6 and 7 are the number of the variable that receives the
      // answer, not flags.
      if (cmd[0] < 8) return kGoOn;
      return script_.SetScriptVariable(LoadBE16(cmd + 6), face.image && face.shown ? 1 : 0);
    case 6:
      if (cmd[0] < 8) return kGoOn;
      return script_.SetScriptVariable(LoadBE16(cmd + 6), face.cell);
    case 7: return ReserveFaceplate(cmd);
    default: return kGoOn;
  }
}

int32_t MessageWindowCommands::SetSystemButtonState(const uint8_t* cmd) {
  const int part = At(cmd, 6);
  // The byte is unsigned here, so the -1 and -2 that LoadMessagePart accepts for the plates arrive
  // as 255 and 254 and are refused.
  if (part > 10) {
    script_.ShowScriptError(kMsgBadPartNumber);
    return kError;
  }
  // The cell is signed: 0xFF becomes -1, which hides the button.
  host_.SetButtonHighlight(window_.part(part), static_cast<int8_t>(At(cmd, 7)));
  if (part == 2) host_.UpdateMuteButton(false);
  return kGoOn;
}

int32_t MessageWindowCommands::ShowMessageWindow(const uint8_t* cmd) {
  // Only the value 1 opens the window; any other value closes it.
  window_.windowOpen = At(cmd, 6) == 1;
  host_.RepaintWindow();
  return kRedrawn;
}

}  // namespace zuk
