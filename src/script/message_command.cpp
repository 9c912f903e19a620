// The message text command and the chain of numbered messages.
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
// Message command

void ZUKScript::EndReadSkip() {
  // Without this test a second call would put back stale saved switches over the current ones.
  if (!readSkipActive_) return;
  switches_.skipMode = savedSkipMode_;
  switches_.typeWhileSkipping = savedTypeWhileSkipping_;
  readSkipActive_ = false;
}

int32_t ZUKScript::MessageCommand(const uint8_t* cmd, uint8_t opcode) {
  messageNumber_ = -1;
  // 256 lies outside the 0-255 that counts as a usable read count, so a message that is not looked
  // up is never taken as read.
  messageReadCount_ = 256;
  const uint32_t len = cmd[0];
  bool nameLine;
  bool atOnce = false;
  uint32_t entriesStart = 8;
  int32_t comparable = -1;
  if (opcode == 12) {
    if (len < 20) return Fault(kErrBadCommand);
    entriesStart = 20;
    // Messages shown from inside a handler are neither numbered nor counted as read.
    if (params_.handlerNesting == 0) {
      messageNumber_ = static_cast<int32_t>(LoadBE32(cmd + 8));
      messageReadCount_ = hosts_.userData->TestAndCountRead(readFlagScriptIndex_, lastScriptName_, messageNumber_);
      comparable = (messageReadCount_ > 255 || messageReadCount_ < 0) ? -1 : messageReadCount_;
    }
    nameLine = (cmd[12] & 1) || switches_.alwaysNameLine;
    atOnce = cmd[12] & 0x80;
  } else {
    nameLine = opcode == 10 || switches_.alwaysNameLine;
  }
  // Each entry is 4 bytes: an opcode 12 command of 28 bytes has (28 - 20) / 4 = 2 entries.
  uint32_t entries = (len - entriesStart) / 4;
  // Here the last entry can be a flag instead of a value; it is taken off the list so that it is
  // not formatted into the text.
  if (opcode != 12 && entries > 0 && (cmd[entriesStart + 4 * (entries - 1) + 1] & 0x80)) {
    atOnce = true;
    --entries;
  }
  if (switches_.charInterval == 0 && !switches_.typeWhenIntervalsZero &&
      (switches_.scrollInterval == 0 || switches_.instantIgnoresScroll))
    atOnce = true;

  // The top bit continues the previous message and 0x4000 selects a string operand over inline
  // text: 0xC005 continues with string operand 5.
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
    // Entries past the eighth are ignored, which keeps the writes inside `values`.
    const uint32_t used = std::min<uint32_t>(entries, 8);
    for (uint32_t i = 0; i < used; ++i) {
      const uint8_t* e = cmd + entriesStart + 4 * i;
      values[i] = Value16(e + 2, e[1] & 1);
    }
    text = SafeFormatInts(text, std::span<const int32_t>(values, used), 4096);
  }

  if (!switches_.keepNamePlate && !nameLine && hosts_.text->NamePlateInUse()) hosts_.text->SetNamePlate("");
  if (continued) {
    nameLine = false;
  } else {
    hosts_.text->ClearMessageWindow();
    // If the name plate is not in use, the first line is not split off as a name but stays part of
    // the message.
    nameLine = nameLine && hosts_.text->NamePlateInUse();
  }
  // Must be read before the window is shown in the next line; it decides later whether the message
  // area has to be presented.
  const bool wasShown = hosts_.text->MessageWindowShown();
  hosts_.text->SetMessageWindowShown(true);
  messageLines_.clear();
  {
    // Splits at line feeds and drops a carriage return before them. Empty lines in the middle are
    // kept, but a final line feed adds none: "A\r\nB\n" gives "A" and "B", and an empty text gives
    // no lines at all.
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
    if (switches_.faceplateFollowsName) hosts_.text->SetFaceplateVisible(false, switches_.faceplateFollowRedraw);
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
    // The first line becomes the name and opens the log entry, the others are appended to it. It
    // is erased only after logging, because the joined text starts from index 1.
    if (nameLine && !messageLines_.empty()) {
      const std::string name = hosts_.text->SetNamePlate(messageLines_.front());
      if (name.empty()) hideFaceplate();
      if (logEnabled_) {
        hosts_.userData->AddLogEntry(name);
        hosts_.userData->AppendLogText("\r\n" + joined(messageLines_, 1));
      }
      messageLines_.erase(messageLines_.begin());
    } else if (nameLine) {
      hosts_.text->SetNamePlate("");
      hideFaceplate();
      if (logEnabled_) hosts_.userData->AddLogEntry("");
    } else {
      hideFaceplate();
      if (logEnabled_) hosts_.userData->AddLogEntry(joined(messageLines_, 0));
    }
  } else if (logEnabled_) {
    hosts_.userData->AppendLogText(text);
  }
  // A pending change of the log switch is applied only after this message has been logged, so it
  // counts from the next message on.
  if (logPending_) {
    logEnabled_ = logPendingValue_;
    logPending_ = false;
  }
  if (!continued) hosts_.text->ClearMessageText();
  if (!wasShown) hosts_.text->PresentMessageArea();
  if (SkipKeyHeld()) atOnce = true;

  // A count must exceed the threshold: with threshold 0, a count of 0 is unread and 1 is read. The
  // -1 of an uncounted message never passes.
  const bool read = comparable >= 0 && readThreshold_ < comparable;
  // The switches are saved only when read skipping begins; saving again while it is active would
  // replace the script's own settings, which EndReadSkip restores, with the skipping ones.
  if (read && !readSkipActive_) {
    savedSkipMode_ = switches_.skipMode;
    savedTypeWhileSkipping_ = switches_.typeWhileSkipping;
    switches_.skipMode = 1;
    switches_.typeWhileSkipping = switches_.readSkipTypeWhileSkipping;
    readSkipActive_ = true;
  }
  hosts_.text->StartMessageText(messageLines_, continued, nameLine);
  if (atOnce) hosts_.text->ShowPageAtOnce();
  const int32_t readState = read ? 1 : 0;
  // The handler is started only when the state differs from the previous message's, not for every
  // message.
  if (readState != lastReadState_) {
    StartRoutineHandler(read ? 22 : 23);
    lastReadState_ = readState;
  }
  // Unlike fault_, which returns before the window is touched, a string error is reported only
  // after the message has been started.
  if (stringError_) return kScriptError;
  return WaitTyping;
}

