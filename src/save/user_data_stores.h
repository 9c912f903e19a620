// The per-game user-data stores that the data-file engine holds for the
// whole run: the use counters, the read-message flags and the message log,
// each with its file in the save folder. Saved and freed when the data-file
// engine ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zuk_file.h"
#include "save/message_log.h"
#include "save/read_flags.h"
#include "save/user_data.h"
#include "script/user_data_host.h"

namespace zuk::save {

// The stores answer the interpreter's read-flag, log and use-counter calls.
class SaveDataStores final : public UserDataStores, public UserDataHost {
 public:
  // `gameName` starts every file name, `seed` (the game id) scrambles the
  // bodies; `archiveMode` picks "Pck.aks" or "Nopck.aks" and the row form.
  SaveDataStores(std::string gameName, uint32_t seed, bool archiveMode);

  // The save-file path whose folder holds the files (empty: nothing is
  // read or written).
  void SetSavePath(std::string path) { savePath_ = std::move(path); }
  const std::string& savePath() const { return savePath_; }
  std::string UserDataPath(std::string_view suffix) const;
  // Shown when a user-data file exists but cannot be written.
  void SetReadOnlyWarning(std::function<void()> warn) { warnReadOnly_ = std::move(warn); }

  // --- Use counters ---
  // Loads the table when none is held: a missing, short or invalid file
  // gives an empty table; an unreadable one none (the next use tries again).
  // True when the table has rows.
  bool LoadAccessTable() override;
  bool hasAccessTable() const { return access_.has_value(); }
  const AccessTable* accessTable() const { return access_ ? &*access_ : nullptr; }
  // Writes the held table (replacing the file atomically).
  bool SaveAccessTable();
  uint32_t GetAccessCount(const PackFileRef& ref, std::string_view name);
  // mode 0 increment, 1 reset, 2 register.
  void UpdateAccessCount(const PackFileRef& ref, std::string_view name, int mode);
  void SetNoInsert(bool on) { noInsert_ = on; }

  // --- Read-message flags ---
  // Checks or builds "_trf.aks" for the message index (nullopt: none).
  void InitReadFlags(const std::optional<std::vector<uint8_t>>& index);
  ReadFlagStore& readFlags() { return readFlags_; }

  // --- Message log ---
  MessageLog& log() { return log_; }
  // The log file of slot n; false when it cannot be written (an old file
  // stays as it was).
  bool SaveLog(int n);
  // False when there is no file (the log unchanged) or it is refused (the
  // log emptied).
  bool LoadLog(int n);

  void SaveAndRelease() override;

  // --- The interpreter's user-data host ---
  int32_t TestAndCountRead(int32_t scriptIndex, std::string_view scriptName, int32_t number) override;
  void LoadReadFlags(int32_t scriptIndex) override { readFlags_.LoadReadFlags(scriptIndex); }
  void FlushReadFlags() override { readFlags_.FlushReadFlags(); }
  int32_t ReadCounterWidth() override { return readFlags_.width(); }
  int32_t GetReadCount(int32_t number) override;
  void SetReadCount(int32_t number, int32_t count) override;
  void AddLogEntry(std::string_view text) override { log_.AddLogEntry(text); }
  void AppendLogText(std::string_view text) override { log_.AppendLogText(text); }
  int32_t GetAccessCount(PackFileRef* ref, std::string_view name) override;
  void UpdateAccessCount(PackFileRef* ref, std::string_view name, int mode) override;
  void SetAccessNoInsert(bool on) override { noInsert_ = on; }

 private:
  bool Warned(const std::string& path);
  std::string gameName_;
  uint32_t seed_;
  bool archiveMode_;
  bool noInsert_ = false;
  std::string savePath_;
  std::function<void()> warnReadOnly_;
  std::optional<AccessTable> access_;
  ReadFlagStore readFlags_;
  MessageLog log_;
};

}  // namespace zuk::save
