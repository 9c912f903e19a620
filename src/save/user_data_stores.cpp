/*
 * Loads, updates and writes a game's use counters, read flags and message log, building file paths
 * from the save path, the game name and a suffix. The counter table is read on first use and then
 * held in memory, so updates reach the disk only through SaveAccessTable. The save path must be
 * set before the first counter call, because a table made without it stays held and its file is
 * not read later. The same seed has to serve for reading and writing.
 */
#include "save/user_data_stores.h"

#include <unistd.h>

#include <cstdio>

#include "platform/files.h"

namespace zuk::save {

SaveDataStores::SaveDataStores(std::string gameName, uint32_t seed, bool archiveMode)
    : gameName_(std::move(gameName)), seed_(seed), archiveMode_(archiveMode) {}

std::string SaveDataStores::UserDataPath(std::string_view suffix) const {
  return BuildUserDataPath(savePath_, gameName_, suffix);
}

// True only for an existing regular file that cannot be written; the callers then leave that file
// unread. A missing file gives false, so a first run shows no warning.
bool SaveDataStores::Warned(const std::string& path) {
  if (!files::IsRegularFile(path) || access(path.c_str(), W_OK) == 0) return false;
  if (warnReadOnly_) warnReadOnly_();
  return true;
}

bool SaveDataStores::LoadAccessTable() {
  if (!access_) {
    const std::string path = UserDataPath(archiveMode_ ? kAccessFileArchive : kAccessFileLoose);
    // Made before the file checks, so that a missing, read-only or short file still leaves an
    // empty table to count in. Only a failed read drops it again.
    access_.emplace(archiveMode_);
    if (!path.empty() && files::IsRegularFile(path) && !Warned(path)) {
      auto bytes = files::ReadWholeFile(path);
      if (!bytes) access_.reset();
      else if (bytes->size() > 31) access_->LoadFileBytes(std::move(*bytes), seed_);
    }
  }
  return access_ && access_->count() > 0;
}

int32_t SaveDataStores::TestAndCountRead(int32_t scriptIndex, std::string_view, int32_t number) {
  return readFlags_.TestAndCountRead(scriptIndex, number);
}

int32_t SaveDataStores::GetReadCount(int32_t number) { return readFlags_.GetReadCount(readFlags_.heldScript(), number); }

void SaveDataStores::SetReadCount(int32_t number, int32_t count) {
  readFlags_.SetReadCount(readFlags_.heldScript(), count, number);
}

int32_t SaveDataStores::GetAccessCount(PackFileRef* ref, std::string_view name) {
  return static_cast<int32_t>(GetAccessCount(ref ? *ref : PackFileRef{}, name));
}

void SaveDataStores::UpdateAccessCount(PackFileRef* ref, std::string_view name, int mode) {
  UpdateAccessCount(ref ? *ref : PackFileRef{}, name, mode);
}

bool SaveDataStores::SaveAccessTable() {
  // A run that never touched the counters holds no table, and its file is left as it was.
  if (!access_) return false;
  const std::string path = UserDataPath(archiveMode_ ? kAccessFileArchive : kAccessFileLoose);
  if (path.empty()) return false;
  return files::AtomicWriteFile(path, access_->FileBytes(seed_));
}

uint32_t SaveDataStores::GetAccessCount(const PackFileRef& ref, std::string_view name) {
  LoadAccessTable();
  return access_ ? access_->GetAccessCount(ref, name) : 0;
}

void SaveDataStores::UpdateAccessCount(const PackFileRef& ref, std::string_view name, int mode) {
  LoadAccessTable();
  if (!access_) return;
  switch (mode) {
    case 0: access_->IncrementAccessCount(ref, name, noInsert_); break;
    case 1: access_->ResetAccessCount(ref, name, noInsert_); break;
    case 2: access_->RegisterAccessEntry(ref, name, noInsert_); break;
    default: break;
  }
}

void SaveDataStores::InitReadFlags(const std::optional<std::vector<uint8_t>>& index) {
  readFlags_.Build(index, UserDataPath(kReadFlagFile));
}

static std::string LogSuffix(int n) {
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "_%d.lgb", n);
  return suffix;
}

bool SaveDataStores::SaveLog(int n) {
  const std::string path = UserDataPath(LogSuffix(n));
  if (path.empty() || !log_.hasBuffer()) return false;
  return files::AtomicWriteFile(path, log_.FileBytes(seed_));
}

bool SaveDataStores::LoadLog(int n) {
  const std::string path = UserDataPath(LogSuffix(n));
  if (path.empty() || !log_.hasBuffer() || !files::IsRegularFile(path) || Warned(path)) return false;
  const auto bytes = files::ReadWholeFile(path);
  if (!bytes) return false;
  return log_.LoadFileBytes(*bytes, seed_);
}

void SaveDataStores::SaveAndRelease() {
  // This must come before the reset, because only a held table is written. The log is freed
  // without being saved, so SaveLog has to be called earlier to keep it.
  SaveAccessTable();
  access_.reset();
  readFlags_.FlushReadFlags();
  log_.FreeMessageLog();
}

}  // namespace zuk::save
