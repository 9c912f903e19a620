// The save file on disk: found, created, validated and read into the slot
// summary tables, one slot read into the interpreter or written from it at a
// time, the error slot, and the emergency dump that keeps a state whose save
// failed. Every write goes through a temporary file that is flushed and
// renamed over the old one, so a failed or interrupted write leaves the old
// file as it was; a damaged file gives its message and is never rewritten.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "archive/system_config.h"
#include "save/save_input_host.h"
#include "save/save_file.h"
#include "save/scene_keeper.h"
#include "save/slot_records.h"
#include "save/snapshot_file.h"
#include "script/zuk_script.h"

namespace zuk::save {

// The default save-file path: `documentsFolder`, the configuration's save
// subfolder when its switch is set, then the game file name with ".dat".
// Empty when the documents folder is empty or a name is not a safe file name.
std::string DefaultSavePath(const SystemConfig& config, const std::string& documentsFolder);

// The user's documents folder: $XDG_DOCUMENTS_DIR when it is an absolute
// path, else $HOME/Documents; empty without a home.
std::string UserDocumentsFolder();

// How the save code writes a whole file; tests replace it to make a write
// fail. The default is files::AtomicWriteFile.
using FileWriter = bool (*)(const std::string& path, std::span<const uint8_t> bytes);

// The save data answers the interpreter's slot calls.
class SaveData final : public SaveSlotHost, public SaveInputHost {
 public:
  SaveData(ZUKScript& script, const SystemConfig& config);

  // --- The interpreter's slot host ---
  bool SlotsReady() override { return slotsReady_; }
  void SaveErrorSlot() override { SaveSlot(0, true); }
  std::string SlotText(int32_t slot) override { return tables_.text(slot); }
  int32_t SlotCount() override { return config_.saveSlotCount; }

  // The save-file path kept in the interpreter's parameters.
  std::string savePath() const;
  void SetSavePath(const std::string& path);
  std::string gameName() const { return std::string(ConfigText(config_.shortName)); }

  // 0 when the file can be read and replaced, -2 when it can only be read,
  // -1 when it is missing. With the save-subfolder switch a missing file is
  // created first (its folder too).
  int OpenSaveFile(const std::string& path);
  // Creates "<game name>.dat" in `folder` with empty slots unless it exists.
  bool CreateSaveFile(const std::string& folder);

  // Finds, validates and reads the save file: the used-slot bits, or -1
  // after the message that says why.
  int32_t OpenSaveData();
  // Allocates the slot tables and opens the save data; a failure stops the
  // scenario (wait state 3). Called once before the first scenario.
  void InitSaveSlots();
  bool slotsReady() const { return slotsReady_; }

  // Reads slot n into the live state, the name table and the string
  // variables. Nothing changes unless every part was read and accepted.
  bool ReadSlotData(int slot);
  // Saves the live state (or the in-memory save when one is held): slot -1
  // takes the in-memory save, slot 0 to count - 1 that slot, slot 0 with
  // `errorSlot` the extra slot. A failed save leaves a dump record.
  bool SaveSlot(int slot, bool errorSlot);
  // Loads slot n and goes on in its script at the saved position, the scene
  // rebuilt; with `text` the named System script runs next, else
  // "LoadSysDef" when the game has it. A slot that cannot be read or whose
  // script cannot be reloaded changes nothing and gives its message (result
  // 0); else 0, 3 (the System script failed) or the wait state.
  int32_t LoadSlot(int slot, PackFileRef ref, const std::optional<std::string>& text);
  // Puts the scenario back at the loaded state's position and replays its
  // scene: 0, or -1 to -4 (see the messages of LoadSlot).
  int RestoreScene();
  // Common-data integer `index` (0-63) of the file's header.
  std::optional<int32_t> ReadCommonData(int index);
  bool WriteCommonData(int index, int32_t value);
  // A key press or click drops the in-memory save when the script asked so.
  void DiscardMemorySaveOnInput() override;
  void SetSceneKeeper(SceneKeeper* keeper) { keeper_ = keeper ? keeper : &noKeeper_; }

  // Appends the state to "em_<game name>.Emd" beside the save file.
  void WriteEmergencyDump(std::optional<std::span<const uint8_t, kSaveHeaderSize>> header,
                          const ScenarioState& state);

  // --- Thumbnails: "<game name>.snp" beside the save file ---
  // The layout the configuration gives (snapshots off when a side is 0).
  SnapshotLayout snapshotLayout() const;
  // The file's path; empty without a save path.
  std::string SnapshotPath() const;
  // Creates "<game name>.snp" with empty records in `folder` unless it
  // exists; true at once when snapshots are off.
  bool CreateSnapshotFile(const std::string& folder);
  // 0 when the thumbnail file can be read and replaced, -2 when it can only
  // be read, -1 when it is missing. With the save-subfolder switch a missing
  // folder is made with the save file and the thumbnail file in it.
  int OpenSnapshotFile();
  // The file fits the layout; when it does not and `recreate` is set, it is
  // replaced by an empty one (the result tells whether that was written).
  bool ValidateSnapshotFile(bool recreate);
  // Stores the held capture as slot n's thumbnail: 3 after the message
  // (unless `quiet`) when snapshots are off or n is no player slot; 0
  // otherwise, nothing written without a capture, and a file that is
  // missing, damaged or cannot be written gives its message.
  int32_t SaveSnapshot(int slot, bool quiet);
  // Slot n's stored thumbnail (width x height); nullopt when the file does
  // not fit, the slot holds none or the record cannot be read.
  std::optional<TBitmap> ReadSnapshot(int slot);
  // The main form's thumbnail (null: no snapshot bitmap, nothing captured).
  void SetSnapshotSource(SnapshotSource* source) { snapshot_ = source; }

  SlotTables& tables() { return tables_; }
  PlayTimeClock& clock() { return clock_; }
  void SetFileWriter(FileWriter writer) { write_ = writer; }

 private:
  // The rest of OpenSaveData for a file of the current layout: its slots
  // are all there, then the slot table and the snapshot file.
  int32_t OpenSlotTable(std::span<const uint8_t> bytes);
  std::string SaveFolder() const;
  // OpenSaveData's check of the thumbnail file: made when missing, made
  // again empty when it does not fit; false when it cannot be made.
  bool CheckSnapshotFile();
  // Saving: a capture is taken now when the snapshot switch is on and none
  // is held.
  void CaptureForSave();
  void ShowMessage(int type, std::string_view text);
  std::array<uint8_t, kStringBlocksSize> StringsForSave(int32_t key) const;

  ZUKScript& script_;
  const SystemConfig& config_;
  SlotTables tables_;
  PlayTimeClock clock_;
  bool slotsReady_ = false;
  FileWriter write_;
  NoSceneKeeper noKeeper_;
  SceneKeeper* keeper_ = &noKeeper_;
  SnapshotSource* snapshot_ = nullptr;
};

// The file can be read and replaced (its folder takes the temporary file
// and the rename).
bool IsReplaceable(const std::string& path);
// Makes `folder` and the folders above it; true when it exists afterwards.
bool MakeSaveFolder(const std::string& folder);

}  // namespace zuk::save
