// The player's settings of a game: the save-file path, the window's place,
// full screen, the typing game's romaji spellings, the CD alias, six mute
// flags and three volumes. They are read once at start and written once when
// play ends, through `ShareRegIni` over one of two settings files:
//   - "registry" mode: the key "SOFTWARE\<maker>" is the file
//     <config>/zukengine/registry/SOFTWARE/<maker>.ini, whose sections are
//     its subkeys (the main section is the game's short name);
//   - ini mode (the configuration asks for it): "<maker, 24 bytes>_<short
//     name>.ini", looked for in the user's documents folder, the game folder
//     and the engine's settings folder, in that order.
// Names from the configuration never leave these folders.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine_main_form.h"
#include "archive/system_config.h"
#include "platform/settings_store.h"

namespace zuk {

inline constexpr int kRomajiSlotCount = 29;
inline constexpr size_t kSavePathLimit = 259;   // bytes of the save-file path
inline constexpr size_t kCdAliasLimit = 34;     // bytes of the CD alias
inline constexpr size_t kSpellingLimit = 7;     // bytes of one romaji spelling

// The keys of the romaji slots 0-28, in slot order.
extern const std::array<const char*, kRomajiSlotCount> kRomajiSlotKeys;

// Every value the settings store keeps, in the units of the engine's fields.
struct PlayerSettings {
  std::string savePath;  // empty: the save code's default path
  int32_t formLeft = 0;
  int32_t formTop = 0;
  bool fullScreen = false;
  RomajiPreferences romaji{};
  std::string cdAlias;
  // The mute flags, 0 or 1, in the order of their keys.
  struct Mutes {
    uint8_t voice = 0, bgm = 0, se = 0, sound = 0, music = 0, system = 0;
    friend bool operator==(const Mutes&, const Mutes&) = default;
  } mutes;
  std::array<int16_t, 3> volumes{100, 100, 100};  // voice, BGM, SE; 0-100
};

// Where the settings files may live on this system.
struct SettingsPlaces {
  std::string registryFolder;   // holds "SOFTWARE/..."
  std::string documentsFolder;  // the user's documents folder (may be empty)
  std::string systemFolder;     // the engine's own settings folder
  std::string gameFolder;       // the game's folder (the form's, once read)
  // $XDG_CONFIG_HOME/zukengine (else ~/.config/zukengine) with its
  // "registry" folder, and $XDG_DOCUMENTS_DIR (else ~/Documents).
  static SettingsPlaces ForUser();
};

// The settings store of one read or write pass: one settings file opened
// as the registry key or as the ini file. Reading or writing before it was
// opened throws std::logic_error("no initialize.").
class ShareRegIni {
 public:
  // The registry key's file ("SOFTWARE\<maker>"), its folders made when
  // `forWriting`. False when already open or the key names no safe file.
  bool OpenRegistryStore(const SettingsPlaces& places, std::string_view key, bool forWriting);
  // False when already open or the path is empty.
  bool OpenIniStore(const std::string& path);
  void DestroySettingsStore();

  bool opened() const { return opened_; }
  bool useRegistry() const { return useRegistry_; }
  // The file's state (Missing before opening).
  platform::SettingsStore::State state() const { return store_.state(); }
  platform::SettingsStore& store();

  std::string ReadStoreString(std::string_view section, std::string_view key, std::string_view fallback);
  int32_t ReadStoreInteger(std::string_view section, std::string_view key, int32_t fallback);
  bool ReadStoreBool(std::string_view section, std::string_view key, bool fallback);
  void WriteStoreString(std::string_view section, std::string_view key, std::string_view value);
  void WriteStoreInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteStoreBool(std::string_view section, std::string_view key, bool value);
  // Writes the file back (see SettingsStore::Commit).
  bool Commit();

 private:
  platform::SettingsStore store_;
  bool opened_ = false;
  bool useRegistry_ = false;
};

// "SOFTWARE\" + the maker name.
std::string RegistryKeyOf(const SystemConfig& config);
// The file that holds a registry key, below `registryFolder`; each part of
// the key must be a safe file name. With `create` missing folders are made.
std::optional<std::string> RegistryFilePath(const std::string& registryFolder, std::string_view key, bool create);
// The ini file's CP932 name: the maker cut to 24 bytes (never inside a
// double-byte character), "_", the short name, ".ini"; a backslash in the
// cut maker makes a subfolder. nullopt when a part is no safe file name.
std::optional<std::string> IniFileName(const SystemConfig& config);
// For reading: the first of the documents folder, the game folder and the
// system folder that holds the file. For writing: the first in which it can
// be created or replaced (folders below the documents folder are made when
// the configuration's save-subfolder switch is set; the system folder is
// always made). Empty: none.
std::string FindIniPath(const SettingsPlaces& places, const std::string& gameFolder, const SystemConfig& config,
                        bool forWriting);

// The keys in the order of the table: the main section is the short name,
// the romaji keys go to "Rome_Table" in ini mode (the main section in
// registry mode) and are skipped when the configuration says so. Reading
// leaves a field as it was where its key is missing; over-long texts are
// not taken; volumes are taken to 16 bits and clamped to 0-100.
void ReadStoreKeys(ShareRegIni& store, const SystemConfig& config, PlayerSettings& settings);
void WriteStoreKeys(ShareRegIni& store, const SystemConfig& config, const PlayerSettings& settings);
// The sound dialog's hidden choices fix the mute flags they stand for.
void ApplyMuteHideRules(const SystemConfig& config, PlayerSettings::Mutes& mutes);
// The sound code's mute flags as the settings keep them, and back.
PlayerSettings::Mutes MutesOf(const SoundSettings& s);
void StoreMutes(SoundSettings& s, const PlayerSettings::Mutes& m);
// One mute switched through the sound code: its category (2 voice, 3 BGM,
// 1 SE, -1 CD music, 4 system) and the new value.
struct MuteSwitch {
  int category;
  bool on;
  friend bool operator==(const MuteSwitch&, const MuteSwitch&) = default;
};
// The flags that changed, in the order they are switched: voice, BGM, SE,
// CD music, system.
std::vector<MuteSwitch> ChangedMuteSwitches(const PlayerSettings::Mutes& before, const PlayerSettings::Mutes& after);
// Takes the new flags over and switches each changed one, so what it
// concerns stops or plays again.
void ApplyMutes(SoundChannels& sound, const PlayerSettings::Mutes& before, const PlayerSettings::Mutes& after);

// The engine's settings: read at start, written when play ends, and the
// settings-reset offer's delete.
class GameSettings final : public EngineSettings {
 public:
  explicit GameSettings(SettingsPlaces places) : places_(std::move(places)) {}

  void ReadSettings(TEngineMainForm& form) override;
  void WriteSettings(TEngineMainForm& form) override;
  // Removes this game's section from the registry key's file (and the file
  // when no other game's section is left), and in ini mode the game's
  // sections of its ini file.
  bool DeleteGameSettings(const SystemConfig& config) override;
  bool HasPlayerSettings() const override { return read_; }

  // The values read at start (after the hide rules and the defaults).
  const PlayerSettings& readValues() const { return readValues_; }
  // The ini file found by the first lookup (empty until then).
  const std::string& cachedIniPath() const { return iniPath_; }

 private:
  bool OpenForReading(ShareRegIni& store, TEngineMainForm& form);
  bool OpenForWriting(ShareRegIni& store, TEngineMainForm& form);

  SettingsPlaces places_;
  std::string iniPath_;
  PlayerSettings readValues_;
  bool read_ = false;
};

}  // namespace zuk
