/*
 * Loads a moving strip from a file into one buffer allocated beforehand, steps it by a millisecond
 * clock and draws it, as one script opcode directs. The settings are held twice: in the scenario
 * state, which is saved, and in the player's header copy, which set-up is given; a sub-op that
 * changes them ends by running set-up again. Starting and stopping work only while a file name is
 * remembered. A failed load ends in a clear, which hides whatever strip was there.
 */
#include "commands/stream_line_commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "archive/picture.h"
#include "base/byte_order.h"

namespace zuk {
namespace {

int32_t Handler(ZUKScript&, const uint8_t* cmd, void* context) {
  return static_cast<StreamLineCommands*>(context)->StreamLineCommand(cmd);
}

// The byte or raw 16-bit word at `offset` of the command; 0 past its length.
uint8_t Byte(const uint8_t* cmd, int offset) { return offset < cmd[0] ? cmd[offset] : 0; }
// Both bytes must lie inside the command: at offset 10 a length of 12 is enough, while 11 gives 0.
uint16_t Word(const uint8_t* cmd, int offset) { return offset + 2 <= cmd[0] ? LoadBE16(cmd + offset) : 0; }

constexpr size_t kNameField = sizeof(ScenarioState::streamLineName);

}  // namespace

const char* CheckSlpHeader(const SlpHeader& h, int64_t fileSize) {
  if (!h.magicOk()) return kMsgStreamLineBadFile;
  if (h.version != 0) return kMsgStreamLineBadVersion;
  // The sign is tested before the cast, which would turn -1 into a huge unsigned size.
  if (fileSize < 0 || static_cast<uint64_t>(fileSize) != SlpFileSize(h)) return kMsgStreamLineBadStructure;
  // The loader reads the colours into an array of this fixed size, so a larger count must be
  // refused before that read.
  if (h.colourCount > kSlpColourTableSize) return kMsgStreamLineBadStructure;
  // The product is taken in 64 bits, so large sides cannot wrap round to a small number that
  // happens to match.
  if (uint64_t{h.dataSize} != uint64_t{h.dataWidth} * h.dataHeight) return kMsgStreamLineBadStructure;
  if (h.packed != 0) return kMsgStreamLineBadStructure;
  return nullptr;
}

StreamLineCommands::StreamLineCommands(ZUKScript& script, StreamLineFiles& files, std::function<uint32_t()> now)
    : script_(script), files_(files), now_(std::move(now)) {}

void StreamLineCommands::Install() { script_.SetCommandHandler(70, &Handler, this); }

bool StreamLineCommands::AllocStreamLineBuffer(int32_t configSize) {
  buffer_.reset();
  bufferSize_ = 0;
  // -1 asks for no buffer; a negative size is no size either.
  const uint64_t size = configSize == 0 || configSize == -2 ? uint64_t{files_.LargestDataSize()}
                        : configSize < 0                    ? 0
                                                            : static_cast<uint64_t>(configSize);
  bool ok = true;
  if (size > 0) {
    // A failed allocation gives null instead of throwing. The engine can then go on, and each
    // later load stops at the missing-buffer message.
    buffer_.reset(new (std::nothrow) uint8_t[size]);
    ok = buffer_ != nullptr;
    if (ok) bufferSize_ = size;
  }
  // The player only borrows the buffer. These two fields are set before the clear because it
  // carries them over into the fresh player.
  player_.headerPresent = buffer_ != nullptr;
  player_.data = buffer_.get();
  Clear(AtDepth0());
  return ok;
}

// The length is bounded by the field, so a name that fills it without a NUL is still read within
// it.
std::string StreamLineCommands::RememberedName() const {
  const char* field = script_.params().live.streamLineName;
  return std::string(field, strnlen(field, kNameField));
}

// The field is zeroed first so that a shorter name leaves no tail of the old one, and the copy
// stops one byte short so that a NUL remains.
void StreamLineCommands::Remember(PackFileRef ref, std::string_view name) {
  ScenarioState& live = script_.params().live;
  std::memset(live.streamLineName, 0, kNameField);
  std::memcpy(live.streamLineName, name.data(), std::min(name.size(), kNameField - 1));
  std::memcpy(live.streamLine.ref, ref.bytes.data(), sizeof live.streamLine.ref);
}

// An empty name is what makes Loaded() false, so from here on Start and Stop do nothing.
void StreamLineCommands::Forget() {
  ScenarioState& live = script_.params().live;
  std::memset(live.streamLineName, 0, kNameField);
  std::memset(&live.streamLine, 0, sizeof live.streamLine);
}

void StreamLineCommands::Start() {
  if (!Loaded()) return;
  settings().running = 1;
  running_ = visible_ = true;
}

// Only the movement ends: the strip stays visible and is still drawn where it stopped.
void StreamLineCommands::Stop() {
  if (!Loaded()) return;
  settings().running = 0;
  running_ = false;
}

void StreamLineCommands::Clear(bool forget) {
  // This also zeroes the running flag in the saved settings when they are otherwise kept, so a
  // caller that needs the flag must read it first.
  Stop();
  if (forget) Forget();
  // The colour table, play state and header copy go; so does what set-up
  // took from them, so nothing of an earlier strip is drawn from the buffer.
  StreamLinePlayer cleared;
  cleared.headerPresent = player_.headerPresent;
  cleared.data = player_.data;
  player_ = cleared;
  running_ = visible_ = false;
}

// The positions are kept as unsigned words in the settings and get their sign back here: 65531
// becomes -5.
void StreamLineCommands::ApplySettings() {
  const StreamLineSettings& s = settings();
  SlpHeader& h = player_.header;
  h.direction = s.direction;
  h.step = s.step;
  h.destX = static_cast<int16_t>(s.x);
  h.destY = static_cast<int16_t>(s.y);
  h.minWidth = s.width;
  h.minHeight = s.height;
  h.interval = s.interval;
  h.extra = s.extra;
}

int32_t StreamLineCommands::LoadStreamLineCommand(PackFileRef ref, std::string_view name) {
  return AtDepth0() ? Load(ref, name, LoadMode{false, true}) : Load(ref, name, LoadMode{true, false});
}

void StreamLineCommands::RestoreStreamLine() {
  const std::string name = RememberedName();
  if (name.empty()) {
    Clear(true);
    return;
  }
  // Read before the load, whose clear sets the flag to 0.
  const bool wasRunning = settings().running == 1;
  if (Load(PackFileRef::FromBytes(settings().ref), name, LoadMode{true, true}) == 0 && wasRunning) Start();
}

// A failed load inside an event handler drops the strip on screen but leaves the remembered name
// and settings for the save.
int32_t StreamLineCommands::Fail(const char* message, LoadMode mode) {
  script_.ShowScriptError(message);
  Clear(mode.remember);
  return kScriptError;
}

int32_t StreamLineCommands::Load(PackFileRef ref, std::string_view name, LoadMode mode) {
  if (!buffer_) return Fail(kMsgStreamLineNoBuffer, mode);
  const std::string fileName = ReplaceExtension(name, kSlpExtension);
  // A name the saved record cannot hold is not loaded: a save would name
  // another file, or none that sub-op 0 could start.
  std::unique_ptr<StreamLineFiles::Reader> file;
  // A name as long as the field is refused too, as its NUL would not fit. Open may fill in `ref`,
  // and the filled reference is the one remembered at the end.
  if (name.size() < kNameField) file = files_.Open(ref, fileName);
  if (!file) {
    Clear(mode.remember);
    return files_.ReportMissingFileOrError(fileName, kMsgStreamLineOpenFailed) ? kScriptGoOn : kScriptError;
  }
  const int64_t fileSize = file->Size();
  std::array<uint8_t, kSlpHeaderSize> bytes{};
  if (file->Read(bytes.data(), kSlpHeaderSize) != static_cast<int64_t>(kSlpHeaderSize))
    return Fail(kMsgStreamLineHeaderReadFailed, mode);
  const SlpHeader h = ParseSlpHeader(bytes);
  // The header is checked before its counts are used as read lengths.
  if (const char* refused = CheckSlpHeader(h, fileSize)) return Fail(refused, mode);
  std::array<uint8_t, 4 * kSlpColourTableSize> table{};
  const int64_t tableBytes = 4 * int64_t{h.colourCount};
  if (file->Read(table.data(), tableBytes) != tableBytes) return Fail(kMsgStreamLineInfoReadFailed, mode);
  // Checked before the read, which would otherwise run past the end of the buffer.
  if (bufferSize_ < h.dataSize) return Fail(kMsgStreamLineBufferTooSmall, mode);
  if (h.dataSize > 0 && file->Read(buffer_.get(), h.dataSize) != int64_t{h.dataSize})
    return Fail(kMsgStreamLineReadFailed, mode);
  file.reset();
  // Must come after the last read that can fail and before the new header is stored, since it
  // replaces the whole player. With the file's settings in use it also zeroes the record, which is
  // then filled below.
  Clear(!mode.savedSettings);
  player_.header = h;
  for (size_t i = 0; i < h.colourCount; ++i) player_.colours[i] = SlpColour(table.data() + 4 * i);
  if (!mode.savedSettings) {
    StreamLineSettings& s = settings();
    s.direction = h.direction;
    s.step = h.step;
    s.x = static_cast<uint16_t>(h.destX);
    s.y = static_cast<uint16_t>(h.destY);
    s.width = h.minWidth;
    s.height = h.minHeight;
    s.interval = h.interval;
    s.extra = h.extra;
  }
  // After a plain load this writes back the file's own values; with saved settings it puts them
  // over the file's.
  ApplySettings();
  player_.data = buffer_.get();
  SetUp();
  // Done last, so a load that failed on the way never leaves its name behind.
  if (mode.remember) Remember(ref, name);
  return kScriptGoOn;
}

// A false answer from the step means the pass has ended. The strip is then restarted and stepped
// at the same `now`, so the new pass begins within this call.
bool StreamLineCommands::StepRunning(uint32_t now) {
  if (!running_) return false;
  bool changed = false;
  if (!StepStreamLine(&changed, player_, false, now)) {
    RestartStreamLine(player_);
    StepStreamLine(&changed, player_, false, now);
  }
  return changed;
}

uint32_t StreamLineCommands::MsToNextStep(uint32_t now) const {
  const StreamLineState& s = player_.state;
  if (s.intervalMs == 0) return 1000;  // not set up: nothing will move
  // The signed difference stays right when the clock wraps: last step 0xFFFFFFF0, interval 32 and
  // now 5 give 16 - 5 = 11 ms. An overdue step comes out at or below 0 and is answered with 1.
  const auto left = static_cast<int32_t>(s.lastStep + s.intervalMs - now);
  return left > 0 ? static_cast<uint32_t>(left) : 1;
}

void StreamLineCommands::Draw(TBitmap& target) const {
  if (visible_) DrawStreamLineStrip(target, player_, StreamLineWindow(player_));
}

int32_t StreamLineCommands::StreamLineCommand(const uint8_t* cmd) {
  const uint8_t sub = cmd[5];
  const uint8_t flags = cmd[6];
  // Bit `bit` of byte 6 tells how the operand at `offset` is to be read, so each operand of a
  // command has its own bit.
  auto value = [&](int offset, int bit) {
    return static_cast<uint16_t>(script_.CommandOperand16(cmd, offset, (flags >> bit) & 1));
  };
  StreamLineSettings& s = settings();
  SlpHeader& h = player_.header;
  switch (sub) {
    case 0:
      Start();
      return 0;
    case 1:
      Stop();
      return 0;
    case 2:
      Clear(AtDepth0());
      return 0;
    case 3: {
      const std::string name = script_.ReadInlineText(cmd);
      // A command shorter than 12 bytes has no room for the file reference, and a default one is
      // used.
      const PackFileRef ref = cmd[0] >= 12 ? PackFileRef::FromBytes(cmd + 8) : PackFileRef{};
      return LoadStreamLineCommand(ref, name);
    }
    case 4:
      // Inside an event handler the saved settings stay and are applied.
      if (AtDepth0()) {
        s.direction = Byte(cmd, 9);
        s.step = value(10, 0);
        s.x = value(12, 1);
        s.y = value(14, 2);
        s.width = value(16, 3);
        s.height = value(18, 4);
        s.interval = value(20, 5);
        s.extra = value(22, 6);
      }
      ApplySettings();
      break;
    case 5:
      s.direction = Byte(cmd, 11);
      h.direction = s.direction & 3;
      break;
    case 6:
      s.direction = static_cast<uint8_t>(value(10, 0) & 3);
      h.direction = s.direction;
      break;
    case 7:
      h.step = s.step = value(10, 0);
      break;
    case 8:
      s.x = value(8, 0);
      s.y = value(10, 1);
      s.width = value(12, 2);
      s.height = value(14, 3);
      h.destX = static_cast<int16_t>(s.x);
      h.destY = static_cast<int16_t>(s.y);
      h.minWidth = s.width;
      h.minHeight = s.height;
      break;
    case 9:
      h.interval = s.interval = value(10, 0);
      break;
    case 10:
      h.extra = s.extra = value(10, 0);
      break;
    case 11: {
      // The position and size words are given back signed, so an x stored as 65531 reaches the
      // script as -5.
      const int32_t values[] = {s.direction,
                                s.step,
                                static_cast<int16_t>(s.x),
                                static_cast<int16_t>(s.y),
                                static_cast<int16_t>(s.width),
                                static_cast<int16_t>(s.height),
                                s.interval,
                                s.extra};
      for (int i = 0; i < 8; ++i) script_.SetScriptVariable(Word(cmd, 8 + 2 * i), values[i]);
      return 0;
    }
    default:
      return 0;
  }
  // The cases that change a setting break to here so that the player is set up from the new header
  // values; the others return before it.
  SetUp();
  return 0;
}

}  // namespace zuk
