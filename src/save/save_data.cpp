#include "save/save_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/byte_order.h"
#include "base/zeroed_buffer.h"
#include "platform/files.h"
#include "save/save_conversion.h"
#include "save/save_messages.h"
#include "script/faceplate_reservation.h"

namespace zuk::save {

namespace {

// The date and time a saved state carries.
void StampSaveTime(ScenarioState& state, const LocalDateTime& t) {
  state.saveYear = static_cast<uint16_t>(t.year);
  state.saveMonth = static_cast<uint8_t>(t.month);
  state.saveDay = static_cast<uint8_t>(t.day);
  state.saveHour = static_cast<uint8_t>(t.hour);
  state.saveMinute = static_cast<uint8_t>(t.minute);
  state.saveSecond = static_cast<uint8_t>(t.second);
}

// Reads `size` bytes at `at` of `fd` whole; false on an error or an end of
// file before them.
bool ReadAt(int fd, uint8_t* to, size_t size, size_t at) {
  while (size > 0) {
    const ssize_t n = pread(fd, to, size, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    to += n;
    at += static_cast<size_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

// What the slot table is made from, for a file of the current layout: its
// header and the state at the start of every slot, in a buffer of the file's
// size whose other bytes stay 0 (fresh pages, never touched), rather than
// the whole file (almost a megabyte with ten slots, of which 40 KB are read).
// Empty when the file is not a current one of at least a header, or cannot
// be read: it is then read whole.
ZeroedBuffer ReadSlotStates(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  ZeroedBuffer bytes;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) >= kSaveHeaderSize &&
      static_cast<uint64_t>(st.st_size) <= SIZE_MAX) {
    bytes = ZeroedBuffer(static_cast<size_t>(st.st_size));
    bool ok = !bytes.empty() && ReadAt(fd, bytes.data(), kSaveHeaderSize, 0);
    const std::span<const uint8_t> file(bytes.data(), bytes.size());
    const auto header = ok && ClassifySaveFile(file) == SaveFileKind::Current ? ParseSaveFileHeader(file) : std::nullopt;
    ok = header.has_value();
    for (size_t i = 0; ok && i < header->slotCount; ++i) {
      const size_t at = SlotOffset(i);
      if (at + kScenarioStateSize > bytes.size()) break;  // cut short: seen by the checks that follow
      ok = ReadAt(fd, bytes.data() + at, kScenarioStateSize, at);
    }
    if (!ok) bytes = ZeroedBuffer();
  }
  close(fd);
  return bytes;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

bool IsReplaceable(const std::string& path) {
  return access(path.c_str(), R_OK | W_OK) == 0 && access(FolderOf(path).c_str(), W_OK | X_OK) == 0 &&
         files::IsRegularFile(path);
}

bool MakeSaveFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return files::IsDirectory(folder);
}

std::string DefaultSavePath(const SystemConfig& config, const std::string& documentsFolder) {
  if (documentsFolder.empty()) return {};
  const std::string name = std::string(ConfigText(config.shortName)) + ".dat";
  if (!files::IsSafeComponent(name)) return {};
  std::string path = documentsFolder;
  if (path.back() != '/') path += '/';
  if (config.saveInDocuments) {
    // The subfolder may name folders inside each other (Maker, a backslash,
    // Game); each must stay a plain name, so the path never leaves the
    // documents folder.
    const std::string_view sub = ConfigText(config.saveSubfolder);
    size_t start = 0;
    while (start <= sub.size()) {
      size_t end = sub.find_first_of("\\/", start);
      if (end == std::string_view::npos) end = sub.size();
      const std::string_view part = sub.substr(start, end - start);
      if (!part.empty()) {
        if (!files::IsSafeComponent(part)) return {};
        path += std::string(part) + "/";
      }
      start = end + 1;
    }
  }
  return path + name;
}

std::string UserDocumentsFolder() {
  if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && *d == '/') return d;
  if (const char* home = std::getenv("HOME"); home && *home == '/') return std::string(home) + "/Documents";
  return {};
}

SaveData::SaveData(ZUKScript& script, const SystemConfig& config)
    : script_(script), config_(config), write_(&files::AtomicWriteFile) {}

std::string SaveData::savePath() const {
  const auto& p = script_.params().savePath;
  return std::string(p.data(), strnlen(p.data(), p.size()));
}

void SaveData::SetSavePath(const std::string& path) {
  auto& p = script_.params().savePath;
  p.fill(0);
  std::memcpy(p.data(), path.data(), std::min(path.size(), p.size() - 1));
}

std::string SaveData::SaveFolder() const { return FolderOf(savePath()); }

void SaveData::ShowMessage(int type, std::string_view text) {
  if (type == 1) script_.ShowScriptError(text);
  else script_.ShowMessageBox(type, text);
}

int SaveData::OpenSaveFile(const std::string& path) {
  if (path.empty()) return -1;
  if (IsReplaceable(path)) return 0;
  if (config_.saveInDocuments && !files::IsRegularFile(path)) {
    const std::string folder = FolderOf(path);
    if (MakeSaveFolder(folder) && CreateSaveFile(folder)) {
      CreateSnapshotFile(folder);  // its own check comes with OpenSaveData
      if (IsReplaceable(path)) return 0;
    }
  }
  return access(path.c_str(), R_OK) == 0 && files::IsRegularFile(path) ? -2 : -1;
}

bool SaveData::CreateSaveFile(const std::string& folder) {
  const std::string name = gameName() + ".dat";
  if (!files::IsSafeComponent(name)) return false;
  const std::string path = (folder == "/" ? std::string() : folder) + "/" + name;
  if (files::IsRegularFile(path)) return true;
  const auto names = script_.WriteVariableNameTable(false);
  const std::vector<uint8_t> bytes = BuildNewSaveFile(config_.gameId, config_.saveSlotCount, names);
  if (write_(path, bytes)) return true;
  return config_.saveInDocuments && MakeSaveFolder(folder) && write_(path, bytes);
}

int32_t SaveData::OpenSaveData() {
  const std::string path = savePath();
  const int opened = OpenSaveFile(path);
  if (opened < 0) {
    ShowMessage(0, opened == -2 ? kMsgSaveFolderReadOnly : kMsgSaveNotFound);
    // No folder choice exists here: the player is told to name one.
    ShowMessage(1, kMsgSaveNoFolder);
    return -1;
  }
  // A current file gives its slot table from its header and slot states.
  if (const ZeroedBuffer states = ReadSlotStates(path); !states.empty())
    return OpenSlotTable(std::span<const uint8_t>(states.data(), states.size()));
  auto bytes = files::ReadWholeFile(path);
  if (!bytes) {
    ShowMessage(1, kMsgSaveBroken);
    return -1;
  }
  // Files of earlier versions are rewritten into the current layout; the
  // old file stays as it was until the new one has replaced it.
  switch (ClassifySaveFile(*bytes)) {
    case SaveFileKind::Current: break;
    case SaveFileKind::Short: ShowMessage(1, kMsgSaveBroken); return -1;
    case SaveFileKind::OtherLayout: {
      auto relaid = RelayoutSaveFile(*bytes, config_.saveSlotCount);
      if (!relaid || !write_(path, *relaid) || ClassifySaveFile(*relaid) != SaveFileKind::Current) {
        ShowMessage(1, kMsgSaveRelayoutFailed);
        return -1;
      }
      bytes = std::move(relaid);
      break;
    }
    case SaveFileKind::Old: {
      const auto names = script_.WriteVariableNameTable(false);
      auto converted = ConvertOldSaveFile(*bytes, config_.gameId, config_.saveSlotCount, names);
      if (!converted || !write_(path, *converted)) {
        ShowMessage(1, kMsgSaveConvertFailed);
        return -1;
      }
      bytes = std::move(converted);
      break;
    }
    case SaveFileKind::Unknown: ShowMessage(1, kMsgSaveUnknownLayout); return -1;
  }
  return OpenSlotTable(*bytes);
}

int32_t SaveData::OpenSlotTable(std::span<const uint8_t> bytes) {
  const auto header = ParseSaveFileHeader(bytes);
  // A file cut inside its player slots would take the next saves into a
  // hole; it is reported and left alone.
  if (bytes.size() < SlotOffset(header->slotCount)) {
    ShowMessage(1, kMsgSaveBroken);
    return -1;
  }
  uint32_t used = 0;
  ReadSlotTable(bytes, config_.saveSlotCount, tables_, &used);
  if (!CheckSnapshotFile()) {
    ShowMessage(1, kMsgSnapshotFileNotMade);
    return -1;
  }
  return static_cast<int32_t>(used);
}

void SaveData::InitSaveSlots() {
  tables_.Reset(config_.saveSlotCount);
  // The clock counts from here until the game resets it.
  clock_.Reset(script_.hosts().system->NowMs());
  slotsReady_ = true;
  if (OpenSaveData() == -1) script_.setWaitState(3);
  script_.RemapSavedVariables(true);
}

bool SaveData::ReadSlotData(int slot) {
  if (!IsPlayerSlot(slot, config_.saveSlotCount) || OpenSaveFile(savePath()) != 0) return false;
  const auto bytes = files::ReadWholeFile(savePath());
  if (!bytes) return false;
  bool headerPassed = false;
  const auto view = FindSlot(*bytes, config_.gameId, slot, nullptr, &headerPassed);
  if (headerPassed) script_.params().memorySaveHeld = 0;
  if (!view) return false;
  // The stored name table is checked before anything changes.
  auto probe = std::make_unique<VariableNameTable>();
  if (!ParseVariableNameTable(view->names, *probe)) return false;
  if (!script_.ReadVariableNameTable(view->names, true)) return false;
  script_.ReadStringVariables(view->strings, view->slotKey);
  script_.params().live = LoadScenarioState(view->state);
  return true;
}

std::array<uint8_t, kStringBlocksSize> SaveData::StringsForSave(int32_t key) const {
  std::array<uint8_t, kStringBlocksSize> out{};
  const OParams& p = script_.params();
  if (p.memorySaveHeld && p.stringCopy.size() >= kStringBlocksSize) {
    std::copy_n(p.stringCopy.begin(), kStringBlocksSize, out.begin());
    for (size_t i = 0; i < kStringBlocksSize; i += kStringBlockSize) MaskStringBlock(out.data() + i, kStringBlockSize, key);
  } else {
    const std::vector<uint8_t> blocks = script_.WriteStringVariables(key);
    std::copy_n(blocks.begin(), kStringBlocksSize, out.begin());
  }
  return out;
}

bool SaveData::SaveSlot(int slot, bool errorSlot) {
  OParams& p = script_.params();
  ScriptSystemHost& host = *script_.hosts().system;
  keeper_->CaptureScene(p.live);
  StoreFaceplateReservations(p.faceplateReservations, p.live);
  clock_.Remember();
  clock_.Fold(host.NowMs());
  p.live.playSeconds = clock_.seconds;

  if (slot == -1) {
    CaptureForSave();
    p.second = p.live;
    p.memorySaveHeld = 1;
    if (p.stringCopy.size() < kStringBlocksSize + 16) p.stringCopy.assign(kStringBlocksSize + 16, 0);
    clock_.Restore();
    const std::vector<uint8_t> blocks = script_.WriteStringVariables(0);
    std::copy(blocks.begin(), blocks.end(), p.stringCopy.begin());
    return true;
  }

  // The in-memory save, when held, is what goes to disk (with the capture
  // taken when it was made); else the stage is captured now.
  const bool fromMemory = p.memorySaveHeld != 0;
  if (!fromMemory) CaptureForSave();
  const bool withThumbnail = script_.switches().saveOption != 0;
  // The thumbnail goes with this save only: the next one captures anew.
  struct CaptureDrop {
    SnapshotSource* source;
    bool on;
    ~CaptureDrop() {
      if (on && source) source->ClearSnapshotCapture();
    }
  } drop{snapshot_, withThumbnail};
  ScenarioState state = fromMemory ? p.second : p.live;
  // A number that is no player slot is refused before the file is read;
  // the state it was asked to keep goes to the dump.
  if (!errorSlot && !IsPlayerSlot(slot, config_.saveSlotCount)) {
    WriteEmergencyDump(std::nullopt, state);
    if (p.memorySaveKeep) p.memorySaveHeld = 0;
    return false;
  }

  const std::string path = savePath();
  if (OpenSaveFile(path) != 0) return false;
  auto bytes = files::ReadWholeFile(path);
  if (!bytes) return false;

  const auto header = ParseSaveFileHeader(*bytes);
  bool ok = false;
  if (!header) {
    WriteEmergencyDump(std::nullopt, state);
  } else if (header->HasCurrentMagic() && header->gameId == config_.gameId) {
    const LocalDateTime t = host.LocalTime();
    StampSaveTime(state, t);
    state.slotKey = script_.RandomRange(-40000, 2147483647);
    const auto stateBytes = StoreScenarioState(state);
    const auto names = script_.WriteVariableNameTable(true);
    const auto strings = StringsForSave(state.slotKey);
    std::vector<uint8_t> updated = *bytes;
    ok = WriteSlotInto(updated, config_.gameId, slot, errorSlot, SlotWrite{stateBytes, names, strings}) &&
         write_(path, updated);
    if (ok) {
      if (!fromMemory) p.live = state;
      // The thumbnail is written with its slot only (the error slot has none).
      if (withThumbnail && !errorSlot) SaveSnapshot(slot, true);
      // The summaries change only with the file, and the error slot has none.
      if (!errorSlot) {
        tables_.StoreSlotDateFromTime(slot, t);
        tables_.StoreSlotPlayTime(slot, state.playSeconds);
        tables_.StoreSlotValues(slot, state.slotValues);
        tables_.StoreSlotText(slot, state.slotText, sizeof state.slotText);
      }
    } else {
      std::array<uint8_t, kSaveHeaderSize> copy;
      std::copy_n(bytes->begin(), kSaveHeaderSize, copy.begin());
      WriteEmergencyDump(std::span<const uint8_t, kSaveHeaderSize>(copy), state);
    }
  }
  if (p.memorySaveKeep) p.memorySaveHeld = 0;
  return ok;
}

void SaveData::CaptureForSave() {
  if (script_.switches().saveOption && snapshot_ && !snapshot_->CaptureHeld()) snapshot_->TakeSnapshot();
}

void SaveData::WriteEmergencyDump(std::optional<std::span<const uint8_t, kSaveHeaderSize>> header,
                                  const ScenarioState& source) {
  std::array<uint8_t, kSaveHeaderSize> copy{};
  if (!header) {
    if (const auto bytes = files::ReadWholeFile(savePath()); bytes && bytes->size() >= kSaveHeaderSize) {
      std::copy_n(bytes->begin(), kSaveHeaderSize, copy.begin());
      header = std::span<const uint8_t, kSaveHeaderSize>(copy);
    }
  }
  const std::string name = "em_" + gameName() + ".Emd";
  if (savePath().empty() || !files::IsSafeComponent(name)) return;
  const std::string path = SaveFolder() + "/" + name;

  ScenarioState state = source;
  const LocalDateTime t = script_.hosts().system->LocalTime();
  StampSaveTime(state, t);
  state.slotKey = script_.RandomRange(-40000, 2147483647);
  const auto stateBytes = StoreScenarioState(state);
  const auto names = script_.WriteVariableNameTable(true);
  const auto strings = StringsForSave(state.slotKey);

  std::vector<uint8_t> dump = files::ReadWholeFile(path).value_or(std::vector<uint8_t>{});
  std::array<char, 16> gameField{};
  std::memcpy(gameField.data(), config_.shortName, gameField.size());
  AppendEmergencyRecord(dump, gameField, header, SlotWrite{stateBytes, names, strings});
  write_(path, dump);  // a dump that cannot be written is given up silently
}

}  // namespace zuk::save
