/*
 * Encodes script commands as bytes in one growing buffer and turns that buffer into a finished
 * script file. A helper calls Begin, which appends a zeroed command with its length, opcode and
 * sub-op, and then fills operand bytes through the returned Command; inline texts and data are
 * appended directly behind the command. Jump targets and the links between numbered messages are
 * not known at that point, so their places are recorded and patched by Finish. All offsets count
 * from the start of the code, not from the start of the file. Finish also puts the header in front
 * and the local names behind.
 */
#include "scriptasm/script_assembler.h"

#include <algorithm>
#include <cstring>

namespace zuk::scriptasm {
namespace {

// Overwrites bytes that already exist and never grows the vector, so the caller must have made
// room for at + 1 first. Example: 0x1234 is stored as 12 34.
void PutBE16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = static_cast<uint8_t>(x >> 8);
  v[at + 1] = static_cast<uint8_t>(x);
}
void PutBE32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  PutBE16(v, at, static_cast<uint16_t>(x >> 16));
  PutBE16(v, at + 2, static_cast<uint16_t>(x));
}
// Grows the vector before writing, because PutBE32 only fills bytes that are already there.
void AppendBE32(std::vector<uint8_t>& v, uint32_t x) {
  v.resize(v.size() + 4);
  PutBE32(v, v.size() - 4, x);
}

}  // namespace

using Command = ScriptAssembler::Command;

// Replaces the whole byte. Where a byte mixes a mode with immediate bits, this call has to come
// before value16 or value32, which only OR their bit in; the other way round it would erase the
// bit.
Command& Command::u8(size_t at, uint8_t v) {
  owner_->code_[start_ + at] = v;
  return *this;
}
Command& Command::be16(size_t at, uint16_t v) {
  PutBE16(owner_->code_, start_ + at, v);
  return *this;
}
Command& Command::be32(size_t at, uint32_t v) {
  PutBE32(owner_->code_, start_ + at, v);
  return *this;
}
// Records the absolute place in the code and the label's index; the offset itself is looked up in
// Finish, so a label may be bound after the jump to it. The four 0xFF bytes are a placeholder
// until then.
Command& Command::target(size_t at, int label) {
  owner_->fixups_.push_back({start_ + at, label});
  return be32(at, 0xFFFFFFFF);
}
// Only the low 16 bits of the number survive, so Imm(-1) is stored as FF FF. The flag bit is what
// tells that apart from a variable reference with the same bits.
Command& Command::value16(size_t at, Val v, size_t flagByte, int bit) {
  be16(at, static_cast<uint16_t>(v.value));
  if (v.immediate) owner_->code_[start_ + flagByte] |= static_cast<uint8_t>(1u << bit);
  return *this;
}
Command& Command::value32(size_t at, Val v, size_t flagByte, int bit) {
  if (v.immediate) {
    be32(at, static_cast<uint32_t>(v.value));
    owner_->code_[start_ + flagByte] |= static_cast<uint8_t>(1u << bit);
  } else {
    // A reference is widened to 32 bits with a zero upper half, so it sits in the last two bytes
    // of the field: Local(5) gives 00 00 60 05.
    be32(at, static_cast<uint16_t>(v.value));
  }
  return *this;
}

// The returned Command keeps an offset, not a pointer, so it stays valid when later appends move
// the buffer. The length byte covers only the command itself; inline data behind it is counted by
// a field of its own.
Command ScriptAssembler::Begin(uint8_t opcode, uint8_t length, uint8_t sub) {
  const size_t start = code_.size();
  // At least six bytes are made first, so that the writes to bytes 0, 1 and 5 stay inside the
  // buffer even for a shorter length; the surplus is cut off again below. A length of 3 leaves the
  // length, the opcode and one zero byte.
  code_.resize(start + std::max<size_t>(length, 6), 0);
  code_[start] = length;
  code_[start + 1] = opcode;
  code_[start + 5] = sub;
  if (length < 6) code_.resize(start + length);
  return Command(this, start);
}

