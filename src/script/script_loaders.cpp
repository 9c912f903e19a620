// The script loaders, the declaration scan and the variable names.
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
// Loaders

int ZUKScript::ReadScriptBytes(PackFileRef* ref, std::string_view name, bool remember, uint32_t capacity,
                              std::vector<uint8_t>& bytes) {
  // An extension in the name is replaced, not kept: both "a" and "a.txt" read "a.bsd".
  const std::string fileName = WithBsd(name);
  // Done before the read, so the name and reference are remembered even when the read fails. The
  // reference is copied as it came in, before the read can cache a directory index in it.
  if (remember) {
    NameRunningScript(BaseName(name));
    if (ref) lastScriptRef_ = *ref;
  }
  const int r = data_.ReadDataBytes(kKindScript, ref, fileName, kScriptReadLimit, bytes);
  if (r != kReadOk) return r;
  // An unpacked entry may be larger than what was read; it must still fit.
  if (bytes.size() > capacity) return kReadUnpackFailed;
  return kReadOk;
}

// Reads through a temporary vector, so the buffer and size are touched only once the file is known
// to fit. The buffer must have room for capacity bytes.
int ZUKScript::ReadScriptFile(PackFileRef* ref, std::string_view name, bool remember, uint8_t* buffer,
                              uint32_t capacity, uint32_t* size) {
  std::vector<uint8_t> bytes;
  const int r = ReadScriptBytes(ref, name, remember, capacity, bytes);
  if (r != kReadOk) return r;
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  *size = static_cast<uint32_t>(bytes.size());
  return kReadOk;
}

// Expects bytes that ParseHeader has accepted. The context points into the buffer without copying
// it, so the buffer must stay in place while the context is used. Positions such as ip count from
// the first code byte, after the 20 or 48 header bytes.
void ZUKScript::FillContext(ScriptContext& ctx, uint8_t* buffer, bool version2) {
  ctx.code = buffer + (version2 ? 48 : 20);
  ctx.codeSize = LoadBE32(buffer + 8);
  ctx.localNameCount = LoadBE32(buffer + 12);
  ctx.ip = 0;
  ctx.commandStart = 0;
}

