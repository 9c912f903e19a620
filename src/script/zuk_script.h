// ZUKScript: the interpreter. It loads the compiled ".bsd" scripts into its
// arena, keeps the variables, string variables, execution contexts and return
// stacks, and runs one command at a time. Commands owned by other subsystems
// reach their handlers through SetCommandHandler; until one is installed such
// a command is stepped over (result 0, inline data skipped).
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zuk_file.h"
#include "base/zeroed_buffer.h"
#include "script/faceplate_reservation.h"
#include "script/little_string.h"
#include "script/scenario_state.h"
#include "script/script_data.h"
#include "script/script_host.h"
#include "script/script_random.h"

namespace zuk {

// Results of a command and the interpreter's wait state.
enum ScriptWaitCode : int32_t {
  kScriptGoOn = 0,
  kScriptEndPass = 1,
  kScriptEndPlay = 2,
  kScriptError = 3,
  WaitMouseButton = 0x1000009,
  WaitTyping = 0x100000A,
  WaitPageEnd = 0x100000B,
  WaitLayerMotion = 0x100000C,
  // Ended when the telop strip ends; no command of this engine waits in it
  // (scripts poll opcode 78/3).
  WaitTelop = 0x100000E,
  WaitAutoPage = 0x1000010,
  WaitClick = 0x1000011,
  WaitClickOrTime = 0x1000012,
  WaitKeyOrClick = 0x1000013,
  WaitLayoutButton = 0x1000014,
  WaitChoice = 0x1000015,
  WaitTime = 0x1000016,
  WaitSound = 0x1000018,
  WaitMovie = 0x1000019,
  WaitBacklog = 0x100001A,
};

inline constexpr uint32_t kScriptAreaSize = 267264;
inline constexpr uint32_t kLoadAreaSize = 267284;
inline constexpr uint32_t kArenaSize = 9 * kScriptAreaSize + kLoadAreaSize;  // 2,672,660
inline constexpr uint32_t kScriptReadLimit = 262164;
inline constexpr int kMenuCount = 4;
inline constexpr int kMenuItemLimit = 48;
inline constexpr int kBodyCount = 8;
inline constexpr int kHandlerKinds = 24;
inline constexpr int kStringVariableCount = 64;
inline constexpr uint32_t kStringVariableCapacity = 1024;
inline constexpr int kMaxScriptNameBytes = 255;

struct ScriptContext {
  uint8_t* code = nullptr;
  uint32_t codeSize = 0;
  uint32_t localNameCount = 0;
  uint32_t ip = 0;
  uint32_t commandStart = 0;
  int32_t* locals = nullptr;
};

// Areas of the arena, in order.
enum ScriptArea : int {
  kAreaScenario = 0,
  kAreaSystem = 1,
  kAreaTyping1 = 2,
  kAreaTyping2 = 3,
  kAreaMenu0 = 4,  // menus 0-3: 4-7
  kAreaBody = 8,
  kAreaLoad = 9,
};

class ZUKScript;

// The persistent part: what a save holds and the save code's own fields.
struct OParams {
  ScenarioState live{};
  ScenarioState second{};
  uint8_t handlerNesting = 0;
  std::unique_ptr<VariableNameTable> names;
  std::string scenarioFileName;
  PackFileRef scenarioFileRef{};
  uint8_t memorySaveHeld = 0;
  uint8_t memorySaveKeep = 1;
  std::vector<uint8_t> stringCopy;  // 65,552 bytes once used
  std::array<char, 260> savePath{};
  int32_t windowLeft = 0;
  int32_t windowTop = 0;
  uint8_t fullScreen = 0;
  bool layerBFirst = false;  // opcode 52; read by the frame composition
  int32_t savedWaitState = 0;  // the interrupted scenario's wait state
  // Scene state: the Faceplates a name line may call up (written only at
  // handler depth 0).
  FaceplateReservations faceplateReservations{};
  ZUKScript* owner = nullptr;
};

// Stored switches behind the read-write system variables 0xE000-0xE063.
// Fields named by the subsystems that read them.
struct ScriptSwitches {
  int32_t fullScreen = 0;             // E000 (the host switches)
  int32_t messageWindowShown = 0;     // E001
  int32_t objectLayerStageMode = 0;   // E002
  int32_t cdLoopDefault = 0;          // E003
  uint8_t backlogAntiAliased = 0;     // E009
  uint8_t logPickedChoices = 0;       // E00A
  int32_t typingLogKind = 0;          // E00B
  int32_t backlogWheel = 0;           // E00C
  uint8_t typingSwitch = 0;           // E00D
  uint8_t typingCharacter = 0;        // E00E
  uint8_t animationTicksInWaits = 0;  // E00F
  int32_t animationDepth = 4;         // E010
  int32_t charInterval = 0;           // E011
  int32_t scrollInterval = 0;         // E012
  uint8_t skipMode = 0;               // E013
  int32_t soundSkipMask = 0;          // E014
  uint8_t typeWhileSkipping = 0;      // E015 reads its negation
  uint8_t effectsOff = 0;             // E016
  uint8_t transitionSkipEnabled = 0;  // E017
  uint8_t waitKeyRelease = 1;         // E018
  uint8_t waitButtonRelease = 0;      // E019
  int32_t autoModeWait = 0;           // E01A
  int32_t hiddenBits = 0;             // E01B
  int32_t choiceWindowFlags = 0;      // E01C
  uint8_t inputWhileHidden = 0;       // E01D
  uint8_t imageLoading = 0;           // E01E
  uint8_t typeWhenIntervalsZero = 0;  // E01F
  uint8_t instantIgnoresScroll = 0;   // E020
  uint8_t windowEnabled = 1;          // E021 reads its negation
  uint8_t mouseOption = 0;            // E022
  int32_t referenceHeight = -1;       // E023
  int32_t pictureOffset = 0;          // E024
  std::array<int32_t, 12> layerPosition{};  // E025-E030
  std::array<int32_t, 3> userVolume{100, 100, 100};  // E037-E039
  int32_t movieColourBgr = 0;         // E03A
  int32_t waitIconTiming[2] = {0, 0}; // E03B, E03C
  int32_t choiceSideMargin = 0;       // E03D
  int32_t choiceGap = 0;              // E03E
  uint8_t choiceLeftAligned = 0;      // E03F
  uint8_t windowButtonSwitch = 0;     // E040
  int32_t wipeEdgeColour = 0xFFFFFF;  // E041
  uint8_t chipChoiceMode = 0;         // E042
  int32_t chipTextAlign = 0;          // E043
  int32_t chipMaxGap = 0;             // E044
  int32_t chipVerticalAlign = 0;      // E045
  uint8_t chipFillAfter = 0;          // E046
  int32_t namePlateAlign = 0;         // E047
  uint8_t namePlateDoubleSize = 0;    // E048
  int32_t nameSeparator = '|';        // E049
  uint8_t keepNamePlate = 0;          // E04A
  uint8_t alwaysNameLine = 0;         // E04B
  uint8_t infoLabelsAntiAliased = 0;  // E04C
  int32_t infoPlatePage = 0;          // E04D
  int32_t snapshotScaleMode = 0;      // E04E
  uint8_t saveOption = 0;             // E04F
  int32_t backdrop = 0;               // E050
  int32_t backdropColours[2] = {0, 0};  // E051, E052
  int32_t rippleDirection = 0;        // E053
  int32_t morphColumns = 10;          // E054
  int32_t morphRows = 10;             // E055
  uint8_t readSkipTypeWhileSkipping = 0;  // E056 reads its negation
  uint8_t skipTransitionsAfterRead = 0;   // E057
  uint8_t skipTransitionsBeforeRead = 0;  // E058
  uint8_t faceplateFollowsName = 0;   // E059
  uint8_t faceplateFollowRedraw = 0;  // E05A
  uint8_t closeItemEnabled = 1;       // E05B
  uint8_t clickOption = 0;            // E05C
  uint8_t paramsSaveOption = 1;       // E05D
  uint8_t discardMemorySaveOnInput = 0;  // E05E
  int32_t restoredValue = 0;          // E05F
  uint8_t soundVolumeOption = 0;      // E060
  int32_t telopInterval = 32;         // E061
  int32_t skipKey = 0;                // E062
  std::array<uint8_t, 5> inputOptions{1, 1, 0, 0, 1};  // E063 bits 0-4
  std::array<uint8_t, 5> muteFlags{};  // C00D-C011
};

// Start values of presentation settings that other subsystems keep in the
// interpreter: the choice colours (alpha << 24 or RGB), the choice item pitch
// and text offset, and the five sound fade times.
struct ScriptPresentation {
  std::array<uint32_t, 4> choiceColours{0x00FF00, 0x80FF0000, 0xFFFFFF, 0x80FFFFFF};
  int32_t choicePitch = 20;
  int32_t choiceTextOffset = 1;
  std::array<int32_t, 5> fadeTimes{4096, 8064, 12032, 2048, 1024};
  // The Infoplate presents itself after each label change (read as 0xC035).
  uint8_t infoPlateAutoRedraw = 0;
};

// A polygon the shape wipe can grow over the screen: up to 256 points, x
// then y, each in 1/256 of the shape's box.
struct WipeFigure {
  uint16_t count = 0;
  std::array<uint8_t, 512> points{};
};
inline constexpr int kWipeFigureCount = 8;
using WipeFigures = std::array<WipeFigure, kWipeFigureCount>;

// The variables that the waits which deliver a value write when they end:
// the picked choice's id, the clicked layout button's id and the timed
// click wait's flag. An event handler's own waits use them too, so the
// scenario's are kept aside while a handler runs.
struct WaitResultVariables {
  uint16_t choice = 0;
  uint16_t button = 0;
  uint16_t timed = 0;
};

// A command handler of another subsystem: the interpreter, the whole command
// (the instruction pointer already past it) and the installer's context.
using CommandHandler = int32_t (*)(ZUKScript& script, const uint8_t* command, void* context);

class ZUKScript {
 public:
  // The hosts' system part must be set; the others may be connected later
  // through hosts(), before the first run.
  ZUKScript(const ScriptHosts& hosts, ScriptDataFiles& data);
  ~ZUKScript();
  ZUKScript(const ZUKScript&) = delete;
  ZUKScript& operator=(const ZUKScript&) = delete;

