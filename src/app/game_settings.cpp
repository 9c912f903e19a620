/*
 * Moves the player's settings between a settings file and the engine's live fields. ReadSettings
 * starts from the live values, lays the file's values over them, applies the hide rules and stores
 * the result back, switching only the mutes that changed. WriteSettings gathers the live values,
 * writes the keys and commits once. Both passes use a ShareRegIni of their own, which must be
 * opened before a key is touched. iniPath_ and read_ carry over from reading to writing: an ini
 * file that was read is the one replaced, and nothing is written when ReadSettings never ran.
 */
#include "app/game_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/format_keys_setting.h"
#include "base/cp932.h"
#include "platform/files.h"
#include "save/save_data.h"
#include "script/journal.h"

namespace zuk {

// The index is the slot number, so index 9, "ktbl_cha", belongs to spellings[9]. Moving an entry
// would load stored spellings into other slots, and dropping one would leave a null pointer at the
// end of the array.
const std::array<const char*, kRomajiSlotCount> kRomajiSlotKeys = {
    "ktbl_si",  "ktbl_ti",  "ktbl_tu",  "ktbl_hu",  "ktbl_ji",  "ktbl_sya", "ktbl_syu", "ktbl_sye",
    "ktbl_syo", "ktbl_cha", "ktbl_chu", "ktbl_che", "ktbl_cho", "ktbl_ja",  "ktbl_ju",  "ktbl_je",
    "ktbl_jo",  "ktbl_la",  "ktbl_li",  "ktbl_lu",  "ktbl_le",  "ktbl_lo",  "ktbl_xya", "ktbl_xyu",
    "ktbl_xyo", "ktbl_xtu", "ktbl_xka", "ktbl_xke", "ktbl_twu",
};

namespace {

constexpr char kRomajiIniSection[] = "Rome_Table";
// Same order as the flag lists in ReadStoreKeys and WriteStoreKeys, which pair flag and key by
// index alone.
constexpr const char* kMuteKeys[6] = {"voice_mute", "bgm_mute", "se_mute", "sound_mute", "music_mute", "system_mute"};
// The index is shared with PlayerSettings::volumes and with the script's userVolume.
constexpr const char* kVolumeKeys[3] = {"user_voice_vol", "user_bgm_vol", "user_se_vol"};

// The sound dialog's records whose hide flags fix the mutes.
constexpr int kHideSe = 0, kHideSystem = 1, kHideVoice = 3, kHideBgm = 4, kHideMusic = 5;

void Note(const std::string& line) {
  if (Journal().isOpen()) Journal().WriteJournalLine(line);
}

// The parts of a CP932 text split at backslashes (never at a trail byte).
std::vector<std::string> SplitAtBackslashes(std::string_view text) {
  // The result has at least one part: an empty text gives one empty part, and a trailing backslash
  // gives an empty last part. The CP932 character 95 5C ends in the byte of a backslash but is
  // appended whole, so it does not split the name.
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i < text.size();) {
    const size_t n = cp932::CharLength(text, i);
    if (n == 1 && text[i] == '\\') {
      parts.push_back(std::move(part));
      // A moved-from string has an unspecified value, so it is cleared before the next part is
      // collected.
      part.clear();
    } else {
      part.append(text.substr(i, n));
    }
    i += n;
  }
  parts.push_back(std::move(part));
  return parts;
}

// The name a new file or folder gets on disk: UTF-8 when the CP932 text
// converts, else its bytes.
std::string DiskName(std::string_view cp932Name) {
  if (auto utf8 = cp932::ToUtf8(cp932Name)) return *utf8;
  return std::string(cp932Name);
}

std::string Join(const std::string& folder, std::string_view name) {
  std::string out = folder;
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

bool MakeFolders(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The folder's existence decides, not the error code or the return value: create_directories
  // also returns false when the folder was already there.
  return files::IsDirectory(folder);
}

// The folder `name` in `folder` (found without regard to case), made when
// missing and `create` is set. nullopt when it is missing (or not a folder).
std::optional<std::string> SubFolder(const std::string& folder, std::string_view name, bool create) {
  if (auto found = files::FindInFolder(folder, name)) {
    // A plain file of that name blocks the place, even when `create` is set; it is neither
    // replaced nor doubled by a folder of the same name.
    if (files::IsDirectory(*found)) return found;
    return std::nullopt;
  }
  if (!create) return std::nullopt;
  const std::string path = Join(folder, DiskName(name));
  return MakeFolders(path) ? std::optional<std::string>(path) : std::nullopt;
}

// Where a file named by CP932 `parts` (folders, then the file) below `base`
// is or would be created. With `mustExist` only an existing regular file
// counts; else the file may be new, and it and its folder must be writable.
std::optional<std::string> PlaceBelow(const std::string& base, const std::vector<std::string>& parts,
                                      bool mustExist, bool createFolders) {
  // `base` itself is not created here, so a caller that wants it made has to do so first, as
  // FindIniPath does for the system folder.
  if (base.empty() || parts.empty() || !files::IsDirectory(base)) return std::nullopt;
  std::string folder = base;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    auto next = SubFolder(folder, parts[i], createFolders && !mustExist);
    if (!next) return std::nullopt;
    folder = std::move(*next);
  }
  const std::string& name = parts.back();
  if (auto found = files::FindInFolder(folder, name)) {
    if (!files::IsRegularFile(*found)) return std::nullopt;
    // When writing, an existing file counts only if both it and its folder are writable. Otherwise
    // the caller moves on to its next base folder instead of settling on a file it can't replace.
    if (!mustExist && access(found->c_str(), W_OK) != 0) return std::nullopt;
    if (!mustExist && access(folder.c_str(), W_OK | X_OK) != 0) return std::nullopt;
    return found;
  }
  if (mustExist || access(folder.c_str(), W_OK | X_OK) != 0) return std::nullopt;
  return Join(folder, DiskName(name));
}

// A stored text is taken only when it fits its field whole: a path or a
// drive cut short would name another place.
bool Fits(const std::string& text, size_t limit) {
  // A zero byte is refused too, because the text goes into zero-terminated fields and would end
  // there when read back. With the limit of 259 a path of 259 bytes is taken and one of 260 is
  // refused.
  return text.size() <= limit && text.find('\0') == std::string::npos;
}

int16_t ClampVolume(int32_t stored) {
  // The value is cut to its low 16 bits before clamping, so the result can differ from a plain
  // clamp: 250 gives 100, but 65586 wraps to 50 and 40000 wraps to -25536 and gives 0.
  const auto v = static_cast<int16_t>(static_cast<uint16_t>(stored));
  return static_cast<int16_t>(std::clamp<int16_t>(v, 0, 100));
}

std::string_view RomajiSection(const ShareRegIni& store, std::string_view main) {
  // The result may be a view of `main`, so the caller's string has to outlive it; both callers
  // keep it in a local for the whole pass.
  return store.useRegistry() ? main : std::string_view(kRomajiIniSection);
}

// The length is bounded by the array, so a path that fills it without a closing zero is still read
// within its limits.
std::string SavePathOf(const OParams& p) { return std::string(p.savePath.data(), strnlen(p.savePath.data(), p.savePath.size())); }

}  // namespace

