// The player's settings: the keys table with its defaults, clamps and the
// sound dialog's hide rules, the two kinds of settings file and their names,
// the settings read at start and written at the end of play by the main
// form, and the settings-reset delete that touches only this game.
#include "app/game_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "save/save_file.h"
#include "script/journal.h"
#include "support/journal_text.h"

namespace zuk {
namespace {

using platform::SettingsStore;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

template <size_t N>
void SetText(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

SystemConfig Config(std::string_view maker = "Maker", std::string_view game = "game", bool ini = false) {
  SystemConfig c{};
  SetText(c.makerName, maker);
  SetText(c.shortName, game);
  c.stageWidth = 640;
  c.stageHeight = 480;
  c.useIniFile = ini ? 1 : 0;
  return c;
}

class KeysTest : public ::testing::Test {
 protected:
  // A registry-mode store over a file of the test's own.
  ShareRegIni Registry(bool forWriting) {
    ShareRegIni store;
    EXPECT_TRUE(store.OpenRegistryStore(places_, "SOFTWARE\\Maker", forWriting));
    return store;
  }
  std::string RegistryFile() const { return dir_.path() + "/registry/SOFTWARE/Maker.ini"; }
  files::PrivateTempFolder dir_{"zukkeys"};
  SettingsPlaces places_{dir_.path() + "/registry", dir_.path() + "/docs", dir_.path() + "/system", dir_.path() + "/game"};
};

TEST_F(KeysTest, AnOpenedStoreWithoutKeysGivesTheTablesDefaults) {
  const SystemConfig config = Config();
  PlayerSettings s;
  s.savePath = "kept?";
  s.formLeft = 55;
  s.romaji.doubledConsonant = 0;
  s.mutes.se = 1;
  s.volumes = {7, 8, 9};
  std::memcpy(s.romaji.spellings[5].data(), "sha", 3);
  ShareRegIni store = Registry(false);
  EXPECT_EQ(store.state(), SettingsStore::State::Missing);
  ReadStoreKeys(store, config, s);
  EXPECT_EQ(s.savePath, "");
  EXPECT_EQ(s.formLeft, 0);
  EXPECT_EQ(s.formTop, 0);
  EXPECT_FALSE(s.fullScreen);
  EXPECT_EQ(s.romaji.doubledConsonant, 1);
  EXPECT_EQ(s.romaji.singleN, 1);
  EXPECT_EQ(s.romaji.spelling(5), "sha");  // an empty stored spelling keeps the one there
  EXPECT_EQ(s.cdAlias, "");
  EXPECT_EQ(s.mutes, PlayerSettings::Mutes{});
  EXPECT_EQ(s.volumes, (std::array<int16_t, 3>{100, 100, 100}));
  // Nothing may be read or written through a store that was not opened.
  ShareRegIni closed;
  EXPECT_THROW(closed.ReadStoreString("game", "SaveDataPath", ""), std::logic_error);
  EXPECT_THROW(closed.WriteStoreBool("game", "FullscreenFlag", true), std::logic_error);
  try {
    closed.ReadStoreInteger("game", "FormLeft", 0);
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "no initialize.");
  }
}

TEST_F(KeysTest, EveryKeyRoundTripsInBothKindsOfStore) {
  PlayerSettings s;
  s.savePath = "/home/p/Documents/\x83\x51\x81\x5B\x83\x80/game.dat";
  s.formLeft = -300;
  s.formTop = 2000;
  s.fullScreen = true;
  for (int slot = 0; slot < kRomajiSlotCount; ++slot)
    std::memcpy(s.romaji.spellings[slot].data(), "abcdefg", static_cast<size_t>(slot % 7 + 1));
  s.romaji.doubledConsonant = 0;
  s.romaji.singleN = 0;
  s.cdAlias = "/media/cdrom/";
  s.mutes = {1, 0, 1, 1, 0, 1};
  s.volumes = {0, 55, 100};
  for (bool ini : {false, true}) {
    SCOPED_TRACE(ini ? "ini" : "registry");
    const SystemConfig config = Config("Maker", "game", ini);
    const std::string path = dir_.path() + (ini ? "/game.ini" : "/registry/SOFTWARE/Maker.ini");
    {
      ShareRegIni store;
      ASSERT_TRUE(ini ? store.OpenIniStore(path) : store.OpenRegistryStore(places_, "SOFTWARE\\Maker", true));
      WriteStoreKeys(store, config, s);
      ASSERT_TRUE(store.Commit());
    }
    ShareRegIni store;
    ASSERT_TRUE(ini ? store.OpenIniStore(path) : store.OpenRegistryStore(places_, "SOFTWARE\\Maker", false));
    PlayerSettings back;
    ReadStoreKeys(store, config, back);
    EXPECT_EQ(back.savePath, s.savePath);
    EXPECT_EQ(back.formLeft, -300);
    EXPECT_EQ(back.formTop, 2000);
    EXPECT_TRUE(back.fullScreen);
    for (int slot = 0; slot < kRomajiSlotCount; ++slot) EXPECT_EQ(back.romaji.spelling(slot), s.romaji.spelling(slot));
    EXPECT_EQ(back.romaji.doubledConsonant, 0);
    EXPECT_EQ(back.romaji.singleN, 0);
    EXPECT_EQ(back.cdAlias, s.cdAlias);
    EXPECT_EQ(back.mutes, s.mutes);
    EXPECT_EQ(back.volumes, s.volumes);
    // The romaji keys have a section of their own in an ini file only.
    const std::string text = Slurp(path);
    const size_t romajiSection = text.find("[Rome_Table]\n");
    EXPECT_EQ(romajiSection != std::string::npos, ini);
    const size_t tt = text.find("ktbl_tt=0");
    ASSERT_NE(tt, std::string::npos);
    EXPECT_EQ(ini, tt > romajiSection && romajiSection != std::string::npos);
    EXPECT_EQ(text.rfind("[game]\nSaveDataPath=", 0), 0u);
  }
}

TEST_F(KeysTest, StoredValuesAreClampedCutOrRefused) {
  const SystemConfig config = Config();
  ASSERT_TRUE(files::IsDirectory(dir_.path()));
  ASSERT_TRUE(RegistryFilePath(places_.registryFolder, "SOFTWARE\\Maker", true));
  const std::string longPath = "/" + std::string(259, 'p');
  Put(RegistryFile(),
      "[game]\n"
      "SaveDataPath=" + longPath + "\n"
      "CD_Alias=" + std::string(35, 'c') + "\n"
      "FormLeft=oops\n"
      "FullscreenFlag=5\n"
      "ktbl_sya=" + std::string(8, 's') + "\n"
      "ktbl_syu=shu\n"
      "user_voice_vol=150\n"
      "user_bgm_vol=-5\n"
      "user_se_vol=65636\n");
  PlayerSettings s;
  s.cdAlias = "before";
  std::memcpy(s.romaji.spellings[6].data(), "syu", 3);
  std::memcpy(s.romaji.spellings[5].data(), "sya", 3);
  ShareRegIni store = Registry(false);
  ReadStoreKeys(store, config, s);
  EXPECT_EQ(s.savePath, "");          // a path cut short would name another place
  EXPECT_EQ(s.cdAlias, "before");     // so would a drive
  EXPECT_EQ(s.formLeft, 0);           // not a number: the default
  EXPECT_TRUE(s.fullScreen);          // any number but 0 is true
  EXPECT_EQ(s.romaji.spelling(5), "sya");  // too long for a slot: the built-in one stays
  EXPECT_EQ(s.romaji.spelling(6), "shu");
  EXPECT_EQ(s.volumes, (std::array<int16_t, 3>{100, 0, 100}));  // 65636 is 100 in 16 bits

  // Exactly at the limits the texts are taken; 16-bit volumes wrap first.
  const std::string fullPath = "/" + std::string(258, 'p');
  Put(RegistryFile(), "[game]\nSaveDataPath=" + fullPath + "\nCD_Alias=" + std::string(34, 'c') +
                          "\nuser_voice_vol=70000\nuser_bgm_vol=65531\nuser_se_vol=0x10032\n");
  ShareRegIni again = Registry(false);
  ReadStoreKeys(again, config, s);
  EXPECT_EQ(s.savePath, fullPath);
  EXPECT_EQ(s.cdAlias, std::string(34, 'c'));
  EXPECT_EQ(s.volumes, (std::array<int16_t, 3>{100, 0, 50}));
}

TEST_F(KeysTest, WithoutRomajiSettingsTheRomajiKeysAreNeitherReadNorWritten) {
  SystemConfig config = Config();
  config.noRomajiSettings = 1;
  ASSERT_TRUE(RegistryFilePath(places_.registryFolder, "SOFTWARE\\Maker", true));
  Put(RegistryFile(), "[game]\nktbl_si=si\nktbl_tt=0\n");
  PlayerSettings s;
  ShareRegIni store = Registry(false);
  ReadStoreKeys(store, config, s);
  EXPECT_EQ(s.romaji.spelling(0), "");
  EXPECT_EQ(s.romaji.doubledConsonant, 1);
  ShareRegIni out = Registry(true);
  WriteStoreKeys(out, config, s);
  ASSERT_TRUE(out.Commit());
  const std::string text = Slurp(RegistryFile());
  EXPECT_NE(text.find("ktbl_si=si\n"), std::string::npos);  // what was there stays
  EXPECT_EQ(text.find("ktbl_ti"), std::string::npos);
  EXPECT_NE(text.find("user_se_vol=100\n"), std::string::npos);
}

TEST(MuteHideRules, HiddenChoicesFixTheirMutes) {
  using M = PlayerSettings::Mutes;
  // Records: 0 SE, 1 system, 3 voice, 4 BGM (wave), 5 music (CD).
  const struct {
    const char* what;
    std::vector<int> hidden;
    M read;  // voice, bgm, se, sound, music, system
    M want;
  } cases[] = {
      {"nothing hidden", {}, {1, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 0}},
      {"SE hidden", {0}, {0, 0, 1, 1, 0, 0}, {0, 0, 0, 1, 0, 0}},
      {"voice and system follow SE", {1, 3}, {0, 0, 1, 0, 0, 0}, {1, 0, 1, 0, 0, 1}},
      {"SE, voice, system hidden", {0, 1, 3}, {1, 0, 1, 0, 0, 1}, {0, 0, 0, 0, 0, 0}},
      {"BGM follows the CD music", {4}, {0, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 1, 0}},
      {"the CD music follows BGM", {5}, {0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 1, 0}},
      {"both music choices follow SE", {4, 5}, {0, 0, 1, 0, 1, 0}, {0, 1, 1, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    SystemConfig config = Config();
    for (int r : c.hidden) config.soundCaptions[r].hide = 1;
    M m = c.read;
    ApplyMuteHideRules(config, m);
    EXPECT_EQ(m, c.want) << c.what;
  }
}

TEST(SettingsNames, RegistryAndIniFilesStayInTheirFolders) {
  files::PrivateTempFolder dir("zuknames");
  const std::string reg = dir.path() + "/registry";
  EXPECT_EQ(RegistryFilePath(reg, "SOFTWARE\\Maker", false), reg + "/SOFTWARE/Maker.ini");
  EXPECT_EQ(RegistryFilePath(reg, "SOFTWARE\\Maker\\Brand", true), reg + "/SOFTWARE/Maker/Brand.ini");
  EXPECT_TRUE(files::IsDirectory(reg + "/SOFTWARE/Maker"));
  // "ゲーム" is kept as UTF-8 on disk.
  EXPECT_EQ(RegistryFilePath(reg, "SOFTWARE\\\x83\x51\x81\x5B\x83\x80", false),
            reg + "/SOFTWARE/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.ini");
  for (const char* key : {"SOFTWARE\\", "SOFTWARE\\..", "SOFTWARE\\..\\..\\x", "SOFTWARE\\a/b", "SOFTWARE", "SOFTWARE\\\\x"})
    EXPECT_FALSE(RegistryFilePath(reg, key, true)) << key;
  EXPECT_EQ(RegistryKeyOf(Config("Maker")), "SOFTWARE\\Maker");

  EXPECT_EQ(IniFileName(Config("Maker", "game")), "Maker_game.ini");
  EXPECT_EQ(IniFileName(Config(std::string(30, 'm'), "g")), std::string(24, 'm') + "_g.ini");
  // The cut never splits a double-byte character.
  EXPECT_EQ(IniFileName(Config(std::string(23, 'm') + "\x83\x41xyz", "g")), std::string(23, 'm') + "_g.ini");
  EXPECT_EQ(IniFileName(Config("Maker\\Sub", "game")), "Maker\\Sub_game.ini");
  for (const char* maker : {"..\\x", "a/b", "..\\..\\etc"}) EXPECT_FALSE(IniFileName(Config(maker, "game"))) << maker;
  EXPECT_FALSE(IniFileName(Config("Maker", "a/b")));
}

TEST(SettingsNames, IniFilesAreFoundInTheDocumentsTheGameAndTheSystemFolder) {
  files::PrivateTempFolder dir("zukini");
  SettingsPlaces places{dir.path() + "/registry", dir.path() + "/docs", dir.path() + "/system", {}};
  const std::string game = dir.path() + "/game";
  SystemConfig config = Config("Maker", "game", true);
  EXPECT_EQ(FindIniPath(places, game, config, false), "");
  // Writing: the documents folder does not exist and the game folder
  // neither; the system folder is the engine's own and is made.
  EXPECT_EQ(FindIniPath(places, game, config, true), places.systemFolder + "/Maker_game.ini");
  ASSERT_EQ(mkdir(game.c_str(), 0700), 0);
  EXPECT_EQ(FindIniPath(places, game, config, true), game + "/Maker_game.ini");
  ASSERT_EQ(mkdir(places.documentsFolder.c_str(), 0700), 0);
  EXPECT_EQ(FindIniPath(places, game, config, true), places.documentsFolder + "/Maker_game.ini");
  // Reading takes the first folder that holds the file, in any case.
  Put(places.systemFolder + "/maker_GAME.ini", "[game]\n");
  EXPECT_EQ(FindIniPath(places, game, config, false), places.systemFolder + "/maker_GAME.ini");
  Put(game + "/Maker_game.ini", "[game]\n");
  EXPECT_EQ(FindIniPath(places, game, config, false), game + "/Maker_game.ini");
  // A subfolder from the maker's name is made only with the save-subfolder switch.
  SystemConfig sub = Config("Maker\\Sub", "game", true);
  EXPECT_EQ(FindIniPath(places, game, sub, true), places.systemFolder + "/Maker/Sub_game.ini");
  sub.saveInDocuments = 1;
  EXPECT_EQ(FindIniPath(places, game, sub, true), places.documentsFolder + "/Maker/Sub_game.ini");
}

// --- The main form reads the settings at start and writes them at the end ---

class FormSettings : public ::testing::Test {
 protected:
  FormSettings() {
    std::string error;
    EXPECT_TRUE(tools::WriteSampleGame(root_, false, {}, &error)) << error;
  }
  std::string RegistryFile() const { return places_.registryFolder + "/SOFTWARE/zukengine.ini"; }
  void StoreRegistry(const std::string& text) {
    ASSERT_TRUE(RegistryFilePath(places_.registryFolder, "SOFTWARE\\zukengine", true));
    Put(RegistryFile(), text);
  }
  // Runs the sample game to its end with the settings; `during` runs after
  // the first showing.
  void Play(GameSettings& settings, const std::function<void(TEngineMainForm&)>& during = {}) {
    fake_ = std::make_unique<platform::FakePlatform>(platform::Size{640, 480});
    fake_->platform().instanceLockFolder = dir_.path();
    fake_->window.SetDesktop({1920, 1080, 24});
    EngineProcessState process;
    TEngineMainForm form(fake_->platform(), process,
                         EngineStart{ParseCommandLine({"/d", root_, "/J"}), root_, places_.documentsFolder}, &settings);
    form.FormShow();
    shownAt_ = fake_->window.Position();
    if (during) during(form);
    fake_->loop.RunUntil(fake_->clock.Now() + 5000);
    EXPECT_TRUE(form.closed());
  }

  files::PrivateTempFolder dir_{"zukformsettings"};
  std::string root_ = dir_.path() + "/g";
  SettingsPlaces places_{dir_.path() + "/registry", dir_.path() + "/docs", dir_.path() + "/system", {}};
  std::unique_ptr<platform::FakePlatform> fake_;
  platform::Point shownAt_{};
};

TEST_F(FormSettings, StoredSettingsAreUsedAndTheEndOfPlayWritesThemBack) {
  // The stored save file exists: a game whose save data cannot be opened
  // does not start.
  const std::string savePath = dir_.path() + "/saves/sample.dat";
  mkdir((dir_.path() + "/saves").c_str(), 0700);
  const SystemConfig config = tools::SampleGame().config;
  const std::array<uint8_t, kVariableNameTableSize> names{};
  ASSERT_TRUE(files::AtomicWriteFile(savePath, save::BuildNewSaveFile(config.gameId, config.saveSlotCount, names)));
  StoreRegistry(
      "[other]\nFormLeft=1\n"
      "[sample]\nFormLeft=100\nFormTop=-20\nSaveDataPath=" + savePath + "\nCD_Alias=/media/cd/\n"
      "voice_mute=1\nmusic_mute=1\nuser_voice_vol=150\nuser_bgm_vol=40\nktbl_sya=sha\nktbl_nn=0\n");
  GameSettings settings(places_);
  Play(settings, [this, &savePath](TEngineMainForm& form) {
    // Read before the window was shown.
    EXPECT_EQ(shownAt_.x, 100);
    EXPECT_EQ(shownAt_.y, -20);
    const ScriptSwitches& sw = form.script().switches();
    EXPECT_EQ(sw.userVolume[0], 100);
    EXPECT_EQ(sw.userVolume[1], 40);
    const SoundSettings& mutes = form.sound().settings();
    EXPECT_EQ(mutes.voiceMute, 1);
    EXPECT_EQ(mutes.musicMute, 1);
    EXPECT_EQ(mutes.soundMute, 1);  // any wave sound
    EXPECT_EQ(mutes.seMute, 0);
    EXPECT_EQ(mutes.bgmMute, 0);
    EXPECT_EQ(std::string(form.script().params().savePath.data()), savePath);
    EXPECT_EQ(form.cdAlias, "/media/cd/");
    EXPECT_EQ(form.romajiPreferences.spelling(5), "sha");
    EXPECT_EQ(form.romajiPreferences.singleN, 0);
    // The player moves the window and changes a volume while playing.
    fake_->window.SetPosition({300, 200});
    form.script().switches().userVolume[2] = 25;
  });
  SettingsStore back = SettingsStore::Open(RegistryFile());
  ASSERT_EQ(back.state(), SettingsStore::State::Loaded);
  EXPECT_EQ(back.ReadInteger("sample", "FormLeft", 0), 300);
  EXPECT_EQ(back.ReadInteger("sample", "FormTop", 0), 200);
  EXPECT_EQ(back.ReadInteger("sample", "user_voice_vol", 0), 100);
  EXPECT_EQ(back.ReadInteger("sample", "user_se_vol", 0), 25);
  EXPECT_EQ(back.ReadString("sample", "SaveDataPath", ""), savePath);
  EXPECT_TRUE(back.ReadBool("sample", "voice_mute", false));
  EXPECT_TRUE(back.ReadBool("sample", "sound_mute", false));  // any wave sound muted
  EXPECT_EQ(back.ReadString("sample", "ktbl_sya", ""), "sha");
  EXPECT_EQ(back.ReadInteger("other", "FormLeft", 0), 1);  // another game's settings stay
}

TEST_F(FormSettings, FirstStartAndFullScreen) {
  // No settings yet: a centred window; the save code's default save file
  // is the one written back.
  GameSettings settings(places_);
  Play(settings);
  EXPECT_EQ(shownAt_.x, (1920 - 640) / 2);
  EXPECT_EQ(shownAt_.y, (1080 - 480) / 2);
  EXPECT_EQ(settings.readValues().savePath, "");
  EXPECT_TRUE(files::IsRegularFile(places_.documentsFolder + "/sample.dat"));
  SettingsStore first = SettingsStore::Open(RegistryFile());
  ASSERT_EQ(first.state(), SettingsStore::State::Loaded);
  EXPECT_FALSE(first.ReadBool("sample", "FullscreenFlag", true));
  EXPECT_EQ(first.ReadString("sample", "SaveDataPath", ""), places_.documentsFolder + "/sample.dat");

  // A file without the window's keys puts it at 0, 0.
  StoreRegistry("[sample]\nuser_se_vol=50\n");
  GameSettings keyless(places_);
  Play(keyless);
  EXPECT_EQ(shownAt_.x, 0);
  EXPECT_EQ(shownAt_.y, 0);
  EXPECT_EQ(keyless.readValues().volumes[2], 50);

  // Full screen asked for: the first scene plays full screen, and the
  // window's own place is kept for the next start.
  StoreRegistry("[sample]\nFullscreenFlag=1\nFormLeft=40\nFormTop=30\n");
  GameSettings again(places_);
  bool fullAtEnd = false;
  Play(again, [&](TEngineMainForm& form) {
    // The first scenario call prepares the stage.
    EXPECT_TRUE(form.PrepareFirstScenario());
    fullAtEnd = form.display().IsFullScreen();
  });
  EXPECT_TRUE(fullAtEnd);
  SettingsStore back = SettingsStore::Open(RegistryFile());
  EXPECT_TRUE(back.ReadBool("sample", "FullscreenFlag", false));
  EXPECT_EQ(back.ReadInteger("sample", "FormLeft", 0), 40);
  EXPECT_EQ(back.ReadInteger("sample", "FormTop", 0), 30);
}

TEST_F(FormSettings, WithoutAStoreTheWindowIsCentredAndNothingIsWritten) {
  // The registry folder cannot be made: no store at all.
  Put(places_.registryFolder, "a file where the folder should be");
  GameSettings settings(places_);
  Play(settings);
  EXPECT_EQ(shownAt_.x, (1920 - 640) / 2);
  EXPECT_EQ(shownAt_.y, (1080 - 480) / 2);
  EXPECT_EQ(settings.readValues().volumes, (std::array<int16_t, 3>{100, 100, 100}));
  EXPECT_EQ(Slurp(places_.registryFolder), "a file where the folder should be");
  EXPECT_NE(testing_support::JournalText(root_).find("Settings not written"), std::string::npos);
}

TEST_F(FormSettings, SettingsThatWereNeverReadAreNotReplaced) {
  StoreRegistry("[sample]\nFormLeft=100\n");
  GameSettings settings(places_);
  platform::FakePlatform fake({640, 480});
  fake.platform().instanceLockFolder = dir_.path();
  EngineProcessState process;
  // A start that skipped the read (Shift and Ctrl at start) ends play.
  TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root_}), root_});
  settings.WriteSettings(form);
  EXPECT_EQ(Slurp(RegistryFile()), "[sample]\nFormLeft=100\n");
}

