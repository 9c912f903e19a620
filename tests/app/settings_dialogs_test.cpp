// The typing and sound settings dialogs: what they show for the settings and
// the configuration's records, what OK writes back, and what the main form
// applies afterwards, with the fake dialogs answering as a player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/engine_main_form.h"
#include "app/game_settings.h"
#include "app/settings_dialogs.h"
#include "audio/sound_channels.h"
#include "base/cp932.h"
#include "commands/layout_commands.h"
#include "commands/layout_tables.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "support/engine_run.h"

namespace zuk {
namespace {

using V = platform::SoundConfigView;

SystemConfig ConfigHiding(std::vector<int> hidden, bool cdUsed) {
  SystemConfig c{};
  c.flags = cdUsed ? 1 : 0;
  for (int i = 0; i < 8; ++i) std::snprintf(c.soundCaptions[i].caption, 24, "row %d", i);
  for (int r : hidden) c.soundCaptions[r].hide = 1;
  return c;
}

TEST(SoundDialog, RowsShareTheAreaOfTheVisibleOnes) {
  struct Case {
    std::vector<int> hidden;
    bool cdUsed;
    // Tops of SE, voice, system, BGM, CD music, drive; -1 hidden.
    std::array<int, 6> tops;
  };
  const Case cases[] = {
      {{}, true, {20, 40, 60, 80, 100, 120}},
      {{1}, true, {20, 44, -1, 68, 92, 116}},
      {{}, false, {20, 50, 80, 110, -1, -1}},
      {{0, 1, 3, 4}, true, {-1, -1, -1, -1, 20, 80}},
      {{2}, true, {20, 40, 60, 80, 100, 120}},  // record 2 is the note's caption only
      {{7}, true, {20, 40, 60, 80, 100, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hidden.size());
    const auto view = ShowSoundDialog(ConfigHiding(c.hidden, c.cdUsed), SoundDialogState{});
    ASSERT_TRUE(view.has_value());
    for (int row = 0; row < V::kRowCount; ++row) {
      const V::CheckRow& r = view->rows[static_cast<size_t>(row)];
      EXPECT_EQ(r.visible, c.tops[static_cast<size_t>(row)] >= 0) << row;
      if (r.visible) {
        EXPECT_EQ(r.top, c.tops[static_cast<size_t>(row)]) << row;
      }
    }
    if (view->rows[V::kSystem].visible) {
      EXPECT_EQ(view->noteTop, view->rows[V::kSystem].top + 4);
    }
    if (view->rows[V::kDrive].visible) {
      EXPECT_EQ(view->drivesTop, view->rows[V::kDrive].top - 2);
    }
    const bool dxHidden = std::find(c.hidden.begin(), c.hidden.end(), 7) != c.hidden.end();
    EXPECT_EQ(view->directXVisible, !dxHidden);
  }
  // Every row hidden, by the records or by CD audio not being used: the
  // dialog closes at once.
  EXPECT_FALSE(ShowSoundDialog(ConfigHiding({0, 1, 3, 4, 5, 6}, true), SoundDialogState{}).has_value());
  EXPECT_FALSE(ShowSoundDialog(ConfigHiding({0, 1, 3, 4}, false), SoundDialogState{}).has_value());
}

TEST(SoundDialog, CaptionsTicksAndDriveComeFromTheRecordsAndSettings) {
  SystemConfig c = ConfigHiding({}, true);
  std::memset(c.soundCaptions[4].caption, 'B', 24);  // no NUL: all 24 bytes, not the hide byte
  c.soundCaptions[4].hide = 0;
  SoundDialogState state;
  state.mutes.bgm = 1;
  state.mutes.system = 1;
  state.cdAlias = "/dev/sr1";
  state.drives = {"/dev/sr0", "/dev/sr1"};
  const auto view = ShowSoundDialog(c, state);
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->rows[V::kBgm].caption, std::string(24, 'B'));
  EXPECT_EQ(view->rows[V::kSe].caption, "row 0");
  EXPECT_EQ(view->rows[V::kSystem].caption, "row 1");
  EXPECT_EQ(view->note, "row 2");
  EXPECT_EQ(view->rows[V::kVoice].caption, "row 3");
  EXPECT_EQ(view->rows[V::kMusic].caption, "row 5");
  EXPECT_EQ(view->rows[V::kDrive].caption, "デフォルトCDドライブ以外のドライブで演奏");
  EXPECT_TRUE(view->rows[V::kBgm].checked);
  EXPECT_TRUE(view->rows[V::kSystem].checked);
  EXPECT_FALSE(view->rows[V::kSe].checked);
  EXPECT_TRUE(view->rows[V::kDrive].checked);
  EXPECT_EQ(view->selectedDrive, 1);

  // OK: the boxes back, the drive only while its row is ticked.
  platform::SoundConfigView edited = *view;
  edited.rows[V::kSe].checked = true;
  PlayerSettings::Mutes m;
  m.sound = 1;  // not the dialog's: kept
  std::string alias = "old";
  StoreSoundDialog(edited, m, alias);
  EXPECT_EQ(m, (PlayerSettings::Mutes{0, 1, 1, 1, 0, 1}));
  EXPECT_EQ(alias, "/dev/sr1");
  edited.rows[V::kDrive].checked = false;
  StoreSoundDialog(edited, m, alias);
  EXPECT_EQ(alias, "");
  edited.rows[V::kDrive].checked = true;
  edited.selectedDrive = -1;  // ticked, nothing chosen
  alias = "old";
  StoreSoundDialog(edited, m, alias);
  EXPECT_EQ(alias, "");
}

TEST(SoundDialog, OkSwitchesTheChangedMutesAfterTheHideRules) {
  struct Case {
    std::vector<int> hidden;
    PlayerSettings::Mutes ticked;
    std::vector<MuteSwitch> calls;
  };
  const PlayerSettings::Mutes all{1, 1, 1, 0, 1, 1};
  const Case cases[] = {
      {{}, all, {{2, true}, {3, true}, {1, true}, {-1, true}, {4, true}}},
      // The CD music follows the BGM box while its own is hidden.
      {{5}, PlayerSettings::Mutes{0, 1, 0, 0, 0, 0}, {{3, true}, {-1, true}}},
      // The system sounds follow the SE box.
      {{1}, PlayerSettings::Mutes{0, 0, 1, 0, 0, 0}, {{1, true}, {4, true}}},
      {{}, PlayerSettings::Mutes{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls.size());
    PlayerSettings::Mutes after = c.ticked;
    ApplyMuteHideRules(ConfigHiding(c.hidden, true), after);
    EXPECT_EQ(ChangedMuteSwitches(PlayerSettings::Mutes{}, after), c.calls);
  }
}

TEST(TypingDialog, SelectsTheStoredSpellingAndStoresTheChoice) {
  RomajiPreferences prefs;
  std::memcpy(prefs.spellings[0].data(), "Shi", 3);
  std::memcpy(prefs.spellings[1].data(), "xyz", 3);
  prefs.singleN = 0;
  platform::TypingConfigView view = ShowTypingDialog(prefs);
  ASSERT_EQ(view.groups.size(), 29u);
  EXPECT_EQ(view.groups[0].caption, "シ");
  EXPECT_EQ(view.groups[0].items, (std::vector<std::string>{"SI", "SHI"}));
  EXPECT_EQ(view.groups[0].selected, 1);
  EXPECT_EQ(view.groups[1].selected, -1);  // "xyz" is none of the items
  // An empty slot types its built-in spelling: that item is selected.
  EXPECT_EQ(view.groups[9].items, (std::vector<std::string>{"CHA", "CYA", "TYA"}));
  EXPECT_EQ(view.groups[9].selected, 0);
  EXPECT_EQ(view.groups[28].items, (std::vector<std::string>{"TWU", "TOLU"}));
  EXPECT_TRUE(view.doubledConsonant);
  EXPECT_FALSE(view.singleN);

  view.groups[25].selected = 1;  // XTSU
  view.doubledConsonant = false;
  StoreTypingDialog(view, prefs);
  EXPECT_EQ(prefs.spelling(0), "shi");
  EXPECT_EQ(prefs.spelling(1), "xyz");  // no selection keeps it
  EXPECT_EQ(prefs.spelling(9), "cha");
  EXPECT_EQ(prefs.spelling(25), "xtsu");
  EXPECT_EQ(prefs.doubledConsonant, 0);
  EXPECT_EQ(prefs.singleN, 0);
  // An item too long for a slot leaves it as it was.
  view.groups[25].items[1] = "XTSUXTSU";
  StoreTypingDialog(view, prefs);
  EXPECT_EQ(prefs.spelling(25), "xtsu");
}

// The dialogs opened by the settings command on the main form.
class SettingsDialogRoad : public test_support::SampleGameTest {
 protected:
  SettingsDialogRoad() : SampleGameTest("zuksettingsdlg") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSampleGame());
    ASSERT_NE(form_->screen(), nullptr);
    ASSERT_TRUE(form_->engineRunning());
  }
};

TEST_F(SettingsDialogRoad, SoundDialogAppliesOkAndCancelChangesNothing) {
  TEngineMainForm& form = *form_;
  bool pausedWhileShown = false;
  fake_.dialogs.AnswerSound([&](platform::SoundConfigView& v) {
    pausedWhileShown = !form.engineRunning();
    v.rows[V::kBgm].checked = true;
    v.rows[V::kVoice].checked = true;
    return false;  // Cancel
  });
  form.screen()->ShowSoundConfig();
  ASSERT_EQ(fake_.dialogs.soundShown().size(), 1u);
  EXPECT_TRUE(pausedWhileShown);
  EXPECT_TRUE(form.engineRunning());
  EXPECT_EQ(MutesOf(form.sound().settings()), PlayerSettings::Mutes{});

  fake_.dialogs.AnswerSound([](platform::SoundConfigView& v) {
    v.rows[V::kBgm].checked = true;
    v.rows[V::kVoice].checked = true;
    return true;
  });
  form.screen()->ShowSoundConfig();
  const SoundSettings& s = form.sound().settings();
  EXPECT_EQ(s.bgmMute, 1);
  EXPECT_EQ(s.voiceMute, 1);
  EXPECT_EQ(s.seMute, 0);
  EXPECT_EQ(s.soundMute, 1);  // any wave sound
  // The script sees the flags (0xC00E BGM, 0xC010 voice).
  EXPECT_EQ(form.script().GetSystemVariable(0xC00E), 1);
  EXPECT_EQ(form.script().GetSystemVariable(0xC010), 1);
  EXPECT_TRUE(form.engineRunning());
}

TEST_F(SettingsDialogRoad, TypingDialogOutsideTypingModeReloadsTheSpellings) {
  TEngineMainForm& form = *form_;
  fake_.dialogs.AnswerTyping([](platform::TypingConfigView&) { return false; });
  form.screen()->ShowTypingConfig();
  EXPECT_EQ(form.romajiPreferences.spelling(0), "");
  fake_.dialogs.AnswerTyping([&](platform::TypingConfigView& v) {
    EXPECT_FALSE(form.engineRunning());
    v.groups[0].selected = 1;  // SHI
    return true;
  });
  form.screen()->ShowTypingConfig();
  EXPECT_TRUE(form.engineRunning());
  EXPECT_EQ(form.romajiPreferences.spelling(0), "shi");
  const OKana& kana = form.typing()->kana();
  // Only "shi" types シ now.
  EXPECT_NE(kana.RomajiSyllableToKana("shi"), "shi");
  EXPECT_EQ(kana.RomajiSyllableToKana("si"), "si");
  EXPECT_FALSE(form.typing()->game().active);
}

// In typing mode, OK realigns the typed romaji (kind 3) on its guide
// (kind 2), whose text starts elsewhere with the new spelling, and sets the
// lines up again; a typed-kana caption (kind 4) whose reading (kind 5) is
// unbound stays where it is, without an error box.
TEST_F(SettingsDialogRoad, TypingDialogInTypingModeRealignsTheCaptionsAndRestartsTheLines) {
  TEngineMainForm& form = *form_;
  FormTyping& typing = *form.typing();
  ASSERT_NE(form.stage(), nullptr);
  ASSERT_NE(form.layout(), nullptr);
  LayoutObjectTables& tables = form.stage()->layout();
  auto caption = [&](int32_t id, uint8_t align, int16_t leftOffset) {
    LayoutCaption* c = tables.CreateCaption(id);
    ASSERT_NE(c, nullptr);
    c->width = 300;
    c->height = 30;
    c->sizePx = 20;
    c->align = align;
    c->leftOffset = leftOffset;
  };
  caption(10, 2, 0);  // the guide, centred
  caption(11, 0, 0);  // the typed romaji
  caption(12, 0, 5);  // the typed kana, its reading unbound
  const std::string reading = cp932::FromUtf8("シ").value();
  typing.commands().SetTypingQuestion(&reading, &reading);
  typing.commands().BindTypingCaption(0x01, 10);  // line 0, guide
  typing.commands().BindTypingCaption(0x03, 12);  // line 0, typed kana
  typing.commands().BindTypingCaption(0x02, 11);  // line 0, typed romaji
  // Romaji comparison (the last binding chose it): the guide follows the
  // player's spellings.
  ASSERT_EQ(form.script().switches().typingSwitch, 0);
  typing.SyncEntry();
  ASSERT_TRUE(typing.game().active);
  EXPECT_EQ(form.layout()->TypingText(2, 0), "si");
  // Where the typed romaji starts under the guide "si".
  ASSERT_TRUE(form.layout()->commands().AlignCaptionToText(10, 11));
  const auto offsetOf = [&](int32_t id) { return tables.captions()[static_cast<size_t>(tables.FindCaption(id))].leftOffset; };
  const int16_t underSi = offsetOf(11);
  ASSERT_GT(underSi, 0);
  uint8_t key = 's';
  form.FormKeyPress(key);
  EXPECT_EQ(typing.game().typedRomaji, "s");
  const size_t boxes = fake_.dialogs.shown().size();

  fake_.dialogs.AnswerTyping([](platform::TypingConfigView& v) {
    v.groups[0].selected = 1;  // SHI
    return true;
  });
  form.screen()->ShowTypingConfig();
  EXPECT_EQ(form.layout()->TypingText(2, 0), "shi");
  // The longer guide starts further left; the typed romaji with it.
  EXPECT_LT(offsetOf(11), underSi);
  EXPECT_GT(offsetOf(11), 0);
  EXPECT_EQ(offsetOf(12), 5);
  EXPECT_EQ(fake_.dialogs.shown().size(), boxes);
  // The line starts again: nothing typed yet.
  EXPECT_EQ(typing.game().typedRomaji, "");
  EXPECT_EQ(typing.game().keystrokes, 0);
  EXPECT_TRUE(typing.game().active);
  EXPECT_TRUE(form.engineRunning());
}

}  // namespace
}  // namespace zuk