// --- Places and names -------------------------------------------------------

SettingsPlaces SettingsPlaces::ForUser() {
  SettingsPlaces p;
  p.systemFolder = EngineSettingsFolder();
  p.registryFolder = p.systemFolder + "/registry";
  p.documentsFolder = save::UserDocumentsFolder();
  return p;
}

std::string RegistryKeyOf(const SystemConfig& config) { return "SOFTWARE\\" + std::string(ConfigText(config.makerName)); }

std::optional<std::string> RegistryFilePath(const std::string& registryFolder, std::string_view key, bool create) {
  // All parts but the last become folders and the last names the file: "SOFTWARE\Abc" gives
  // SOFTWARE/Abc.ini below the registry folder. A backslash in the maker name adds a folder level,
  // so "SOFTWARE\A\B" gives SOFTWARE/A/B.ini.
  const std::vector<std::string> parts = SplitAtBackslashes(key);
  if (registryFolder.empty() || parts.size() < 2) return std::nullopt;
  // Every part is checked before any folder is made, so a refused key leaves nothing on disk.
  for (const std::string& part : parts)
    if (!files::IsSafeComponent(part)) return std::nullopt;
  if (create && !MakeFolders(registryFolder)) return std::nullopt;
  std::string folder = registryFolder;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (auto next = SubFolder(folder, parts[i], create)) {
      folder = std::move(*next);
    } else if (create) {
      return std::nullopt;
    } else {
      folder = Join(folder, DiskName(parts[i]));  // not there yet: nothing to read
    }
  }
  const std::string file = parts.back() + ".ini";
  // The path is returned even when no such file exists. The store opened on it then reports the
  // state Missing, which the callers test for themselves.
  if (auto found = files::FindInFolder(folder, file)) return found;
  return Join(folder, DiskName(file));
}