TEST_F(FormSettings, ADamagedFileGivesTheDefaultsAndIsKeptAside) {
  const std::string damaged = "[sample]\nFormLeft=100\nthis line is no key\n";
  StoreRegistry(damaged);
  GameSettings settings(places_);
  Play(settings);
  EXPECT_EQ(shownAt_.x, (1920 - 640) / 2);  // nothing taken from the damaged file
  EXPECT_EQ(Slurp(RegistryFile() + ".damaged"), damaged);
  EXPECT_EQ(SettingsStore::Open(RegistryFile()).state(), SettingsStore::State::Loaded);
  const std::string journal = testing_support::JournalText(root_);
  EXPECT_NE(journal.find("Settings file damaged: " + RegistryFile()), std::string::npos) << journal;
  EXPECT_NE(journal.find("Damaged settings file kept as " + RegistryFile() + ".damaged"), std::string::npos);
}

TEST_F(FormSettings, AGameThatAsksForAnIniFileKeepsItsSettingsInTheDocumentsFolder) {
  // The configuration's use-ini switch (byte 768 of "Config.bin").
  std::vector<uint8_t> config = *files::ReadWholeFile(root_ + "/Top/Config.bin");
  ASSERT_EQ(config.size(), kSystemConfigSize);
  config[768] = 1;
  ASSERT_TRUE(files::AtomicWriteFile(root_ + "/Top/Config.bin", config));
  ASSERT_EQ(mkdir(places_.documentsFolder.c_str(), 0700), 0);
  GameSettings first(places_);
  Play(first, [this](TEngineMainForm&) { fake_->window.SetPosition({11, 22}); });
  const std::string ini = places_.documentsFolder + "/zukengine_sample.ini";
  const std::string text = Slurp(ini);
  EXPECT_EQ(text.rfind("[sample]\nSaveDataPath=", 0), 0u) << text;
  EXPECT_NE(text.find("[Rome_Table]\nktbl_si=\n"), std::string::npos);
  EXPECT_FALSE(files::IsRegularFile(RegistryFile()));
  GameSettings second(places_);
  Play(second);
  EXPECT_EQ(second.cachedIniPath(), ini);
  EXPECT_EQ(shownAt_.x, 11);
  EXPECT_EQ(shownAt_.y, 22);
}