  ScriptHosts& hosts() { return hosts_; }
  ScriptDataFiles& dataFiles() { return data_; }
  OParams& params() { return params_; }
  ScenarioState& scenario() { return params_.live; }
  ScriptSwitches& switches() { return switches_; }
  LayerMotionState& layerMotion() { return layerMotion_; }
  // The layers' ripple animation records (opcode 66); not saved with the
  // game.
  LayerAnimationSlots& layerAnimation() { return layerAnimation_; }
  // The script's wipe figures (opcode 64); not saved with the game.
  const WipeFigures& wipeFigures() const { return wipeFigures_; }
  ScriptPresentation& presentation() { return presentation_; }

  // --- Loaders -----------------------------------------------------------
  // A scenario script (system false) or a nested System script; up to five
  // arguments are kept. True when loaded and made current; failures show
  // their error box and leave the running script as it was.
  bool LoadScript(PackFileRef ref, std::string_view name, std::span<const int32_t> args, bool system);
  // 0 loaded, 1 failed, 2 menu 1-3 has no file.
  int LoadMenuScript(int menu);
  // 0 loaded, 1 failed.
  int LoadBodyScript();
  // 0 loaded, 1 failed, 100 the game has no "RoutineHandle.bsd".
  int LoadRoutineHandlers();
  // One command of the current context: -1 bad, 0 plain, 1 menu item,
  // 4 message body, 5 special body, 6 routine handler (number in *out).
  int ScanDeclaration(std::vector<std::string>* menuTexts, int32_t* out);