void ScriptAssembler::Inline(std::string_view bytes) { code_.insert(code_.end(), bytes.begin(), bytes.end()); }
void ScriptAssembler::InlineBytes(std::initializer_list<uint8_t> bytes) {
  code_.insert(code_.end(), bytes.begin(), bytes.end());
}
void ScriptAssembler::InlineBytes(const std::vector<uint8_t>& bytes) {
  code_.insert(code_.end(), bytes.begin(), bytes.end());
}
// The returned length includes the NUL, so an empty text appends one byte and returns 1. Callers
// that want a zero length must skip this call.
uint32_t ScriptAssembler::InlineText(std::string_view text) {
  Inline(text);
  code_.push_back(0);
  return static_cast<uint32_t>(text.size() + 1);
}

// A label is an index into labels_, and 0xFFFFFFFF there means not bound yet.
int ScriptAssembler::NewLabel() {
  labels_.push_back(0xFFFFFFFF);
  return static_cast<int>(labels_.size() - 1);
}
// Binds to the end of the code as it is now, so the next command begun is the one jumped to.
// Binding the same label again moves it for earlier jumps as well, since they are all resolved in
// Finish.
void ScriptAssembler::Bind(int label) { labels_[static_cast<size_t>(label)] = offset(); }

// Patches a copy and leaves code_ as it is, so more commands can be added and Finish called again.
// ok_ is only ever cleared here: once a call has met an unbound label, ok() stays false.
std::vector<uint8_t> ScriptAssembler::Finish() {
  std::vector<uint8_t> code = code_;
  for (const Fixup& f : fixups_) {
    const uint32_t target = labels_[static_cast<size_t>(f.label)];
    if (target == 0xFFFFFFFF) ok_ = false;
    PutBE32(code, f.at, target);
  }
  // Link the numbered messages in order.
  for (size_t i = 0; i < numberedMessages_.size(); ++i) {
    // The link is a 24-bit offset in bytes 13 to 15, written byte by byte because byte 12 in front
    // of it holds the message's flags. With messages at offsets 100 and 300, the first gets 00 01
    // 2C and the last gets FF FF FF.
    const uint32_t next = i + 1 < numberedMessages_.size() ? numberedMessages_[i + 1] : 0xFFFFFF;
    code[numberedMessages_[i] + 13] = static_cast<uint8_t>(next >> 16);
    code[numberedMessages_[i] + 14] = static_cast<uint8_t>(next >> 8);
    code[numberedMessages_[i] + 15] = static_cast<uint8_t>(next);
  }
  std::vector<uint8_t> file(version2_ ? 48 : 20, 0);
  // Seven characters without the NUL; byte 7 right behind them is the version number.
  std::memcpy(file.data(), "--SCR--", 7);
  file[7] = version2_ ? 2 : 1;
  PutBE32(file, 8, static_cast<uint32_t>(code.size()));
  // This is the number of names, while the block behind the code starts with its size in bytes.
  // For the names "a" and "bc" the header says 2 and the block says 5.
  PutBE32(file, 12, static_cast<uint32_t>(localNames_.size()));
  file[16] = flags_;
  if (version2_) {
    // The chain's head is a 32-bit field, so a script without numbered messages has 0xFFFFFFFF
    // here, not the 24-bit end mark used inside the chain.
    PutBE32(file, 24, numberedMessages_.empty() ? 0xFFFFFFFF : numberedMessages_.front());
    PutBE32(file, 28, static_cast<uint32_t>(readFlagIndex_));
  }
  file.insert(file.end(), code.begin(), code.end());
  // Without names the block is left out entirely, its size field included.
  if (!localNames_.empty()) {
    std::vector<uint8_t> block;
    for (const std::string& n : localNames_) {
      block.insert(block.end(), n.begin(), n.end());
      block.push_back(0);
    }
    AppendBE32(file, static_cast<uint32_t>(block.size()));
    file.insert(file.end(), block.begin(), block.end());
  }
  return file;
}

// --- Values -----------------------------------------------------------------