std::optional<std::string> IniFileName(const SystemConfig& config) {
  std::string_view maker = ConfigText(config.makerName);
  size_t cut = 0;
  while (cut < maker.size()) {
    const size_t n = cp932::CharLength(maker, cut);
    // Whole characters are counted, so the cut can fall short of 24: after 23 single-byte
    // characters a double-byte one would end at 25, and the maker stays at 23 bytes.
    if (cut + n > 24) break;
    cut += n;
  }
  const std::string name = std::string(maker.substr(0, cut)) + "_" + std::string(ConfigText(config.shortName)) + ".ini";
  // Empty parts, as from a doubled or leading backslash, are let through because FindIniPath drops
  // them before it builds the path.
  for (const std::string& part : SplitAtBackslashes(name))
    if (!part.empty() && !files::IsSafeComponent(part)) return std::nullopt;
  if (SplitAtBackslashes(name).back().empty()) return std::nullopt;
  return name;
}

std::string FindIniPath(const SettingsPlaces& places, const std::string& gameFolder, const SystemConfig& config,
                        bool forWriting) {
  const auto name = IniFileName(config);
  if (!name) return {};
  std::vector<std::string> parts;
  for (std::string& part : SplitAtBackslashes(*name))
    if (!part.empty()) parts.push_back(std::move(part));
  // The order is the priority, for reading as for writing. A base that is empty or unsuitable is
  // passed over, and the system folder comes last as the fallback.
  const std::string bases[] = {places.documentsFolder, gameFolder, places.systemFolder};
  for (const std::string& base : bases) {
    if (base.empty()) continue;
    const bool own = base == places.systemFolder;
    if (forWriting && own) MakeFolders(base);
    // Reading asks for an existing file, which also turns folder creation off in PlaceBelow, so a
    // mere lookup leaves no folders behind. When writing, subfolders are always allowed below the
    // system folder, but below the other two only with the configuration's switch.
    if (auto path = PlaceBelow(base, parts, !forWriting, own || config.saveInDocuments != 0)) return *path;
  }
  return {};
}

// --- ShareRegIni --------------------------------------------------------------

bool ShareRegIni::OpenRegistryStore(const SettingsPlaces& places, std::string_view key, bool forWriting) {
  // One object holds one open file at a time; DestroySettingsStore has to come before another
  // open.
  if (opened_) return false;
  const auto path = RegistryFilePath(places.registryFolder, key, forWriting);
  if (!path) return false;
  store_ = platform::SettingsStore::Open(*path);
  // Only an unreadable file fails the open. Missing and damaged files count as opened, and the
  // caller has to look at state() before it takes values from them.
  if (store_.state() == platform::SettingsStore::State::Unreadable) return false;
  useRegistry_ = true;
  opened_ = true;
  return true;
}

bool ShareRegIni::OpenIniStore(const std::string& path) {
  if (opened_ || path.empty()) return false;
  store_ = platform::SettingsStore::Open(path);
  if (store_.state() == platform::SettingsStore::State::Unreadable) return false;
  useRegistry_ = false;
  opened_ = true;
  return true;
}

void ShareRegIni::DestroySettingsStore() {
  // The store is replaced by a fresh one without a commit. From here on store() throws again, so
  // paths and damage texts have to be taken from it beforehand.
  store_ = platform::SettingsStore{};
  opened_ = false;
}