TEST_F(FormSettings, DeletingTouchesOnlyThisGamesSettings) {
  const SystemConfig sample = Config("zukengine", "sample");
  StoreRegistry("[other]\nFormLeft=1\n[Sample]\nFormLeft=2\n");
  GameSettings settings(places_);
  EXPECT_TRUE(settings.DeleteGameSettings(sample));
  EXPECT_EQ(Slurp(RegistryFile()), "[other]\nFormLeft=1\n");
  // The maker's key goes with its last game.
  EXPECT_TRUE(settings.DeleteGameSettings(Config("zukengine", "other")));
  EXPECT_FALSE(files::IsRegularFile(RegistryFile()));
  EXPECT_TRUE(settings.DeleteGameSettings(sample));  // nothing left to delete
  // Without a maker or a game name nothing is deleted.
  StoreRegistry("[sample]\nFormLeft=2\n");
  EXPECT_FALSE(settings.DeleteGameSettings(Config("", "sample")));
  EXPECT_FALSE(settings.DeleteGameSettings(Config("zukengine", "")));
  // A damaged file is left as it is.
  Put(RegistryFile(), "[sample]\nbroken\n");
  EXPECT_FALSE(settings.DeleteGameSettings(sample));
  EXPECT_EQ(Slurp(RegistryFile()), "[sample]\nbroken\n");

  // In ini mode the game's own sections of its ini file go too.
  SettingsPlaces places = places_;
  places.gameFolder = root_;
  GameSettings ini(places);
  const SystemConfig iniGame = Config("zukengine", "sample", true);
  Put(root_ + "/zukengine_sample.ini", "[sample]\nFormLeft=3\n[Rome_Table]\nktbl_si=si\n[notes]\nx=1\n");
  Put(RegistryFile(), "[sample]\nFormLeft=2\n");
  EXPECT_TRUE(ini.DeleteGameSettings(iniGame));
  EXPECT_EQ(Slurp(root_ + "/zukengine_sample.ini"), "[notes]\nx=1\n");
  EXPECT_FALSE(files::IsRegularFile(RegistryFile()));
}

}  // namespace
}  // namespace zuk