  // --- Event entry points --------------------------------------------------
  int StartMenuItem(int menu, int item);
  int StartMessageBody(int number, bool special);
  int StartRoutineHandler(int kind);
  // Leaves the running handler; returns the wait state saved when it began.
  int32_t ReturnFromRoutineScene();
  // True while a menu item, message body or routine handler runs.
  bool HandlerRunning() const { return params_.handlerNesting != 0; }
  // Menu states: index 0 is the menu's title, n its n-th item; the count
  // includes the title. Out-of-range menus and indexes read false and are
  // not written.
  int menuItemCount(int menu) const { return menu >= 0 && menu < kMenuCount ? menuItemCount_[menu] : 0; }
  bool MenuItemEnabled(int menu, int index) const {
    return InMenu(menu, index) && menuItemSelectable_[menu][index] != 0;
  }
  bool MenuItemChecked(int menu, int index) const { return InMenu(menu, index) && menuItemChecked_[menu][index] != 0; }
  void SetMenuItemEnabled(int menu, int index, bool on) {
    if (InMenu(menu, index)) menuItemSelectable_[menu][index] = on;
  }
  void SetMenuItemChecked(int menu, int index, bool on) {
    if (InMenu(menu, index)) menuItemChecked_[menu][index] = on;
  }

  // --- Run loop ----------------------------------------------------------------
  int32_t ExecuteCommand();
  // One pass of the run loop. `commandLimit` bounds the pass (tools and
  // fuzzing). With a budget, a pass still running after `budgetMs`
  // milliseconds of the host's clock (looked at every kPassBudgetStride
  // commands) ends between two commands with the state 0, so the next pass
  // goes on with the next command; a script that never waits then leaves
  // the window its events between passes. What the script computes, and in
  // which order, is the same as in one long pass. True when the pass ended
  // on its budget.
  bool RunScript(uint64_t commandLimit = UINT64_MAX, uint32_t budgetMs = 0);
  static constexpr uint32_t kPassBudgetStride = 256;
  int32_t waitState() const { return waitState_; }
  void setWaitState(int32_t s) { waitState_ = s; }
  bool noStop() const { return noStop_; }
  void setNoStop(bool on) { noStop_ = on; }
  void SetCommandHandler(uint8_t opcode, CommandHandler handler, void* context);
  bool HasCommandHandler(uint8_t opcode) const { return handlers_[opcode].fn != nullptr; }
  // Commands of an assigned opcode that found neither an inline case nor a
  // handler (a command group the engine did not install); each such
  // opcode is named in the journal once.
  uint64_t unhandledCommands() const { return unhandledCommands_; }