platform::SettingsStore& ShareRegIni::store() {
  if (!opened_) throw std::logic_error("no initialize.");
  return store_;
}

std::string ShareRegIni::ReadStoreString(std::string_view section, std::string_view key, std::string_view fallback) {
  return store().ReadString(section, key, fallback);
}

int32_t ShareRegIni::ReadStoreInteger(std::string_view section, std::string_view key, int32_t fallback) {
  return store().ReadInteger(section, key, fallback);
}

bool ShareRegIni::ReadStoreBool(std::string_view section, std::string_view key, bool fallback) {
  return store().ReadBool(section, key, fallback);
}

void ShareRegIni::WriteStoreString(std::string_view section, std::string_view key, std::string_view value) {
  store().WriteString(section, key, value);
}

void ShareRegIni::WriteStoreInteger(std::string_view section, std::string_view key, int32_t value) {
  store().WriteInteger(section, key, value);
}

void ShareRegIni::WriteStoreBool(std::string_view section, std::string_view key, bool value) {
  store().WriteBool(section, key, value);
}

bool ShareRegIni::Commit() { return store().Commit(); }

// --- The keys -------------------------------------------------------------------

void ReadStoreKeys(ShareRegIni& store, const SystemConfig& config, PlayerSettings& s) {
  const std::string main(ConfigText(config.shortName));
  const std::string_view romaji = RomajiSection(store, main);
  auto text = [&](const char* key, size_t limit, std::string& field) {
    std::string v = store.ReadStoreString(main, key, "");
    if (Fits(v, limit)) field = std::move(v);
  };
  try {
    text("SaveDataPath", kSavePathLimit, s.savePath);
    s.formLeft = store.ReadStoreInteger(main, "FormLeft", 0);
    s.formTop = store.ReadStoreInteger(main, "FormTop", 0);
    s.fullScreen = store.ReadStoreBool(main, "FullscreenFlag", false);
    if (!config.noRomajiSettings) {
      // The romaji keys have a handler of their own, so an exception among them skips only the
      // rest of this block; the CD alias, mutes and volumes are still read.
      try {
        for (int slot = 0; slot < kRomajiSlotCount; ++slot) {
          const std::string v = store.ReadStoreString(romaji, kRomajiSlotKeys[slot], "");
          // An empty spelling keeps the built-in one.
          if (v.empty() || !Fits(v, kSpellingLimit)) continue;
          auto& field = s.romaji.spellings[slot];
          // Zeroed first, so a short spelling keeps no tail of the old one: "si" written over
          // "shi" would otherwise read "sii".
          field.fill(0);
          std::memcpy(field.data(), v.data(), v.size());
        }
        s.romaji.doubledConsonant = store.ReadStoreBool(romaji, "ktbl_tt", true) ? 1 : 0;
        s.romaji.singleN = store.ReadStoreBool(romaji, "ktbl_nn", true) ? 1 : 0;
      } catch (const std::exception&) {
      }
    }
    text("CD_Alias", kCdAliasLimit, s.cdAlias);
    // Pointers in the order of kMuteKeys, so the loop below can fill each flag by index.
    uint8_t* mutes[6] = {&s.mutes.voice, &s.mutes.bgm, &s.mutes.se, &s.mutes.sound, &s.mutes.music, &s.mutes.system};
    for (int i = 0; i < 6; ++i) *mutes[i] = store.ReadStoreBool(main, kMuteKeys[i], false) ? 1 : 0;
    for (int i = 0; i < 3; ++i) s.volumes[static_cast<size_t>(i)] = ClampVolume(store.ReadStoreInteger(main, kVolumeKeys[i], 100));
  } catch (const std::exception&) {
    // What was read before stays.
  }
}

