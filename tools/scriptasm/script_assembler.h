// Builds compiled scripts (".bsd") for tests, fuzz seeds and the demo game:
// commands of any layout, labels with forward jumps, inline texts and data,
// version 1 and 2 headers, the chain of numbered messages and the block of
// local-variable names. Helpers cover the commands the interpreter runs
// itself and the declarations of menu items, message bodies and handlers.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zuk::scriptasm {

// Variable references.
inline constexpr uint16_t Global(uint16_t n) { return n; }
inline constexpr uint16_t Local(uint16_t n) { return static_cast<uint16_t>(0x6000 | n); }

// A value operand: an immediate number or a variable reference.
struct Val {
  int32_t value;
  bool immediate;
};
inline constexpr Val Imm(int32_t v) { return Val{v, true}; }
inline constexpr Val Var(uint16_t ref) { return Val{ref, false}; }

// Opcodes of the commands the helpers build.
enum Op : uint8_t {
  kOpSet = 0, kOpCopy = 1, kOpArith = 2, kOpBit = 3, kOpExtreme = 4, kOpIndexed = 5, kOpRandom = 6,
  kOpMessageName = 10, kOpMessage = 11, kOpMessageNumbered = 12, kOpKeyState = 15,
  kOpJump = 18, kOpGosub = 19, kOpReturn = 20, kOpCallScript = 21, kOpCallSystem = 22, kOpNoStop = 23,
  kOpJumpEq = 28, kOpJumpNe = 29, kOpJumpGt = 30, kOpJumpLt = 31, kOpJumpGe = 32, kOpJumpLe = 33,
  kOpJumpIf = 34, kOpJumpIfNot = 35, kOpLayerOrder = 52, kOpUseCounter = 73, kOpReadCounter = 76,
  kOpDataBlock = 84, kOpStrSet = 88, kOpStrJoin = 89, kOpStrCompare = 90, kOpStrFetch = 91,
  kOpStrFormat = 92, kOpStrMeasure = 93, kOpMenuItem = 122, kOpWindowSettings = 127, kOpWait = 130,
  kOpHandler = 149, kOpLeaveOrEnd = 155, kOpEndPlay = 156, kOpBeep = 179, kOpNotAllowed = 181,
};

class ScriptAssembler {
 public:
  // One command being built: bytes 0 (length) and 1 (opcode) are set.
  class Command {
   public:
    Command& u8(size_t at, uint8_t v);
    Command& be16(size_t at, uint16_t v);
    Command& be32(size_t at, uint32_t v);
    // A 32-bit big-endian jump target, resolved when the script is finished.
    Command& target(size_t at, int label);
    // A value operand: its bits at `at` (16 or 32 bits wide) and, for an
    // immediate, bit `bit` of flag byte `flagByte`.
    Command& value16(size_t at, Val v, size_t flagByte, int bit);
    Command& value32(size_t at, Val v, size_t flagByte, int bit);

   private:
    friend class ScriptAssembler;
    Command(ScriptAssembler* owner, size_t start) : owner_(owner), start_(start) {}
    ScriptAssembler* owner_;
    size_t start_;
  };

  // Starts a command of `length` bytes (8-255; other lengths are allowed so
  // that tests can build broken scripts) at the current end of the code.
  Command Begin(uint8_t opcode, uint8_t length, uint8_t sub = 0);
  // Appends inline data behind the last command.
  void Inline(std::string_view bytes);
  void InlineBytes(std::initializer_list<uint8_t> bytes);
  void InlineBytes(const std::vector<uint8_t>& bytes);
  // A text and its NUL; returns the length that the command must carry.
  uint32_t InlineText(std::string_view text);

  int NewLabel();
  void Bind(int label);
  int Here() {
    const int l = NewLabel();
    Bind(l);
    return l;
  }
  uint32_t offset() const { return static_cast<uint32_t>(code_.size()); }
  uint32_t LabelOffset(int label) const { return labels_[static_cast<size_t>(label)]; }

  // Header and blocks.
  void SetVersion2(int32_t readFlagScriptIndex) {
    version2_ = true;
    readFlagIndex_ = readFlagScriptIndex;
  }
  void SetHeaderFlags(uint8_t flags) { flags_ = flags; }
  void SetLocalNames(std::vector<std::string> names) { localNames_ = std::move(names); }
  // The finished file. Unbound labels make ok() false (their targets stay
  // 0xFFFFFFFF, outside any code).
  std::vector<uint8_t> Finish();
  bool ok() const { return ok_; }