void ScriptAssembler::Set(uint16_t dest, int32_t value) {
  Begin(kOpSet, 12).be16(6, dest).be32(8, static_cast<uint32_t>(value));
}
void ScriptAssembler::Copy(uint16_t dest, uint16_t src) { Begin(kOpCopy, 12).be16(6, dest).be16(10, src); }
// Byte 7 holds 0x80 for the form with a separate destination, plus bit 0 when `a` is immediate and
// bit 1 when `b` is. Arith(dest, Imm(5), op, Var(3)) therefore gives 0x81.
void ScriptAssembler::Arith(uint16_t dest, Val a, int op, Val b) {
  Begin(kOpArith, 20)
      .u8(6, static_cast<uint8_t>(op))
      .u8(7, 0x80)
      .be16(8, dest)
      .value32(12, a, 7, 0)
      .value32(16, b, 7, 1);
}
// The shorter form leaves 0x80 of byte 7 clear, and its destination is at byte 10, not at 8 as in
// Arith.
void ScriptAssembler::ArithInPlace(uint16_t dest, int op, Val b) {
  Begin(kOpArith, 16).u8(6, static_cast<uint8_t>(op)).be16(10, dest).value32(12, b, 7, 0);
}
void ScriptAssembler::BitOp(int mode, uint16_t variable, Val value, Val bit) {
  Begin(kOpBit, 20).u8(6, static_cast<uint8_t>(mode)).be16(8, variable).value32(12, value, 7, 0).value32(16, bit, 7, 1);
}
void ScriptAssembler::Random(uint16_t dest, Val low, Val high) {
  Begin(kOpRandom, 20).be16(10, dest).value32(12, low, 6, 0).value32(16, high, 6, 1);
}
// The command length must fit one byte, so at most 121 references can be given: 12 + 2 * 121 is
// 254.
void ScriptAssembler::ExtremeIndex(bool maximum, uint16_t countVar, const std::vector<uint16_t>& refs) {
  Command c = Begin(kOpExtreme, static_cast<uint8_t>(12 + 2 * refs.size()));
  c.u8(6, maximum ? 0x80 : 0).u8(7, static_cast<uint8_t>(refs.size())).be16(10, countVar);
  for (size_t i = 0; i < refs.size(); ++i) c.be16(12 + 2 * i, refs[i]);
}
// The references start at byte 16, behind the 32-bit operand, which leaves room for at most 119 of
// them.
void ScriptAssembler::IndexedAccess(int mode, uint16_t indexVar, Val operand, const std::vector<uint16_t>& refs) {
  Command c = Begin(kOpIndexed, static_cast<uint8_t>(16 + 2 * refs.size()));
  c.u8(8, static_cast<uint8_t>(mode)).u8(9, static_cast<uint8_t>(refs.size())).be16(10, indexVar);
  c.value32(12, operand, 6, 0);
  for (size_t i = 0; i < refs.size(); ++i) c.be16(16 + 2 * i, refs[i]);
}
void ScriptAssembler::KeyState(uint16_t dest, Val key) {
  Begin(kOpKeyState, 12).value16(8, key, 7, 0).be16(10, dest);
}

// --- Control flow -------------------------------------------------------------