// Replaces the running scenario or system script. The order is to check the name, read and check
// the file in a side buffer, and only then copy the code and reset the run state. The arguments
// must not be a view of live.arguments, because those slots are zeroed before the copy.
bool ZUKScript::LoadScript(PackFileRef ref, std::string_view name, std::span<const int32_t> args, bool system) {
  const std::string quoted = "\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B'" + std::string(name) + "'";  // スクリプトファイル'
  const char* prefix = system ? "System " : "";
  // The name must fit the fields that keep it (the scenario state's field
  // also holds it for saves).
  const size_t limit = system ? kMaxScriptNameBytes : kScenarioNameField - 5;
  // Tested first, so a rejected name leaves locals, remembered names and code as they were.
  if (name.empty() || name.size() > limit) {
    ShowScriptError(quoted + "\x82\xCC\x96\xBC\x91\x4F\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xE9\x82\xA9\x8B\xF3\x82\xC5\x82\xB7");  // の名前が長すぎるか空です
    LogLoad(prefix, name, false);
    return false;
  }
  // Scripts are always of the script kind, whatever a command or a save
  // carried in the reference.
  ref.bytes[3] = kKindScript;
  // Must be taken before the read below, which remembers the new name as the running script.
  if (system) previousScriptName_ = lastScriptName_;
  ScriptContext& ctx = system ? systemContext_ : scenarioContext_;
  std::fill(ctx.locals, ctx.locals + kLocalCount, 0);

  // Read into a side buffer first: a failed load leaves the running code.
  std::vector<uint8_t> staging;
  // The reference is a local copy; a directory index found by this read ends up in it and is
  // stored with the scenario state further down.
  const int r = ReadScriptBytes(&ref, name, true, kScriptAreaSize, staging);
  const uint32_t size = static_cast<uint32_t>(staging.size());
  if (r != kReadOk) {
    if (r == kReadShort || r == kReadUnpackFailed)
      ShowScriptError(quoted + "\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD");  // の読み込みに失敗しました
    else if (r == kReadNoBuffer)
      ShowScriptError(quoted + "\x97\x70\x82\xCC\x8A\x69\x94\x5B\x83\x6F\x83\x62\x83\x74\x83\x40\x81\x5B\x82\xCC\x8A\x6D\x95\xDB\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD");  // 用の格納バッファーの確保に失敗しました
    else
      ShowScriptError(quoted + "\x82\xCC\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD");  // のオープンに失敗しました
    LogLoad(prefix, name, false);
    return false;
  }
  // An accepted header also guarantees that the code lies inside the bytes read: a 100-byte file
  // with the 20-byte header may declare at most 80 bytes of code.
  const ScriptHeader h = ParseHeader(staging.data(), size);
  if (!h.magicOk || !h.headerOk) {
    ShowScriptError(quoted + "\x82\xCC\x92\x86\x90\x67\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7");  // の中身が不正です
    LogLoad(prefix, name, false);
    return false;
  }
  // Nothing below returns a failure, so from this copy on the new script replaces the old one
  // completely.
  uint8_t* buffer = area(system ? kAreaSystem : kAreaScenario);
  if (size) std::memcpy(buffer, staging.data(), size);

  ScenarioState& live = params_.live;
  // Slots without an argument read as 0, not as a value left by the previous script.
  std::fill(std::begin(live.arguments), std::end(live.arguments), 0);
  const size_t copied = std::min<size_t>(args.size(), kScriptArgumentSlots);
  std::copy_n(args.begin(), copied, live.arguments);
  // The reported count stops at 7 whatever was passed: nine arguments give 7.
  live.argumentCount = static_cast<int32_t>(std::min<size_t>(args.size(), 7));

  if (system) {
    EnterHandler(previousScriptName_);  // the name before this load
    // A system script returns through its own stack, so the scenario's return addresses and depth
    // survive while it runs. Only the depth selected here is reset below.
    returnStack_ = systemReturnStack_.data();
    returnDepth_ = &systemReturnDepth_;
  } else {
    params_.scenarioFileRef = ref;
    params_.scenarioFileName = WithBsd(name);
    // The nesting must be tested before it is zeroed, or the host would not be told to leave the
    // routine scene.
    if (params_.handlerNesting != 0) hosts_.run->LeaveRoutineScene();
    params_.handlerNesting = 0;
    returnStack_ = live.returnStack;
    returnDepth_ = &live.returnDepth;
    lastReadState_ = 0;
    // No message has been shown yet. ReadCounterCommand answers 256 for as long as the number is
    // negative.
    messageNumber_ = -1;
    messageReadCount_ = 256;
    // Only version 2 headers carry a read-flag index and a first message. For older scripts both
    // become -1 and the read flags are flushed, not loaded.
    if (h.version2) {
      readFlagScriptIndex_ = h.readFlagIndex;
      firstMessageOffset_ = h.firstMessage;
      hosts_.userData->LoadReadFlags(readFlagScriptIndex_);
    } else {
      readFlagScriptIndex_ = -1;
      firstMessageOffset_ = -1;
      hosts_.userData->FlushReadFlags();
    }
    // Bit 0 covers transitions after reading and bit 1 those before it, so flags of 2 set only the
    // second switch.
    switches_.skipTransitionsAfterRead = h.flags & 1;
    switches_.skipTransitionsBeforeRead = (h.flags >> 1) & 1;
    hosts_.choices->CloseChoiceWindow();
  }
  *returnDepth_ = 0;
  // A scenario load has just zeroed the nesting and always passes here. A load inside a handler
  // leaves the recorded script name and reference alone.
  if (params_.handlerNesting == 0) {
    std::memcpy(live.scriptRef, ref.bytes.data(), 4);
    // Clearing the whole field first keeps the tail of a longer earlier name from showing behind a
    // shorter one.
    std::memset(live.scriptName, 0, sizeof live.scriptName);
    std::memcpy(live.scriptName, name.data(), name.size());
  }
  FillContext(ctx, buffer, h.version2);
  current_ = &ctx;
  hosts_.run->SetEngineRunning(true);
  LogLoad(prefix, name, true);
  return true;
}

