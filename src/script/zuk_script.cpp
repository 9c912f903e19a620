// The interpreter object, its event entry points, the executor and the run loop.
#include "script/zuk_script.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/byte_order.h"
#include "base/cp932.h"
#include "base/safe_format.h"
#include "script/command_layout.h"
#include "script/journal.h"
#include "script/script_internal.h"

namespace zuk {

using namespace script_detail;

// ---------------------------------------------------------------------------
// Operators and small helpers

int32_t EvaluateBinaryOperator(int32_t left, int32_t op, int32_t right) {
  // The unsigned copies let add, subtract, multiply and left shift wrap modulo 2^32, where signed
  // overflow would be undefined: 2147483647 + 1 gives -2147483648.
  const uint32_t l = static_cast<uint32_t>(left), r = static_cast<uint32_t>(right);
  switch (op) {
    case 0: return static_cast<int32_t>(l + r);
    case 1: return static_cast<int32_t>(l - r);
    case 2: return static_cast<int32_t>(l * r);
    case 3:
      // A zero divisor hands back the left operand instead of trapping, here and for the
      // remainder: 7 / 0 gives 7.
      if (right == 0) return left;
      // The true quotient, 2147483648, does not fit in an int32_t and the division would be
      // undefined, so the wrapped value is returned.
      if (left == INT_MIN && right == -1) return INT_MIN;
      return left / right;
    case 4:
      if (right == 0) return left;
      // Any remainder by -1 is 0; answering early also keeps INT_MIN % -1, which is undefined,
      // from being evaluated.
      if (right == -1) return 0;
      return left % right;
    case 5: return left & right;
    case 6: return left | right;
    case 7: return left ^ right;
    // Clears in the left operand the bits that are set in the right one: 7 with 2 gives 5.
    case 8: return left & ~right;
    // Both shifts use the low five bits of the count, so a count of 33 shifts by 1. The right
    // shift works on the signed value and keeps the sign: -8 by 1 gives -4.
    case 9: return static_cast<int32_t>(l << (r & 31));
    case 10: return left >> (r & 31);
    // Asks for a common set bit, so 1 with 2 gives 0, while operator 12 below tests each side for
    // being nonzero. Operators 11 to 18 all yield 0 or 1.
    case 11: return (left & right) != 0;
    case 12: return left != 0 || right != 0;
    case 13: return left == right;
    case 14: return left != right;
    case 15: return left < right;
    case 16: return left <= right;
    case 17: return left > right;
    case 18: return left >= right;
    default: return left;
  }
}

std::string FormatIntText(int32_t value) { return std::to_string(value); }

uint32_t ParseEngineVersion(std::string_view text) {
  std::string t(text);
  // A part is folded into the result when its dot is met, so the last part needs a closing dot
  // too. Empty text becomes a lone dot and gives 0.
  if (t.empty() || t.back() != '.') t.push_back('.');
  uint32_t result = 0;
  uint8_t part = 0;
  for (char c : t) {
    if (c >= '0' && c <= '9') {
      // The part is kept to eight bits, so 256 wraps to 0. Characters other than digits and dots
      // are skipped.
      part = static_cast<uint8_t>(part * 10 + (c - '0'));
    } else if (c == '.') {
      result = (result << 8) + part;
      part = 0;
    }
  }
  return result;
}

std::string ExpandLineBreakEscapes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // Goes by whole characters because the second byte of a double-byte CP932 character can have
    // the value of a backslash. Testing for n == 1 keeps such a byte from being taken for the
    // start of an escape.
    const size_t n = cp932::CharLength(text, i);
    if (n == 1 && text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += "\r\n";
      i += 2;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Construction

ZUKScript::ZUKScript(const ScriptHosts& hosts, ScriptDataFiles& data)
    : hosts_(hosts), data_(data), arena_(kArenaSize + kCodePadding) {
  if (arena_.empty()) throw std::bad_alloc();
  params_.owner = this;
  params_.names = std::make_unique<VariableNameTable>();
  ClearVariableNameTable(*params_.names);
  std::memset(&params_.live, 0, sizeof params_.live);
  params_.live.layoutValue = layoutValue_ - 10000;
  current_ = &scenarioContext_;
  // The return stack is reached through these pointers, so that call and return need not know
  // which stack is in use. ReturnFromRoutineScene points them back here.
  returnStack_ = params_.live.returnStack;
  returnDepth_ = &params_.live.returnDepth;
  playSecondsBase_ = hosts_.system->NowMs();
  // Entries 4, 5 and 6 belong to the body, routine and system contexts set below, so menu indices
  // must stay under 4 or contexts would share locals. The scenario's locals live in params_.live
  // instead.
  for (int i = 0; i < kMenuCount; ++i) menuContexts_[i].locals = declarationLocals_[i].data();
  bodyContext_.locals = declarationLocals_[4].data();
  routineContext_.locals = declarationLocals_[5].data();
  systemContext_.locals = declarationLocals_[6].data();
  scenarioContext_.locals = params_.live.locals;
  SeedRandom(0);
  for (auto& s : strings_) s = std::make_unique<LittleString>(kStringVariableCapacity);
  engineVersion_ = ParseEngineVersion("1.9.11.1");
  // Copied last, so that the second state starts out equal to the fully initialised live one.
  params_.second = params_.live;
}

ZUKScript::~ZUKScript() = default;

void ZUKScript::SeedRandom(uint32_t seed) {
  // Seed 0 asks for a varying start, mixed from the elapsed time in tenths of a second and a
  // number from 0 to 31999. Any other seed is used as given and repeats its sequence.
  if (seed == 0) seed = (hosts_.system->ElapsedMs() / 100) | static_cast<uint32_t>(std::rand() % 32000);
  random_.Seed(seed);
}

void ZUKScript::SetCommandHandler(uint8_t opcode, CommandHandler handler, void* context) {
  // A later registration for the same opcode replaces the earlier one. ExecuteInline looks here
  // after its own switch, so a handler for an opcode that the switch fully answers is not reached.
  handlers_[opcode] = HandlerSlot{handler, context};
}

bool ZUKScript::AllocScriptWorkBuffer(uint32_t configuredSize, std::span<const uint32_t, 4> fileSizes) {
  uint64_t total = 0;
  if (configuredSize != 0) {
    // A configured size is cut into four equal regions: 1000 gives offsets 0, 250, 500 and 750.
    // Bytes left over by the division fall at the end of the last region.
    const uint32_t quarter = configuredSize / 4;
    for (int n = 0; n < 4; ++n) animationOffsets_[n] = quarter * n;
    total = configuredSize;
  } else {
    // Without a configured size the regions are packed by file size: 10, 20, 30 and 40 give
    // offsets 0, 10, 30 and 60 and a total of 100.
    for (int n = 0; n < 4; ++n) {
      animationOffsets_[n] = static_cast<uint32_t>(total);
      total += fileSizes[n];
    }
  }
  // The old contents are dropped before the size is checked, so after a failure the buffer is
  // empty and waitState_ holds the error.
  animationBuffer_.clear();
  if (total > (uint64_t{1} << 31)) {
    waitState_ = kScriptError;
    return false;
  }
  try {
    animationBuffer_.assign(static_cast<size_t>(total), 0);
  } catch (const std::bad_alloc&) {
    waitState_ = kScriptError;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Error boxes

void ZUKScript::ShowScriptError(std::string_view text) { ShowMessageBox(1, text); }

int ZUKScript::ShowMessageBox(int type, std::string_view text) {
  // The running flag is restored to what it was rather than set to true, so a box shown while the
  // engine is stopped does not start it.
  const bool running = hosts_.run->EngineRunning();
  hosts_.run->SetEngineRunning(false);
  hosts_.system->ShowMessageBox(type, ExpandLineBreakEscapes(text));
  hosts_.run->SetEngineRunning(running);
  return 1;
}

int32_t ZUKScript::Fault(std::string_view text) {
  // The flag is cleared as the fault is reported, otherwise ExecuteCommand would report it again
  // after the next command.
  fault_ = false;
  ShowScriptError(text);
  return kScriptError;
}

void ZUKScript::LogLoad(std::string_view prefix, std::string_view name, bool ok) {
  if (Journal().isOpen()) Journal().LogScriptLoad(prefix, name, ok);
}

// ---------------------------------------------------------------------------
// Event entry points

void ZUKScript::EnterHandler(const std::string& scenarioName) {
  if (params_.handlerNesting == 0) {
    // The scenario's wait goes on when the handler returns: its state, the
    // variables its wait will write and the name of its script are kept.
    params_.savedWaitState = waitState_;
    savedWaitVariables_ = waitVariables_;
    scenarioScriptName_ = scenarioName;
    hosts_.run->EnterRoutineScene();
  }
  // Stops at 255 because a wrap to 0 would read as no handler running, and the next entry would
  // then overwrite the scenario's saved wait.
  if (params_.handlerNesting < 255) ++params_.handlerNesting;
}

int ZUKScript::StartMenuItem(int menu, int item) {
  // Items count from 1, so item 0 is refused along with anything at or past the menu's count.
  // Unlike the body and routine starts, this one is not refused while another handler runs.
  if (menu < 0 || menu >= kMenuCount || item <= 0 || item >= menuItemCount_[menu]) return 0;
  // The scenario's name is handed over before NameRunningScript puts the handler's name in its
  // place; ReturnFromRoutineScene needs it to name the scenario again.
  EnterHandler(lastScriptName_);
  previousScriptName_ = lastScriptName_;
  NameRunningScript("GameMenu");
  ScriptContext& ctx = menuContexts_[menu];
  ctx.ip = ctx.commandStart = menuItemStart_[menu][item];
  current_ = &ctx;
  // RunScript turns this state into 0 and ends the pass, so unless a layer motion is running on,
  // the first menu command runs in the following pass.
  waitState_ = kScriptEndPass;
  if (Journal().isOpen())
    Journal().WriteJournalLine("Menu Exec. " + std::to_string(menu) + " " + std::to_string(item));
  return 1;
}

int ZUKScript::StartMessageBody(int number, bool special) {
  if (number < 0) return 0;
  uint32_t start;
  if (special) {
    // The special body exists as number 0 alone. The result is 1 when started, -1 when no special
    // body is defined and 0 for the other refusals.
    if (number > 0) return 0;
    if (!specialBodyDefined_) return -1;
    start = specialBodyStart_;
  } else {
    if (number >= kBodyCount || !bodyDefined_[number]) return 0;
    start = bodyStart_[number];
  }
  if (params_.handlerNesting != 0) return 0;
  EnterHandler(lastScriptName_);
  NameRunningScript("GameBodyScript");
  bodyContext_.ip = bodyContext_.commandStart = start;
  current_ = &bodyContext_;
  waitState_ = kScriptEndPass;
  if (Journal().isOpen()) Journal().WriteJournalLine("Message Body Exec. " + std::to_string(number));
  return 1;
}

int ZUKScript::StartRoutineHandler(int kind) {
  // An unknown or undefined kind gives -1, while 0 means that the handler exists but another one
  // is running.
  if (kind < 0 || kind >= kHandlerKinds || !handlerDefined_[kind]) return -1;
  if (params_.handlerNesting != 0) return 0;
  EnterHandler(lastScriptName_);
  NameRunningScript("RoutineHandle");
  routineContext_.ip = routineContext_.commandStart = handlerStart_[kind];
  current_ = &routineContext_;
  waitState_ = kScriptGoOn;
  if (Journal().isOpen()) Journal().WriteJournalLine("Routine Handler Exec. " + std::to_string(kind));
  return 1;
}

int32_t ZUKScript::ReturnFromRoutineScene() {
  // The scenario context kept its own ip while the handler ran, so selecting it again is enough to
  // go on after the interrupted command.
  current_ = &scenarioContext_;
  // Drops to 0 in one step however deep the nesting was, so a single return leaves every handler
  // level.
  params_.handlerNesting = 0;
  returnStack_ = params_.live.returnStack;
  returnDepth_ = &params_.live.returnDepth;
  NameRunningScript(scenarioScriptName_);
  waitVariables_ = savedWaitVariables_;
  hosts_.run->RestoreRoutineScene();
  // ExecuteCommand passes this value on to RunScript, which stores it in waitState_; that is how
  // the scenario falls back into the wait it was in.
  return params_.savedWaitState;
}

bool ZUKScript::ValidateRestoredState() {
  // The depth indexes the return stack, so a value out of range must not survive. A depth equal to
  // kReturnStackSize is valid and means a full stack.
  if (params_.live.returnDepth < 0 || params_.live.returnDepth > kReturnStackSize) {
    params_.live.returnDepth = 0;
    ShowScriptError(kErrStackBroken);
    return false;
  }
  noStop_ = false;
  return true;
}

// ---------------------------------------------------------------------------
// Executor

int32_t ZUKScript::ExecuteCommand() {
  ScriptContext& c = *current_;
  // Taken before ip moves, so it names the start of the scenario's current command. A handler's
  // offsets belong to another context and must not overwrite it.
  if (params_.handlerNesting == 0) params_.live.resumeOffset = static_cast<int32_t>(c.ip);
  const uint32_t start = c.ip;
  // The first test keeps the unsigned subtraction from wrapping. Two bytes must remain because the
  // length and the opcode are read before the full length can be checked.
  if (start >= c.codeSize || c.codeSize - start < 2 || c.code == nullptr) return Fault(kErrOutsideCode);
  uint8_t* cmd = c.code + start;
  c.commandStart = start;
  const uint32_t len = cmd[0];
  // ip moves past the command before it runs: a command at 100 with length 12 leaves 112. Jumps
  // overwrite this value, calls push it as the return address, and inline data is read from it.
  c.ip = start + len;
  if (Journal().isOpen()) [[unlikely]]
    Journal().LogCommand(start, cmd);
  if (len < kCommandHeaderSize) [[unlikely]] {
    ShowScriptError(kErrBadCommand);
    if (Journal().isOpen()) Journal().WriteJournalLine("Script Command Structure Failed!!");
    return kScriptError;
  }
  if (len > c.codeSize - start) [[unlikely]]
    return Fault(kErrOutsideCode);
  const int32_t r = ExecuteInline(cmd, cmd[1]);
  // A fault raised while the command ran, such as a jump out of the code, is turned into one error
  // box here, and the command's own result is dropped.
  if (fault_) [[unlikely]]
    return Fault(faultText_);
  return r;
}

int32_t ZUKScript::CheckedJump(uint32_t target) {
  ScriptContext& c = *current_;
  if (target >= c.codeSize) {
    // Raises the fault without showing a box, which ExecuteCommand does later. ip is left as it
    // was.
    fault_ = true;
    faultText_ = kErrOutsideCode;
    return kScriptError;
  }
  c.ip = target;
  c.commandStart = target;
  return 0;
}

int32_t ZUKScript::StepOver(const uint8_t* cmd) {
  // The inline data behind an unexecuted command has to be passed over, or its bytes would be run
  // as commands. A negative length marks a malformed command.
  const int64_t n = InlineDataLength(cmd);
  if (n < 0) return Fault(kErrBadCommand);
  if (n > 0) ReadInline(static_cast<uint32_t>(n), nullptr);
  return 0;
}

int32_t ZUKScript::LeaveHandlerCommand() {
  // Outside a handler there is nothing to leave, and the command does nothing.
  if (params_.handlerNesting == 0) return 0;
  return ReturnFromRoutineScene();
}

int32_t ZUKScript::ExecuteInline(uint8_t* cmd, uint8_t op) {
  ScriptContext& c = *current_;
  const uint8_t b6 = cmd[6], b7 = cmd[7];
  switch (op) {
    // Values and variables.
    case 0: return SetScriptVariable(LoadBE16(cmd + 6), static_cast<int32_t>(LoadBE32(cmd + 8)));
    case 1: return SetScriptVariable(LoadBE16(cmd + 6), GetVariable(LoadBE16(cmd + 10)));
    case 2:
      // With bit 7 set the command names a destination and two operands. Without it the
      // destination is also the left operand: a variable holding 5, with operator 1 and operand 3,
      // becomes 2.
      if (b7 & 0x80) {
        const int32_t a = Value32(cmd + 12, b7 & 1), b = Value32(cmd + 16, b7 & 2);
        SetScriptVariable(LoadBE16(cmd + 8), EvaluateBinaryOperator(a, b6, b));
      } else {
        const uint16_t dest = LoadBE16(cmd + 10);
        const int32_t b = Value32(cmd + 12, b7 & 1);
        SetScriptVariable(dest, EvaluateBinaryOperator(GetVariable(dest), b6, b));
      }
      return 0;
    case 3:
      return BitOperation(b6, LoadBE16(cmd + 8), Value32(cmd + 12, b7 & 1), Value32(cmd + 16, b7 & 2) & 0xFF);
    case 4: return ExtremeIndex(cmd);
    case 5: return IndexedAccess(cmd);
    case 6: {
      const int32_t lo = Value32(cmd + 12, b6 & 1), hi = Value32(cmd + 16, b6 & 2);
      SetScriptVariable(LoadBE16(cmd + 10), random_.Range(lo, hi));
      return 0;
    }
    case 15: {
      int32_t key = Value16(cmd + 8, b7 & 1);
      // With swapped buttons codes 1 and 2 trade places, since 3 - 1 is 2 and 3 - 2 is 1. Other
      // keys are untouched.
      if ((key == 1 || key == 2) && hosts_.input->MouseButtonsSwapped()) key = 3 - key;
      SetScriptVariable(LoadBE16(cmd + 10), hosts_.input->IsKeyDown(key) ? 1 : 0);
      return 0;
    }
    case 111: SetScriptVariable(LoadBE16(cmd + 6), hosts_.input->IsAnyKeyDown() ? 1 : 0); return 0;
    case 56: {
      const int query = cmd[9];
      // An unknown query leaves the destination variable unchanged.
      if (query > 2) return 0;
      return SetScriptVariable(LoadBE16(cmd + 6), hosts_.sound->SoundChannelQuery(static_cast<int8_t>(cmd[8]), query));
    }
    case 57: return SetScriptVariable(LoadBE16(cmd + 6), hosts_.sound->GetCdAudioState());
    case 58: return SetScriptVariable(LoadBE16(cmd + 6), hosts_.movies->IsMovieOpen() ? 1 : 0);
    case 88: case 89: case 90: case 91: case 92: case 93: return StringCommand(cmd, op);

    // Messages.
    case 10: case 11: case 12: return MessageCommand(cmd, op);

    // Control flow.
    case 18: return CheckedJump(LoadBE32(cmd + 8));
    case 19: {
      const int32_t depth = *returnDepth_;
      if (depth < 0 || depth > kReturnStackSize) return Fault(kErrStackBroken);
      if (depth >= kReturnStackSize) {
        ShowScriptError("\x83\x54\x83\x75\x83\x8B\x81\x5B\x83\x60\x83\x93\x83\x52\x81\x5B\x83\x8B\x82\xCC\x83\x6C\x83\x58\x83\x67\x82\xAA\x90\x5B\x82\xB7\x82\xAC\x82\xE9");  // サブルーチンコールのネストが深すぎる
        return kScriptError;
      }
      const uint32_t target = LoadBE32(cmd + 8);
      // The target is checked before the push, so a bad call leaves no entry on the return stack.
      if (target >= c.codeSize) return Fault(kErrOutsideCode);
      // ip already points behind the call, so the matching return goes on with the next command.
      returnStack_[depth] = static_cast<int32_t>(c.ip);
      *returnDepth_ = depth + 1;
      return CheckedJump(target);
    }
    case 20: {
      const int32_t depth = *returnDepth_;
      if (depth < 0 || depth > kReturnStackSize) return Fault(kErrStackBroken);
      if (depth == 0) {
        ShowScriptError("\x95\x73\x90\xB3\x82\xC8Return\x83\x52\x83\x7D\x83\x93\x83\x68");  // 不正なReturnコマンド
        return kScriptError;
      }
      *returnDepth_ = depth - 1;
      // The depth is the index of the next free entry, so with depth 2 the address comes from
      // entry 1. It is checked again like any jump target.
      return CheckedJump(static_cast<uint32_t>(returnStack_[depth - 1]));
    }
    case 21: case 22:
      if (firstScenario_) {
        // Cleared before the preparation runs, so a failed attempt is not repeated by a later
        // script call.
        firstScenario_ = false;
        if (!hosts_.run->PrepareFirstScenario()) return kScriptError;
      }
      return CallScriptCommand(cmd, op == 22);
    case 23: noStop_ = b6 == 0; return 0;
    case 28: case 29: case 30: case 31: case 32: case 33: {
      const int32_t a = Value32(cmd + 8, b6 & 1), b = Value32(cmd + 12, b6 & 2);
      bool jump = false;
      switch (op) {
        case 28: jump = a == b; break;
        case 29: jump = a != b; break;
        case 30: jump = a > b; break;
        case 31: jump = a < b; break;
        case 32: jump = a >= b; break;
        default: jump = a <= b; break;
      }
      return jump ? CheckedJump(LoadBE32(cmd + 16)) : 0;
    }
    case 34: case 35: {
      // Byte 7 picks the operator. Opcode 34 jumps on a nonzero result and 35 on zero: 5 and 3
      // with operator 17 give 1, so 34 jumps and 35 goes on.
      const int32_t r = EvaluateBinaryOperator(Value32(cmd + 8, b6 & 1), b7, Value32(cmd + 12, b6 & 2));
      return ((r != 0) == (op == 34)) ? CheckedJump(LoadBE32(cmd + 16)) : 0;
    }
    case 84: ReadInline(LoadBE32(cmd + 8), nullptr); return 0;
    case 122:
      // The data is passed over first because leaving the handler switches current_ to the
      // scenario.
      ReadInline(b6, nullptr);
      return LeaveHandlerCommand();
    case 149:
      if (cmd[5] == 0) return LeaveHandlerCommand();
      // The started handler sets its own wait state, but the 0 returned below replaces it, so the
      // handler's first command can run in the same pass.
      if (cmd[5] == 1 && params_.handlerNesting == 0) StartRoutineHandler(b7);
      return 0;
    case 155:
      // Inside a handler this goes back to the scenario, and in the scenario it ends play. Opcode
      // 156 ends play from either.
      if (params_.handlerNesting != 0) return ReturnFromRoutineScene();
      return kScriptEndPlay;
    case 156: return kScriptEndPlay;
    case 181:
      ShowScriptError("\x8C\xBB\x83\x82\x81\x5B\x83\x68\x82\xC5\x8B\x96\x89\xC2\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x83\x52\x83\x7D\x83\x93\x83\x68\x82\xAA\x8C\xC4\x82\xD1\x8F\x6F\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD");  // 現モードで許可されていないコマンドが呼び出されました
      return kScriptError;

    // Waits and small commands.
    case 130: return WaitCommand(cmd);
    case 69: return LayerMotionCommand(cmd);
    case 64: return WipeFigureCommand(cmd);
    case 52:
      if (b6 == 0) params_.layerBFirst = false;
      if (b6 == 1) params_.layerBFirst = true;
      return 0;
    case 179: return BeepCommand(cmd);
    case 73: return UseCounterCommand(cmd);
    case 76: return ReadCounterCommand(cmd);
    case 127:
      if (cmd[5] == 6) {
        ReadInline(static_cast<uint32_t>(std::max<int64_t>(0, InlineDataLength(cmd))), nullptr);
        return LeaveHandlerCommand();
      }
      break;
    default:
      break;
  }
  // Opcodes out of range or unassigned pass as empty commands, without being counted or reported.
  if (op >= kOpcodeCount || IsUnassignedOpcode(op)) return 0;
  const HandlerSlot& h = handlers_[op];
  if (h.fn) return h.fn(*this, cmd, h.context);
  // An assigned opcode that has no handler is counted, reported and stepped over with its inline
  // data, so the script can go on.
  ++unhandledCommands_;
  ReportNotAvailable("opcode " + std::to_string(op));
  return StepOver(cmd);
}

int32_t ZUKScript::CallScriptCommand(const uint8_t* cmd, bool system) {
  const uint32_t len = cmd[0];
  uint32_t count = cmd[6] >> 5;
  // The top three bits of byte 6 allow up to 7 arguments, which fits args. The command's length
  // caps them further: 20 bytes leave room for (20 - 12) / 4 = 2.
  count = std::min(count, (len - 12) / 4);
  int32_t args[7] = {};
  // An argument variable's reference is the first half of its four bytes.
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = cmd + 12 + 4 * i;
    args[i] = (cmd[6] & (1u << i)) ? Value32(p, true) : GetVariable(LoadBE16(p));
  }
  std::string name;
  if (!ReadInline(cmd[7], &name)) return kScriptError;
  // Reading the arguments may have raised a fault. Stopping here keeps a script from being loaded
  // with bad values, and ExecuteCommand reports the fault.
  if (fault_) return kScriptError;
  PackFileRef* ref = reinterpret_cast<PackFileRef*>(const_cast<uint8_t*>(cmd + 8));
  static_assert(alignof(PackFileRef) == 1);
  const PackFileRef refCopy = *ref;
  if (!LoadScript(refCopy, name, std::span<const int32_t>(args, count), system)) return kScriptError;
  // Reached after a successful load, so a failed call does not count as a use.
  if (CountsUsesOf(kKindScript)) hosts_.userData->UpdateAccessCount(ref, name, 0);
  return 0;
}

// ---------------------------------------------------------------------------
// Run loop

bool ZUKScript::RunScript(uint64_t commandLimit, uint32_t budgetMs) {
  if (!hosts_.Complete()) {  // a wiring fault of the engine: nothing would answer
    waitState_ = kScriptError;
    return false;
  }
  if (waitState_ == WaitMouseButton && hosts_.input->HeldLayoutButton() == -1) waitState_ = 0;
  // A pending wait keeps commands from running, except while a layer motion runs on.
  // kScriptEndPass holds for one call and is cleared for the next.
  if (waitState_ != 0 && !layerMotion_.runOn) {
    if (waitState_ == kScriptEndPass) waitState_ = 0;
    return false;
  }
  const uint32_t passStart = budgetMs ? hosts_.system->NowMs() : 0;
  bool onBudget = false;
  for (uint64_t n = 0; n < commandLimit; ++n) {
    hosts_.sound->ServiceSoundFades();
    waitState_ = ExecuteCommand();
    hosts_.menus->RefreshVariableList(lastScriptName_, scriptNameSerial_);
    // These two end the pass even in no-stop mode and keep the state that the command returned.
    if (hosts_.input->TypingEntryActive() || layerMotion_.runOn) break;
    // An error ends the pass even in no-stop mode: its box has been shown
    // and running on would only repeat it.
    if (waitState_ == kScriptError) break;
    // In no-stop mode a wait result does not end the pass, and the next command's result
    // overwrites it.
    if (!noStop_ && waitState_ != 0) break;
    // The clock is read once per kPassBudgetStride commands to keep its cost low, so a pass can
    // overrun its budget by up to that many commands. The unsigned difference stays right when the
    // millisecond counter wraps.
    if (budgetMs && (n + 1) % kPassBudgetStride == 0 && hosts_.system->NowMs() - passStart >= budgetMs) {
      // Only reached where the next command would run in this pass: in
      // no-stop mode that command would overwrite the result, so it is
      // dropped here as well.
      waitState_ = 0;
      onBudget = true;
      break;
    }
  }
  switch (waitState_) {
    case kScriptEndPass:
    case WaitBacklog:
      waitState_ = 0;
      break;
    case kScriptEndPlay:
      hosts_.run->EndPlay();
      break;
    case kScriptError:
      // The error slot is saved while play is still on, before EndPlay, and is skipped when the
      // slots are not ready.
      if (hosts_.slots->SlotsReady()) hosts_.slots->SaveErrorSlot();
      hosts_.run->EndPlay();
      break;
    case WaitAutoPage:
      hosts_.run->ShowScriptWaitIcon();
      break;
    default:
      break;
  }
  // True means that time ran out with commands still to run; a wait, an error or the command limit
  // gives false.
  return onBudget;
}

}  // namespace zuk
