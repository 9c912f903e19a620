/*
 * Carries out opcode 75: it controls the message log, reads and writes its entries, and sets up
 * the look of the backlog view. Two flags work together: logEnabled_ says that the log has been
 * started, while the script's own flag says whether messages are being recorded now. Pausing and
 * skipping change only the script's side, so resuming can restore it from logEnabled_. The view
 * operations write straight into the view's state, where a base image has to be loaded before
 * parts can be cut from it. The log store is fetched from the host when needed and may be null.
 */
#include "commands/message_log_commands.h"

#include <algorithm>

#include "base/byte_order.h"
#include "platform/font_sizes.h"
#include "script/command_layout.h"

namespace zuk {
namespace {

constexpr int32_t kGoOn = 0;
constexpr int32_t kError = 3;
// Keeps variable operands small enough that adding a few coordinates cannot overflow 32 bits.
constexpr int32_t kCoordinateLimit = 1 << 20;

// cmd[0] is the command's length. Bytes past it read as 0, so a short command behaves as if its
// missing fields were zero.
uint8_t At(const uint8_t* cmd, int k) { return k < cmd[0] ? cmd[k] : 0; }
uint16_t Be16At(const uint8_t* cmd, int k) { return static_cast<uint16_t>((At(cmd, k) << 8) | At(cmd, k + 1)); }

int32_t Handler(ZUKScript&, const uint8_t* c, void* x) { return static_cast<MessageLogCommands*>(x)->LogCommand(c); }

// The source rectangle lies inside the picture.
bool Inside(const TRect& r, const TBitmap* picture) {
  return picture && r.Left >= 0 && r.Top >= 0 && r.Right <= picture->Width() && r.Bottom <= picture->Height() &&
         !r.IsEmpty();
}

}  // namespace

MessageLogCommands::MessageLogCommands(ZUKScript& script, text::BacklogView& view, MessageLogCommandHost& host,
                                       uint32_t logSize)
    : script_(script), view_(view), host_(host), logSize_(logSize), logDropSize_(save::ComputeLogDropSize(logSize)) {}

void MessageLogCommands::Install() { script_.SetCommandHandler(75, &Handler, this); }

int32_t MessageLogCommands::Value(const uint8_t* cmd, int offset, bool immediate) {
  if (offset + 2 > cmd[0]) return 0;
  const int32_t v = script_.Value16(cmd + offset, immediate);
  // An immediate word is signed, so 0xFFFF gives -1. A variable can hold any 32-bit value and is
  // clamped instead.
  return immediate ? static_cast<int16_t>(v) : std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

int32_t MessageLogCommands::Value32(const uint8_t* cmd, int offset, bool immediate) {
  if (offset + 4 > cmd[0]) return 0;
  return script_.Value32(cmd + offset, immediate);
}

void MessageLogCommands::AddEntry(std::string_view text) {
  if (save::MessageLog* log = host_.LogStore()) log->AddLogEntry(text);
}

void MessageLogCommands::StartMessageLog() {
  save::MessageLog* log = host_.LogStore();
  // Starting a log that is already running does nothing, so its buffer is not initialised a second
  // time.
  if (logSize_ == 0 || logEnabled_ || !log) return;
  // On failure none of the flags change and the log stays off.
  if (!log->InitMessageLog(logSize_, logDropSize_)) return;
  script_.SetLogEnabled(true);
  script_.ClearLogPending();
  logEnabled_ = true;
}

void MessageLogCommands::StopMessageLog() {
  script_.SetLogEnabled(false);
  script_.ClearLogPending();
  logEnabled_ = false;
  if (save::MessageLog* log = host_.LogStore()) log->FreeMessageLog();
}

void MessageLogCommands::SkipNextLogMessage() {
  // Recording comes back after the next message only when the log exists.
  if (logEnabled_) script_.SetLogPending(true);
  else script_.ClearLogPending();
  script_.SetLogEnabled(false);
}

// The buffer and logEnabled_ stay, so entries added by LogSelection or sub-op 6 are still stored
// during a pause.
void MessageLogCommands::PauseMessageLog() {
  script_.SetLogEnabled(false);
  script_.ClearLogPending();
}

void MessageLogCommands::ResumeMessageLog() {
  // Recording cannot come on here unless the log was started.
  script_.SetLogEnabled(logEnabled_);
  script_.ClearLogPending();
}

// Unlike StartMessageLog, this also works on a running log. It ends a pause, but on a log that was
// not started the recording flag stays off.
void MessageLogCommands::ResetMessageLog() {
  save::MessageLog* log = host_.LogStore();
  if (logSize_ == 0 || !log) return;
  log->InitMessageLog(logSize_, logDropSize_);
  script_.SetLogEnabled(logEnabled_);
  script_.ClearLogPending();
}

void MessageLogCommands::LogSelection(int kind, std::optional<std::string_view> givenText) {
  if (!logEnabled_ || kind < 0 || kind > 3) return;
  // A given text replaces the lookup; the kind has then only been checked for its range.
  if (givenText) {
    AddEntry(*givenText);
    return;
  }
  auto typing = [this](int which) { return host_.TypingString(which).value_or(std::string()); };
  switch (kind) {
    case 0: AddEntry(host_.LastChoiceText()); break;
    // Joined by one space: "abc" and "de" are logged as "abc de". A missing string counts as
    // empty.
    case 1: AddEntry(typing(0) + " " + typing(1)); break;
    case 2: AddEntry(typing(0)); break;
    case 3: AddEntry(typing(1)); break;
    default: break;
  }
}

int32_t MessageLogCommands::GetLogText(const uint8_t* cmd) {
  const int n = script_.SelectStringVariable(Be16At(cmd, 10), (At(cmd, 6) & 0x80) != 0, false);
  if (n < 0) return kError;
  // A negative index turns into a very large unsigned one.
  const uint32_t index = static_cast<uint32_t>(Value32(cmd, 12, (At(cmd, 6) & 1) != 0));
  std::optional<std::string> text;
  if (save::MessageLog* log = host_.LogStore()) text = log->GetLogEntryText(index);
  // When there is no store or no such entry, the variable receives an empty string.
  return script_.SetStringVariable(n, text.value_or(std::string()));
}

int32_t MessageLogCommands::LoadLogBaseImage(const uint8_t* cmd) {
  const int64_t nameLength = InlineDataLength(cmd);
  const std::string name =
      nameLength > 0 ? script_.GetStringOperand(0, true, static_cast<uint32_t>(nameLength), true) : std::string();
  // Bit 31 means no colour key, which is also the default for a short command. Bit 30 puts the
  // cells side by side. So 0x40FF8000 gives the key 255, 128, 0 with cells across.
  const uint32_t key = cmd[0] >= 12 ? LoadBE32(cmd + 8) : 0x80000000u;
  std::optional<TColor> colourKey;
  if (!(key & 0x80000000u))
    colourKey = RGBColor(static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key));
  const bool across = (key & 0x40000000u) != 0;
  text::LogViewState& s = view_.state();
  // The parts must not keep pointing at the pictures freed here.
  s.logBaseImage.reset();
  s.logBaseMask.reset();
  for (ImageButton& b : s.logButtons) b.image = b.mask = nullptr;
  PackFileRef ref = cmd[0] >= 16 ? PackFileRef::FromBytes(cmd + 12) : PackFileRef::OfKind(kKindImage);
  std::unique_ptr<TBitmap> image, mask;
  // A failed load leaves the old pictures gone, the buttons' pointers null and this flag false, so
  // SetLogPart refuses parts until a load succeeds.
  s.logBaseLoaded = host_.LoadLogBaseImage(ref, name, colourKey, image, mask) && image && !image->Empty();
  if (!s.logBaseLoaded) {
    script_.ShowScriptError(kMsgLogBaseLoadFailed);
    return kError;
  }
  s.logBaseImage = std::move(image);
  s.logBaseMask = std::move(mask);
  for (int i = 0; i < text::kLogButtonCount; ++i) {
    // A fresh record discards the button's earlier position and size; SetLogPart must place it
    // again.
    ImageButton b;
    b.id = i + 1;
    b.cell = 2;
    b.cellCount = 3;
    b.cellsSideBySide = across;
    b.clickSound = 0;
    // The button only borrows the picture, which the view state owns. That is why a reload clears
    // these pointers when it frees the pictures.
    b.image = s.logBaseImage.get();
    b.mask = s.logBaseMask.get();
    b.pressDx = b.pressDy = 1;
    s.logButtons[i] = b;
  }
  for (int i = 0; i < text::kLogPictureCount; ++i) s.logPictures[i] = text::LogPicture{i + 1, false, {}, {}};
  s.logPartsBounds = TRect{};
  return kGoOn;
}

// Parts 1 to 7 are three-cell buttons and 8 to 15 are plain pictures; any other number is an
// error. The two groups read bytes 12 to 19 differently and use different flag bits for them.
int32_t MessageLogCommands::SetLogPart(const uint8_t* cmd) {
  const int part = At(cmd, 7);
  const uint8_t flags = At(cmd, 6);
  text::LogViewState& s = view_.state();
  const int32_t x = Value(cmd, 8, flags & 1), y = Value(cmd, 10, flags & 2);
  if (part >= 8 && part <= 15) {
    const int32_t sx = Value(cmd, 12, flags & 4), sy = Value(cmd, 14, flags & 8);
    const int32_t w = Value(cmd, 16, flags & 16), h = Value(cmd, 18, flags & 32);
    const TRect source = Bounds(sx, sy, w, h);
    if (!s.logBaseLoaded || !Inside(source, s.logBaseImage.get())) {
      script_.ShowScriptError(kMsgLogPartInvalid);
      return kError;
    }
    text::LogPicture& p = s.logPictures[part - 8];
    p.shown = true;
    p.source = source;
    p.dest = Bounds(x, y, w, h);
    return kGoOn;
  }
  if (part == 0 || part >= 8) {
    script_.ShowScriptError(kMsgLogPartUnsupported);
    return kError;
  }
  ImageButton& b = s.logButtons[part - 1];
  const int32_t offset = Value(cmd, 14, flags & 4);
  const int32_t w = Value(cmd, 16, flags & 8), h = Value(cmd, 18, flags & 16);
  const bool across = b.cellsSideBySide;
  // The strip holds all three cells and starts at the picture's left or top edge; offset is its
  // position along the other axis.
  const TRect strip = across ? Bounds(0, offset, w, h) : Bounds(offset, 0, w, h);
  // Side by side, a 90 by 20 strip at offset 40 gives cells of 30 by 20, and cell 2 starts at x
  // 60, y 40. A width of 2 gives a cell width of 0 and is rejected below.
  const int32_t cw = across ? w / 3 : w, ch = across ? h : h / 3;
  if (!s.logBaseLoaded || !Inside(strip, s.logBaseImage.get()) || cw <= 0 || ch <= 0) {
    script_.ShowScriptError(kMsgLogPartInvalid);
    return kError;
  }
  b.clickSound = At(cmd, 13);
  b.shown = b.enabled = true;
  b.cellWidth = cw;
  b.cellHeight = ch;
  b.cell = 2;
  b.source = across ? Bounds(2 * cw, offset, cw, h) : Bounds(offset, 2 * ch, w, ch);
  b.dest = Bounds(x, y, cw, ch);
  b.pressDx = b.pressDy = 1;
  s.logPartsBounds = ExtendRect(s.logPartsBounds, b.dest);
  return kGoOn;
}

void MessageLogCommands::SetLogFont(const uint8_t* cmd) {
  text::LogViewState& s = view_.state();
  const int pixels = At(cmd, 9);
  std::string face;
  // The face name ends at a NUL or at the end of the command, whichever comes first.
  for (int k = 12; k < cmd[0] && cmd[k] != 0; ++k) face.push_back(static_cast<char>(cmd[k]));
  s.logFont.name = face;
  s.logFont.size = platform::PointsFromPixels(pixels);
  s.logFont.style = At(cmd, 8) & 0x0F;
  // Zero bytes select defaults derived from the font size. For 18 pixels the pitch is 27 with its
  // low bit cleared, 26, and the entry gap below becomes 26 + 13 = 39. The pitch must be set first
  // because the next two defaults use it.
  s.logLinePitch = At(cmd, 7) != 0 ? At(cmd, 7) : ((pixels + pixels / 2) & 0x3E);
  s.logScrollStep = At(cmd, 11) != 0 ? At(cmd, 11) : s.logLinePitch;
  s.logEntryGap = At(cmd, 10) != 0 ? At(cmd, 10) : s.logLinePitch + s.logLinePitch / 2;
}

void MessageLogCommands::SetLogColours(const uint8_t* cmd) {
  text::LogViewState& s = view_.state();
  // Puts the first byte lowest: 0x10, 0x20, 0x30 give 0x302010. The panel takes its top byte from
  // byte 8, while the text always gets 0xFF.
  auto bgr = [&](int k) {
    return uint32_t{At(cmd, k)} | (uint32_t{At(cmd, k + 1)} << 8) | (uint32_t{At(cmd, k + 2)} << 16);
  };
  s.logPanelColour = (uint32_t{At(cmd, 8)} << 24) | bgr(13);
  s.logTextColour = 0xFF000000u | bgr(9);
  // Derived from the panel colour, so it has to follow that assignment.
  s.logBarColour = text::LogBarColourFor(s.logPanelColour);
}

int32_t MessageLogCommands::LogCommand(const uint8_t* cmd) {
  save::MessageLog* log = host_.LogStore();
  const uint8_t b6 = At(cmd, 6), b7 = At(cmd, 7);
  text::LogViewState& s = view_.state();
  switch (At(cmd, 5)) {
    case 0: StartMessageLog(); return kGoOn;
    case 1: StopMessageLog(); return kGoOn;
    case 2: SkipNextLogMessage(); return kGoOn;
    case 3: PauseMessageLog(); return kGoOn;
    case 4: ResumeMessageLog(); return kGoOn;
    case 5: ResetMessageLog(); return kGoOn;
    case 6: {
      // The inline text is read whether or not it is kept.
      const std::string text = script_.GetStringOperand(Be16At(cmd, 10), (b6 & 0x80) != 0, At(cmd, 9), (b6 & 1) != 0);
      // An error state after the read ends the command before anything is logged.
      if (script_.waitState() == kScriptError) return kError;
      if (logEnabled_) AddEntry(text);
      return kGoOn;
    }
    case 7: return GetLogText(cmd);
    case 8:
      if (logEnabled_) host_.SaveLog(0);
      return kGoOn;
    case 9:
      if (logEnabled_) host_.LoadLog(0);
      return kGoOn;
    case 10:
      // Only a nonzero byte 7 requires a started log; with zero the request always reaches the
      // host.
      if (b7 != 0 && !logEnabled_) return kGoOn;
      return host_.ShowBacklog(b7 != 0);
    case 11: return script_.SetScriptVariable(Be16At(cmd, 6), static_cast<int32_t>(log ? log->used() : 0));
    case 12:
      if (b7 & 0x80) return script_.SetScriptVariable(Be16At(cmd, 10), static_cast<int32_t>(logSize_));
      // Capped at half the log size. A negative operand becomes a huge unsigned value and hits the
      // cap: -1 with a size of 65536 gives 32768.
      logDropSize_ = std::min(static_cast<uint32_t>(Value32(cmd, 8, b7 & 1)), logSize_ / 2);
      // Without a buffer the value is just remembered and passed on at the next InitMessageLog.
      if (log && log->hasBuffer()) log->SetLogDropSize(logDropSize_);
      return kGoOn;
    case 13: return script_.SetScriptVariable(Be16At(cmd, 6), static_cast<int32_t>(log ? log->count() : 0));
    case 14: LogSelection(b7); return kGoOn;
    case 15:
      // Values other than -1 are read and have no effect.
      if (Value32(cmd, 8, b6 & 1) == -1 && log) log->DropLastLogEntry();
      return kGoOn;
    case 16:
      s.logPanelRect = Rect(Value(cmd, 8, b6 & 1), Value(cmd, 10, b6 & 2), Value(cmd, 12, b6 & 4),
                            Value(cmd, 14, b6 & 8));
      return kGoOn;
    case 17: {
      const TRect v = Rect(Value(cmd, 8, b6 & 1), Value(cmd, 10, b6 & 2), Value(cmd, 12, b6 & 4),
                           Value(cmd, 14, b6 & 8));
      const TRect& p = s.logPanelRect;
      // With bit 7 set the values are absolute edges, otherwise they are insets from the panel: 8
      // on each side of 10, 10, 630, 470 gives 18, 18, 622, 462. The result is fixed here, so
      // changing the panel later does not move the text area.
      s.logTextRect = (b6 & 0x80) ? v : Rect(p.Left + v.Left, p.Top + v.Top, p.Right - v.Right, p.Bottom - v.Bottom);
      return kGoOn;
    }
    case 18: return LoadLogBaseImage(cmd);
    case 19: return SetLogPart(cmd);
    case 20: SetLogFont(cmd); return kGoOn;
    case 21: SetLogColours(cmd); return kGoOn;
    case 30:
    // The operand is evaluated and its value dropped.
    case 31: Value32(cmd, 8, b7 & 1); return kGoOn;
    default: return kGoOn;
  }
}

}  // namespace zuk