  // --- Values -------------------------------------------------------------------
  void Set(uint16_t dest, int32_t value);
  void Copy(uint16_t dest, uint16_t src);
  void Arith(uint16_t dest, Val a, int op, Val b);  // dest := a op b
  void ArithInPlace(uint16_t dest, int op, Val b);  // dest := dest op b
  void BitOp(int mode, uint16_t variable, Val value, Val bit);
  void Random(uint16_t dest, Val low, Val high);
  void ExtremeIndex(bool maximum, uint16_t countVar, const std::vector<uint16_t>& refs);
  void IndexedAccess(int mode, uint16_t indexVar, Val operand, const std::vector<uint16_t>& refs);
  void KeyState(uint16_t dest, Val key);

  // --- Control flow -------------------------------------------------------------
  void Jump(int label);
  void Gosub(int label);
  void Return();
  void CompareJump(uint8_t opcode, Val a, Val b, int label);  // 28-33
  void OperatorJump(bool jumpIfNonZero, int op, Val a, Val b, int label);
  void NoStop(bool on);
  void CallScript(std::string_view name, const std::vector<Val>& args = {}, bool system = false);
  void DataBlock(const std::vector<uint8_t>& bytes);
  void EndPlay();
  void LeaveOrEnd();   // opcode 155
  // Opcode 149, selector 0. In a routine-handler script the same command
  // declares a handler, so handlers there end with LeaveOrEnd.
  void LeaveHandler();
  void StartHandler(uint8_t kind);  // opcode 149, selector 1
  void NotAllowed();

  // --- Messages -------------------------------------------------------------------
  // Opcode 10 (with name line) or 11; the text follows inline. `atOnce` adds
  // the show-at-once marker entry.
  void Message(bool nameLine, std::string_view text, const std::vector<Val>& values = {}, bool continued = false,
               bool atOnce = false);
  // A message whose text is string variable n (direct number).
  void MessageFromString(bool nameLine, uint16_t n, bool continued = false);
  // Opcode 12 of a version-2 script, linked into the chain.
  void NumberedMessage(int32_t number, std::string_view text, uint8_t flags = 0, const std::vector<Val>& values = {});
  // With it on, each Message that starts a page (not continued) is written
  // as the next numbered message (opcode 12), so that the engine counts
  // how often it was read.
  void NumberMessages(bool on) { numberMessages_ = on; }
  // One above the highest message number written.
  int32_t messageNumbers() const { return nextMessageNumber_; }

  // --- Strings --------------------------------------------------------------------
  // Destination string variables are direct numbers.
  void StrSetText(uint16_t dest, std::string_view text);
  void StrSetFromVar(uint16_t dest, uint16_t srcDirect);
  void StrJoinTexts(uint16_t dest, std::string_view first, int operation, std::string_view second, bool option);
  void StrCompareTexts(uint16_t resultVar, std::string_view first, std::string_view second);
  void StrFetch(uint16_t dest, int kind, Val value);
  struct FormatArgument {
    bool text;
    Val value;           // integers
    std::string inlineText;  // texts
  };
  void StrFormat(uint16_t dest, std::string_view format, const std::vector<FormatArgument>& args);
  void StrMeasureText(uint16_t resultVar, int function, std::string_view text);

  // --- Waits and small commands ------------------------------------------------
  void Wait(uint8_t sub, uint16_t operand = 0);
  void WaitTimed(uint16_t dest, Val count);
  void Beep(Val a, Val b);
  void LayerOrder(uint8_t value);
  void UseCounter(uint8_t sub, std::string_view name = {}, uint16_t dest = 0, uint8_t kind = 0);
  void ReadCounter(uint8_t sub, uint16_t a = 0, Val b = Imm(0));