  ScriptContext* currentContext() { return current_; }
  ScriptContext& scenarioContext() { return scenarioContext_; }
  ScriptContext& systemContext() { return systemContext_; }
  ScriptContext& menuContext(int n) { return menuContexts_[n]; }
  ScriptContext& bodyContext() { return bodyContext_; }
  ScriptContext& routineContext() { return routineContext_; }
  int32_t returnDepth() const { return *returnDepth_; }
  const std::string& lastScriptName() const { return lastScriptName_; }

  // --- Variables ------------------------------------------------------------------
  // A reference outside 512 globals or 64 locals reads 0 and marks a fault,
  // which ends the command with an error box and result 3.
  int32_t GetVariable(uint16_t ref) {
    if (ref & 0x8000) return GetSystemVariable(ref);
    if ((ref & 0x6000) == 0x6000) {
      if ((ref & 0x1FFF) < kLocalCount) return current_->locals[ref & 0x1FFF];
    } else if (ref < kGlobalCount) {
      return params_.live.globals[ref];
    }
    MarkVariableFault();
    return 0;
  }
  // A system variable is written only when the code is writable (bits 15 and
  // 13 set); the result is then the system-variable writer's.
  int32_t SetScriptVariable(uint16_t ref, int32_t value) {
    if (ref & 0x8000) return (ref & 0xA000) == 0xA000 ? SetSystemVariable(ref, value) : 0;
    if ((ref & 0x6000) == 0x6000) {
      if ((ref & 0x1FFF) < kLocalCount) {
        current_->locals[ref & 0x1FFF] = value;
        return 0;
      }
    } else if (ref < kGlobalCount) {
      params_.live.globals[ref] = value;
      return 0;
    }
    MarkVariableFault();
    return 0;
  }
  int32_t GetSystemVariable(uint16_t code);
  int32_t SetSystemVariable(uint16_t code, int32_t value);
  // Value operands: immediate when `immediate`, else a variable's value.
  int32_t Value16(const uint8_t* p, bool immediate) {
    const uint16_t v = static_cast<uint16_t>((p[0] << 8) | p[1]);
    return immediate ? v : GetVariable(v);
  }
  // The 16-bit operand at `offset` of the command `cmd`: the value itself,
  // sign-extended, when `immediate`, else the variable's; 0 when it lies past
  // the command's length (never the next command's bytes).
  int32_t CommandOperand16(const uint8_t* cmd, int offset, bool immediate) {
    if (offset < 0 || offset + 2 > cmd[0]) return 0;
    const int32_t v = Value16(cmd + offset, immediate);
    return immediate ? static_cast<int16_t>(v) : v;
  }
  int32_t Value32(const uint8_t* p, bool immediate) {
    if (immediate)
      return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
    return GetVariable(static_cast<uint16_t>((p[2] << 8) | p[3]));
  }
  int32_t* globals() { return params_.live.globals; }