void ScriptAssembler::Jump(int label) { Begin(kOpJump, 12).target(8, label); }
void ScriptAssembler::Gosub(int label) { Begin(kOpGosub, 12).target(8, label); }
void ScriptAssembler::Return() { Begin(kOpReturn, 8); }
void ScriptAssembler::CompareJump(uint8_t opcode, Val a, Val b, int label) {
  Begin(opcode, 20).value32(8, a, 6, 0).value32(12, b, 6, 1).target(16, label);
}
void ScriptAssembler::OperatorJump(bool jumpIfNonZero, int op, Val a, Val b, int label) {
  Begin(jumpIfNonZero ? kOpJumpIf : kOpJumpIfNot, 20)
      .u8(7, static_cast<uint8_t>(op))
      .value32(8, a, 6, 0)
      .value32(12, b, 6, 1)
      .target(16, label);
}
// The stored byte is inverted: on writes 0 and off writes 1.
void ScriptAssembler::NoStop(bool on) { Begin(kOpNoStop, 8).u8(6, on ? 0 : 1); }
// Byte 6 packs the argument count into its top three bits and one immediate bit per argument below
// them. Only bits 0 to 4 are free for those, so a call takes at most five arguments. Example:
// Imm(7) and Var(3) give 0x40 | 0x01 = 0x41.
void ScriptAssembler::CallScript(std::string_view name, const std::vector<Val>& args, bool system) {
  Command c = Begin(system ? kOpCallSystem : kOpCallScript, static_cast<uint8_t>(12 + 4 * args.size()));
  uint8_t b6 = static_cast<uint8_t>(args.size() << 5);
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i].immediate) {
      b6 |= static_cast<uint8_t>(1u << i);
      c.be32(12 + 4 * i, static_cast<uint32_t>(args[i].value));
    } else {
      // A reference goes into the first two bytes of its four-byte slot, unlike value32, which
      // puts it into the last two.
      c.be16(12 + 4 * i, static_cast<uint16_t>(args[i].value));
    }
  }
  c.u8(6, b6).u8(7, static_cast<uint8_t>(name.size() + 1)).be32(8, 1);  // reference: no index, kind 1
  InlineText(name);
}
// The data's size has its own 32-bit field, so a block is not bound by the 255 bytes a command
// length can express.
void ScriptAssembler::DataBlock(const std::vector<uint8_t>& bytes) {
  Begin(kOpDataBlock, 12).be32(8, static_cast<uint32_t>(bytes.size()));
  InlineBytes(bytes);
}
void ScriptAssembler::EndPlay() { Begin(kOpEndPlay, 8); }
void ScriptAssembler::LeaveOrEnd() { Begin(kOpLeaveOrEnd, 8); }
// Byte 7 is where HandlerDeclaration puts its kind, so a declaration with kind 255 would produce
// the same bytes as this command.
void ScriptAssembler::LeaveHandler() { Begin(kOpHandler, 8, 0).u8(7, 255); }
void ScriptAssembler::StartHandler(uint8_t kind) { Begin(kOpHandler, 8, 1).u8(7, kind); }
void ScriptAssembler::NotAllowed() { Begin(kOpNotAllowed, 8); }

// --- Messages -------------------------------------------------------------------

void ScriptAssembler::Message(bool nameLine, std::string_view text, const std::vector<Val>& values, bool continued,
                              bool atOnce) {
  // A continued message never takes a number, because it adds to a page that has been counted
  // already. The name line and show-at-once options move into the flags byte, as bit 0 and bit 7.
  if (numberMessages_ && !continued) {
    NumberedMessage(nextMessageNumber_, text, static_cast<uint8_t>((nameLine ? 1 : 0) | (atOnce ? 0x80 : 0)), values);
    return;
  }
  // Each value takes a four-byte entry from byte 8 on, with its immediate flag at +1 and its
  // number at +2. Show-at-once is one more entry behind the values, marked 0x80 at +1.
  const size_t entries = values.size() + (atOnce ? 1 : 0);
  Command c = Begin(nameLine ? kOpMessageName : kOpMessage, static_cast<uint8_t>(8 + 4 * entries));
  for (size_t i = 0; i < values.size(); ++i) c.value16(8 + 4 * i + 2, values[i], 8 + 4 * i + 1, 0);
  if (atOnce) c.u8(8 + 4 * values.size() + 1, 0x80);
  // The low 14 bits hold the text length with its NUL and bit 15 means continued: "Hi" gives
  // 0x0003, or 0x8003 when continued.
  const uint16_t field = static_cast<uint16_t>((continued ? 0x8000 : 0) | ((text.size() + 1) & 0x3FFF));
  c.be16(6, field);
  InlineText(text);
}
// Nothing follows inline. The 0x6000 bits take the place of a length, and since an inline length
// is masked to 14 bits, bit 14 tells the two forms apart. String variable 5 gives 0x6005, or
// 0xE005 when continued.
void ScriptAssembler::MessageFromString(bool nameLine, uint16_t n, bool continued) {
  Begin(nameLine ? kOpMessageName : kOpMessage, 8)
      .be16(6, static_cast<uint16_t>((continued ? 0x8000 : 0) | 0x6000 | (n & 0x1FFF)));
}
void ScriptAssembler::NumberedMessage(int32_t number, std::string_view text, uint8_t flags,
                                      const std::vector<Val>& values) {
  // Taken before Begin, so that it is the offset of the command's first byte; Finish writes the
  // link relative to it. The chain follows the order of writing, not the message numbers.
  numberedMessages_.push_back(offset());
  // A lower number never pulls the counter back. After an explicit number 10 the next automatic
  // one is 11, even if number 4 is written in between.
  nextMessageNumber_ = std::max(nextMessageNumber_, number + 1);
  Command c = Begin(kOpMessageNumbered, static_cast<uint8_t>(20 + 4 * values.size()));
  c.be16(6, static_cast<uint16_t>((text.size() + 1) & 0x3FFF)).be32(8, static_cast<uint32_t>(number)).u8(12, flags);
  for (size_t i = 0; i < values.size(); ++i) c.value16(20 + 4 * i + 2, values[i], 20 + 4 * i + 1, 0);
  InlineText(text);
}

