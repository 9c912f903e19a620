/*
 * Loads an ".afb" pattern into the one pattern buffer and keeps the scenario's record of it in
 * step. Opcode 71 enters through Handler; AlphaFadeCommand reads the operands, and
 * LoadAlphaFadeCommand opens the file, checks the header and reads the frames aside before it
 * touches the buffer. AllocAlphaFadeBuffer has to succeed first. Outside event handlers a load
 * remembers the name, and a failure after the buffer check forgets it; inside one the remembered
 * name stays as it was.
 */
#include "commands/alpha_fade_commands.h"

#include <cstring>
#include <new>
#include <vector>

#include "archive/picture.h"
#include "base/byte_order.h"

namespace zuk {
namespace {

int32_t Handler(ZUKScript&, const uint8_t* cmd, void* context) {
  return static_cast<AlphaFadeCommands*>(context)->AlphaFadeCommand(cmd);
}

// The buffer holds the frames behind a 260-byte head instead of the file's
// 288-byte header.
constexpr int64_t kHeadSaving = static_cast<int64_t>(kAfbHeaderSize - kAlphaFadeHeadSize);

}  // namespace

AfbHeader ParseAfbHeader(std::span<const uint8_t, kAfbHeaderSize> b) {
  AfbHeader h;
  h.magicOk = b[0] == 'a' && b[1] == 'f';
  h.version = b[2];
  h.stepCount = b[5];
  h.byte7 = b[7];
  h.width = LoadBE16(b.data() + 8);
  h.height = LoadBE16(b.data() + 10);
  h.totalSize = LoadBE32(b.data() + 12);
  std::memcpy(h.steps.data(), b.data() + 32, h.steps.size());
  return h;
}

const char* CheckAfbHeader(const AfbHeader& h, Extent stage, int64_t fileSize) {
  if (!h.magicOk) return kMsgAlphaFadeBadFile;
  if (h.version != 0) return kMsgAlphaFadeBadVersion;
  // A stage of 800 by 600 takes only frames of 400 by 300; odd sizes round down.
  if (h.width != stage.Width / 2 || h.height != stage.Height / 2) return kMsgAlphaFadeWrongSize;
  if (int64_t{h.totalSize} != fileSize || fileSize < static_cast<int64_t>(kAfbHeaderSize))
    return kMsgAlphaFadeBadStructure;
  // The dissolves read the step table and the frames it names: a count past
  // the table or a frame past the file would take them outside the buffer.
  const uint64_t frameSize = uint64_t{h.width} * h.height;
  // Counts whole frames. With 400 by 300 frames, a file of 240288 bytes holds (240288 - 288) /
  // 120000 = 2, so steps 0 and 1 pass and 2 is refused. The size check above keeps the subtraction
  // from wrapping. An empty frame size gives 0 frames, so any step in use is refused.
  const uint64_t frames = frameSize == 0 ? 0 : (static_cast<uint64_t>(fileSize) - kAfbHeaderSize) / frameSize;
  if (h.stepCount > kAlphaFadeStepTableSize) return kMsgAlphaFadeBadStructure;
  for (size_t i = 0; i < h.stepCount; ++i)
    if (h.steps[i] >= frames) return kMsgAlphaFadeBadStructure;
  return nullptr;
}

AlphaFadeCommands::AlphaFadeCommands(ZUKScript& script, AlphaFadeFiles& files, Extent stage)
    : script_(script), files_(files), stage_(stage) {}

void AlphaFadeCommands::Install() { script_.SetCommandHandler(71, &Handler, this); }

bool AlphaFadeCommands::AllocAlphaFadeBuffer() {
  // The old pattern is given up before the new allocation is tried, so a failure does not bring it
  // back.
  pattern_.Release();
  const uint32_t size = files_.LargestPatternSize();
  const bool ok = pattern_.Allocate(size);
  if (AtDepth0()) Forget();
  return ok;
}

void AlphaFadeCommands::Forget() {
  rememberedName_.clear();
  // The empty name makes StoreAlphaFadeRecord stop after zeroing the record.
  StoreAlphaFadeRecord(PackFileRef{}, "", script_.params().live);
}

// rememberedName_ takes a name of any length, the record does not: with a name of 40 bytes the
// pattern counts as loaded now, but the record stays zero.
void AlphaFadeCommands::Remember(PackFileRef ref, std::string_view name) {
  rememberedName_ = std::string(name);
  StoreAlphaFadeRecord(ref, name, script_.params().live);
}

int32_t AlphaFadeCommands::Fail(const char* message) {
  script_.ShowScriptError(message);
  if (AtDepth0()) Forget();
  return kScriptError;
}

int32_t AlphaFadeCommands::LoadAlphaFadeCommand(PackFileRef ref, std::string_view name) {
  if (!pattern_.allocated()) {
    script_.ShowScriptError(kMsgAlphaFadeNoBuffer);
    return kScriptError;
  }
  const std::string fileName = ReplaceExtension(name, kAfbExtension);
  // Open may write a found directory index into ref. That is this call's own copy, and the one
  // Remember stores at the end.
  const std::unique_ptr<AlphaFadeFiles::Reader> file = files_.Open(ref, fileName);
  if (!file) {
    // The pattern asked for is not there: the one loaded before is not
    // taken for it (a loaded game would otherwise play and save a pattern
    // of another scene).
    if (AtDepth0()) Forget();
    // In material-check mode the script goes on without the pattern, but the remembered name is
    // already gone.
    if (files_.ReportMissing(fileName)) return kScriptGoOn;
    script_.ShowScriptError(kMsgAlphaFadeOpenFailed);
    return kScriptError;
  }
  const int64_t fileSize = file->Size();
  std::array<uint8_t, kAfbHeaderSize> header{};
  if (file->Read(header.data(), kAfbHeaderSize) != static_cast<int64_t>(kAfbHeaderSize))
    return Fail(kMsgAlphaFadeHeaderReadFailed);
  const AfbHeader h = ParseAfbHeader(header);
  if (const char* refused = CheckAfbHeader(h, stage_, fileSize)) return Fail(refused);
  // The buffer needs 28 bytes less than the file: a file of 10288 bytes has 10000 bytes of frames
  // and takes 10260 with the shorter head.
  if (static_cast<int64_t>(pattern_.size()) < fileSize - kHeadSaving) return Fail(kMsgAlphaFadeBufferTooSmall);
  // The frames are read whole before they replace the loaded ones, so a
  // file that stops short leaves the previous pattern playable.
  const int64_t frameBytes = fileSize - static_cast<int64_t>(kAfbHeaderSize);
  std::vector<uint8_t> frames;
  try {
    frames.resize(static_cast<size_t>(frameBytes));
  } catch (const std::bad_alloc&) {
    return Fail(kMsgAlphaFadeReadFailed);
  }
  if (frameBytes > 0 && file->Read(frames.data(), frameBytes) != frameBytes) return Fail(kMsgAlphaFadeReadFailed);
  // No check is left after this point, so frames and head are replaced together.
  if (!frames.empty()) std::memcpy(pattern_.frames(), frames.data(), frames.size());
  AlphaFadeHead head;
  head.byte7 = h.byte7;
  head.stepCount = h.stepCount;
  head.width = h.width;
  head.height = h.height;
  head.frameSize = uint32_t{h.width} * h.height;
  head.steps = h.steps;
  pattern_.SetHead(head);
  // Keeps the name as it was passed in, not fileName; a later load replaces the extension again.
  if (AtDepth0()) Remember(ref, name);
  return kScriptGoOn;
}

int32_t AlphaFadeCommands::AlphaFadeCommand(const uint8_t* cmd) {
  // The text is read before cmd[5] is tested, so also for a command that then loads nothing.
  const std::string name = script_.ReadInlineText(cmd);
  if (cmd[5] != 0) return kScriptGoOn;
  return LoadAlphaFadeCommand(PackFileRef::FromBytes(cmd + 8), name);
}

void StoreAlphaFadeRecord(PackFileRef ref, std::string_view name, ScenarioState& state) {
  ChannelFileRecord& r = state.alphaFade;
  // Zeroing first leaves a refused name with an empty record and a shorter one with NULs behind
  // it.
  std::memset(&r, 0, sizeof r);
  if (name.empty() || name.size() >= sizeof r.name) return;
  std::memcpy(r.ref, ref.bytes.data(), sizeof r.ref);
  std::memcpy(r.name, name.data(), name.size());
}

std::string AlphaFadeRecordName(const ScenarioState& state) {
  const ChannelFileRecord& r = state.alphaFade;
  // The bound stops at 31 bytes even when the record holds no NUL.
  return std::string(r.name, strnlen(r.name, sizeof r.name - 1));
}

PackFileRef AlphaFadeRecordRef(const ScenarioState& state) { return PackFileRef::FromBytes(state.alphaFade.ref); }

}  // namespace zuk