int32_t ZUKScript::FindNextMessageNumber(uint32_t offset) {
  // The chain is known only for the scenario's own code, so any other current context gives -1.
  if (firstMessageOffset_ < 0 || current_ != &scenarioContext_) return -1;
  const ScriptContext& c = scenarioContext_;
  uint32_t pos = static_cast<uint32_t>(firstMessageOffset_);
  // Each step moves to another command; a chain longer than the code has
  // commands is a loop.
  for (uint32_t steps = 0; steps <= c.codeSize / kCommandHeaderSize + 1; ++steps) {
    // The reads below reach byte 15 of the command. Testing `pos` against the size first keeps the
    // subtraction from wrapping.
    if (pos >= c.codeSize || c.codeSize - pos < 16) return -1;
    const uint8_t* cmd = c.code + pos;
    if (cmd[1] != 12) return -1;
    // Gives the number of the first command in chain order that lies at or behind `offset`.
    if (pos >= offset) return static_cast<int32_t>(LoadBE32(cmd + 8));
    // The link is a 24-bit big-endian code offset, with 0xFFFFFF as the end of the chain: bytes 00
    // 01 20 lead to offset 288.
    const uint32_t link = (uint32_t{cmd[13]} << 16) | (uint32_t{cmd[14]} << 8) | cmd[15];
    if (link == 0xFFFFFF) return -1;
    pos = link;
  }
  return -1;
}

}  // namespace zuk