  // --- Strings --------------------------------------------------------------
  LittleString& stringVariable(int n) { return *strings_[static_cast<size_t>(n & 63)]; }
  // 0-63, or -1 after the error box.
  int SelectStringVariable(uint16_t operand, bool direct, bool immediate);
  // See the string commands: inline text, or a string variable.
  std::string GetStringOperand(uint16_t operand, bool form, uint32_t length, bool immediate);
  // The text that follows the command `cmd` (its length as the command's
  // layout gives it), read past; "" when the command carries none.
  std::string ReadInlineText(const uint8_t* cmd);
  int32_t SetStringVariable(int number, std::string_view text);

  // --- Services -----------------------------------------------------------------
  void ShowScriptError(std::string_view text);
  int ShowMessageBox(int type, std::string_view text);
  ScriptRandom& random() { return random_; }
  void SeedRandom(uint32_t seed);
  int32_t RandomRange(int32_t a, int32_t b) { return random_.Range(a, b); }
  // The use-count suppression mask: while bit n is set, the loaders of
  // resource kind n (1 scripts, 2 pictures, 3 sounds, 5 part animations)
  // count no use of what they load.
  void SetUseCountSuppression(int bit, bool on);
  uint32_t useCountSuppression() const { return useCountSuppression_; }
  bool CountsUsesOf(int kind) const { return kind < 0 || kind > 31 || !(useCountSuppression_ & (1u << kind)); }
  // The variables the value-delivering waits write when they end.
  WaitResultVariables& waitVariables() { return waitVariables_; }
  void setEngineVersion(uint32_t v) { engineVersion_ = v; }
  // The message command (opcodes 10-12).
  int32_t MessageCommand(const uint8_t* command, uint8_t opcode);
  int32_t FindNextMessageNumber(uint32_t offset);
  int32_t currentMessageNumber() const { return messageNumber_; }
  int32_t currentReadCount() const { return messageReadCount_; }
  int32_t readThreshold() const { return readThreshold_; }
  bool readSkipActive() const { return readSkipActive_; }
  // Read-skip: the message command starts it for a read message (skip mode
  // on, the skip flags kept aside); the page-wait commands end it and give
  // the saved flags back.
  void StartReadSkip();
  void EndReadSkip();
  const std::vector<std::string>& messageLines() const { return messageLines_; }
  void SetLogEnabled(bool on) { logEnabled_ = on; }
  bool logEnabled() const { return logEnabled_; }
  // The log switch takes `on` after the next message (the log commands).
  void SetLogPending(bool on) {
    logPending_ = true;
    logPendingValue_ = on;
  }
  void ClearLogPending() { logPending_ = false; }
  // The running scenario's number in the read-flag store (-1 none) and the
  // offset of its first numbered message (-1 none).
  int32_t readFlagScriptIndex() const { return readFlagScriptIndex_; }
  int32_t firstMessageOffset() const { return firstMessageOffset_; }

  // Part-animation work buffer: four parts from the configured size, or
  // from the four given sizes when it is 0. False (wait state 3) on failure.
  bool AllocScriptWorkBuffer(uint32_t configuredSize, std::span<const uint32_t, 4> fileSizes);
  uint32_t animationPartOffset(int n) const { return animationOffsets_[static_cast<size_t>(n & 3)]; }
  size_t animationBufferSize() const { return animationBuffer_.size(); }
  uint8_t* animationBuffer() { return animationBuffer_.data(); }