// --- Strings --------------------------------------------------------------------

void ScriptAssembler::StrSetText(uint16_t dest, std::string_view text) {
  Begin(kOpStrSet, 12).u8(6, 0x80 | 0x41).u8(7, static_cast<uint8_t>(text.size() + 1)).be16(8, dest);
  InlineText(text);
}
void ScriptAssembler::StrSetFromVar(uint16_t dest, uint16_t srcDirect) {
  Begin(kOpStrSet, 12).u8(6, 0x80 | 0x40).be16(8, dest).be16(10, srcDirect);
}
void ScriptAssembler::StrJoinTexts(uint16_t dest, std::string_view first, int operation, std::string_view second,
                                   bool option) {
  Begin(kOpStrJoin, 16)
      .u8(6, static_cast<uint8_t>(0x80 | 0x41 | 0x22 | (option ? 0x08 : 0)))
      .u8(7, static_cast<uint8_t>(operation))
      .be16(8, dest)
      .u8(14, static_cast<uint8_t>(first.size() + 1))
      .u8(15, static_cast<uint8_t>(second.size() + 1));
  // The texts must follow in the order of their length bytes, 14 and then 15.
  InlineText(first);
  InlineText(second);
}
void ScriptAssembler::StrCompareTexts(uint16_t resultVar, std::string_view first, std::string_view second) {
  // Both inline texts share the length of byte 15: pad the shorter one.
  const size_t n = std::max(first.size(), second.size()) + 1;
  // For "ab" and "abcd" n is 5, so ten bytes follow. The padding already supplies each NUL, which
  // is why the texts go through Inline and not InlineText.
  Begin(kOpStrCompare, 16).u8(6, 0xC3).be16(8, resultVar).u8(15, static_cast<uint8_t>(n));
  std::string a(first), b(second);
  a.resize(n, '\0');
  b.resize(n, '\0');
  Inline(a);
  Inline(b);
}
void ScriptAssembler::StrFetch(uint16_t dest, int kind, Val value) {
  Begin(kOpStrFetch, 12).u8(6, 0x80).u8(7, static_cast<uint8_t>(kind)).be16(8, dest).value16(10, value, 6, 0);
}
// Each argument has a four-byte entry from byte 13 on: a type byte (0xC1 text, 1 immediate, 0
// variable) and a 16-bit value or text length. With the text "ab" and Imm(7), bytes 13 to 15 are
// C1 00 03 and bytes 17 to 19 are 01 00 07.
void ScriptAssembler::StrFormat(uint16_t dest, std::string_view format, const std::vector<FormatArgument>& args) {
  Command c = Begin(kOpStrFormat, static_cast<uint8_t>(13 + 4 * args.size()));
  c.u8(6, 0x80).u8(7, static_cast<uint8_t>(args.size())).be16(8, dest).be16(10, static_cast<uint16_t>(format.size() + 1));
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i].text) {
      c.u8(13 + 4 * i, 0xC1).be16(14 + 4 * i, static_cast<uint16_t>(args[i].inlineText.size() + 1));
    } else {
      c.u8(13 + 4 * i, args[i].value.immediate ? 1 : 0).be16(14 + 4 * i, static_cast<uint16_t>(args[i].value.value));
    }
  }
  // The argument texts come first, in argument order, and the format string last; integer
  // arguments add nothing here.
  for (const auto& a : args)
    if (a.text) InlineText(a.inlineText);
  InlineText(format);
}
void ScriptAssembler::StrMeasureText(uint16_t resultVar, int function, std::string_view text) {
  Begin(kOpStrMeasure, 18)
      .u8(6, 1)
      .u8(7, 1)
      .u8(8, 1)
      .u8(9, static_cast<uint8_t>(function))
      .u8(10, 1)
      .be16(14, resultVar)
      .be16(16, static_cast<uint16_t>(text.size() + 1));
  InlineText(text);
}

