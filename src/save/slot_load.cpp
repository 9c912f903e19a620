// Loading a slot back into the running game, the scene rebuilt, and the
// header's common-data integers.
#include <algorithm>
#include <cstring>
#include <memory>

#include "base/byte_order.h"
#include "platform/files.h"
#include "save/save_data.h"
#include "save/save_messages.h"
#include "script/faceplate_reservation.h"

namespace zuk::save {

namespace {

constexpr size_t kCommonDataAt = 16;

std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

int32_t SaveData::LoadSlot(int slot, PackFileRef ref, const std::optional<std::string>& text) {
  // Everything a refused load could have touched, to put back.
  OParams& p = script_.params();
  const auto before = std::make_unique<ScenarioState>(p.live);
  const auto namesBefore = std::make_unique<VariableNameTable>(*p.names);
  const std::vector<uint8_t> stringsBefore = script_.WriteStringVariables(0);
  const auto rollback = [&] {
    p.live = *before;
    *p.names = *namesBefore;
    script_.ReadStringVariables(stringsBefore, 0);
  };

  // A number that is no player slot is refused before the file is read.
  if (!IsPlayerSlot(slot, config_.saveSlotCount) || !ReadSlotData(slot) || !script_.ValidateRestoredState()) {
    rollback();
    script_.ShowScriptError(kMsgLoadFailed);
    return 0;
  }
  // The reload starts the script afresh; the saved locals and call stack
  // come back afterwards.
  const auto loaded = std::make_unique<ScenarioState>(p.live);
  PackFileRef scriptRef{};
  std::memcpy(scriptRef.bytes.data(), loaded->scriptRef, 4);
  const int argc = std::clamp(loaded->argumentCount, 0, kScriptArgumentSlots);
  const std::string name = FieldText(loaded->scriptName, sizeof loaded->scriptName);
  if (!script_.LoadScript(scriptRef, name, std::span<const int32_t>(loaded->arguments, static_cast<size_t>(argc)),
                          false)) {
    // The running game goes on as it was; the box said which script failed.
    rollback();
    return 0;
  }
  std::copy_n(loaded->locals, kLocalCount, p.live.locals);
  std::copy_n(loaded->returnStack, kReturnStackSize, p.live.returnStack);
  p.live.returnDepth = loaded->returnDepth;
  p.live.argumentCount = loaded->argumentCount;
  std::copy_n(loaded->arguments, kScriptArgumentSlots, p.live.arguments);
  script_.RemapSavedVariables(false);

  keeper_->PrepareLoad();
  clock_.seconds = p.live.playSeconds;
  clock_.base = script_.hosts().system->NowMs();

  switch (RestoreScene()) {
    case -4: script_.ShowScriptError(kMsgRestoreScriptBroken); break;
    case -3: script_.ShowScriptError(kMsgRestorePictureBroken); break;
    case -2: script_.ShowScriptError(kMsgRestoreSoundBroken); break;
    case -1: script_.ShowScriptError(kMsgRestoreBroken); break;
    default: break;
  }
  keeper_->FinishLoad();

  if (text) {
    return script_.LoadScript(ref, *text, {}, true) ? kScriptGoOn : kScriptError;
  }
  const PackFileRef sysRef = PackFileRef::OfKind(kKindScript);
  if (script_.dataFiles().DataFileExists(kKindScript, &sysRef, "LoadSysDef.bsd"))
    return script_.LoadScript(sysRef, "LoadSysDef", {}, true) ? kScriptGoOn : kScriptError;
  return script_.waitState();
}

int SaveData::RestoreScene() {
  OParams& p = script_.params();
  ScriptContext& ctx = script_.scenarioContext();
  const uint32_t resume = static_cast<uint32_t>(p.live.resumeOffset);
  p.handlerNesting = 0;
  if (p.live.resumeOffset < 0 || resume >= ctx.codeSize) {
    script_.setWaitState(kScriptError);
    return -1;
  }
  ctx.ip = resume;
  ctx.commandStart = resume;
  // A name line after the load calls up the Faceplates reserved at the save.
  p.faceplateReservations = LoadFaceplateReservations(p.live);
  script_.SetSystemVariable(0xE004, static_cast<uint16_t>(p.live.layoutValue + 10000));

  // What could not be restored is reported; play goes on with the rest and
  // the pass ends so the rebuilt stage is shown.
  const int scene = keeper_->RestoreScene(p.live);
  script_.setWaitState(kScriptEndPass);

  // The command at the resume position is the one that saved: play goes on
  // after it.
  int32_t kind = 0;
  if (script_.ScanDeclaration(nullptr, &kind) == -1) {
    script_.setWaitState(kScriptError);
    return -4;
  }
  return scene;
}

std::optional<int32_t> SaveData::ReadCommonData(int index) {
  if (index < 0 || index >= kCommonDataCount || OpenSaveFile(savePath()) != 0) return std::nullopt;
  const auto bytes = files::ReadWholeFile(savePath());
  if (!bytes || bytes->size() < kSaveHeaderSize) return std::nullopt;
  return static_cast<int32_t>(LoadLE32(bytes->data() + kCommonDataAt + 4 * static_cast<size_t>(index)));
}

bool SaveData::WriteCommonData(int index, int32_t value) {
  if (index < 0 || index >= kCommonDataCount || OpenSaveFile(savePath()) != 0) return false;
  auto bytes = files::ReadWholeFile(savePath());
  if (!bytes || bytes->size() < kSaveHeaderSize) return false;
  StoreLE32(bytes->data() + kCommonDataAt + 4 * static_cast<size_t>(index), static_cast<uint32_t>(value));
  return write_(savePath(), *bytes);
}

void SaveData::DiscardMemorySaveOnInput() {
  if (script_.switches().discardMemorySaveOnInput) script_.params().memorySaveHeld = 0;
}

}  // namespace zuk::save