  // After a saved game has been read into the live state: checks what the
  // interpreter will trust (the return depth); false after an error box.
  bool ValidateRestoredState();

  // The 64 string variables as 64 blocks of 1024 bytes, masked with `key`
  // (the save file's form); and back. Load takes exactly 65,536 bytes.
  std::vector<uint8_t> WriteStringVariables(int32_t key) const;
  bool ReadStringVariables(std::span<const uint8_t> blocks, int32_t key);

  // Variable names: "valuetable.vtb" and the scenario's local names.
  bool LoadVariableNames();
  bool LoadLocalNames();
  // A slot's stored table (`stored` empty: a slot without one; from a file the
  // current table stays, else the names are loaded afresh). False when the
  // stored table is refused.
  bool ReadVariableNameTable(std::span<const uint8_t> stored, bool fromFile);
  // The table's file form; `refresh` first reloads the scenario's local names.
  std::array<uint8_t, kVariableNameTableSize> WriteVariableNameTable(bool refresh);
  // After a slot was read: saved values move to the variables of the same
  // name and the table becomes the game's current names (names only: just
  // reload the names).
  void RemapSavedVariables(bool namesOnly);
  VariableNameTable& nameTable() { return *params_.names; }

  // Arena areas (for tests and the typing game).
  uint8_t* area(int a) { return arena_.data() + static_cast<size_t>(a) * kScriptAreaSize; }

 private:
  static bool InMenu(int menu, int index) {
    return menu >= 0 && menu < kMenuCount && index >= 0 && index < kMenuItemLimit;
  }
  int ReadScriptBytes(PackFileRef* ref, std::string_view name, bool remember, uint32_t capacity,
                      std::vector<uint8_t>& bytes);
  int ReadScriptFile(PackFileRef* ref, std::string_view name, bool remember, uint8_t* buffer, uint32_t capacity,
                     uint32_t* size);
  void FillContext(ScriptContext& ctx, uint8_t* buffer, bool version2);
  int32_t Fault(std::string_view text);
  void MarkVariableFault();
  int32_t CheckedJump(uint32_t target);
  int32_t ExecuteInline(uint8_t* cmd, uint8_t opcode);
  int32_t StepOver(const uint8_t* cmd);
  int32_t CallScriptCommand(const uint8_t* cmd, bool system);
  int32_t LeaveHandlerCommand();
  int32_t BitOperation(int mode, uint16_t variable, int32_t value, int32_t bit);
  int32_t ExtremeIndex(const uint8_t* cmd);
  int32_t IndexedAccess(const uint8_t* cmd);
  int32_t StringCommand(const uint8_t* cmd, uint8_t opcode);
  int32_t FormatCommand(const uint8_t* cmd);
  int32_t MeasureCommand(const uint8_t* cmd);
  int32_t WaitCommand(const uint8_t* cmd);
  int32_t LayerMotionCommand(const uint8_t* cmd);
  int32_t WipeFigureCommand(const uint8_t* cmd);
  int32_t UseCounterCommand(uint8_t* cmd);
  int32_t ReadCounterCommand(const uint8_t* cmd);
  int32_t BeepCommand(const uint8_t* cmd);
  bool SkipKeyHeld();
  bool ReadInline(uint32_t length, std::string* out);
  // A handler or a nested System script starts; at the first level the
  // scenario's wait is kept aside (`scenarioName`: the name shown on return).
  void EnterHandler(const std::string& scenarioName);
  int32_t WriteSystemVariable(uint16_t code, int32_t value);
  void LogLoad(std::string_view prefix, std::string_view name, bool ok);

  ScriptHosts hosts_;
  ScriptDataFiles& data_;
  OParams params_;
  ScriptSwitches switches_;
  LayerMotionState layerMotion_;
  LayerAnimationSlots layerAnimation_{};
  WipeFigures wipeFigures_{};
  ScriptPresentation presentation_;
  ZeroedBuffer arena_;  // from fresh zero pages: most areas are never touched
  std::vector<uint8_t> routineBuffer_;
  std::vector<uint8_t> animationBuffer_;
  std::array<uint32_t, 4> animationOffsets_{};