// --- Waits and small commands ------------------------------------------------

void ScriptAssembler::Wait(uint8_t sub, uint16_t operand) { Begin(kOpWait, 12, sub).be16(10, operand); }
void ScriptAssembler::PlaySound(uint8_t channel, std::string_view name, uint8_t kind, Val loop, uint8_t fadeCode,
                                bool noLoad, bool noPlay) {
  // Channel 3 with noPlay gives 0x83. The mask keeps a larger channel number from running into the
  // two option bits.
  const uint8_t b6 = static_cast<uint8_t>((channel & 0x3F) | (noLoad ? 0x40 : 0) | (noPlay ? 0x80 : 0));
  auto c = Begin(53, 16, 0);
  c.u8(6, b6).u8(9, fadeCode).value16(10, loop, 8, 0).u8(15, kind);
  // An empty name still carries its NUL, so that the command is not read
  // as the stop form.
  c.u8(7, static_cast<uint8_t>(InlineText(name)));
}
void ScriptAssembler::OpenMovie(std::string_view name, uint8_t kind, Val repeat) {
  auto c = Begin(55, 16, 0);
  c.value16(10, repeat, 6, 0).u8(15, kind);
  c.u8(7, static_cast<uint8_t>(InlineText(name)));
}
void ScriptAssembler::MovieOperation(uint8_t sub) { Begin(55, 8, sub); }
void ScriptAssembler::MovieRect(Val left, Val top, Val right, Val bottom) {
  Begin(55, 16, 4).value16(8, left, 6, 0).value16(10, top, 6, 1).value16(12, right, 6, 2).value16(14, bottom, 6, 3);
}
void ScriptAssembler::MovieOpenQuery(uint16_t dest) { Begin(58, 8, 0).be16(6, dest); }
void ScriptAssembler::CdFolder(uint8_t sub, std::string_view text) {
  auto c = Begin(72, 8, sub);
  // An empty text appends nothing and leaves length 0, whereas an empty name in OpenMovie still
  // writes its NUL and gives length 1.
  c.u8(7, text.empty() ? 0 : static_cast<uint8_t>(InlineText(text)));
}
void ScriptAssembler::CdTrack(Val track, uint8_t mode) { Begin(54, 12, 0).value16(10, track, 8, 0).u8(9, mode); }
void ScriptAssembler::CdState(uint16_t dest) { Begin(57, 8, 0).be16(6, dest); }
// Uses the same opcode, length and sub-op as PlaySound; the zero name length left in byte 7 is
// what makes it the stop form.
void ScriptAssembler::StopSound(uint8_t channel, uint8_t fadeCode) {
  Begin(53, 16, 0).u8(6, channel & 0x3F).u8(9, fadeCode);
}
// The channel is signed, so -1 is stored as 0xFF.
void ScriptAssembler::PushPopSound(uint8_t sub, int8_t channel) {
  Begin(53, 8, sub).u8(6, static_cast<uint8_t>(channel));
}
void ScriptAssembler::SoundVolume(uint8_t channel, Val left, Val right) {
  Begin(51, 12, 0).u8(7, channel).value16(8, left, 6, 0).value16(10, right, 6, 1);
}
// The two fields that hold percentages in SoundVolume hold the variables to write here, so no
// immediate bits are set.
void ScriptAssembler::SoundVolumeQuery(uint8_t sub, uint8_t channel, uint16_t first, uint16_t second) {
  Begin(51, 12, sub).u8(7, channel).be16(8, first).be16(10, second);
}
void ScriptAssembler::SoundFadeStop(uint8_t channel, uint8_t fadeCode) {
  Begin(51, 8, 2).u8(6, channel).u8(7, fadeCode);
}
void ScriptAssembler::SoundQuery(uint16_t dest, int8_t channel, uint8_t query) {
  Begin(56, 12, 0).be16(6, dest).u8(8, static_cast<uint8_t>(channel)).u8(9, query);
}
void ScriptAssembler::ButtonSound(uint8_t slot, std::string_view name, uint8_t kind) {
  auto c = Begin(59, 12, 0);
  c.u8(6, slot).u8(11, kind);
  c.u8(7, static_cast<uint8_t>(name.empty() ? 0 : InlineText(name)));
}
void ScriptAssembler::SoundMute(int8_t category, bool on) {
  Begin(60, 8, 0).u8(6, static_cast<uint8_t>(category)).u8(7, on ? 1 : 0);
}
void ScriptAssembler::SoundFadeTime(uint8_t slot, Val milliseconds) {
  // Slot and immediate flag share byte 6: slot 2 with Imm(500) gives 0x82 and the value 00 00 01
  // F4. A variable reference is cut to 16 bits first.
  Begin(176, 12, 0).u8(6, static_cast<uint8_t>((slot & 0x0F) | (milliseconds.immediate ? 0x80 : 0)))
      .be32(8, milliseconds.immediate ? milliseconds.value : milliseconds.value & 0xFFFF);
}
void ScriptAssembler::WaitTimed(uint16_t dest, Val count) {
  Begin(kOpWait, 12, 10).be16(8, dest).value16(10, count, 6, 0);
}
void ScriptAssembler::Beep(Val a, Val b) { Begin(kOpBeep, 12).value16(8, a, 7, 0).value16(10, b, 7, 1); }
void ScriptAssembler::LayerOrder(uint8_t value) { Begin(kOpLayerOrder, 8).u8(6, value); }
void ScriptAssembler::UseCounter(uint8_t sub, std::string_view name, uint16_t dest, uint8_t kind) {
  const uint8_t nameLength = name.empty() ? 0 : static_cast<uint8_t>(name.size() + 1);
  // Only sub-ops 0, 2, 3 and 4 leave the switch by break and reach the name below. The others
  // return, because their commands have no length field for it and a name passed to them must not
  // end up in the code.
  switch (sub) {
    case 0:
      Begin(kOpUseCounter, 16, sub).u8(6, nameLength).be16(8, dest).be32(12, kind);
      break;
    case 2: case 3: case 4:
      Begin(kOpUseCounter, 12, sub).u8(6, nameLength).be32(8, kind);
      break;
    case 7: case 8:
      Begin(kOpUseCounter, 8, sub).u8(7, kind);
      return;
    case 9:
      Begin(kOpUseCounter, 8, sub).be16(6, dest);
      return;
    default:
      Begin(kOpUseCounter, 8, sub);
      return;
  }
  if (nameLength) InlineText(name);
}
// Which operands count depends on the sub-op: 8 ignores `a`, and 2 and the default ignore `b`.
// Sub-ops 0 and 9 store `b` without an immediate bit, so it makes no difference there whether Imm
// or Var is passed.
void ScriptAssembler::ReadCounter(uint8_t sub, uint16_t a, Val b) {
  Command c = Begin(kOpReadCounter, 12, sub);
  switch (sub) {
    case 0: c.be16(8, a).be16(10, static_cast<uint16_t>(b.value)); break;
    case 1: c.be16(8, a).value16(10, b, 6, 0); break;
    case 2: c.be16(8, a); break;
    case 8: c.value16(8, b, 6, 0); break;
    case 9: c.be16(6, a).be32(8, static_cast<uint32_t>(b.value)); break;
    default: c.be16(6, a); break;
  }
}

