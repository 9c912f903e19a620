// The script commands of the speaker's name plate (opcode 106: clear, turn
// off, set the name, set up the rectangle, the font and the colours) and of
// the Infoplate with its 16 labels (opcode 107: redraw, label texts,
// numbers, places, pages, fonts and colours, the plate's page, showing,
// clearing and the auto-redraw switch). The plate and its labels are kept
// and drawn by text::NamePlate; these handlers decode the operands and
// give the results the run loop expects (0 go on, 1 the change is on the
// screen, 3 error).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/zuk_script.h"
#include "text/name_plate.h"

namespace zuk {

class NamePlateCommands {
 public:
  NamePlateCommands(ZUKScript& script, text::NamePlate& plate) : script_(script), plate_(plate) {}
  NamePlateCommands(const NamePlateCommands&) = delete;
  NamePlateCommands& operator=(const NamePlateCommands&) = delete;

  // Installs the handlers of opcodes 106 and 107.
  void Install();

  // The handlers (the whole command, the instruction pointer past it).
  int32_t NamePlateCommand(const uint8_t* cmd);
  int32_t InfoPlateCommand(const uint8_t* cmd);

 private:
  // Bytes and 16-bit value operands that lie beyond the command read 0.
  static uint8_t Byte(const uint8_t* cmd, int at) { return at < cmd[0] ? cmd[at] : 0; }
  int32_t Operand16(const uint8_t* cmd, int at, bool immediate);
  std::string InlineText(const uint8_t* cmd);
  int32_t ClearName(bool redraw);
  int32_t SetName(std::string_view text);
  int32_t SetLabelText(int label, std::string_view text);
  // A label change is seen at once when auto redraw is on and the label is
  // on the plate's current page: 1 then, else 0.
  int32_t LabelChanged(int label);

  ZUKScript& script_;
  text::NamePlate& plate_;
};

}  // namespace zuk
