// String variables and the string commands.
#include "script/zuk_script.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/byte_order.h"
#include "base/cp932.h"
#include "base/safe_format.h"
#include "script/command_layout.h"
#include "script/journal.h"
#include "script/script_internal.h"

namespace zuk {

using namespace script_detail;

// ---------------------------------------------------------------------------
// Strings

int ZUKScript::SelectStringVariable(uint16_t operand, bool direct, bool immediate) {
  if (direct) {
    if (operand < kStringVariableCount) return operand;
    ShowScriptError(kErrStringBuffer);
    return -1;
  }
  const int32_t n = immediate ? operand : GetVariable(operand);
  return n & 63;
}

bool ZUKScript::ReadInline(uint32_t length, std::string* out) {
  ScriptContext& c = *current_;
  if (length > c.codeSize - std::min(c.ip, c.codeSize)) {
    fault_ = true;
    faultText_ = kErrOutsideCode;
    c.ip = c.codeSize;
    if (out) out->clear();
    return false;
  }
  if (out) {
    const char* p = reinterpret_cast<const char*>(c.code + c.ip);
    out->assign(p, strnlen(p, length));
  }
  c.ip += length;
  return true;
}

std::string ZUKScript::GetStringOperand(uint16_t operand, bool form, uint32_t length, bool immediate) {
  std::string text;
  if (form && immediate) {
    ReadInline(length, &text);
    return text;
  }
  const int n = form ? SelectStringVariable(operand, true, false) : SelectStringVariable(operand, false, immediate);
  if (n < 0) {
    waitState_ = kScriptError;
    stringError_ = true;
    return text;
  }
  return std::string(strings_[n]->view());
}

std::string ZUKScript::ReadInlineText(const uint8_t* cmd) {
  const int64_t n = InlineDataLength(cmd);
  if (n <= 0) return {};
  return GetStringOperand(0, true, static_cast<uint32_t>(n), true);
}

int32_t ZUKScript::SetStringVariable(int number, std::string_view text) {
  if (number < 0 || number >= kStringVariableCount) return kScriptError;
  strings_[number]->Set(text);
  return 0;
}

int32_t ZUKScript::StringCommand(const uint8_t* cmd, uint8_t opcode) {
  stringError_ = false;
  const uint8_t b6 = cmd[6];
  switch (opcode) {
    case 88: {
      const int dest = SelectStringVariable(LoadBE16(cmd + 8), b6 & 0x80, false);
      const std::string src = GetStringOperand(LoadBE16(cmd + 10), b6 & 0x40, cmd[7], b6 & 1);
      if (dest < 0 || stringError_) return kScriptError;
      return SetStringVariable(dest, src);
    }
    case 89: {
      const int dest = SelectStringVariable(LoadBE16(cmd + 8), b6 & 0x80, false);
      const std::string first = GetStringOperand(LoadBE16(cmd + 10), b6 & 0x40, cmd[14], b6 & 1);
      const std::string second = GetStringOperand(LoadBE16(cmd + 12), b6 & 0x20, cmd[15], b6 & 2);
      if (dest < 0 || stringError_) return kScriptError;
      LittleString& target = *strings_[dest];
      if (b6 & 0x08) target.Set(first);
      if (cmd[7] == 0) {
        target.Append(second);
      } else if (cmd[7] == 1) {
        target.Append("\r\n");
        target.Append(second);
      }
      return 0;
    }
    case 90: {
      const std::string first = GetStringOperand(LoadBE16(cmd + 12), b6 & 0x40, cmd[15], b6 & 2);
      const std::string second = GetStringOperand(LoadBE16(cmd + 10), b6 & 0x80, cmd[15], b6 & 1);
      SetScriptVariable(LoadBE16(cmd + 8), cp932::EqualsIgnoreCase(first, second) ? 1 : 0);
      return 0;
    }
    case 91: {
      const int dest = SelectStringVariable(LoadBE16(cmd + 8), b6 & 0x80, false);
      const int32_t value = (b6 & 1) ? static_cast<int16_t>(LoadBE16(cmd + 10)) : GetVariable(LoadBE16(cmd + 10));
      if (dest < 0) return kScriptError;
      std::string text;
      switch (cmd[7]) {
        case 0: text = hosts_.run->GameTitle(); break;
        case 1: text = hosts_.run->GameShortName(); break;
        case 2:
          if (value >= 0 && value < hosts_.slots->SlotCount()) text = hosts_.slots->SlotText(value);
          break;
        default: text = "Unknow Option"; break;
      }
      return SetStringVariable(dest, text);
    }
    case 92: return FormatCommand(cmd);
    case 93: return MeasureCommand(cmd);
    default: return 0;
  }
}

int32_t ZUKScript::FormatCommand(const uint8_t* cmd) {
  const uint32_t n = cmd[7];
  if (n > 8 || 13 + 4 * n > cmd[0]) return Fault(kErrBadCommand);
  const int target = SelectStringVariable(LoadBE16(cmd + 8), cmd[6] & 0x80, false);
  if (target < 0) return kScriptError;
  std::vector<std::string> texts(n);
  std::vector<FormatArg> args;
  args.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t flags = cmd[13 + 4 * i];
    const uint16_t operand = LoadBE16(cmd + 14 + 4 * i);
    if (flags & 0x40) {
      texts[i] = GetStringOperand(operand, flags & 0x80, operand, flags & 1);
      args.push_back(FormatArg::Text(texts[i]));
    } else {
      args.push_back(FormatArg::Int((flags & 1) ? operand : GetVariable(operand)));
    }
    if (stringError_) return kScriptError;
  }
  std::string format;
  ReadInline(LoadBE16(cmd + 10), &format);
  strings_[target]->Set(SafeFormat(format, args, kStringVariableCapacity - 1));
  return 0;
}

int32_t ZUKScript::MeasureCommand(const uint8_t* cmd) {
  const uint8_t immediate = cmd[6], form = cmd[7], text = cmd[8], function = cmd[9];
  const uint32_t count = cmd[10] & 0x0F;
  if (16 + 2 * count > cmd[0]) return Fault(kErrBadCommand);
  uint16_t result = LoadBE16(cmd + 14);
  if (cmd[10] & 0x40) {
    const int n = SelectStringVariable(result, cmd[10] & 0x80, false);
    if (n < 0) return kScriptError;
    result = static_cast<uint16_t>(n);
  }
  std::string first;
  bool haveFirst = false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t operand = LoadBE16(cmd + 16 + 2 * i) & 0x7FFF;
    const uint32_t bit = 1u << i;
    if (i < 8 && (text & bit)) {
      std::string t = GetStringOperand(operand, form & bit, operand, immediate & bit);
      if (stringError_) return kScriptError;
      if (!haveFirst) first = std::move(t), haveFirst = true;
    } else if (!(i < 8 && (immediate & bit))) {
      GetVariable(operand);
    }
  }
  if (function == 0) {
    SetScriptVariable(result, CountCharacters(first));
  } else if (function == 1) {
    if (!first.empty()) SetScriptVariable(result, static_cast<int32_t>(first.size()));
  } else {
    ShowScriptError(kErrOption);
    return kScriptError;
  }
  return 0;
}

}  // namespace zuk