// --- Declarations -------------------------------------------------------------

void ScriptAssembler::MenuItem(std::string_view text) {
  Begin(kOpMenuItem, 8).u8(6, static_cast<uint8_t>(text.size() + 1));
  InlineText(text);
}
// Normal and special bodies share one number range in byte 7: bodies 0 to 7 become 3 to 10, and
// special body 0 becomes 11. Body 8 here would therefore declare the special body.
void ScriptAssembler::BodyDeclaration(int body) {
  Begin(kOpWindowSettings, 8, 6).u8(7, static_cast<uint8_t>(body + 3));
}
void ScriptAssembler::SpecialBodyDeclaration(int body) {
  Begin(kOpWindowSettings, 8, 6).u8(7, static_cast<uint8_t>(body + 11));
}
void ScriptAssembler::HandlerDeclaration(uint8_t kind) { Begin(kOpHandler, 8, 0).u8(7, kind); }
void ScriptAssembler::Nop(uint8_t length) { Begin(7, length); }

// --- Name masks -----------------------------------------------------------------

void ScriptAssembler::StreamLine(uint8_t sub) { Begin(70, 8, sub); }
void ScriptAssembler::StreamLineLoad(std::string_view name, uint8_t kind) {
  auto c = Begin(70, 12, 3);
  c.u8(11, kind);
  c.u8(7, static_cast<uint8_t>(InlineText(name)));
}
// The seven values use bits 0 to 6 of byte 6 in the order of their fields; the direction is a
// plain byte and has no bit.
void ScriptAssembler::StreamLineSetAll(uint8_t direction, Val step, Val x, Val y, Val width, Val height, Val interval,
                                       Val extra) {
  Begin(70, 24, 4)
      .u8(9, direction)
      .value16(10, step, 6, 0)
      .value16(12, x, 6, 1)
      .value16(14, y, 6, 2)
      .value16(16, width, 6, 3)
      .value16(18, height, 6, 4)
      .value16(20, interval, 6, 5)
      .value16(22, extra, 6, 6);
}
void ScriptAssembler::StreamLineDirectionByte(uint8_t direction) { Begin(70, 12, 5).u8(11, direction); }
void ScriptAssembler::StreamLineValue(uint8_t sub, Val value) { Begin(70, 12, sub).value16(10, value, 6, 0); }
void ScriptAssembler::StreamLineRect(Val x, Val y, Val width, Val height) {
  Begin(70, 16, 8).value16(8, x, 6, 0).value16(10, y, 6, 1).value16(12, width, 6, 2).value16(14, height, 6, 3);
}
// Eight references fill bytes 8 to 23, exactly the rest of the 24-byte command, in the order in
// which the caller lists them.
void ScriptAssembler::StreamLineRead(const std::array<uint16_t, 8>& dests) {
  auto c = Begin(70, 24, 11);
  for (size_t i = 0; i < dests.size(); ++i) c.be16(8 + 2 * i, dests[i]);
}