void WriteStoreKeys(ShareRegIni& store, const SystemConfig& config, const PlayerSettings& s) {
  const std::string main(ConfigText(config.shortName));
  const std::string_view romaji = RomajiSection(store, main);
  try {
    store.WriteStoreString(main, "SaveDataPath", s.savePath);
    store.WriteStoreInteger(main, "FormLeft", s.formLeft);
    store.WriteStoreInteger(main, "FormTop", s.formTop);
    store.WriteStoreBool(main, "FullscreenFlag", s.fullScreen);
    if (!config.noRomajiSettings) {
      for (int slot = 0; slot < kRomajiSlotCount; ++slot)
        store.WriteStoreString(romaji, kRomajiSlotKeys[slot], s.romaji.spelling(static_cast<size_t>(slot)));
      store.WriteStoreBool(romaji, "ktbl_tt", s.romaji.doubledConsonant != 0);
      store.WriteStoreBool(romaji, "ktbl_nn", s.romaji.singleN != 0);
    }
    store.WriteStoreString(main, "CD_Alias", s.cdAlias);
    // Must list the flags in the same order as ReadStoreKeys does; a swap in only one of the two
    // would save one flag under another's key.
    const uint8_t mutes[6] = {s.mutes.voice, s.mutes.bgm, s.mutes.se, s.mutes.sound, s.mutes.music, s.mutes.system};
    for (int i = 0; i < 6; ++i) store.WriteStoreBool(main, kMuteKeys[i], mutes[i] != 0);
    for (int i = 0; i < 3; ++i) store.WriteStoreInteger(main, kVolumeKeys[i], s.volumes[static_cast<size_t>(i)]);
  } catch (const std::exception&) {
  }
}

// The order matters, because later rules copy flags that earlier ones may have set. With SE and
// voice hidden and a stored se of 1, se becomes 0 first and voice then takes that 0; with only
// voice hidden, voice takes the 1. If just one of BGM and music is hidden, it follows the one
// still shown; if both are, bgm follows se.
void ApplyMuteHideRules(const SystemConfig& config, PlayerSettings::Mutes& m) {
  auto hidden = [&config](int record) { return config.soundCaptions[record].hide != 0; };
  if (hidden(kHideSe)) m.se = 0;
  if (hidden(kHideSystem)) m.system = m.se;
  if (hidden(kHideVoice)) m.voice = m.se;
  if (hidden(kHideBgm)) m.bgm = hidden(kHideMusic) ? m.se : m.music;
  if (hidden(kHideMusic)) {
    if (hidden(kHideBgm)) m.bgm = m.se;
    else m.music = m.bgm;
  }
}

PlayerSettings::Mutes MutesOf(const SoundSettings& s) {
  // The values are matched by position to voice, bgm, se, sound, music, system. The members share
  // one type, so a changed order in the struct would still compile and mix up the flags.
  return PlayerSettings::Mutes{s.voiceMute, s.bgmMute, s.seMute, s.soundMute, s.musicMute, s.systemMute};
}

void StoreMutes(SoundSettings& s, const PlayerSettings::Mutes& m) {
  s.voiceMute = m.voice;
  s.bgmMute = m.bgm;
  s.seMute = m.se;
  s.soundMute = m.sound;
  s.musicMute = m.music;
  s.systemMute = m.system;
}

// Walks a table of member pointers and compares one flag at a time. Going from voice 0, se 1 to
// voice 1, se 0 gives {2, true} and then {1, false}. The sound flag has no category, so a change
// in it alone gives an empty list, though ApplyMutes still stores it.
std::vector<MuteSwitch> ChangedMuteSwitches(const PlayerSettings::Mutes& before, const PlayerSettings::Mutes& after) {
  // The order the sound code switches them in: voice, BGM, SE, CD music,
  // system.
  static constexpr std::pair<uint8_t PlayerSettings::Mutes::*, int> kCategories[] = {
      {&PlayerSettings::Mutes::voice, 2}, {&PlayerSettings::Mutes::bgm, 3},   {&PlayerSettings::Mutes::se, 1},
      {&PlayerSettings::Mutes::music, -1}, {&PlayerSettings::Mutes::system, 4},
  };
  std::vector<MuteSwitch> out;
  for (const auto& [flag, category] : kCategories)
    if (after.*flag != before.*flag) out.push_back({category, after.*flag != 0});
  return out;
}

void ApplyMutes(SoundChannels& sound, const PlayerSettings::Mutes& before, const PlayerSettings::Mutes& after) {
  // All six flags are stored and published before the first switch, so no SetSoundMute call runs
  // while the settings still hold a mix of old and new flags.
  StoreMutes(sound.settings(), after);
  sound.PublishMuteFlags();
  for (const MuteSwitch& m : ChangedMuteSwitches(before, after)) sound.SetSoundMute(m.category, m.on);
}