  ScriptContext scenarioContext_;
  ScriptContext systemContext_;
  std::array<ScriptContext, kMenuCount> menuContexts_;
  ScriptContext bodyContext_;
  ScriptContext routineContext_;
  ScriptContext* current_ = &scenarioContext_;
  std::array<std::array<int32_t, kLocalCount>, 7> declarationLocals_{};  // menus 0-3, body, routine, System
  std::array<int32_t, kReturnStackSize> systemReturnStack_{};
  int32_t systemReturnDepth_ = 0;
  int32_t* returnStack_ = nullptr;
  int32_t* returnDepth_ = nullptr;

  // Declaration tables.
  std::array<int, kMenuCount> menuItemCount_{};
  std::array<std::array<uint32_t, kMenuItemLimit>, kMenuCount> menuItemStart_{};
  std::array<std::array<uint8_t, kMenuItemLimit>, kMenuCount> menuItemSelectable_{};
  std::array<std::array<uint8_t, kMenuItemLimit>, kMenuCount> menuItemChecked_{};
  std::array<uint8_t, kBodyCount> bodyDefined_{};
  std::array<uint8_t, kBodyCount> bodyEnabled_{};
  std::array<uint32_t, kBodyCount> bodyStart_{};
  uint8_t specialBodyDefined_ = 0;
  uint32_t specialBodyStart_ = 0;
  std::array<uint8_t, kHandlerKinds> handlerDefined_{};
  std::array<uint32_t, kHandlerKinds> handlerStart_{};

  std::array<std::unique_ptr<LittleString>, kStringVariableCount> strings_;
  LittleString workString_{1023};
  std::vector<std::string> messageLines_;

  struct HandlerSlot {
    CommandHandler fn = nullptr;
    void* context = nullptr;
  };
  std::array<HandlerSlot, 256> handlers_{};
  uint64_t unhandledCommands_ = 0;

  int32_t waitState_ = 0;
  bool noStop_ = false;
  bool firstScenario_ = true;
  bool fault_ = false;
  std::string faultText_;
  WaitResultVariables waitVariables_;
  WaitResultVariables savedWaitVariables_;  // the scenario's, while a handler runs
  std::string scenarioScriptName_;          // the name shown again on return
  uint32_t engineVersion_ = 0x01090B01;
  uint32_t useCountSuppression_ = 0;
  bool stringError_ = false;
  ScriptRandom random_;
  std::string lastScriptName_;
  // Counts the namings of the running script, so that the variable list
  // after each command compares a number, not the name.
  uint32_t scriptNameSerial_ = 0;
  void NameRunningScript(std::string name) {
    lastScriptName_ = std::move(name);
    ++scriptNameSerial_;
  }
  PackFileRef lastScriptRef_{};
  std::string previousScriptName_;
  uint32_t playSecondsBase_ = 0;

  // Read-flag and skip state of the message command.
  int32_t readFlagScriptIndex_ = -1;
  int32_t firstMessageOffset_ = -1;
  int32_t lastReadState_ = 0;
  int32_t readThreshold_ = 255;
  int32_t messageNumber_ = -1;
  int32_t messageReadCount_ = 256;
  bool readSkipActive_ = false;
  uint8_t savedSkipMode_ = 0;
  uint8_t savedTypeWhileSkipping_ = 0;
  bool logEnabled_ = true;
  bool logPending_ = false;
  bool logPendingValue_ = false;
  int32_t layoutValue_ = 10125;
};

// The binary operators of the arithmetic commands (codes 0-18; any other code
// gives the left operand). Division and remainder by 0 give the left operand,
// INT_MIN / -1 gives INT_MIN and INT_MIN % -1 gives 0; shifts use the low
// five bits of the count.
int32_t EvaluateBinaryOperator(int32_t left, int32_t op, int32_t right);

// The packed version of a version text such as "1.9.11.1": each run of
// digits is a byte (kept to 8 bits), each "." shifts the result by 8 bits.
uint32_t ParseEngineVersion(std::string_view text);

// The decimal text of a number.
std::string FormatIntText(int32_t value);

// Replaces every two-character escape "\n" (outside double-byte characters)
// by CR LF.
std::string ExpandLineBreakEscapes(std::string_view text);

}  // namespace zuk