// Byte 6 combines the kind, the 0x0C bits and the immediate bit of `id`, so it has to be set
// before value16. Kind 2 with an immediate id gives 0x2D. Only the low four bits of the kind fit.
void ScriptAssembler::MatchRegister(Val id, std::string_view text, uint8_t kind) {
  Begin(146, 12, 0)
      .u8(6, static_cast<uint8_t>((kind << 4) | 0x0C))
      .value16(8, id, 6, 0)
      .be16(10, static_cast<uint16_t>(text.size() + 1));
  InlineText(text);
}
void ScriptAssembler::MatchTest(uint16_t dest, std::string_view name, uint8_t kind) {
  Begin(146, 12, 10)
      .u8(6, static_cast<uint8_t>((kind << 4) | 0x0C))
      .be16(8, dest)
      .be16(10, static_cast<uint16_t>(name.size() + 1));
  InlineText(name);
}
void ScriptAssembler::MatchCommand(uint8_t sub, Val first, Val second, uint8_t kind) {
  Begin(146, 12, sub).u8(6, static_cast<uint8_t>(kind << 4)).value16(8, first, 6, 0).value16(10, second, 6, 1);
}
// Bytes 10 and 11 carry a string variable's number here, not the length of an inline text as in
// MatchRegister, and nothing follows the command.
void ScriptAssembler::MatchMaskText(Val id, uint16_t stringNumber) {
  Begin(146, 12, 9).u8(6, 0x08).value16(8, id, 6, 0).be16(10, stringNumber);
}

}  // namespace zuk::scriptasm