  // --- Sound channels -----------------------------------------------------------
  // Opcode 53, play form: `name` (no extension) of resource kind `kind` on
  // `channel` (its low six bits), `loop` 0 endless, else once; `fadeCode` a
  // fade-in; `noLoad` plays what the channel holds, `noPlay` only loads.
  void PlaySound(uint8_t channel, std::string_view name, uint8_t kind, Val loop, uint8_t fadeCode = 0,
                 bool noLoad = false, bool noPlay = false);
  // Opcode 55: open a movie (name inline, repeat count, file kind), the
  // plain operations (1 play, 2 close, 3 rewind, 5 pause) and the display
  // rectangle; opcode 58: whether a movie is open into `dest`; opcode 72:
  // the game-CD path (sub 0) or the movie folder (sub 1).
  void OpenMovie(std::string_view name, uint8_t kind, Val repeat);
  void MovieOperation(uint8_t sub);
  void MovieRect(Val left, Val top, Val right, Val bottom);
  void MovieOpenQuery(uint16_t dest);
  void CdFolder(uint8_t sub, std::string_view text);
  // Opcode 54: a CD track (0 stops) and its mode; opcode 57: the CD state.
  void CdTrack(Val track, uint8_t mode);
  void CdState(uint16_t dest);
  // Opcode 53, stop form (fade code 0 at once), and push (4) or pop (5).
  void StopSound(uint8_t channel, uint8_t fadeCode = 0);
  void PushPopSound(uint8_t sub, int8_t channel);
  // Opcode 51: 0 set the left and right percent, 1 read them into two
  // variables, 2 fade-out stop, 4 read the fade level and state.
  void SoundVolume(uint8_t channel, Val left, Val right);
  void SoundVolumeQuery(uint8_t sub, uint8_t channel, uint16_t first, uint16_t second);
  void SoundFadeStop(uint8_t channel, uint8_t fadeCode);
  // Opcode 56: query 0 state, 1 playing, 2 fading, of channel 0-4.
  void SoundQuery(uint16_t dest, int8_t channel, uint8_t query);
  // Opcode 59: button sound `slot`, an empty name releases it.
  void ButtonSound(uint8_t slot, std::string_view name, uint8_t kind);
  // Opcode 60: mute category on or off.
  void SoundMute(int8_t category, bool on);
  // Opcode 176: fade-time slot in milliseconds.
  void SoundFadeTime(uint8_t slot, Val milliseconds);

  // --- Stream line (opcode 70) ----------------------------------------------
  // Sub-ops 0 start, 1 stop, 2 clear.
  void StreamLine(uint8_t sub);
  // Sub-op 3: load `name` (its extension becomes ".slp") of resource kind
  // `kind`.
  void StreamLineLoad(std::string_view name, uint8_t kind);
  // Sub-op 4: every setting at once.
  void StreamLineSetAll(uint8_t direction, Val step, Val x, Val y, Val width, Val height, Val interval, Val extra);
  // Sub-op 5: the direction byte at 11.
  void StreamLineDirectionByte(uint8_t direction);
  // Sub-ops 6 direction, 7 step, 9 interval, 10 extra value: one value at 10.
  void StreamLineValue(uint8_t sub, Val value);
  // Sub-op 8: the destination and its minimum size.
  void StreamLineRect(Val x, Val y, Val width, Val height);
  // Sub-op 11: direction, step, x, y, width, height, interval and extra
  // value into eight variables.
  void StreamLineRead(const std::array<uint16_t, 8>& dests);

  // --- Name masks (opcode 146) -------------------------------------------------
  // Sub-op 0: register mask `id` with an inline text; sub-op 10: test an
  // inline name into `dest`. `kind` goes to bits 4-7 of byte 6.
  void MatchRegister(Val id, std::string_view text, uint8_t kind = 0);
  void MatchTest(uint16_t dest, std::string_view name, uint8_t kind = 0);
  // The other sub-ops: operands at 8 and 10 (immediate bits 0 and 1); a
  // variable to write is given as Var(ref).
  void MatchCommand(uint8_t sub, Val first = Imm(0), Val second = Imm(0), uint8_t kind = 0);
  // Sub-op 9: the text of mask `id` into string variable `stringNumber`.
  void MatchMaskText(Val id, uint16_t stringNumber);

  // --- Declarations -------------------------------------------------------------
  void MenuItem(std::string_view text);
  void BodyDeclaration(int body);         // bodies 0-7
  void SpecialBodyDeclaration(int body);  // special body 0
  void HandlerDeclaration(uint8_t kind);
  // A plain command that does nothing (an unassigned opcode), `length` bytes.
  void Nop(uint8_t length = 8);

 private:
  struct Fixup {
    size_t at;
    int label;
  };
  std::vector<uint8_t> code_;
  std::vector<uint32_t> labels_;
  std::vector<Fixup> fixups_;
  std::vector<uint32_t> numberedMessages_;
  std::vector<std::string> localNames_;
  bool version2_ = false;
  bool numberMessages_ = false;
  int32_t nextMessageNumber_ = 0;
  int32_t readFlagIndex_ = 0;
  uint8_t flags_ = 0;
  bool ok_ = true;
};

}  // namespace zuk::scriptasm
