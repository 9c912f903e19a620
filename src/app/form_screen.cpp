#include "app/form_screen.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/form_layout.h"
#include "app/form_typing.h"
#include "app/game_settings.h"
#include "app/settings_dialogs.h"
#include "app/stage_host.h"
#include "audio/directx_version.h"
#include "audio/sound_channels.h"
#include "base/cp932.h"
#include "platform/dialogs.h"
#include "script/journal.h"

#include "app/engine_main_form.h"

namespace zuk {

FormScreen::FormScreen(TEngineMainForm& form, ZUKScript& script) : form_(form), commands_(script, *this) {
  commands_.Install();
}

void FormScreen::FadeStage(int speed) {
  FormStage* stage = form_.stage();
  if (!stage) return;
  stage->objectLayer().ApplyObjectLayerAutoShow();
  stage->stage().UpdateScreen(8, 0, static_cast<uint32_t>(speed), TColor{}, false);
}

void FormScreen::RepaintStage() {
  if (FormStage* stage = form_.stage()) stage->stage().DispImagePaint();
}

void FormScreen::FadeToColour(bool white, int speed) {
  FormStage* stage = form_.stage();
  if (!stage) return;
  stage->objectLayer().ApplyObjectLayerAutoShow();
  // An open message window goes into the picture first, so that it fades
  // out with the stage.
  if (form_.messageWindowOpen) {
    if (FormMessageWindow* window = form_.messageWindow()) window->window().RebuildMessageWindowImage(true);
  }
  form_.SetMessageWindowShown(false);
  PictureCommands& pictures = stage->commands();
  pictures.ClearPictureLayers(0);
  const uint8_t v = white ? 255 : 0;
  pictures.FillBaseLayer(v, v, v);
  stage->stage().UpdateScreen(8, 0, static_cast<uint32_t>(speed), TColor{}, false);
}

void FormScreen::CutToBlack() {
  FormStage* stage = form_.stage();
  if (!stage) return;
  stage->objectLayer().ApplyObjectLayerAutoShow();
  PictureCommands& pictures = stage->commands();
  pictures.ClearPictureLayers(0);
  pictures.FillBaseLayer(0, 0, 0);
  form_.SetMessageWindowShown(false);
  stage->stage().UpdateScreen(0, 0, 0, TColor{}, false);
}

// Both play over the whole display from the stage picture.
void FormScreen::FlashScreen(const FlashPreset& preset) {
  FormStage* stage = form_.stage();
  if (!stage) return;
  const TRect all = stage->stage().displayRect();
  stage->stage().FlashScreen(all, preset.argb, static_cast<uint32_t>(preset.holdMs), preset.fadeInSteps, all,
                             form_.surfaces().baseStage);
}

void FormScreen::ShakeScreen(const ShakePreset& preset) {
  FormStage* stage = form_.stage();
  if (!stage) return;
  const TRect all = stage->stage().displayRect();
  const uint32_t amplitudeAndSubSteps =
      (static_cast<uint32_t>(preset.subSteps) << 16) | static_cast<uint32_t>(preset.amplitude & 0xFFFF);
  stage->stage().ShakeScreen(all, static_cast<uint32_t>(preset.stepMs), amplitudeAndSubSteps, all,
                             form_.surfaces().baseStage);
}

void FormScreen::ResetElapsedTime() { form_.ResetElapsedTime(); }

namespace {

// The engine stands still while a settings dialog is up.
template <typename Show>
bool WhilePaused(TEngineMainForm& form, Show show) {
  const bool running = form.EngineRunning();
  form.SetEngineRunning(false);
  const bool ok = show();
  form.SetEngineRunning(running);
  return ok;
}

}  // namespace

void FormScreen::ShowTypingConfig() {
  platform::TypingConfigView view = ShowTypingDialog(form_.romajiPreferences);
  if (!WhilePaused(form_, [&] { return form_.platform().dialogs->ShowTypingConfig(view); })) return;
  StoreTypingDialog(view, form_.romajiPreferences);
  FormTyping* typing = form_.typing();
  if (!typing) return;
  typing->kana().LoadKanaSpellings(form_.romajiPreferences);
  TypingGame& game = typing->game();
  if (!game.active) return;
  // The lines are set up again first, so that the guides are made with the
  // new spellings; aligning before would measure the old guides.
  game.StartTypingLines(true);
  // The typed texts' captions follow the new romaji: a left-aligned typed
  // text (kind 3, kind 4) starts again where its partner's text (kind 2,
  // kind 5) starts. One whose partner is unbound stays where it is.
  FormStage* stage = form_.stage();
  FormLayout* layout = form_.layout();
  bool moved = false;
  if (stage && layout) {
    const TypingCommands& bindings = typing->commands();
    const int lines = std::clamp(game.lineCount, 0, 4);
    for (int line = 0; line < lines; ++line) {
      for (const auto& [kind, partner] : {std::pair{3, 2}, std::pair{4, 5}}) {
        const int32_t id = bindings.boundCaption(kind - 1, line);
        const int32_t partnerId = bindings.boundCaption(partner - 1, line);
        if (id < 0 || partnerId < 0) continue;
        const int at = stage->layout().FindCaption(id);
        if (at < 0 || stage->layout().captions()[static_cast<size_t>(at)].align != 0) continue;
        moved = layout->commands().AlignCaptionToText(partnerId, id) || moved;
      }
    }
  }
  if (moved)
    for (int line = 0; line < game.lineCount; ++line)
      typing->PresentTypingRect(game.lineRects[static_cast<size_t>(line)]);
}

void FormScreen::ShowSoundConfig() {
  SoundChannels& sound = form_.sound();
  SoundDialogState state;
  state.mutes = MutesOf(sound.settings());
  state.cdAlias = form_.cdAlias;
  // The optical drives in the table's order; a drive text the settings
  // cannot keep whole is not offered.
  if (const CdDriveTable* drives = form_.cdDrives())
    for (const CdDriveEntry& e : drives->drives())
      if (e.drive.size() <= kCdAliasLimit) state.drives.push_back(e.drive);
  state.directX = platform::Cp932ToUtf8Lossy(DirectXVersionText(sound.device().versionWord));
  const PlayerSettings::Mutes before = state.mutes;
  const std::string aliasBefore = state.cdAlias;
  std::optional<platform::SoundConfigView> view = ShowSoundDialog(form_.config(), state);
  // Every row hidden: the dialog closes at once, as Cancel.
  if (!view) return;
  if (!WhilePaused(form_, [&] { return form_.platform().dialogs->ShowSoundConfig(*view); })) return;
  PlayerSettings::Mutes after = before;
  StoreSoundDialog(*view, after, form_.cdAlias);
  ApplyMuteHideRules(form_.config(), after);
  ApplyMutes(sound, before, after);
  if (!cp932::EqualsIgnoreCase(form_.cdAlias, aliasBefore)) RestartCdOnNewDrive();
}

// Another drive was chosen: the track stops and the open device moves to
// the new drive; the remembered track plays again from there unless CD
// music is muted (a remembered track of 0 stops and clears the record).
void FormScreen::RestartCdOnNewDrive() {
  CdAudioCommands* commands = form_.cdCommands();
  if (!commands) return;
  commands->ReopenCdAudio();
  if (form_.sound().settings().musicMute != 0) return;
  const ScenarioState& live = form_.script().params().live;
  commands->PlayCdAudioTrack(live.cdTrack, live.cdLoopMode);
}

platform::MessageAnswer FormScreen::AskQuestion(int type, uint8_t buttonMask, std::string_view text) {
  return form_.AskQuestion(type, buttonMask, text);
}

}  // namespace zuk
