/*
 * Decodes script opcodes 106 and 107 and turns the sub-op in byte 5 into a change of the shared
 * plate object. Install registers both handlers with this object as their context, so it must live
 * as long as the script can call them. Operands come in through Byte and Operand16, which give 0
 * past the command length held in byte 0. Name texts go through SetName, and changes to a label
 * end in LabelChanged; both tell the run loop whether to end its pass or go on.
 */
#include "commands/name_plate_commands.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "script/command_layout.h"

namespace zuk {
namespace {

using text::InfoPlateLabel;

// The method is a template argument, so each instance is a plain function that fits the handler
// table, and the object arrives through `context`.
template <int32_t (NamePlateCommands::*Method)(const uint8_t*)>
int32_t Handler(ZUKScript&, const uint8_t* cmd, void* context) {
  return (static_cast<NamePlateCommands*>(context)->*Method)(cmd);
}

// A label number: the low four bits of the value.
int LabelIndex(int32_t value) { return static_cast<int>(value & 0x0F); }

}  // namespace

void NamePlateCommands::Install() {
  script_.SetCommandHandler(106, &Handler<&NamePlateCommands::NamePlateCommand>, this);
  script_.SetCommandHandler(107, &Handler<&NamePlateCommands::InfoPlateCommand>, this);
}

// An immediate is sign-extended from 16 bits, so 0xFFFF gives -1, while a value that is not
// immediate keeps its full 32 bits. In a command of 10 bytes an operand at 8 is still read; one at
// 9 gives 0.
int32_t NamePlateCommands::Operand16(const uint8_t* cmd, int at, bool immediate) {
  if (at + 2 > cmd[0]) return 0;
  const int32_t v = script_.Value16(cmd + at, immediate);
  return immediate ? static_cast<int16_t>(v) : v;
}

std::string NamePlateCommands::InlineText(const uint8_t* cmd) {
  return script_.ReadInlineText(cmd);
}

int32_t NamePlateCommands::ClearName(bool redraw) {
  if (!plate_.SetNamePlate("", redraw, nullptr)) return kScriptError;
  const ScriptSwitches& sw = script_.switches();
  if (sw.faceplateFollowsName) plate_.host().SetFaceplateVisible(false, sw.faceplateFollowRedraw != 0);
  return kScriptGoOn;
}

// With the plate off, the text is still handed on, but without a redraw, and the script goes on at
// once.
int32_t NamePlateCommands::SetName(std::string_view text) {
  const bool enabled = plate_.NamePlateEnabled();
  if (!plate_.SetNamePlate(text, enabled, nullptr)) return kScriptError;
  const ScriptSwitches& sw = script_.switches();
  if (text.empty() && sw.faceplateFollowsName) plate_.host().SetFaceplateVisible(false, sw.faceplateFollowRedraw != 0);
  return enabled ? kScriptEndPass : kScriptGoOn;
}

int32_t NamePlateCommands::NamePlateCommand(const uint8_t* cmd) {
  const uint8_t b6 = Byte(cmd, 6);
  switch (cmd[5]) {
    case 0:
    case 1: {
      // Read before Disable below, because the result depends on the state at entry: turning off a
      // plate that was on still ends the pass.
      const bool enabled = plate_.NamePlateEnabled();
      if (ClearName(enabled) == kScriptError) return kScriptError;
      if (cmd[5] == 1 && enabled) {
        // Turned off: the plate's rectangle is shown again without it, so
        // the emptied plate does not stay on the screen until the next
        // full redraw.
        plate_.Disable();
        plate_.host().PresentStage(plate_.fields().namePlateRect);
      }
      return enabled ? kScriptEndPass : kScriptGoOn;
    }
    case 2:
      return SetName(InlineText(cmd));
    case 3: {
      // The cast undoes the sign extension of Operand16: 0x8001 comes back as -32767 and is passed
      // on as 0x8001 again.
      const std::string text =
          script_.GetStringOperand(static_cast<uint16_t>(Operand16(cmd, 8, true)), b6 & 1, 0, false);
      // A failed string lookup shows in the wait state, so it is tested before the text can reach
      // the plate.
      if (script_.waitState() == kScriptError) return kScriptError;
      return SetName(text);
    }
    case 4: {
      int32_t v[8];
      // Bit i of byte 6 marks operand i as immediate; the eight operands lie at offsets 8, 10 and
      // so on up to 22.
      for (int i = 0; i < 8; ++i) v[i] = Operand16(cmd, 8 + 2 * i, (b6 >> i) & 1);
      plate_.SetPlateRect(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
      return kScriptGoOn;
    }
    case 5: {
      // The face name ends at its NUL or at the end of the command.
      const size_t length = cmd[0] > 8 ? cmd[0] - 8u : 0u;
      // In a command of 8 bytes or fewer `length` is 0, so strnlen reads nothing and the face name
      // is empty.
      const char* face = reinterpret_cast<const char*>(cmd + 8);
      plate_.SetPlateFont(std::string_view(face, strnlen(face, length)), Byte(cmd, 7), b6 & 0x0F);
      return kScriptGoOn;
    }
    case 6:
      plate_.SetPlateColours(Byte(cmd, 8), Byte(cmd, 9), Byte(cmd, 10), Byte(cmd, 11), Byte(cmd, 13), Byte(cmd, 14),
                             Byte(cmd, 15));
      return kScriptGoOn;
    default:
      return kScriptGoOn;
  }
}

// Callers store the new label fields first, since the page compared here is the stored one.
int32_t NamePlateCommands::LabelChanged(int label) {
  const InfoPlateLabel& l = plate_.labels()[static_cast<size_t>(label)];
  if (!script_.presentation().infoPlateAutoRedraw || l.page == text::kInfoLabelNoPage ||
      l.page != plate_.host().InfoPlate().cell)
    return kScriptGoOn;
  plate_.PresentInfoPlate();
  return kScriptEndPass;
}

int32_t NamePlateCommands::SetLabelText(int label, std::string_view text) {
  // find gives npos when there is no NUL, and min turns that into the full length. The text is cut
  // at the NUL before the length limit is applied.
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  plate_.labels()[static_cast<size_t>(label)].text.assign(text.substr(0, text::kInfoLabelTextLimit));
  return LabelChanged(label);
}

int32_t NamePlateCommands::InfoPlateCommand(const uint8_t* cmd) {
  const uint8_t b6 = Byte(cmd, 6), b7 = Byte(cmd, 7);
  text::NamePlateHost& host = plate_.host();
  ScriptPresentation& presentation = script_.presentation();
  switch (cmd[5]) {
    case 1:
      plate_.PresentInfoPlate();
      return kScriptEndPass;
    case 2: {
      // Masking keeps the number within 0 to 15 whatever a variable holds: 17 selects label 1 and
      // -1 selects label 15.
      const int label = LabelIndex(Operand16(cmd, 8, b6 & 1));
      return SetLabelText(label, InlineText(cmd));
    }
    case 3: {
      const int label = LabelIndex(Operand16(cmd, 8, b6 & 1));
      const std::string text =
          script_.GetStringOperand(static_cast<uint16_t>(Operand16(cmd, 10, true)), b6 & 2, 0, false);
      if (script_.waitState() == kScriptError) return kScriptError;
      return SetLabelText(label, text);
    }
    case 4: {
      const int label = LabelIndex(Operand16(cmd, 8, b6 & 1));
      // The number is read at offset 12, not 10 as the string operand of sub-op 3 is.
      return SetLabelText(label, FormatIntText(Operand16(cmd, 12, b6 & 2)));
    }
    case 5:
      return SetLabelText(LabelIndex(Operand16(cmd, 8, b6 & 1)), "");
    case 6:
      return plate_.SetInfoPlatePage(Operand16(cmd, 10, b7 & 1));
    case 7:
      return host.SetInfoplateVisible(b7 == 0, presentation.infoPlateAutoRedraw != 0) ? kScriptEndPass
                                                                                        : kScriptGoOn;
    case 9:
      return plate_.ClearInfoPlate() ? kScriptEndPass : kScriptGoOn;
    case 10:
      presentation.infoPlateAutoRedraw = b7 != 0;
      return kScriptGoOn;
    case 11: {
      const int label = LabelIndex(Operand16(cmd, 8, b6 & 1));
      InfoPlateLabel& l = plate_.labels()[static_cast<size_t>(label)];
      l.x = static_cast<int16_t>(Operand16(cmd, 10, b6 & 2));
      l.y = static_cast<int16_t>(Operand16(cmd, 12, b6 & 4));
      l.width = static_cast<int16_t>(Operand16(cmd, 14, b6 & 8));
      l.height = static_cast<int16_t>(Operand16(cmd, 16, b6 & 16));
      // A label placed before it has a font size stays hidden. Sub-op 13, which sets the size,
      // tests the box in turn, so the two commands may come in either order.
      l.shown = l.sizePx != 0;
      // Worked out from the label's new box, so it has to follow the assignments above.
      l.placement = text::LabelPlacement(host.InfoPlate().dest, l);
      return LabelChanged(label);
    }
    case 12: {
      const int label = LabelIndex(Operand16(cmd, 8, b6 & 1));
      const uint8_t page = Byte(cmd, 11);
      // A page the plate doesn't have leaves the label unchanged.
      if (page >= host.InfoPlate().cellCount) return kScriptGoOn;
      plate_.labels()[static_cast<size_t>(label)].page = page;
      return LabelChanged(label);
    }
    case 13: {
      const int label = LabelIndex(Operand16(cmd, 8, b7 & 1));
      InfoPlateLabel& l = plate_.labels()[static_cast<size_t>(label)];
      // Byte 7 packs three things: bit 0 marks the label operand as immediate, bits 1 to 4 are the
      // style, bits 5 to 7 the font. 0x47 means immediate, style 3, font 2.
      l.style = (b7 >> 1) & 0x0F;
      l.fontIndex = b7 >> 5;
      l.sizePx = Byte(cmd, 10);
      l.align = Byte(cmd, 11);
      l.shown = l.width != 0 && l.height != 0;
      return LabelChanged(label);
    }
    case 14: {
      const int label = LabelIndex(Operand16(cmd, 8, b6 & 1));
      const uint32_t red = Operand16(cmd, 10, b6 & 2) & 0xFF, green = Operand16(cmd, 12, b6 & 4) & 0xFF,
                     blue = Operand16(cmd, 14, b6 & 8) & 0xFF;
      // Red goes in the lowest byte and the top byte is always 255: red 255, green 128, blue 0
      // give 0xFF0080FF.
      plate_.labels()[static_cast<size_t>(label)].colour = 0xFF000000u | (blue << 16) | (green << 8) | red;
      return LabelChanged(label);
    }
    default:
      return kScriptGoOn;
  }
}

}  // namespace zuk