// --- GameSettings -----------------------------------------------------------------

bool GameSettings::OpenForReading(ShareRegIni& store, TEngineMainForm& form) {
  const SystemConfig& config = form.config();
  // The short name becomes the main section, so a name that can't be a section fails here, before
  // any file is looked up or opened.
  if (!platform::SettingsDocument::IsValidSectionName(ConfigText(config.shortName))) return false;
  if (config.useIniFile) {
    // The lookup result is kept even when it is empty; that emptiness is what makes OpenForWriting
    // search again.
    iniPath_ = FindIniPath(places_, form.gameFolder(), config, false);
    return !iniPath_.empty() && store.OpenIniStore(iniPath_);
  }
  return store.OpenRegistryStore(places_, RegistryKeyOf(config), false);
}

bool GameSettings::OpenForWriting(ShareRegIni& store, TEngineMainForm& form) {
  const SystemConfig& config = form.config();
  if (!platform::SettingsDocument::IsValidSectionName(ConfigText(config.shortName))) return false;
  if (config.useIniFile) {
    // A path found while reading is used again, so the settings go back to the file they came
    // from. Only when reading found none is a writable place looked for, which may create folders.
    if (iniPath_.empty()) iniPath_ = FindIniPath(places_, form.gameFolder(), config, true);
    return !iniPath_.empty() && store.OpenIniStore(iniPath_);
  }
  return store.OpenRegistryStore(places_, RegistryKeyOf(config), true);
}

void GameSettings::ReadSettings(TEngineMainForm& form) {
  // Kept for DeleteGameSettings, which gets no form and needs the game folder for its ini lookup.
  places_.gameFolder = form.gameFolder();
  const SystemConfig& config = form.config();
  ZUKScript& script = form.script();
  ScriptSwitches& sw = script.switches();
  OParams& params = script.params();

  PlayerSettings s;
  s.romaji = form.romajiPreferences;
  s.cdAlias = form.cdAlias;
  SoundChannels& sound = form.sound();
  s.mutes = MutesOf(sound.settings());
  // Taken before the file is read, as the base for finding changed mutes. If no usable file turns
  // up, both sets stay equal and ApplyMutes switches nothing.
  const PlayerSettings::Mutes before = s.mutes;
  // Without a store the window is centred on the desktop.
  const platform::DisplayInfo desktop = form.platform().window ? form.platform().window->Desktop() : platform::DisplayInfo{};
  // Half of the space left over: a desktop 1920 wide and a stage 640 wide give a left edge of 640.
  s.formLeft = (desktop.width - static_cast<int32_t>(config.stageWidth)) >> 1;
  s.formTop = (desktop.height - static_cast<int32_t>(config.stageHeight)) >> 1;

  ShareRegIni store;
  // No file yet (the first start) is no store: the window is centred.
  if (OpenForReading(store, form) && store.state() != platform::SettingsStore::State::Missing) {
    if (store.state() == platform::SettingsStore::State::Damaged) {
      // Nothing is taken from a damaged file; it is kept aside before the
      // next write replaces it.
      Note("Settings file damaged: " + store.store().path() + " (" + store.store().damage() + ")");
    } else {
      ReadStoreKeys(store, config, s);
      // Applied after reading, so a flag stored earlier can't keep a sound muted whose switch the
      // dialog now hides.
      ApplyMuteHideRules(config, s.mutes);
    }
  }
  store.DestroySettingsStore();

  // Into the engine's fields. An empty save-file path is the save code's
  // to fill with its default (where it makes the save file).
  params.savePath.fill(0);
  // At most kSavePathLimit bytes arrive here, since ReadStoreKeys refuses longer texts. The copy
  // relies on the array being larger than that, so that a zero from the fill still ends the path.
  std::memcpy(params.savePath.data(), s.savePath.data(), s.savePath.size());
  params.windowLeft = s.formLeft;
  params.windowTop = s.formTop;
  params.fullScreen = s.fullScreen ? 1 : 0;
  form.romajiPreferences = s.romaji;
  form.cdAlias = s.cdAlias;
  for (size_t i = 0; i < 3; ++i) sw.userVolume[i] = s.volumes[i];
  ApplyMutes(sound, before, s.mutes);

  readValues_ = s;
  // Set even when there was no file or a damaged one, so that the first normal exit can create or
  // replace it.
  read_ = true;
}

