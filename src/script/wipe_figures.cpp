// Opcode 64: the script's wipe figures, polygons for the shape wipe.
#include <algorithm>

#include "base/byte_order.h"
#include "script/zuk_script.h"

namespace zuk {
namespace {

constexpr char kErrBadFigureNumber[] = "\x96\xB3\x8C\xF8\x82\xC8\x90\x7D\x8C\x60\x94\xD4\x8D\x86\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";  // 無効な図形番号が指定されました
constexpr char kErrBadFigureData[] = "\x88\xD9\x8F\xED\x82\xC8\x90\x7D\x8C\x60\x83\x66\x81\x5B\x83\x5E\x82\xAA\x93\x6E\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";  // 異常な図形データが渡されました
constexpr uint32_t kFigurePoints = 256;

}  // namespace

int32_t ZUKScript::WipeFigureCommand(const uint8_t* cmd) {
  const uint8_t sub = cmd[5];
  // Byte 7 names the figure of the set and clear forms; the add form keeps
  // its figure in byte 6 (byte 7 holds its operand flags) and is checked
  // as well, so no form reaches past the eight figures.
  const uint8_t number = sub == 1 ? cmd[6] : cmd[7];
  if (cmd[7] >= kWipeFigureCount || number >= kWipeFigureCount) {
    ShowScriptError(kErrBadFigureNumber);
    return kScriptError;
  }
  WipeFigure& f = wipeFigures_[number];
  switch (sub) {
    case 0: {
      const uint32_t count = LoadBE16(cmd + 8);
      // The points follow the count; a list that would run past the end of
      // the script is refused like one of too many points.
      const ScriptContext& c = *current_;
      const uint64_t available = c.codeSize - c.commandStart;
      if (count > kFigurePoints || 10 + 2 * uint64_t{count} > available) {
        ShowScriptError(kErrBadFigureData);
        return kScriptError;
      }
      f.count = static_cast<uint16_t>(count);
      std::copy_n(cmd + 10, 2 * count, f.points.begin());
      return 0;
    }
    case 1: {
      if (f.count >= kFigurePoints) return 0;
      const uint8_t flags = cmd[7];
      const int32_t x = Value16(cmd + 8, flags & 1), y = Value16(cmd + 10, flags & 2);
      f.points[2 * size_t{f.count}] = static_cast<uint8_t>(x);
      f.points[2 * size_t{f.count} + 1] = static_cast<uint8_t>(y);
      ++f.count;
      return 0;
    }
    case 2: f.points.fill(0); return 0;
    default: return 0;
  }
}

}  // namespace zuk
