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

namespace zuk {
namespace {

// Zero bytes behind every code buffer: a command's operands are read at
// fixed offsets below 256, so a short command at the end of the code never
// reads outside the buffer.
constexpr size_t kCodePadding = 256;
constexpr char kMagic[] = "--SCR--";

constexpr char kErrBadCommand[] = "ありえないコマンド情報を発見しました";
constexpr char kErrVariable[] = "存在しない変数が指定されました";
constexpr char kErrOutsideCode[] = "スクリプトの範囲外へ実行が移ろうとしました";
constexpr char kErrStackBroken[] = "サブルーチンスタックの深さが不正です";
constexpr char kErrStringBuffer[] = "無効な文字列バッファーが指定されました";
constexpr char kErrOption[] = "無効なオプションが指定されました";

struct ScriptHeader {
  bool magicOk = false;
  bool headerOk = false;
  bool version2 = false;
  uint32_t codeOffset = 20;
  uint32_t codeSize = 0;
  uint32_t nameCount = 0;
  uint8_t flags = 0;
  int32_t firstMessage = -1;
  int32_t readFlagIndex = -1;
};

ScriptHeader ParseHeader(const uint8_t* p, uint32_t size) {
  ScriptHeader h;
  if (size < 20 || std::memcmp(p, kMagic, 7) != 0) return h;
  h.magicOk = true;
  h.version2 = p[7] == 2;
  h.codeOffset = h.version2 ? 48 : 20;
  if (size < h.codeOffset) return h;
  h.codeSize = LoadBE32(p + 8);
  h.nameCount = LoadBE32(p + 12);
  h.flags = p[16];
  if (h.version2) {
    h.firstMessage = static_cast<int32_t>(LoadBE32(p + 24));
    h.readFlagIndex = static_cast<int32_t>(LoadBE32(p + 28));
  }
  h.headerOk = h.codeSize <= size - h.codeOffset;
  return h;
}

std::string WithBsd(std::string_view name) {
  std::string n(name);
  const size_t dot = n.rfind('.');
  if (dot != std::string::npos) n.resize(dot);
  return n + ".bsd";
}

std::string BaseName(std::string_view name) {
  std::string n(name);
  const size_t dot = n.rfind('.');
  if (dot != std::string::npos) n.resize(dot);
  return n;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// ---------------------------------------------------------------------------
// Operators and small helpers

int32_t EvaluateBinaryOperator(int32_t left, int32_t op, int32_t right) {
  const uint32_t l = static_cast<uint32_t>(left), r = static_cast<uint32_t>(right);
  switch (op) {
    case 0: return static_cast<int32_t>(l + r);
    case 1: return static_cast<int32_t>(l - r);
    case 2: return static_cast<int32_t>(l * r);
    case 3:
      if (right == 0) return left;
      if (left == INT_MIN && right == -1) return INT_MIN;
      return left / right;
    case 4:
      if (right == 0) return left;
      if (right == -1) return 0;
      return left % right;
    case 5: return left & right;
    case 6: return left | right;
    case 7: return left ^ right;
    case 8: return left & ~right;
    case 9: return static_cast<int32_t>(l << (r & 31));
    case 10: return left >> (r & 31);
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
  if (t.empty() || t.back() != '.') t.push_back('.');
  uint32_t result = 0;
  uint8_t part = 0;
  for (char c : t) {
    if (c >= '0' && c <= '9') {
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

ZUKScript::ZUKScript(ScriptHost& host, ScriptDataFiles& data)
    : host_(host), data_(data), arena_(kArenaSize + kCodePadding, 0) {
  params_.owner = this;
  params_.names = std::make_unique<VariableNameTable>();
  ClearVariableNameTable(*params_.names);
  std::memset(&params_.live, 0, sizeof params_.live);
  params_.live.layoutValue = layoutValue_ - 10000;
  current_ = &scenarioContext_;
  returnStack_ = params_.live.returnStack;
  returnDepth_ = &params_.live.returnDepth;
  playSecondsBase_ = host_.NowMs();
  for (int i = 0; i < kMenuCount; ++i) menuContexts_[i].locals = declarationLocals_[i].data();
  bodyContext_.locals = declarationLocals_[4].data();
  routineContext_.locals = declarationLocals_[5].data();
  systemContext_.locals = declarationLocals_[6].data();
  scenarioContext_.locals = params_.live.locals;
  SeedRandom(0);
  for (auto& s : strings_) s = std::make_unique<LittleString>(kStringVariableCapacity);
  engineVersion_ = ParseEngineVersion("1.9.11.1");
  params_.second = params_.live;
}

ZUKScript::~ZUKScript() = default;

void ZUKScript::SeedRandom(uint32_t seed) {
  if (seed == 0) seed = (host_.ElapsedMs() / 100) | static_cast<uint32_t>(std::rand() % 32000);
  random_.Seed(seed);
}

void ZUKScript::SetCommandHandler(uint8_t opcode, CommandHandler handler, void* context) {
  handlers_[opcode] = HandlerSlot{handler, context};
}

bool ZUKScript::AllocScriptWorkBuffer(uint32_t configuredSize, std::span<const uint32_t, 4> fileSizes) {
  uint64_t total = 0;
  if (configuredSize != 0) {
    const uint32_t quarter = configuredSize / 4;
    for (int n = 0; n < 4; ++n) animationOffsets_[n] = quarter * n;
    total = configuredSize;
  } else {
    for (int n = 0; n < 4; ++n) {
      animationOffsets_[n] = static_cast<uint32_t>(total);
      total += fileSizes[n];
    }
  }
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
  const bool running = host_.EngineRunning();
  host_.SetEngineRunning(false);
  host_.ShowMessageBox(type, ExpandLineBreakEscapes(text));
  host_.SetEngineRunning(running);
  return 1;
}

int32_t ZUKScript::Fault(std::string_view text) {
  fault_ = false;
  ShowScriptError(text);
  return kScriptError;
}

void ZUKScript::LogLoad(std::string_view prefix, std::string_view name, bool ok) {
  if (Journal().isOpen()) Journal().LogScriptLoad(prefix, name, ok);
}

// ---------------------------------------------------------------------------
// Loaders

int ZUKScript::ReadScriptBytes(PackFileRef* ref, std::string_view name, bool remember, uint32_t capacity,
                              std::vector<uint8_t>& bytes) {
  const std::string fileName = WithBsd(name);
  if (remember) {
    lastScriptName_ = BaseName(name);
    if (ref) lastScriptRef_ = *ref;
  }
  const int r = data_.ReadDataBytes(kKindScript, ref, fileName, kScriptReadLimit, bytes);
  if (r != kReadOk) return r;
  // An unpacked entry may be larger than what was read; it must still fit.
  if (bytes.size() > capacity) return kReadUnpackFailed;
  return kReadOk;
}

int ZUKScript::ReadScriptFile(PackFileRef* ref, std::string_view name, bool remember, uint8_t* buffer,
                              uint32_t capacity, uint32_t* size) {
  std::vector<uint8_t> bytes;
  const int r = ReadScriptBytes(ref, name, remember, capacity, bytes);
  if (r != kReadOk) return r;
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  *size = static_cast<uint32_t>(bytes.size());
  return kReadOk;
}

void ZUKScript::FillContext(ScriptContext& ctx, uint8_t* buffer, bool version2) {
  ctx.code = buffer + (version2 ? 48 : 20);
  ctx.codeSize = LoadBE32(buffer + 8);
  ctx.localNameCount = LoadBE32(buffer + 12);
  ctx.ip = 0;
  ctx.commandStart = 0;
}

bool ZUKScript::LoadScript(PackFileRef ref, std::string_view name, std::span<const int32_t> args, bool system) {
  const std::string quoted = "スクリプトファイル'" + std::string(name) + "'";
  const char* prefix = system ? "System " : "";
  // The name must fit the fields that keep it (the scenario state's field
  // also holds it for saves).
  const size_t limit = system ? kMaxScriptNameBytes : kScenarioNameField - 5;
  if (name.empty() || name.size() > limit) {
    ShowScriptError(quoted + "の名前が長すぎるか空です");
    LogLoad(prefix, name, false);
    return false;
  }
  // Scripts are always of the script kind, whatever a command or a save
  // carried in the reference.
  ref.bytes[3] = kKindScript;
  if (system) previousScriptName_ = lastScriptName_;
  ScriptContext& ctx = system ? systemContext_ : scenarioContext_;
  std::fill(ctx.locals, ctx.locals + kLocalCount, 0);

  // Read into a side buffer first: a failed load leaves the running code.
  std::vector<uint8_t> staging;
  const int r = ReadScriptBytes(&ref, name, true, kScriptAreaSize, staging);
  const uint32_t size = static_cast<uint32_t>(staging.size());
  if (r != kReadOk) {
    if (r == kReadShort || r == kReadUnpackFailed)
      ShowScriptError(quoted + "の読み込みに失敗しました");
    else if (r == kReadNoBuffer)
      ShowScriptError(quoted + "用の格納バッファーの確保に失敗しました");
    else
      ShowScriptError(quoted + "のオープンに失敗しました");
    LogLoad(prefix, name, false);
    return false;
  }
  const ScriptHeader h = ParseHeader(staging.data(), size);
  if (!h.magicOk || !h.headerOk) {
    ShowScriptError(quoted + "の中身が不正です");
    LogLoad(prefix, name, false);
    return false;
  }
  uint8_t* buffer = area(system ? kAreaSystem : kAreaScenario);
  if (size) std::memcpy(buffer, staging.data(), size);

  ScenarioState& live = params_.live;
  std::fill(std::begin(live.arguments), std::end(live.arguments), 0);
  const size_t copied = std::min<size_t>(args.size(), kScriptArgumentSlots);
  std::copy_n(args.begin(), copied, live.arguments);
  live.argumentCount = static_cast<int32_t>(std::min<size_t>(args.size(), 7));

  if (system) {
    if (params_.handlerNesting == 0) {
      params_.savedWaitState = waitState_;
      host_.EnterRoutineScene();
    }
    if (params_.handlerNesting < 255) ++params_.handlerNesting;
    returnStack_ = systemReturnStack_.data();
    returnDepth_ = &systemReturnDepth_;
  } else {
    params_.scenarioFileRef = ref;
    params_.scenarioFileName = WithBsd(name);
    if (params_.handlerNesting != 0) host_.LeaveRoutineScene();
    params_.handlerNesting = 0;
    returnStack_ = live.returnStack;
    returnDepth_ = &live.returnDepth;
    lastReadState_ = 0;
    messageNumber_ = -1;
    messageReadCount_ = 256;
    if (h.version2) {
      readFlagScriptIndex_ = h.readFlagIndex;
      firstMessageOffset_ = h.firstMessage;
      host_.LoadReadFlags(readFlagScriptIndex_);
    } else {
      readFlagScriptIndex_ = -1;
      firstMessageOffset_ = -1;
      host_.FlushReadFlags();
    }
    switches_.skipTransitionsAfterRead = h.flags & 1;
    switches_.skipTransitionsBeforeRead = (h.flags >> 1) & 1;
    host_.CloseChoiceWindow();
  }
  *returnDepth_ = 0;
  if (params_.handlerNesting == 0) {
    std::memcpy(live.scriptRef, ref.bytes.data(), 4);
    std::memset(live.scriptName, 0, sizeof live.scriptName);
    std::memcpy(live.scriptName, name.data(), name.size());
  }
  FillContext(ctx, buffer, h.version2);
  current_ = &ctx;
  host_.SetEngineRunning(true);
  LogLoad(prefix, name, true);
  return true;
}

int ZUKScript::ScanDeclaration(std::vector<std::string>* menuTexts, int32_t* out) {
  ScriptContext& c = *current_;
  const uint32_t start = c.ip;
  if (start >= c.codeSize || c.codeSize - start < 2) return -1;
  const uint8_t* cmd = c.code + start;
  const uint32_t len = cmd[0];
  if (len < kCommandHeaderSize || len > c.codeSize - start) return -1;
  c.commandStart = start;
  c.ip = start + len;
  const int64_t inlineBytes = InlineDataLength(cmd);
  if (inlineBytes < 0 || static_cast<uint64_t>(inlineBytes) > c.codeSize - c.ip) return -1;
  const uint8_t* inlineData = c.code + c.ip;
  c.ip += static_cast<uint32_t>(inlineBytes);
  switch (cmd[1]) {
    case 122: {
      if (menuTexts) {
        const size_t n = strnlen(reinterpret_cast<const char*>(inlineData), static_cast<size_t>(inlineBytes));
        menuTexts->emplace_back(reinterpret_cast<const char*>(inlineData), n);
      }
      return 1;
    }
    case 127:
      if (cmd[5] == 6) {
        const int v = cmd[7];
        if (v > 10) {
          *out = v - 11;
          return 5;
        }
        *out = v - 3;
        return 4;
      }
      return 0;
    case 149:
      if (cmd[5] == 0) {
        *out = cmd[7];
        return 6;
      }
      return 0;
    default:
      return 0;
  }
}

int ZUKScript::LoadMenuScript(int menu) {
  if (menu < 0 || menu >= kMenuCount) return 1;
  ScriptContext& ctx = menuContexts_[menu];
  std::fill(ctx.locals, ctx.locals + kLocalCount, 0);
  menuItemCount_[menu] = 0;
  host_.SetMenuTexts(menu, {});
  const std::string name = menu == 0 ? "GameMenu" : "GameMenu" + std::to_string(menu);
  const std::string tail = "（‘" + name + "’）";
  auto fail = [&](const std::string& text) {
    ShowScriptError(text + tail);
    LogLoad("Menu ", name, false);
    return 1;
  };
  uint8_t* buffer = area(kAreaMenu0 + menu);
  uint32_t size = 0;
  const int r = ReadScriptFile(nullptr, name, false, buffer, kScriptAreaSize, &size);
  if (r == kReadOpenFailed) {
    if (menu != 0) return 2;
    return fail("メニュースクリプトファイルのオープンに失敗しました");
  }
  if (r == kReadNoBuffer) return fail("メニュースクリプト格納バッファーの確保に失敗しました");
  if (r != kReadOk) return fail("メニュースクリプトファイルの読み込みに失敗しました");
  const ScriptHeader h = ParseHeader(buffer, size);
  if (!h.magicOk || !h.headerOk) return fail("メニュースクリプトファイルの中身が不正です");
  if (h.version2) return fail("未対応バージョンのメニュースクリプトファイルです");
  FillContext(ctx, buffer, false);
  ScriptContext* saved = current_;
  current_ = &ctx;
  std::vector<std::string> texts;
  int result = 0;
  while (ctx.ip < ctx.codeSize) {
    int32_t number = 0;
    const int kind = ScanDeclaration(&texts, &number);
    host_.TickFrameAnimation();
    if (kind < 0) {
      result = fail("メニュースクリプト中でありえないコマンド情報を発見しました");
      break;
    }
    if (kind == 1) {
      int& count = menuItemCount_[menu];
      menuItemSelectable_[menu][count] = texts.back() != "-";
      menuItemChecked_[menu][count] = 0;
      menuItemStart_[menu][count] = ctx.ip;
      ++count;
      if (count >= kMenuItemLimit) {
        result = fail("メニュースクリプト中で、" + std::to_string(kMenuItemLimit) + "個以上のメニュー項目を定義しようとしています");
        break;
      }
    }
  }
  current_ = saved;
  ctx.ip = 0;
  ctx.commandStart = 0;
  if (result != 0) {
    menuItemCount_[menu] = 0;
    return result;
  }
  host_.SetMenuTexts(menu, texts);
  host_.RebuildMenuBars();
  LogLoad("Menu ", name, true);
  return 0;
}

int ZUKScript::LoadBodyScript() {
  ScriptContext& ctx = bodyContext_;
  std::fill(ctx.locals, ctx.locals + kLocalCount, 0);
  bodyDefined_.fill(0);
  bodyEnabled_.fill(0);
  specialBodyDefined_ = 0;
  const std::string name = "GameBodyScript";
  auto fail = [&](const std::string& text, const char* journalPrefix) {
    ShowScriptError(text);
    if (journalPrefix) LogLoad(journalPrefix, name, false);
    return 1;
  };
  uint8_t* buffer = area(kAreaBody);
  uint32_t size = 0;
  const int r = ReadScriptFile(nullptr, name, false, buffer, kScriptAreaSize, &size);
  if (r == kReadOpenFailed) return fail("ボディスクリプトファイルのオープンに失敗しました", "Body Error");
  if (r == kReadNoBuffer) return fail("ボディスクリプト格納バッファーの確保に失敗しました", "Body Error");
  if (r != kReadOk) return fail("ボディスクリプトファイルの読み込みに失敗しました", "Body Error");
  const ScriptHeader h = ParseHeader(buffer, size);
  if (!h.magicOk || !h.headerOk) return fail("ボディスクリプトファイルの中身が不正です", "Body Error");
  if (h.version2) return fail("未対応バージョンのボディスクリプトファイルです", nullptr);
  FillContext(ctx, buffer, false);
  ScriptContext* saved = current_;
  current_ = &ctx;
  int result = 0;
  while (ctx.ip < ctx.codeSize && result == 0) {
    int32_t number = 0;
    const int kind = ScanDeclaration(nullptr, &number);
    host_.TickFrameAnimation();
    if (kind < 0) {
      result = fail("ボディスクリプト中でありえないコマンド情報を発見しました", "Body Error");
    } else if (kind == 4) {
      if (number < 0 || number >= kBodyCount) {
        result = fail("ボディスクリプト中で、" + std::to_string(kBodyCount) + "個以上のボディ項目を定義しようとしています",
                      "Message Body Error");
      } else {
        bodyDefined_[number] = 1;
        bodyEnabled_[number] = 1;
        bodyStart_[number] = ctx.ip;
      }
    } else if (kind == 5) {
      if (number != 0) {
        result = fail("ボディスクリプト中で、1個以上のスペシャル項目を定義しようとしています", "Sp Body Error");
      } else {
        specialBodyDefined_ = 1;
        specialBodyStart_ = ctx.ip;
      }
    }
  }
  current_ = saved;
  ctx.ip = 0;
  ctx.commandStart = 0;
  if (result != 0) return result;
  LogLoad("Body ", name, true);
  return 0;
}

int ZUKScript::LoadRoutineHandlers() {
  ScriptContext& ctx = routineContext_;
  std::fill(ctx.locals, ctx.locals + kLocalCount, 0);
  handlerDefined_.fill(0);
  routineBuffer_.clear();
  routineBuffer_.shrink_to_fit();
  ctx.code = nullptr;
  ctx.codeSize = 0;
  const std::string name = "RoutineHandle";
  if (!data_.DataFileExists(kKindScript, nullptr, "RoutineHandle.bsd")) return 100;
  auto fail = [&](const std::string& text, bool journal = true) {
    ShowScriptError(text);
    if (journal) LogLoad("RoutineHandle Error", name, false);
    handlerDefined_.fill(0);
    return 1;
  };
  std::vector<uint8_t> staging;
  const int r = ReadScriptBytes(nullptr, name, false, kScriptAreaSize, staging);
  const uint32_t size = static_cast<uint32_t>(staging.size());
  if (r == kReadOpenFailed) return fail("ルーチンハンドラースクリプトファイルのオープンに失敗しました");
  if (r == kReadNoBuffer) return fail("ルーチンハンドラースクリプト格納バッファーの確保に失敗しました");
  if (r != kReadOk) return fail("ルーチンハンドラースクリプトファイルの読み込みに失敗しました");
  const ScriptHeader h = ParseHeader(staging.data(), size);
  if (!h.magicOk || !h.headerOk) return fail("ルーチンハンドラースクリプトファイルの中身が不正です");
  if (h.version2) return fail("未対応バージョンのルーチンハンドラースクリプトファイルです", false);
  routineBuffer_ = std::move(staging);
  routineBuffer_.resize(size + kCodePadding, 0);
  FillContext(ctx, routineBuffer_.data(), false);
  ScriptContext* saved = current_;
  current_ = &ctx;
  int result = 0;
  while (ctx.ip < ctx.codeSize && result == 0) {
    int32_t number = 0;
    const int kind = ScanDeclaration(nullptr, &number);
    host_.TickFrameAnimation();
    if (kind < 0 || (kind == 6 && number >= kHandlerKinds)) {
      result = fail("ルーチンハンドラースクリプト中でありえないコマンド情報を発見しました");
    } else if (kind == 6) {
      if (handlerDefined_[number]) {
        result = fail("ルーチンハンドラースクリプト中で、同種のハンドラーが二重定義されています");
      } else {
        handlerDefined_[number] = 1;
        handlerStart_[number] = ctx.ip;
      }
    }
  }
  current_ = saved;
  ctx.ip = 0;
  ctx.commandStart = 0;
  if (result != 0) return result;
  LogLoad("Routine Handler ", name, true);
  return 0;
}

// ---------------------------------------------------------------------------
// Event entry points

void ZUKScript::EnterHandler() {
  if (params_.handlerNesting == 0) {
    params_.savedWaitState = waitState_;
    host_.EnterRoutineScene();
  }
  if (params_.handlerNesting < 255) ++params_.handlerNesting;
}

int ZUKScript::StartMenuItem(int menu, int item) {
  if (menu < 0 || menu >= kMenuCount || item <= 0 || item >= menuItemCount_[menu]) return 0;
  EnterHandler();
  previousScriptName_ = lastScriptName_;
  lastScriptName_ = "GameMenu";
  ScriptContext& ctx = menuContexts_[menu];
  ctx.ip = ctx.commandStart = menuItemStart_[menu][item];
  current_ = &ctx;
  waitState_ = kScriptEndPass;
  if (Journal().isOpen())
    Journal().WriteJournalLine("Menu Exec. " + std::to_string(menu) + " " + std::to_string(item));
  return 1;
}

int ZUKScript::StartMessageBody(int number, bool special) {
  if (number < 0) return 0;
  uint32_t start;
  if (special) {
    if (number > 0) return 0;
    if (!specialBodyDefined_) return -1;
    start = specialBodyStart_;
  } else {
    if (number >= kBodyCount || !bodyDefined_[number]) return 0;
    start = bodyStart_[number];
  }
  if (params_.handlerNesting != 0) return 0;
  EnterHandler();
  lastScriptName_ = "GameBodyScript";
  bodyContext_.ip = bodyContext_.commandStart = start;
  current_ = &bodyContext_;
  waitState_ = kScriptEndPass;
  if (Journal().isOpen()) Journal().WriteJournalLine("Message Body Exec. " + std::to_string(number));
  return 1;
}

int ZUKScript::StartRoutineHandler(int kind) {
  if (kind < 0 || kind >= kHandlerKinds || !handlerDefined_[kind]) return -1;
  if (params_.handlerNesting != 0) return 0;
  EnterHandler();
  lastScriptName_ = "RoutineHandle";
  routineContext_.ip = routineContext_.commandStart = handlerStart_[kind];
  current_ = &routineContext_;
  waitState_ = kScriptGoOn;
  if (Journal().isOpen()) Journal().WriteJournalLine("Routine Handler Exec. " + std::to_string(kind));
  return 1;
}

int32_t ZUKScript::ReturnFromRoutineScene() {
  current_ = &scenarioContext_;
  params_.handlerNesting = 0;
  returnStack_ = params_.live.returnStack;
  returnDepth_ = &params_.live.returnDepth;
  host_.RestoreRoutineScene();
  return params_.savedWaitState;
}

bool ZUKScript::ValidateRestoredState() {
  if (params_.live.returnDepth < 0 || params_.live.returnDepth > kReturnStackSize) {
    params_.live.returnDepth = 0;
    ShowScriptError(kErrStackBroken);
    return false;
  }
  noStop_ = false;
  return true;
}

// ---------------------------------------------------------------------------
// Variables

int32_t ZUKScript::GetVariable(uint16_t ref) {
  if (ref & 0x8000) return GetSystemVariable(ref);
  if ((ref & 0x6000) == 0x6000) {
    const uint16_t n = ref & 0x1FFF;
    if (n < kLocalCount) return current_->locals[n];
  } else if (ref < kGlobalCount) {
    return params_.live.globals[ref];
  }
  fault_ = true;
  faultText_ = kErrVariable;
  return 0;
}

int32_t ZUKScript::SetScriptVariable(uint16_t ref, int32_t value) {
  if (ref & 0x8000) {
    if ((ref & 0xA000) == 0xA000) return SetSystemVariable(ref, value);
    return 0;
  }
  if ((ref & 0x6000) == 0x6000) {
    const uint16_t n = ref & 0x1FFF;
    if (n < kLocalCount) {
      current_->locals[n] = value;
      return 0;
    }
  } else if (ref < kGlobalCount) {
    params_.live.globals[ref] = value;
    return 0;
  }
  fault_ = true;
  faultText_ = kErrVariable;
  return 0;
}

int32_t ZUKScript::GetSystemVariable(uint16_t code) {
  const ScriptSwitches& s = switches_;
  switch (code) {
    case 0xC000: return 1;
    case 0xC001: return 129;
    case 0xC002: {
      const LocalDateTime t = host_.LocalTime();
      return t.hour * 3600 + t.minute * 60 + t.second;
    }
    case 0xC003: return static_cast<int32_t>(host_.ElapsedMs() / 1000);
    case 0xC004: return static_cast<int32_t>(host_.ElapsedMs() / 10);
    case 0xC005: return static_cast<int32_t>(host_.ElapsedMs() / 100);
    case 0xC006: {
      const LocalDateTime t = host_.LocalTime();
      const uint32_t year = static_cast<uint32_t>(t.year - 2001) & 127;
      return static_cast<int32_t>((year << 25) | (uint32_t(t.month & 15) << 21) | (uint32_t(t.day & 31) << 16) |
                                  (uint32_t(t.hour & 31) << 11) | (uint32_t(t.minute & 63) << 5) |
                                  uint32_t((t.second / 2) & 31));
    }
    case 0xC00B: return 1;
    case 0xC00C: return -1;
    case 0xC00D: case 0xC00E: case 0xC00F: case 0xC010: case 0xC011:
      return s.muteFlags[code - 0xC00D];
    case 0xC017: return params_.live.argumentCount;
    case 0xC018: case 0xC019: case 0xC01A: case 0xC01B: case 0xC01C: case 0xC01D: case 0xC01E: case 0xC01F: {
      const int i = code - 0xC018;
      return i < kScriptArgumentSlots ? params_.live.arguments[i] : 0;
    }
    case 0xC02E: return 0;
    case 0xC02F: return static_cast<int32_t>((engineVersion_ >> 24) * 1000 + ((engineVersion_ >> 16) & 0xFF));
    case 0xC030: return static_cast<int32_t>(((engineVersion_ >> 8) & 0xFF) * 1000 + (engineVersion_ & 0xFF));
    case 0xC033: return 1;
    case 0xC037: {
      const uint32_t elapsed = host_.NowMs() - playSecondsBase_;
      params_.live.playSeconds += elapsed / 1000;
      playSecondsBase_ += (elapsed / 1000) * 1000;
      return static_cast<int32_t>(params_.live.playSeconds);
    }
    case 0xC03B: return messageReadCount_;
    case 0xC03C: {
      const int32_t number = FindNextMessageNumber(current_->commandStart);
      if (number < 0 || params_.handlerNesting != 0) return 256;
      return host_.GetReadCount(number);
    }
    case 0xC03D: return readThreshold_;

    case 0xE000: return s.fullScreen;
    case 0xE001: return host_.MessageWindowShown() ? 1 : 0;
    case 0xE002: return s.objectLayerStageMode;
    case 0xE003: return s.cdLoopDefault;
    case 0xE004: return layoutValue_;
    case 0xE005: case 0xE006: case 0xE007: case 0xE008:
      return params_.live.textSwitches[code - 0xE005];
    case 0xE009: return s.backlogAntiAliased;
    case 0xE00A: return s.logPickedChoices;
    case 0xE00B: return s.typingLogKind;
    case 0xE00C: return s.backlogWheel;
    case 0xE00D: return s.typingSwitch;
    case 0xE00E: return s.typingCharacter;
    case 0xE00F: return s.animationTicksInWaits;
    case 0xE010: return s.animationDepth;
    case 0xE011: return s.charInterval;
    case 0xE012: return s.scrollInterval;
    case 0xE013: return readSkipActive_ ? savedSkipMode_ : s.skipMode;
    case 0xE014: return s.soundSkipMask;
    case 0xE015: return (readSkipActive_ ? savedTypeWhileSkipping_ : s.typeWhileSkipping) == 0 ? 1 : 0;
    case 0xE016: return s.effectsOff;
    case 0xE017: return s.transitionSkipEnabled;
    case 0xE018: return s.waitKeyRelease;
    case 0xE019: return s.waitButtonRelease;
    case 0xE01A: return s.autoModeWait;
    case 0xE01B: return s.hiddenBits;
    case 0xE01C: return s.choiceWindowFlags;
    case 0xE01D: return s.inputWhileHidden;
    case 0xE01E: return s.imageLoading;
    case 0xE01F: return s.typeWhenIntervalsZero;
    case 0xE020: return s.instantIgnoresScroll;
    case 0xE021: return s.windowEnabled ? 0 : 1;
    case 0xE022: return s.mouseOption;
    case 0xE023: return s.referenceHeight;
    case 0xE024: return s.pictureOffset;
    case 0xE037: case 0xE038: case 0xE039: return s.userVolume[code - 0xE037];
    case 0xE03A: {
      const uint32_t v = static_cast<uint32_t>(s.movieColourBgr);
      return static_cast<int32_t>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
    }
    case 0xE03B: case 0xE03C: return s.waitIconTiming[code - 0xE03B];
    case 0xE03D: return s.choiceSideMargin;
    case 0xE03E: return s.choiceGap;
    case 0xE03F: return s.choiceLeftAligned;
    case 0xE040: return s.windowButtonSwitch;
    case 0xE041: return s.wipeEdgeColour;
    case 0xE042: return s.chipChoiceMode;
    case 0xE043: return s.chipTextAlign;
    case 0xE044: return s.chipMaxGap;
    case 0xE045: return s.chipVerticalAlign;
    case 0xE046: return s.chipFillAfter;
    case 0xE047: return s.namePlateAlign;
    case 0xE048: return s.namePlateDoubleSize;
    case 0xE049: return s.nameSeparator;
    case 0xE04A: return s.keepNamePlate;
    case 0xE04B: return s.alwaysNameLine;
    case 0xE04C: return s.infoLabelsAntiAliased;
    case 0xE04D: return s.infoPlatePage;
    case 0xE04E: return s.snapshotScaleMode;
    case 0xE04F: return s.saveOption;
    case 0xE050: return s.backdrop;
    case 0xE051: case 0xE052: return s.backdropColours[code - 0xE051];
    case 0xE053: return s.rippleDirection;
    case 0xE054: return s.morphColumns;
    case 0xE055: return s.morphRows;
    case 0xE056: return s.readSkipTypeWhileSkipping == 0 ? 1 : 0;
    case 0xE057: return s.skipTransitionsAfterRead;
    case 0xE058: return s.skipTransitionsBeforeRead;
    case 0xE059: return s.faceplateFollowsName;
    case 0xE05A: return s.faceplateFollowRedraw;
    case 0xE05B: return s.closeItemEnabled;
    case 0xE05C: return s.clickOption;
    case 0xE05D: return s.paramsSaveOption;
    case 0xE05E: return s.discardMemorySaveOnInput;
    case 0xE05F: return s.restoredValue;
    case 0xE060: return s.soundVolumeOption;
    case 0xE061: return s.telopInterval;
    case 0xE062: return s.skipKey;
    case 0xE063: {
      int32_t v = 0;
      for (int i = 0; i < 5; ++i) v |= (s.inputOptions[i] ? 1 : 0) << i;
      return v;
    }
    default:
      break;
  }
  if ((code >= 0xE025 && code <= 0xE030)) return s.layerPosition[code - 0xE025];
  // Codes whose state lives in the main window, the typing game, the stage,
  // sound or the telop strip.
  if ((code >= 0xC007 && code <= 0xC00A) || code == 0xC012 || (code >= 0xC013 && code <= 0xC016) ||
      (code >= 0xC020 && code <= 0xC02D) || code == 0xC031 || code == 0xC032 || (code >= 0xC034 && code <= 0xC036) ||
      (code >= 0xC038 && code <= 0xC03A) || (code >= 0xC03E && code <= 0xC040) || (code >= 0xE031 && code <= 0xE036))
    return host_.ReadHostVariable(code);
  return -1;
}

int32_t ZUKScript::SetSystemVariable(uint16_t code, int32_t value) {
  const int32_t result = WriteSystemVariable(code, value);
  return result;
}

int32_t ZUKScript::WriteSystemVariable(uint16_t code, int32_t v) {
  ScriptSwitches& s = switches_;
  auto flag = [v](uint8_t& field) { field = v != 0; };
  auto one = [v](uint8_t& field) { field = v == 1; };
  auto sign3 = [v](int32_t& field) { field = (v >= -1 && v <= 1) ? v : (v > 0 ? 1 : -1); };
  auto notify = [&](int32_t stored) { return host_.SystemVariableWritten(code, stored); };
  switch (code) {
    case 0xE000:
      s.fullScreen = v != 0;
      notify(s.fullScreen);
      return 1;
    case 0xE001:
      s.messageWindowShown = v != 0;
      return notify(s.messageWindowShown);
    case 0xE002: {
      const bool changed = s.objectLayerStageMode != v;
      s.objectLayerStageMode = v;
      if (changed) notify(v);
      return 0;
    }
    case 0xE003:
      s.cdLoopDefault = v != 0;
      if (params_.handlerNesting == 0 && params_.live.cdTrack != 0) params_.live.cdLoopMode = s.cdLoopDefault ? 2 : 0;
      notify(s.cdLoopDefault);
      return 0;
    case 0xE004:
      layoutValue_ = static_cast<uint16_t>(v);
      params_.live.layoutValue = layoutValue_ - 10000;
      notify(layoutValue_);
      return 0;
    case 0xE005: case 0xE006: case 0xE007: case 0xE008:
      params_.live.textSwitches[code - 0xE005] = v != 0;
      notify(v != 0);
      return 0;
    case 0xE009: flag(s.backlogAntiAliased); return 0;
    case 0xE00A: flag(s.logPickedChoices); return 0;
    case 0xE00B: s.typingLogKind = (v < 0 || v > 3) ? 0 : v; return 0;
    case 0xE00C: s.backlogWheel = v < 0 ? 255 : (v > 0 ? 1 : 0); return 0;
    case 0xE00D: flag(s.typingSwitch); return 0;
    case 0xE00E:
      if (v >= 0 && v <= 127 && !cp932::IsLeadByte(static_cast<uint8_t>(v))) s.typingCharacter = static_cast<uint8_t>(v);
      return 0;
    case 0xE00F: flag(s.animationTicksInWaits); return 0;
    case 0xE010: s.animationDepth = (v == 0 || v == 4 || v == 16) ? v : 4; return 0;
    case 0xE011: s.charInterval = Clamp(v, 0, 255); return 0;
    case 0xE012: s.scrollInterval = Clamp(v, 0, 255); return 0;
    case 0xE013:
      if (readSkipActive_)
        savedSkipMode_ = v != 0;
      else
        s.skipMode = v != 0;
      return 0;
    case 0xE014: s.soundSkipMask = v; return 0;
    case 0xE015:
      if (readSkipActive_)
        savedTypeWhileSkipping_ = v != 1;
      else
        s.typeWhileSkipping = v != 1;
      return 0;
    case 0xE016: one(s.effectsOff); return 0;
    case 0xE017: one(s.transitionSkipEnabled); return 0;
    case 0xE018: one(s.waitKeyRelease); return 0;
    case 0xE019: one(s.waitButtonRelease); return 0;
    case 0xE01A: s.autoModeWait = v; return 0;
    case 0xE01B: s.hiddenBits = v & 3; notify(s.hiddenBits); return 0;
    case 0xE01C: s.choiceWindowFlags = v & 0x83; notify(s.choiceWindowFlags); return 0;
    case 0xE01D: flag(s.inputWhileHidden); return 0;
    case 0xE01E: flag(s.imageLoading); return 0;
    case 0xE01F: one(s.typeWhenIntervalsZero); return 0;
    case 0xE020: flag(s.instantIgnoresScroll); return 0;
    case 0xE021: {
      const uint8_t enabled = v == 0;
      const bool changed = enabled != s.windowEnabled;
      s.windowEnabled = enabled;
      if (changed) notify(v != 0);
      return 0;
    }
    case 0xE022: flag(s.mouseOption); return 0;
    case 0xE023: s.referenceHeight = v < 0 ? host_.ReadHostVariable(0xC008) : v; return 0;
    case 0xE024: s.pictureOffset = Clamp(v, -10000, 10000); return 0;
    case 0xE037: case 0xE038: case 0xE039: {
      int32_t vol = v & 0xFFFF;
      if (vol & 0x8000) vol = 0;
      s.userVolume[code - 0xE037] = std::min(vol, 100);
      notify(s.userVolume[code - 0xE037]);
      return 0;
    }
    case 0xE03A: {
      const uint32_t u = static_cast<uint32_t>(v);
      s.movieColourBgr = static_cast<int32_t>(((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF));
      return 0;
    }
    case 0xE03B: case 0xE03C: s.waitIconTiming[code - 0xE03B] = Clamp(v, 0, 16000); return 0;
    case 0xE03D: s.choiceSideMargin = Clamp(v, 0, std::max(0, host_.ReadHostVariable(0xC007) / 2)); return 0;
    case 0xE03E: s.choiceGap = Clamp(v, -400, 400); return 0;
    case 0xE03F: flag(s.choiceLeftAligned); return 0;
    case 0xE040: one(s.windowButtonSwitch); return 0;
    case 0xE041: s.wipeEdgeColour = v & 0xFFFFFF; return 0;
    case 0xE042:
      if (v == 1 && host_.ChipStateHasGlyphs()) s.chipChoiceMode = 1;
      else if (v != 1) s.chipChoiceMode = 0;
      return 0;
    case 0xE043: sign3(s.chipTextAlign); return 0;
    case 0xE044: s.chipMaxGap = Clamp(v, -1000, 10000); return 0;
    case 0xE045: s.chipVerticalAlign = (v == 0 || v == 2 || v == -2) ? v : (v > 0 ? 2 : -2); return 0;
    case 0xE046: one(s.chipFillAfter); return 0;
    case 0xE047: sign3(s.namePlateAlign); return 0;
    case 0xE048: flag(s.namePlateDoubleSize); return 0;
    case 0xE049: s.nameSeparator = v & 0x7F; return 0;
    case 0xE04A: flag(s.keepNamePlate); return 0;
    case 0xE04B: flag(s.alwaysNameLine); return 0;
    case 0xE04C: flag(s.infoLabelsAntiAliased); return 0;
    case 0xE04D: s.infoPlatePage = v; notify(v); return 0;
    case 0xE04E: s.snapshotScaleMode = Clamp(v, 0, 1); return 0;
    case 0xE04F: flag(s.saveOption); return 0;
    case 0xE050: s.backdrop = v & 0xF; notify(s.backdrop); return 0;
    case 0xE051: case 0xE052: s.backdropColours[code - 0xE051] = v; return 0;
    case 0xE053: s.rippleDirection = v & 3; return 0;
    case 0xE054: s.morphColumns = v & 0xFFF; return 0;
    case 0xE055: s.morphRows = v & 0xFFF; return 0;
    case 0xE056: s.readSkipTypeWhileSkipping = v != 1; return 0;
    case 0xE057: one(s.skipTransitionsAfterRead); return 0;
    case 0xE058: one(s.skipTransitionsBeforeRead); return 0;
    case 0xE059: one(s.faceplateFollowsName); return 0;
    case 0xE05A: one(s.faceplateFollowRedraw); return 0;
    case 0xE05B: flag(s.closeItemEnabled); notify(s.closeItemEnabled); return 0;
    case 0xE05C: flag(s.clickOption); return 0;
    case 0xE05D: flag(s.paramsSaveOption); return 0;
    case 0xE05E: flag(s.discardMemorySaveOnInput); return 0;
    case 0xE05F: s.restoredValue = v; return 0;
    case 0xE060: flag(s.soundVolumeOption); return 0;
    case 0xE061: s.telopInterval = Clamp(v, 10, 1000); return 0;
    case 0xE062:
      s.skipKey = ((v == 1 || v == 2) && host_.MouseButtonsSwapped()) ? 3 - v : v;
      return 0;
    case 0xE063:
      for (int i = 0; i < 5; ++i) s.inputOptions[i] = (v >> i) & 1;
      return 0;
    default:
      break;
  }
  if (code >= 0xE025 && code <= 0xE030) {
    s.layerPosition[code - 0xE025] = v;
    notify(v);
  }
  return 0;
}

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
        case 0: text = host_.GameTitle(); break;
        case 1: text = host_.GameShortName(); break;
        case 2:
          if (value >= 0 && value < host_.SlotCount()) text = host_.SlotText(value);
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

// ---------------------------------------------------------------------------
// Executor

int32_t ZUKScript::ExecuteCommand() {
  ScriptContext& c = *current_;
  if (params_.handlerNesting == 0) params_.live.resumeOffset = static_cast<int32_t>(c.ip);
  const uint32_t start = c.ip;
  if (start >= c.codeSize || c.codeSize - start < 2 || c.code == nullptr) return Fault(kErrOutsideCode);
  uint8_t* cmd = c.code + start;
  c.commandStart = start;
  const uint32_t len = cmd[0];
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
  if (fault_) [[unlikely]]
    return Fault(faultText_);
  return r;
}

int32_t ZUKScript::CheckedJump(uint32_t target) {
  ScriptContext& c = *current_;
  if (target >= c.codeSize) {
    fault_ = true;
    faultText_ = kErrOutsideCode;
    return kScriptError;
  }
  c.ip = target;
  c.commandStart = target;
  return 0;
}

int32_t ZUKScript::StepOver(const uint8_t* cmd) {
  const int64_t n = InlineDataLength(cmd);
  if (n < 0) return Fault(kErrBadCommand);
  if (n > 0) ReadInline(static_cast<uint32_t>(n), nullptr);
  return 0;
}

int32_t ZUKScript::LeaveHandlerCommand() {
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
      if ((key == 1 || key == 2) && host_.MouseButtonsSwapped()) key = 3 - key;
      SetScriptVariable(LoadBE16(cmd + 10), host_.IsKeyDown(key) ? 1 : 0);
      return 0;
    }
    case 111: SetScriptVariable(LoadBE16(cmd + 6), host_.IsAnyKeyDown() ? 1 : 0); return 0;
    case 56: {
      const int query = cmd[9];
      if (query > 2) return 0;
      return SetScriptVariable(LoadBE16(cmd + 6), host_.SoundChannelQuery(static_cast<int8_t>(cmd[8]), query));
    }
    case 57: return SetScriptVariable(LoadBE16(cmd + 6), host_.GetCdAudioState());
    case 58: return SetScriptVariable(LoadBE16(cmd + 6), host_.IsMovieOpen() ? 1 : 0);
    case 88: case 89: case 90: case 91: case 92: case 93: return StringCommand(cmd, op);

    // Messages.
    case 10: case 11: case 12: return MessageCommand(cmd, op);

    // Control flow.
    case 18: return CheckedJump(LoadBE32(cmd + 8));
    case 19: {
      const int32_t depth = *returnDepth_;
      if (depth < 0 || depth > kReturnStackSize) return Fault(kErrStackBroken);
      if (depth >= kReturnStackSize) {
        ShowScriptError("サブルーチンコールのネストが深すぎる");
        return kScriptError;
      }
      const uint32_t target = LoadBE32(cmd + 8);
      if (target >= c.codeSize) return Fault(kErrOutsideCode);
      returnStack_[depth] = static_cast<int32_t>(c.ip);
      *returnDepth_ = depth + 1;
      return CheckedJump(target);
    }
    case 20: {
      const int32_t depth = *returnDepth_;
      if (depth < 0 || depth > kReturnStackSize) return Fault(kErrStackBroken);
      if (depth == 0) {
        ShowScriptError("不正なReturnコマンド");
        return kScriptError;
      }
      *returnDepth_ = depth - 1;
      return CheckedJump(static_cast<uint32_t>(returnStack_[depth - 1]));
    }
    case 21: case 22:
      if (firstScenario_) {
        firstScenario_ = false;
        if (!host_.PrepareFirstScenario()) return kScriptError;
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
      const int32_t r = EvaluateBinaryOperator(Value32(cmd + 8, b6 & 1), b7, Value32(cmd + 12, b6 & 2));
      return ((r != 0) == (op == 34)) ? CheckedJump(LoadBE32(cmd + 16)) : 0;
    }
    case 84: ReadInline(LoadBE32(cmd + 8), nullptr); return 0;
    case 122:
      ReadInline(b6, nullptr);
      return LeaveHandlerCommand();
    case 149:
      if (cmd[5] == 0) return LeaveHandlerCommand();
      if (cmd[5] == 1 && params_.handlerNesting == 0) StartRoutineHandler(b7);
      return 0;
    case 155:
      if (params_.handlerNesting != 0) return ReturnFromRoutineScene();
      return kScriptEndPlay;
    case 156: return kScriptEndPlay;
    case 181:
      ShowScriptError("現モードで許可されていないコマンドが呼び出されました");
      return kScriptError;

    // Waits and small commands.
    case 130: return WaitCommand(cmd);
    case 69: return LayerMotionCommand(cmd);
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
  if (op >= kOpcodeCount || IsUnassignedOpcode(op)) return 0;
  const HandlerSlot& h = handlers_[op];
  if (h.fn) return h.fn(*this, cmd, h.context);
  return StepOver(cmd);
}

int32_t ZUKScript::CallScriptCommand(const uint8_t* cmd, bool system) {
  const uint32_t len = cmd[0];
  uint32_t count = cmd[6] >> 5;
  count = std::min(count, (len - 12) / 4);
  int32_t args[7] = {};
  // An argument variable's reference is the first half of its four bytes.
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = cmd + 12 + 4 * i;
    args[i] = (cmd[6] & (1u << i)) ? Value32(p, true) : GetVariable(LoadBE16(p));
  }
  std::string name;
  if (!ReadInline(cmd[7], &name)) return kScriptError;
  if (fault_) return kScriptError;
  PackFileRef* ref = reinterpret_cast<PackFileRef*>(const_cast<uint8_t*>(cmd + 8));
  static_assert(alignof(PackFileRef) == 1);
  const PackFileRef refCopy = *ref;
  if (!LoadScript(refCopy, name, std::span<const int32_t>(args, count), system)) return kScriptError;
  if (!(useCountSuppression_ & 2)) host_.UpdateAccessCount(ref, name, 0);
  return 0;
}

int32_t ZUKScript::BitOperation(int mode, uint16_t variable, int32_t value, int32_t bit) {
  const uint32_t mask = 1u << (static_cast<uint32_t>(bit) & 31);
  const uint32_t v = static_cast<uint32_t>(value);
  uint32_t out;
  switch (mode) {
    case 0: out = (v & mask) ? 1 : 0; break;
    case 1: out = v | mask; break;
    case 2: case 4: out = v & ~mask; break;
    case 3: {
      const uint32_t own = static_cast<uint32_t>(GetVariable(variable));
      out = value ? (own | mask) : (own & ~mask);
      break;
    }
    case 5: {
      const uint32_t own = static_cast<uint32_t>(GetVariable(variable));
      out = value ? (own & ~mask) : (own | mask);
      break;
    }
    case 6: out = v ^ mask; break;
    default: return 0;
  }
  SetScriptVariable(variable, static_cast<int32_t>(out));
  return 0;
}

int32_t ZUKScript::ExtremeIndex(const uint8_t* cmd) {
  const uint32_t len = cmd[0];
  const uint32_t n = std::min<uint32_t>(cmd[7], len >= 12 ? (len - 12) / 2 : 0);
  const bool maximum = cmd[6] & 0x80;
  int32_t values[128];
  for (uint32_t i = 0; i < n; ++i) values[i] = GetVariable(LoadBE16(cmd + 12 + 2 * i));
  uint32_t found = 0;
  if (n > 0) {
    int32_t best = values[0];
    for (uint32_t i = 1; i < n; ++i) best = maximum ? std::max(best, values[i]) : std::min(best, values[i]);
    for (uint32_t i = 0; i < n; ++i)
      if (values[i] == best) SetScriptVariable(LoadBE16(cmd + 12 + 2 * found++), static_cast<int32_t>(i));
  }
  SetScriptVariable(LoadBE16(cmd + 10), static_cast<int32_t>(found));
  return 0;
}

int32_t ZUKScript::IndexedAccess(const uint8_t* cmd) {
  const uint32_t len = cmd[0];
  const uint32_t n = std::min<uint32_t>(cmd[9], len >= 16 ? (len - 16) / 2 : 0);
  const uint32_t mode = cmd[8];
  const int32_t i = GetVariable(LoadBE16(cmd + 10));
  if (i < 0 || static_cast<uint32_t>(i) >= n) return 0;
  const uint16_t operandRef = LoadBE16(cmd + 14);
  const uint16_t entry = LoadBE16(cmd + 16 + 2 * i);
  if (mode == 64) {
    SetScriptVariable(operandRef, GetVariable(entry));
  } else if (mode == 128) {
    SetScriptVariable(entry, Value32(cmd + 12, cmd[6] & 1));
  } else if (mode <= 18) {
    SetScriptVariable(operandRef, EvaluateBinaryOperator(GetVariable(operandRef), static_cast<int32_t>(mode),
                                                         GetVariable(entry)));
  }
  return 0;
}

bool ZUKScript::SkipKeyHeld() { return switches_.skipKey != 0 && host_.IsKeyDown(switches_.skipKey); }

void ZUKScript::SetUseCountSuppression(int bit, bool on) {
  if (bit < 0 || bit > 10) return;
  if (on)
    useCountSuppression_ |= 1u << bit;
  else
    useCountSuppression_ &= ~(1u << bit);
}

int32_t ZUKScript::WaitCommand(const uint8_t* cmd) {
  // Option bit 1 of 0xE063 lets the skip key end page waits, bit 2 click and
  // timed waits.
  const bool pageSkip = switches_.inputOptions[1] && SkipKeyHeld();
  const bool clickSkip = switches_.inputOptions[2] && SkipKeyHeld();
  switch (cmd[5]) {
    case 0: return pageSkip ? 0 : host_.AutoModeWait(false);
    case 1: return host_.AutoModeWait(true);
    case 2: return host_.WaitButtonClick(*this, LoadBE16(cmd + 10));
    case 3: return clickSkip ? 0 : WaitClick;
    case 4: return host_.WaitSoundEnd(LoadBE16(cmd + 10));
    case 5: return kScriptEndPass;
    case 6: return host_.WaitMovieEnd();
    case 7: return clickSkip ? 0 : WaitKeyOrClick;
    case 8: return clickSkip ? 0 : host_.WaitSeconds(LoadBE16(cmd + 10));
    case 9: layerMotion_.runOn = false; return waitState_;
    case 10: {
      const uint16_t dest = LoadBE16(cmd + 8);
      const int32_t count = Value16(cmd + 10, cmd[6] & 1);
      SetScriptVariable(dest, 0);
      if (clickSkip) return 0;
      if (count == 0) return kScriptEndPass;
      timedWaitVariable_ = dest;
      host_.StartWaitTimer(static_cast<uint32_t>(count) * 10u);
      return WaitClickOrTime;
    }
    default: return 0;
  }
}

int32_t ZUKScript::LayerMotionCommand(const uint8_t* cmd) {
  LayerMotionState& m = layerMotion_;
  const int op = cmd[5] & 0x0F;
  const int selector = cmd[5] >> 4;
  auto selected = [](int sel, int layer) {
    return sel == layer || sel == 8 || (sel == 9 && layer >= 1);
  };
  auto start = [&](bool runOn) -> int32_t {
    const uint32_t now = host_.NowMs();
    bool any = false;
    for (LayerMotionChannel& c : m.channels) {
      c.startTick = c.secondTick = now;
      any = any || c.active;
    }
    if (!any) return 0;
    m.runOn = runOn;
    m.run = true;
    m.startTick = now;
    return WaitLayerMotion;
  };
  switch (op) {
    case 0: case 4: return start(op == 4);
    case 1: {
      const int dest = cmd[6] & 0x0F, source = cmd[6] >> 4;
      if (source > 2) return 0;
      const LayerMotionChannel copy = m.channels[source];
      for (int layer = 0; layer < 3; ++layer)
        if (selected(dest, layer)) m.channels[layer] = copy;
      return 0;
    }
    case 2: case 3: case 5: {
      const uint8_t b6 = cmd[6];
      const int32_t time = Value16(cmd + 8, b6 & 4);
      const uint16_t type = cmd[10];
      const int32_t w = host_.ReadHostVariable(0xC007), h = host_.ReadHostVariable(0xC008);
      for (int layer = 0; layer < 3; ++layer) {
        if (!selected(selector, layer)) continue;
        const LayerGeometry g = host_.OverlayLayer(layer);
        int32_t dx = 0, dy = 0;
        if (b6 & 0x80) {
          if (!LayerPresetDisplacement(LoadBE16(cmd + 12), g, w, h, &dx, &dy)) continue;
        } else {
          dx = (b6 & 1) ? static_cast<int16_t>(LoadBE16(cmd + 12)) : GetVariable(LoadBE16(cmd + 12));
          dy = (b6 & 2) ? static_cast<int16_t>(LoadBE16(cmd + 14)) : GetVariable(LoadBE16(cmd + 14));
        }
        SetUpLayerChannel(m.channels[layer], g, time, type, dx, dy);
      }
      if (op == 3) return 0;
      return start(op == 5);
    }
    case 6: return SetScriptVariable(LoadBE16(cmd + 6), m.run ? 1 : 0);
    case 7:
      if (LoadBE16(cmd + 6) == 0) {
        host_.FinishLayerMotion();
        m.runOn = false;
        return WaitLayerMotion;
      }
      m.run = false;
      m.runOn = false;
      return 0;
    default: return 0;
  }
}

int32_t ZUKScript::BeepCommand(const uint8_t* cmd) {
  const uint32_t a = static_cast<uint32_t>(Value16(cmd + 8, cmd[7] & 1)) & 0xFFFF;
  if (a >= 6) {
    const uint32_t b = static_cast<uint32_t>(Value16(cmd + 10, cmd[7] & 2)) & 0xFFFF;
    host_.Beep(std::clamp<uint32_t>(a, 37, 32767), std::min<uint32_t>(b, 60000));
    return 0;
  }
  static constexpr uint32_t kSounds[] = {0xFFFFFFFFu, 0x40, 0x30, 0x10, 0x20, 0x00};
  host_.MessageBeep(kSounds[a]);
  return 0;
}

int32_t ZUKScript::UseCounterCommand(uint8_t* cmd) {
  const uint8_t sub = cmd[5];
  std::string name;
  const int64_t inlineBytes = InlineDataLength(cmd);
  if (inlineBytes > 0 && !ReadInline(static_cast<uint32_t>(inlineBytes), &name)) return kScriptError;
  switch (sub) {
    case 0: {
      if (cmd[0] < 16) return Fault(kErrBadCommand);
      auto* ref = reinterpret_cast<PackFileRef*>(cmd + 12);
      return SetScriptVariable(LoadBE16(cmd + 8), host_.GetAccessCount(ref, name));
    }
    case 2: case 3: case 4: {
      if (cmd[0] < 12) return Fault(kErrBadCommand);
      host_.UpdateAccessCount(reinterpret_cast<PackFileRef*>(cmd + 8), name, sub - 2);
      return 0;
    }
    case 5: case 6: host_.SetAccessNoInsert(sub == 5); return 0;
    case 7: case 8: SetUseCountSuppression(cmd[7], sub == 7); return 0;
    case 9: SetScriptVariable(LoadBE16(cmd + 6), host_.LoadAccessTable() ? 1 : 0); return 0;
    default: return 0;
  }
}

int32_t ZUKScript::ReadCounterCommand(const uint8_t* cmd) {
  const int32_t width = host_.ReadCounterWidth();
  const bool available = width != 0;
  switch (cmd[5]) {
    case 0: {
      const int32_t number = GetVariable(LoadBE16(cmd + 8));
      SetScriptVariable(LoadBE16(cmd + 10), available ? host_.GetReadCount(number) : 256);
      return 0;
    }
    case 1: {
      const int32_t number = GetVariable(LoadBE16(cmd + 8));
      const uint32_t count = static_cast<uint32_t>(Value16(cmd + 10, cmd[6] & 1));
      if (available) host_.SetReadCount(number, static_cast<int32_t>(std::min<uint32_t>(count, 255)));
      return 0;
    }
    case 2: {
      const int32_t number = GetVariable(LoadBE16(cmd + 8));
      if (available) host_.SetReadCount(number, 0);
      return 0;
    }
    case 3: return SetScriptVariable(LoadBE16(cmd + 6), messageNumber_);
    case 4: return SetScriptVariable(LoadBE16(cmd + 6), messageNumber_ < 0 ? 256 : messageReadCount_);
    case 6: return SetScriptVariable(LoadBE16(cmd + 6), width);
    case 7: return SetScriptVariable(LoadBE16(cmd + 6), available ? (1 << std::min(width, 30)) - 1 : 0);
    case 8: readThreshold_ = std::min(Value16(cmd + 8, cmd[6] & 1), 255); return 0;
    case 9: {
      const int32_t number = static_cast<int32_t>(LoadBE32(cmd + 8));
      SetScriptVariable(LoadBE16(cmd + 6), available ? host_.GetReadCount(number) : 256);
      return 0;
    }
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Message command

void ZUKScript::EndReadSkip() {
  if (!readSkipActive_) return;
  switches_.skipMode = savedSkipMode_;
  switches_.typeWhileSkipping = savedTypeWhileSkipping_;
  readSkipActive_ = false;
}

int32_t ZUKScript::MessageCommand(const uint8_t* cmd, uint8_t opcode) {
  messageNumber_ = -1;
  messageReadCount_ = 256;
  const uint32_t len = cmd[0];
  bool nameLine;
  bool atOnce = false;
  uint32_t entriesStart = 8;
  int32_t comparable = -1;
  if (opcode == 12) {
    if (len < 20) return Fault(kErrBadCommand);
    entriesStart = 20;
    if (params_.handlerNesting == 0) {
      messageNumber_ = static_cast<int32_t>(LoadBE32(cmd + 8));
      messageReadCount_ = host_.TestAndCountRead(readFlagScriptIndex_, lastScriptName_, messageNumber_);
      comparable = (messageReadCount_ > 255 || messageReadCount_ < 0) ? -1 : messageReadCount_;
    }
    nameLine = (cmd[12] & 1) || switches_.alwaysNameLine;
    atOnce = cmd[12] & 0x80;
  } else {
    nameLine = opcode == 10 || switches_.alwaysNameLine;
  }
  uint32_t entries = (len - entriesStart) / 4;
  if (opcode != 12 && entries > 0 && (cmd[entriesStart + 4 * (entries - 1) + 1] & 0x80)) {
    atOnce = true;
    --entries;
  }
  if (switches_.charInterval == 0 && !switches_.typeWhenIntervalsZero &&
      (switches_.scrollInterval == 0 || switches_.instantIgnoresScroll))
    atOnce = true;

  const uint16_t field = LoadBE16(cmd + 6);
  const bool continued = field & 0x8000;
  stringError_ = false;
  std::string text;
  if (field & 0x4000)
    text = GetStringOperand(field & 0x1FFF, field & 0x2000, 0, false);
  else
    ReadInline(field & 0x3FFF, &text);
  if (fault_) return kScriptError;
  if (entries > 0) {
    int32_t values[8];
    const uint32_t used = std::min<uint32_t>(entries, 8);
    for (uint32_t i = 0; i < used; ++i) {
      const uint8_t* e = cmd + entriesStart + 4 * i;
      values[i] = Value16(e + 2, e[1] & 1);
    }
    text = SafeFormatInts(text, std::span<const int32_t>(values, used), 4096);
  }

  if (!switches_.keepNamePlate && !nameLine && host_.NamePlateInUse()) host_.SetNamePlate("");
  if (continued) {
    nameLine = false;
  } else {
    host_.ClearMessageWindow();
    nameLine = nameLine && host_.NamePlateInUse();
  }
  const bool wasShown = host_.MessageWindowShown();
  host_.SetMessageWindowShown(true);
  messageLines_.clear();
  {
    size_t i = 0;
    while (i <= text.size()) {
      size_t end = text.find('\n', i);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(i, end - i);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (end < text.size() || !line.empty()) messageLines_.push_back(std::move(line));
      i = end + 1;
    }
  }
  auto hideFaceplate = [&] {
    if (switches_.faceplateFollowsName) host_.SetFaceplateVisible(false, switches_.faceplateFollowRedraw);
  };
  auto joined = [](const std::vector<std::string>& lines, size_t from) {
    std::string out;
    for (size_t k = from; k < lines.size(); ++k) {
      if (k > from) out += "\r\n";
      out += lines[k];
    }
    return out;
  };
  if (!continued) {
    if (nameLine && !messageLines_.empty()) {
      const std::string name = host_.SetNamePlate(messageLines_.front());
      if (name.empty()) hideFaceplate();
      if (logEnabled_) {
        host_.AddLogEntry(name);
        host_.AppendLogText("\r\n" + joined(messageLines_, 1));
      }
      messageLines_.erase(messageLines_.begin());
    } else if (nameLine) {
      host_.SetNamePlate("");
      hideFaceplate();
      if (logEnabled_) host_.AddLogEntry("");
    } else {
      hideFaceplate();
      if (logEnabled_) host_.AddLogEntry(joined(messageLines_, 0));
    }
  } else if (logEnabled_) {
    host_.AppendLogText(text);
  }
  if (logPending_) {
    logEnabled_ = logPendingValue_;
    logPending_ = false;
  }
  if (!continued) host_.ClearMessageText();
  if (!wasShown) host_.PresentMessageArea();
  if (SkipKeyHeld()) atOnce = true;

  const bool read = comparable >= 0 && readThreshold_ < comparable;
  if (read && !readSkipActive_) {
    savedSkipMode_ = switches_.skipMode;
    savedTypeWhileSkipping_ = switches_.typeWhileSkipping;
    switches_.skipMode = 1;
    switches_.typeWhileSkipping = switches_.readSkipTypeWhileSkipping;
    readSkipActive_ = true;
  }
  host_.StartMessageText(messageLines_, continued, nameLine);
  if (atOnce) host_.ShowPageAtOnce();
  const int32_t readState = read ? 1 : 0;
  if (readState != lastReadState_) {
    StartRoutineHandler(read ? 22 : 23);
    lastReadState_ = readState;
  }
  if (stringError_) return kScriptError;
  return WaitTyping;
}

int32_t ZUKScript::FindNextMessageNumber(uint32_t offset) {
  if (firstMessageOffset_ < 0 || current_ != &scenarioContext_) return -1;
  const ScriptContext& c = scenarioContext_;
  uint32_t pos = static_cast<uint32_t>(firstMessageOffset_);
  // Each step moves to another command; a chain longer than the code has
  // commands is a loop.
  for (uint32_t steps = 0; steps <= c.codeSize / kCommandHeaderSize + 1; ++steps) {
    if (pos >= c.codeSize || c.codeSize - pos < 16) return -1;
    const uint8_t* cmd = c.code + pos;
    if (cmd[1] != 12) return -1;
    if (pos >= offset) return static_cast<int32_t>(LoadBE32(cmd + 8));
    const uint32_t link = (uint32_t{cmd[13]} << 16) | (uint32_t{cmd[14]} << 8) | cmd[15];
    if (link == 0xFFFFFF) return -1;
    pos = link;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Run loop

void ZUKScript::RunScript(uint64_t commandLimit) {
  if (waitState_ == WaitMouseButton && host_.HeldLayoutButton() == -1) waitState_ = 0;
  if (waitState_ != 0 && !layerMotion_.runOn) {
    if (waitState_ == kScriptEndPass) waitState_ = 0;
    return;
  }
  for (uint64_t n = 0; n < commandLimit; ++n) {
    host_.ServiceSoundFades();
    waitState_ = ExecuteCommand();
    host_.RefreshVariableList(lastScriptName_);
    if (host_.TypingEntryActive() || layerMotion_.runOn) break;
    // An error ends the pass even in no-stop mode: its box has been shown
    // and running on would only repeat it.
    if (waitState_ == kScriptError) break;
    if (!noStop_ && waitState_ != 0) break;
  }
  switch (waitState_) {
    case kScriptEndPass:
    case WaitBacklog:
      waitState_ = 0;
      break;
    case kScriptEndPlay:
      host_.EndPlay();
      break;
    case kScriptError:
      if (host_.SlotsReady()) host_.SaveErrorSlot();
      host_.EndPlay();
      break;
    case WaitAutoPage:
      host_.ShowScriptWaitIcon();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Variable names

std::vector<uint8_t> ZUKScript::WriteStringVariables(int32_t key) const {
  std::vector<uint8_t> out(kStringBlocksSize, 0);
  for (int i = 0; i < kStringVariableCount; ++i) {
    uint8_t* block = out.data() + static_cast<size_t>(i) * kStringBlockSize;
    strings_[i]->StoreToBlock(block, kStringBlockSize);
    MaskStringBlock(block, kStringBlockSize, key);
  }
  return out;
}

bool ZUKScript::ReadStringVariables(std::span<const uint8_t> blocks, int32_t key) {
  if (blocks.size() != kStringBlocksSize) return false;
  std::array<uint8_t, kStringBlockSize> block;
  for (int i = 0; i < kStringVariableCount; ++i) {
    std::copy_n(blocks.begin() + static_cast<ptrdiff_t>(i) * kStringBlockSize, kStringBlockSize, block.begin());
    MaskStringBlock(block.data(), block.size(), key);
    strings_[i]->SetFromBlock(block.data(), block.size());
  }
  return true;
}

bool ZUKScript::LoadVariableNames() {
  VariableNameTable& t = *params_.names;
  ClearVariableNameTable(t);
  std::vector<uint8_t> bytes;
  if (data_.ReadDataBytes(kKindTop, nullptr, "valuetable.vtb", 1u << 20, bytes) == kReadOk) ParseGlobalNames(bytes, t);
  return true;
}

bool ZUKScript::LoadLocalNames() {
  VariableNameTable& t = *params_.names;
  t.localSlots = kLocalCount;
  std::memset(t.local, 0, sizeof t.local);
  t.localNames = 0;
  std::vector<uint8_t> bytes;
  PackFileRef ref = params_.scenarioFileRef;
  if (params_.scenarioFileName.empty() ||
      data_.ReadDataBytes(kKindScript, &ref, params_.scenarioFileName, kScriptReadLimit, bytes) != kReadOk)
    return true;
  const ScriptHeader h = ParseHeader(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!h.magicOk || !h.headerOk || h.nameCount == 0) return true;
  const size_t blockAt = size_t{h.codeOffset} + h.codeSize;
  if (bytes.size() < blockAt + 4) return true;
  const size_t blockLength = std::min<size_t>(LoadBE32(&bytes[blockAt]), bytes.size() - blockAt - 4);
  ParseLocalNames(std::span<const uint8_t>(bytes.data() + blockAt + 4, blockLength), h.nameCount, t);
  return true;
}

bool ZUKScript::ReadVariableNameTable(std::span<const uint8_t> stored, bool fromFile) {
  if (stored.empty()) {
    if (!fromFile) LoadVariableNames();
    return true;
  }
  return ParseVariableNameTable(stored, *params_.names);
}

std::array<uint8_t, kVariableNameTableSize> ZUKScript::WriteVariableNameTable(bool refresh) {
  if (refresh) LoadLocalNames();
  return StoreVariableNameTable(*params_.names);
}

void ZUKScript::RemapSavedVariables(bool namesOnly) {
  if (namesOnly) {
    LoadVariableNames();
    LoadLocalNames();
    return;
  }
  const auto saved = std::make_unique<VariableNameTable>(*params_.names);
  LoadVariableNames();
  LoadLocalNames();
  RemapVariables(*saved, *params_.names, params_.live.globals, params_.live.locals);
  *params_.names = *saved;
}

}  // namespace zuk