void GameSettings::WriteSettings(TEngineMainForm& form) {
  // Settings that were never read (Shift and Ctrl at start) are not
  // replaced by the defaults.
  if (!read_) return;
  const SystemConfig& config = form.config();
  ZUKScript& script = form.script();
  OParams& params = script.params();

  // The window's place; in full screen the place it goes back to.
  if (form.display().IsFullScreen()) {
    // The place saved on entering full screen is stored, not the position of the full-screen
    // window, which would be a wrong place for the next windowed start.
    params.windowLeft = form.display().savedLeft;
    params.windowTop = form.display().savedTop;
  } else if (form.platform().window) {
    const platform::Point p = form.platform().window->Position();
    params.windowLeft = p.x;
    params.windowTop = p.y;
  }
  params.fullScreen = form.display().IsFullScreen() ? 1 : 0;

  PlayerSettings s;
  s.savePath = SavePathOf(params);
  s.formLeft = params.windowLeft;
  s.formTop = params.windowTop;
  s.fullScreen = params.fullScreen != 0;
  s.romaji = form.romajiPreferences;
  s.cdAlias = form.cdAlias;
  s.mutes = MutesOf(form.sound().settings());
  // Clamped again, since the script's switches may hold something else by now; the file gets
  // values from 0 to 100 only.
  for (size_t i = 0; i < 3; ++i) s.volumes[i] = ClampVolume(script.switches().userVolume[i]);

  ShareRegIni store;
  if (!OpenForWriting(store, form)) {
    Note("Settings not written: no settings file");
    return;
  }
  WriteStoreKeys(store, config, s);
  const bool written = store.Commit();
  // Asked after Commit and before the store is destroyed: a damaged file is set aside by the
  // write, and store() throws once the store is closed.
  if (!store.store().keptAside().empty()) Note("Damaged settings file kept as " + store.store().keptAside());
  if (!written) Note("Settings not written: " + store.store().path());
  store.DestroySettingsStore();
}

// Works on stores of its own, independent of read_ and iniPath_. The registry file is handled in
// ini mode too. Having nothing to delete counts as success, as when the registry file is missing
// or holds no section for this game.
bool GameSettings::DeleteGameSettings(const SystemConfig& config) {
  const std::string_view maker = ConfigText(config.makerName), game = ConfigText(config.shortName);
  if (maker.empty() || game.empty()) return false;
  bool ok = true;
  // The game's subkey of the maker's key; the key's file goes with its last
  // subkey.
  if (auto path = RegistryFilePath(places_.registryFolder, RegistryKeyOf(config), false)) {
    platform::SettingsStore reg = platform::SettingsStore::Open(*path);
    using State = platform::SettingsStore::State;
    if (reg.state() == State::Loaded) {
      if (reg.EraseSection(game)) ok = reg.Commit();
    } else if (reg.state() != State::Missing) {
      ok = false;  // a file that cannot be read as settings is left alone
    }
  } else {
    ok = false;
  }
  // In ini mode the game's own file holds its settings.
  if (config.useIniFile) {
    const std::string ini = FindIniPath(places_, places_.gameFolder, config, false);
    if (!ini.empty()) {
      platform::SettingsStore file = platform::SettingsStore::Open(ini);
      if (file.state() == platform::SettingsStore::State::Loaded) {
        // Two separate statements, so both sections are erased; joined directly by ||, the romaji
        // section would stay whenever the main one had been found.
        const bool a = file.EraseSection(game);
        const bool b = file.EraseSection(kRomajiIniSection);
        // Commit stands first, so the ini file is written even when the registry part has already
        // failed; the earlier failure still shows in the result.
        if (a || b) ok = file.Commit() && ok;
      } else {
        ok = false;
      }
    }
  }
  return ok;
}

}  // namespace zuk