// Steps over one command of the current context without running it and tells what it declares: 1 a
// menu item, 4 a body, 5 a special body, 6 a routine handler, 0 anything else, -1 malformed code.
// Afterwards ip stands behind the command and its inline data, which is the address callers store
// as the start of the declared block.
int ZUKScript::ScanDeclaration(std::vector<std::string>* menuTexts, int32_t* out) {
  ScriptContext& c = *current_;
  const uint32_t start = c.ip;
  // At least the length and command bytes must be left.
  if (start >= c.codeSize || c.codeSize - start < 2) return -1;
  const uint8_t* cmd = c.code + start;
  const uint32_t len = cmd[0];
  // The lower bound also guarantees progress: a zero length would keep the callers' loops on the
  // same command.
  if (len < kCommandHeaderSize || len > c.codeSize - start) return -1;
  c.commandStart = start;
  c.ip = start + len;
  const int64_t inlineBytes = InlineDataLength(cmd);
  // The length is compared with the code that is left, not added to ip first, so a huge value
  // cannot wrap around and pass.
  if (inlineBytes < 0 || static_cast<uint64_t>(inlineBytes) > c.codeSize - c.ip) return -1;
  const uint8_t* inlineData = c.code + c.ip;
  c.ip += static_cast<uint32_t>(inlineBytes);
  switch (cmd[1]) {
    case 122: {
      if (menuTexts) {
        // The text ends at the first zero byte or at the end of the inline data, so it needs no
        // terminator.
        const size_t n = strnlen(reinterpret_cast<const char*>(inlineData), static_cast<size_t>(inlineBytes));
        menuTexts->emplace_back(reinterpret_cast<const char*>(inlineData), n);
      }
      return 1;
    }
    case 127:
      if (cmd[5] == 6) {
        const int v = cmd[7];
        // One byte carries both kinds: 3 to 10 become bodies 0 to 7, and from 11 on the special
        // bodies count from 0. Values below 3 give a negative number, which LoadBodyScript
        // rejects.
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

// Loads one menu's script and collects its item texts and code positions. Returns 0 when loaded, 1
// on an error and 2 when an optional menu has no file. A menu number out of range also returns 1,
// but without a message.
int ZUKScript::LoadMenuScript(int menu) {
  if (menu < 0 || menu >= kMenuCount) return 1;
  ScriptContext& ctx = menuContexts_[menu];
  std::fill(ctx.locals, ctx.locals + kLocalCount, 0);
  menuItemCount_[menu] = 0;
  // Emptied before the read, so a menu that fails to load shows no items from its earlier script.
  hosts_.menus->SetMenuTexts(menu, {});
  // The first menu has no number in its name; menu 2 reads "GameMenu2".
  const std::string name = menu == 0 ? "GameMenu" : "GameMenu" + std::to_string(menu);
  const std::string tail = "\x81\x69\x81\x65" + name + "\x81\x66\x81\x6A";  // （‘ ’）
  auto fail = [&](const std::string& text) {
    ShowScriptError(text + tail);
    LogLoad("Menu ", name, false);
    return 1;
  };
  // The file goes straight into the menu's area with no side buffer, so the earlier code there is
  // overwritten before the new header is checked.
  uint8_t* buffer = area(kAreaMenu0 + menu);
  uint32_t size = 0;
  const int r = ReadScriptFile(nullptr, name, false, buffer, kScriptAreaSize, &size);
  if (r == kReadOpenFailed) {
    // Only menu 0 must exist. A missing file for another menu is reported through the result
    // alone, with no message or log entry.
    if (menu != 0) return 2;
    return fail("\x83\x81\x83\x6A\x83\x85\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD");  // メニュースクリプトファイルのオープンに失敗しました
  }
  if (r == kReadNoBuffer) return fail("\x83\x81\x83\x6A\x83\x85\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x8A\x69\x94\x5B\x83\x6F\x83\x62\x83\x74\x83\x40\x81\x5B\x82\xCC\x8A\x6D\x95\xDB\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD");  // メニュースクリプト格納バッファーの確保に失敗しました
  if (r != kReadOk) return fail("\x83\x81\x83\x6A\x83\x85\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD");  // メニュースクリプトファイルの読み込みに失敗しました
  const ScriptHeader h = ParseHeader(buffer, size);
  if (!h.magicOk || !h.headerOk) return fail("\x83\x81\x83\x6A\x83\x85\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x92\x86\x90\x67\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7");  // メニュースクリプトファイルの中身が不正です
  if (h.version2) return fail("\x96\xA2\x91\xCE\x89\x9E\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x82\xCC\x83\x81\x83\x6A\x83\x85\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xB7");  // 未対応バージョンのメニュースクリプトファイルです
  FillContext(ctx, buffer, false);
  // ScanDeclaration works on current_, so the menu context stands in for it during the scan.
  // Errors inside the loop therefore break out of it instead of returning, so that the old context
  // is put back.
  ScriptContext* saved = current_;
  current_ = &ctx;
  std::vector<std::string> texts;
  int result = 0;
  while (ctx.ip < ctx.codeSize) {
    int32_t number = 0;
    const int kind = ScanDeclaration(&texts, &number);
    // Called once per scanned command, so frame animation keeps advancing during a long scan.
    hosts_.run->TickFrameAnimation();
    if (kind < 0) {
      result = fail("\x83\x81\x83\x6A\x83\x85\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x92\x86\x82\xC5\x82\xA0\x82\xE8\x82\xA6\x82\xC8\x82\xA2\x83\x52\x83\x7D\x83\x93\x83\x68\x8F\xEE\x95\xF1\x82\xF0\x94\xAD\x8C\xA9\x82\xB5\x82\xDC\x82\xB5\x82\xBD");  // メニュースクリプト中でありえないコマンド情報を発見しました
      break;
    }
    if (kind == 1) {
      int& count = menuItemCount_[menu];
      // An item whose text is exactly "-" cannot be selected.
      menuItemSelectable_[menu][count] = texts.back() != "-";
      menuItemChecked_[menu][count] = 0;
      // The scan has already moved past the declaration, so this is the first command to run when
      // the item is chosen.
      menuItemStart_[menu][count] = ctx.ip;
      ++count;
      // Tested after the item is stored, so the arrays are never overrun, but a script that
      // reaches the limit fails: at most kMenuItemLimit - 1 items load.
      if (count >= kMenuItemLimit) {
        result = fail("\x83\x81\x83\x6A\x83\x85\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x92\x86\x82\xC5\x81\x41" + std::to_string(kMenuItemLimit) + "\x8C\xC2\x88\xC8\x8F\xE3\x82\xCC\x83\x81\x83\x6A\x83\x85\x81\x5B\x8D\x80\x96\xDA\x82\xF0\x92\xE8\x8B\x60\x82\xB5\x82\xE6\x82\xA4\x82\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7");  // メニュースクリプト中で、 個以上のメニュー項目を定義しようとしています
        break;
      }
    }
  }
  current_ = saved;
  ctx.ip = 0;
  ctx.commandStart = 0;
  if (result != 0) {
    // Items counted before the error must not stay selectable; the host's texts were emptied at
    // the start.
    menuItemCount_[menu] = 0;
    return result;
  }
  hosts_.menus->SetMenuTexts(menu, texts);
  hosts_.menus->RebuildMenuBars();
  LogLoad("Menu ", name, true);
  return 0;
}

// Finds where each message body and the special body begin. Works like LoadMenuScript, but the
// file must exist and any error returns 1.
int ZUKScript::LoadBodyScript() {
  ScriptContext& ctx = bodyContext_;
  std::fill(ctx.locals, ctx.locals + kLocalCount, 0);
  // The start positions are not reset, so one is meaningful only while its defined flag is set.
  bodyDefined_.fill(0);
  bodyEnabled_.fill(0);
  specialBodyDefined_ = 0;
  const std::string name = "GameBodyScript";
  auto fail = [&](const std::string& text, const char* journalPrefix) {
    ShowScriptError(text);
    // A null prefix shows the message without a log entry, as for an unsupported version.
    if (journalPrefix) LogLoad(journalPrefix, name, false);
    return 1;
  };
  uint8_t* buffer = area(kAreaBody);
  uint32_t size = 0;
  const int r = ReadScriptFile(nullptr, name, false, buffer, kScriptAreaSize, &size);
  if (r == kReadOpenFailed) return fail("\x83\x7B\x83\x66\x83\x42\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD", "Body Error");  // ボディスクリプトファイルのオープンに失敗しました
  if (r == kReadNoBuffer) return fail("\x83\x7B\x83\x66\x83\x42\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x8A\x69\x94\x5B\x83\x6F\x83\x62\x83\x74\x83\x40\x81\x5B\x82\xCC\x8A\x6D\x95\xDB\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD", "Body Error");  // ボディスクリプト格納バッファーの確保に失敗しました
  if (r != kReadOk) return fail("\x83\x7B\x83\x66\x83\x42\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD", "Body Error");  // ボディスクリプトファイルの読み込みに失敗しました
  const ScriptHeader h = ParseHeader(buffer, size);
  if (!h.magicOk || !h.headerOk) return fail("\x83\x7B\x83\x66\x83\x42\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x92\x86\x90\x67\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7", "Body Error");  // ボディスクリプトファイルの中身が不正です
  if (h.version2) return fail("\x96\xA2\x91\xCE\x89\x9E\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x82\xCC\x83\x7B\x83\x66\x83\x42\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xB7", nullptr);  // 未対応バージョンのボディスクリプトファイルです
  FillContext(ctx, buffer, false);
  ScriptContext* saved = current_;
  current_ = &ctx;
  int result = 0;
  while (ctx.ip < ctx.codeSize && result == 0) {
    int32_t number = 0;
    const int kind = ScanDeclaration(nullptr, &number);
    hosts_.run->TickFrameAnimation();
    if (kind < 0) {
      result = fail("\x83\x7B\x83\x66\x83\x42\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x92\x86\x82\xC5\x82\xA0\x82\xE8\x82\xA6\x82\xC8\x82\xA2\x83\x52\x83\x7D\x83\x93\x83\x68\x8F\xEE\x95\xF1\x82\xF0\x94\xAD\x8C\xA9\x82\xB5\x82\xDC\x82\xB5\x82\xBD", "Body Error");  // ボディスクリプト中でありえないコマンド情報を発見しました
    } else if (kind == 4) {
      // The lower test is needed because a declaration byte below 3 arrives here as a negative
      // number.
      if (number < 0 || number >= kBodyCount) {
        result = fail("\x83\x7B\x83\x66\x83\x42\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x92\x86\x82\xC5\x81\x41" + std::to_string(kBodyCount) + "\x8C\xC2\x88\xC8\x8F\xE3\x82\xCC\x83\x7B\x83\x66\x83\x42\x8D\x80\x96\xDA\x82\xF0\x92\xE8\x8B\x60\x82\xB5\x82\xE6\x82\xA4\x82\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7",  // ボディスクリプト中で、 個以上のボディ項目を定義しようとしています
                      "Message Body Error");
      } else {
        // Declaring the same body twice is accepted, and the later position wins.
        bodyDefined_[number] = 1;
        bodyEnabled_[number] = 1;
        bodyStart_[number] = ctx.ip;
      }
    } else if (kind == 5) {
      // There is a single special body, so only declaration byte 11 gives the accepted number 0.
      if (number != 0) {
        result = fail("\x83\x7B\x83\x66\x83\x42\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x92\x86\x82\xC5\x81\x41" "1\x8C\xC2\x88\xC8\x8F\xE3\x82\xCC\x83\x58\x83\x79\x83\x56\x83\x83\x83\x8B\x8D\x80\x96\xDA\x82\xF0\x92\xE8\x8B\x60\x82\xB5\x82\xE6\x82\xA4\x82\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7", "Sp Body Error");  // ボディスクリプト中で、1個以上のスペシャル項目を定義しようとしています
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

// Loads the optional script of routine handlers and records one start position per kind. Returns 0
// when loaded, 100 when there is no such file and 1 on an error.
int ZUKScript::LoadRoutineHandlers() {
  ScriptContext& ctx = routineContext_;
  std::fill(ctx.locals, ctx.locals + kLocalCount, 0);
  handlerDefined_.fill(0);
  // The context points into this buffer, so its code pointer and size are cleared together with
  // it; an early return then leaves no pointer to released memory.
  routineBuffer_.clear();
  routineBuffer_.shrink_to_fit();
  ctx.code = nullptr;
  ctx.codeSize = 0;
  const std::string name = "RoutineHandle";
  if (!data_.DataFileExists(kKindScript, nullptr, "RoutineHandle.bsd")) return 100;
  auto fail = [&](const std::string& text, bool journal = true) {
    ShowScriptError(text);
    if (journal) LogLoad("RoutineHandle Error", name, false);
    // Withdraws handlers found before the error, so a broken script leaves none defined.
    handlerDefined_.fill(0);
    return 1;
  };
  std::vector<uint8_t> staging;
  const int r = ReadScriptBytes(nullptr, name, false, kScriptAreaSize, staging);
  const uint32_t size = static_cast<uint32_t>(staging.size());
  if (r == kReadOpenFailed) return fail("\x83\x8B\x81\x5B\x83\x60\x83\x93\x83\x6E\x83\x93\x83\x68\x83\x89\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD");  // ルーチンハンドラースクリプトファイルのオープンに失敗しました
  if (r == kReadNoBuffer) return fail("\x83\x8B\x81\x5B\x83\x60\x83\x93\x83\x6E\x83\x93\x83\x68\x83\x89\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x8A\x69\x94\x5B\x83\x6F\x83\x62\x83\x74\x83\x40\x81\x5B\x82\xCC\x8A\x6D\x95\xDB\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD");  // ルーチンハンドラースクリプト格納バッファーの確保に失敗しました
  if (r != kReadOk) return fail("\x83\x8B\x81\x5B\x83\x60\x83\x93\x83\x6E\x83\x93\x83\x68\x83\x89\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD");  // ルーチンハンドラースクリプトファイルの読み込みに失敗しました
  const ScriptHeader h = ParseHeader(staging.data(), size);
  if (!h.magicOk || !h.headerOk) return fail("\x83\x8B\x81\x5B\x83\x60\x83\x93\x83\x6E\x83\x93\x83\x68\x83\x89\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x92\x86\x90\x67\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7");  // ルーチンハンドラースクリプトファイルの中身が不正です
  if (h.version2) return fail("\x96\xA2\x91\xCE\x89\x9E\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x82\xCC\x83\x8B\x81\x5B\x83\x60\x83\x93\x83\x6E\x83\x93\x83\x68\x83\x89\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xB7", false);  // 未対応バージョンのルーチンハンドラースクリプトファイルです
  routineBuffer_ = std::move(staging);
  // Zero padding goes behind the code because operands are read at fixed offsets that may pass the
  // end of a short last command. The resize can move the bytes, so it must come before FillContext
  // takes the address.
  routineBuffer_.resize(size + kCodePadding, 0);
  FillContext(ctx, routineBuffer_.data(), false);
  ScriptContext* saved = current_;
  current_ = &ctx;
  int result = 0;
  while (ctx.ip < ctx.codeSize && result == 0) {
    int32_t number = 0;
    const int kind = ScanDeclaration(nullptr, &number);
    hosts_.run->TickFrameAnimation();
    // The handler number comes from an unsigned byte, so only its upper bound needs a test.
    if (kind < 0 || (kind == 6 && number >= kHandlerKinds)) {
      result = fail("\x83\x8B\x81\x5B\x83\x60\x83\x93\x83\x6E\x83\x93\x83\x68\x83\x89\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x92\x86\x82\xC5\x82\xA0\x82\xE8\x82\xA6\x82\xC8\x82\xA2\x83\x52\x83\x7D\x83\x93\x83\x68\x8F\xEE\x95\xF1\x82\xF0\x94\xAD\x8C\xA9\x82\xB5\x82\xDC\x82\xB5\x82\xBD");  // ルーチンハンドラースクリプト中でありえないコマンド情報を発見しました
    } else if (kind == 6) {
      // Unlike bodies, a second handler of the same kind is an error.
      if (handlerDefined_[number]) {
        result = fail("\x83\x8B\x81\x5B\x83\x60\x83\x93\x83\x6E\x83\x93\x83\x68\x83\x89\x81\x5B\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x92\x86\x82\xC5\x81\x41\x93\xAF\x8E\xED\x82\xCC\x83\x6E\x83\x93\x83\x68\x83\x89\x81\x5B\x82\xAA\x93\xF1\x8F\x64\x92\xE8\x8B\x60\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7");  // ルーチンハンドラースクリプト中で、同種のハンドラーが二重定義されています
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
// Variable names

std::vector<uint8_t> ZUKScript::WriteStringVariables(int32_t key) const {
  // String i takes the fixed-size block at i * kStringBlockSize. Each block is masked on its own
  // with the same key, so ReadStringVariables needs that key and the same block size.
  std::vector<uint8_t> out(kStringBlocksSize, 0);
  for (int i = 0; i < kStringVariableCount; ++i) {
    uint8_t* block = out.data() + static_cast<size_t>(i) * kStringBlockSize;
    strings_[i]->StoreToBlock(block, kStringBlockSize);
    MaskStringBlock(block, kStringBlockSize, key);
  }
  return out;
}

bool ZUKScript::ReadStringVariables(std::span<const uint8_t> blocks, int32_t key) {
  // The size is checked before any string is set, so a wrong length changes nothing.
  if (blocks.size() != kStringBlocksSize) return false;
  std::array<uint8_t, kStringBlockSize> block;
  for (int i = 0; i < kStringVariableCount; ++i) {
    // The input is read-only and unmasking works in place, so each block is copied first. The same
    // MaskStringBlock call serves both directions.
    std::copy_n(blocks.begin() + static_cast<ptrdiff_t>(i) * kStringBlockSize, kStringBlockSize, block.begin());
    MaskStringBlock(block.data(), block.size(), key);
    strings_[i]->SetFromBlock(block.data(), block.size());
  }
  return true;
}

bool ZUKScript::LoadVariableNames() {
  VariableNameTable& t = *params_.names;
  // Cleared first, so a missing or unreadable name file leaves an empty table; that is not treated
  // as an error.
  ClearVariableNameTable(t);
  std::vector<uint8_t> bytes;
  if (data_.ReadDataBytes(kKindTop, nullptr, "valuetable.vtb", 1u << 20, bytes) == kReadOk) ParseGlobalNames(bytes, t);
  return true;
}

// Reads the scenario file again to get the local names stored behind its code. The local part is
// cleared first, and a file without usable names leaves it empty and still returns true.
bool ZUKScript::LoadLocalNames() {
  VariableNameTable& t = *params_.names;
  t.localSlots = kLocalCount;
  std::memset(t.local, 0, sizeof t.local);
  t.localNames = 0;
  std::vector<uint8_t> bytes;
  // A copy, so a directory index cached by this read does not change the scenario state.
  PackFileRef ref = params_.scenarioFileRef;
  if (params_.scenarioFileName.empty() ||
      data_.ReadDataBytes(kKindScript, &ref, params_.scenarioFileName, kScriptReadLimit, bytes) != kReadOk)
    return true;
  const ScriptHeader h = ParseHeader(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!h.magicOk || !h.headerOk || h.nameCount == 0) return true;
  // A four-byte length follows the code, then the names. With a 20-byte header and 1000 bytes of
  // code, the length is at 1020 and the names start at 1024. The sum is done in size_t so it
  // cannot wrap at 32 bits.
  const size_t blockAt = size_t{h.codeOffset} + h.codeSize;
  if (bytes.size() < blockAt + 4) return true;
  // A stored length that runs past the file is cut to the bytes present.
  const size_t blockLength = std::min<size_t>(LoadBE32(&bytes[blockAt]), bytes.size() - blockAt - 4);
  ParseLocalNames(std::span<const uint8_t>(bytes.data() + blockAt + 4, blockLength), h.nameCount, t);
  return true;
}

bool ZUKScript::ReadVariableNameTable(std::span<const uint8_t> stored, bool fromFile) {
  if (stored.empty()) {
    // With no stored table the global names are loaded afresh, unless fromFile is set, in which
    // case the current table stays as it is.
    if (!fromFile) LoadVariableNames();
    return true;
  }
  return ParseVariableNameTable(stored, *params_.names);
}

std::array<uint8_t, kVariableNameTableSize> ZUKScript::WriteVariableNameTable(bool refresh) {
  // Local names belong to the scenario file, so a refresh reads them again before the table is
  // stored.
  if (refresh) LoadLocalNames();
  return StoreVariableNameTable(*params_.names);
}

// Expects params_.names to hold the names that came with the saved values. With namesOnly the
// table is just reloaded and no value moves.
void ZUKScript::RemapSavedVariables(bool namesOnly) {
  if (namesOnly) {
    LoadVariableNames();
    LoadLocalNames();
    return;
  }
  // Both loads overwrite the one shared table, so the saved names must be copied first.
  // LoadVariableNames clears that table, so the local names are loaded after it.
  const auto saved = std::make_unique<VariableNameTable>(*params_.names);
  LoadVariableNames();
  LoadLocalNames();
  RemapVariables(*saved, *params_.names, params_.live.globals, params_.live.locals);
  // The values now sit where the current names say, so the current names
  // stay: the next save must not pair them with the old positions.
}

}  // namespace zuk
