// TEngineMainForm: the main window and the hub of the run. It owns the data
// files, the interpreter, the work surfaces and the timers; its constructor
// runs the start-up checks (configuration, fonts, colour depth, one
// instance) and the second stage (stage size, work surfaces, requirements),
// its first showing runs the third stage (scripts, caption, "GameInit"), and
// each idle moment runs one pass of the engine. Play ends only through
// EndPlay, which closes the window.
//
// The interpreter's hosts are the form itself (dialogs and clock, run
// control, input, menus) and the subsystems that own the other parts: the
// sound channels, the movies, the message window, the choice window, the
// stage and the save data; the form connects each one when it is made.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_switch.h"
#include "app/form_backlog.h"
#include "app/form_choice_window.h"
#include "app/form_key_cursor.h"
#include "app/form_layout.h"
#include "app/form_typing.h"
#include "app/form_message_window.h"
#include "app/form_movie.h"
#include "app/form_name_plate.h"
#include "app/form_part_anime.h"
#include "app/form_screen.h"
#include "app/form_telop.h"
#include "app/form_variable_list.h"
#include "app/game_fonts.h"
#include "app/input_host.h"
#include "app/menu_forms.h"
#include "app/romaji_preferences.h"
#include "app/stage_host.h"
#include "app/work_surfaces.h"
#include "archive/material_report.h"
#include "archive/system_config.h"
#include "archive/zuk_file.h"
#include "audio/cd_audio.h"
#include "audio/cd_commands.h"
#include "audio/cd_drives.h"
#include "audio/sound_channels.h"
#include "audio/sound_commands.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/platform.h"
#include "script/script_data.h"
#include "script/script_host.h"
#include "script/zuk_script.h"
#include "raster/image_button.h"
#include "save/save_commands.h"
#include "save/save_data.h"
#include "save/user_data_stores.h"
#include "commands/match_mask_commands.h"
#include "commands/snapshot_commands.h"

#include <functional>

namespace zuk {

class TEngineMainForm;
class UserFileCommands;

// The sound channels' calls into the form: the script's skip key and the
// mute button.
class FormSoundHost final : public SoundChannelsHost {
 public:
  explicit FormSoundHost(TEngineMainForm& form) : form_(form) {}
  bool SkipKeyStopsChannel(int channel) override;
  // A voice plays unless the script's name masks give it the result 0.
  bool VoicePasses(std::string_view name) override;
  void MuteChanged() override;
  void CdMuteChanged(bool on) override;

 private:
  TEngineMainForm& form_;
};

// What the entry routine hands the form.
struct EngineStart {
  EngineStart(CommandLine cl, std::string program, std::string documents = {})
      : commandLine(std::move(cl)), programFolder(std::move(program)), documentsFolder(std::move(documents)) {}
  CommandLine commandLine;
  std::string programFolder;  // where the engine's program file is
  // The user's documents folder, which holds the default save folder; empty:
  // no default (the settings must name the save file, else nothing is saved).
  std::string documentsFolder;
};

// The process-wide start-up state.
struct EngineProcessState {
  bool initFailed = false;
  // Play ended through an error (a script fault, a damaged file, a script
  // the third stage could not load), not through its normal end: the
  // process ends with a failure status.
  bool playFailed = false;
  bool instanceLockHeld = false;
  bool thirdStageDone = false;
  // The start ended at the settings-reset offer (Shift and Ctrl held):
  // not a failure, unless the settings could not be deleted.
  bool endedAtResetOffer = false;
  bool resetFailed = false;
  // The process's exit status: 1 for a failed start or play, else 0.
  int ExitStatus() const {
    if (endedAtResetOffer) return resetFailed ? 1 : 0;
    return initFailed || playFailed ? 1 : 0;
  }
};

// The settings store's part in start-up: reading, writing and the offer to
// delete this game's settings (Shift and Ctrl held at start).
// GameSettings (app/game_settings.h) keeps them.
class EngineSettings {
 public:
  virtual ~EngineSettings() = default;
  virtual void ReadSettings(TEngineMainForm& form) = 0;
  virtual void WriteSettings(TEngineMainForm& form) = 0;
  // Deletes only this game's own settings; refuses (false) when the maker
  // or the short name is empty.
  virtual bool DeleteGameSettings(const SystemConfig& config) = 0;
  // True once the player's settings were read: the window goes to the
  // place they name.
  virtual bool HasPlayerSettings() const = 0;
};

// A form started without a settings store: nothing is read, written or
// deleted, and the window keeps its first place.
class NoEngineSettings final : public EngineSettings {
 public:
  void ReadSettings(TEngineMainForm&) override {}
  void WriteSettings(TEngineMainForm&) override {}
  bool DeleteGameSettings(const SystemConfig&) override { return false; }
  bool HasPlayerSettings() const override { return false; }
};

class TEngineMainForm : public ScriptSystemHost,
                        public ScriptRunHost,
                        public ScriptInputHost,
                        public ScriptMenuHost,
                        public MaterialReportHost {
 public:
  // Runs the constructor steps and the second stage. A failure shows its
  // message and sets the process's initFailed flag; the third stage then
  // closes the window.
  TEngineMainForm(platform::Platform& platform, EngineProcessState& process, const EngineStart& start,
                  EngineSettings* settings = nullptr);
  ~TEngineMainForm() override;
  TEngineMainForm(const TEngineMainForm&) = delete;
  TEngineMainForm& operator=(const TEngineMainForm&) = delete;

  // The first showing: the third stage (once), then the stage is shown.
  void FormShow();
  // The window's close request: granted (true) once play has ended;
  // otherwise the game's close handler runs, or play ends when it has none.
  bool FormCloseQuery();
  // Ends play: windows closed, sounds stopped, settings written, window
  // closed.
  void EndPlay() override;
  // Writes the settings, marks the close as allowed and closes the window.
  void QuitEngine();
  // Repaints the whole frame as it stands (nothing while start-up failed).
  void RepaintFrame();
  // True once the window was asked to close (the message loop then ends).
  bool closed() const { return closed_; }
  int tag() const { return tag_; }

  // The idle handlers: the first one starts the animation timer and hands
  // over to EngineIdle, which does one pass.
  void FirstIdle(bool& done);
  void EngineIdle(bool& done);

  // Whole seconds since the start stamp (with the remaining ms), tenths and
  // hundredths of seconds.
  uint32_t GetElapsedSeconds(uint32_t* remainderMs = nullptr);
  uint32_t GetElapsedCentiseconds(uint32_t* remainderMs = nullptr);
  uint32_t GetElapsedDeciseconds();

  // One step of the click-wait icon (message part 0).
  void AnimateWaitIcon();
  // Ends a page wait or an auto-mode page wait; with the voice check, an
  // auto page waits on while sound channel 1 still plays.
  void EndAutoModeWait(bool voiceCheck);
  // The same for a given wait state, without the voice check: a page wait
  // goes on typing, an auto-mode page wait ends (the click-wait icon is
  // hidden either way); the state that follows, any other state unchanged.
  int32_t EndPageWaitState(int32_t state);
  // The wait timer's tick: ends the timed waits (the scenario's, kept aside,
  // when a handler runs meanwhile).
  void EndTimedWait();
  bool waitTimerEnabled() const;
  // Hides the click-wait icon; presents its place when it was shown.
  void HideWaitIcon();
  // The message icons: the click-wait icon (part 0) at its first cell with
  // its animation started now, the progress icon (part 1) at its first cell
  // or hidden; with `redraw` the icon's place is presented at once.
  void ShowWaitIcon(bool redraw);
  void ShowScriptWaitIcon() override { ShowWaitIcon(true); }
  void ShowProgressIcon(bool redraw);
  void HideProgressIcon(bool redraw);
  // Both icons hidden, nothing presented.
  void HideMessageIcons();

  // The sound channels, their buffers and the device (made with the form;
  // the device is opened by the second stage).
  SoundChannels& sound() { return *sound_; }
  bool hasSound() const { return sound_ != nullptr; }
  // The state of a sound channel (0: silent) as the waits see it; the sound
  // channels answer unless a test sets its own probe.
  void SetSoundChannelProbe(std::function<int(int)> probe) { soundProbe_ = std::move(probe); }
  // The paint box: where the stage lies in the client area (the display
  // bounds a game sets), the client area around it in the form's colour.
  // Mouse positions reach the handlers relative to its top left.
  void SetPaintBoxBounds(int left, int top, int width, int height);
  TRect paintBox() const { return paintBox_; }
  // The pointer, and moving it, in paint-box coordinates.
  platform::Point CursorOnPaintBox() const;
  void MoveCursorOnPaintBox(platform::Point p);
  // The message-window flags the idle pass and the input handlers share.
  bool messageWindowOpen = false;
  bool messageWindowShown = true;
  bool hiddenByPlayer = false;
  // Message parts: 0 click-wait icon, 1 progress icon, 2 mute button, 3-10
  // system buttons; and the two frame intervals of the wait icon.
  std::array<ImageButton, 11> messageParts{};
  uint16_t waitIconFirstInterval = 400;
  uint16_t waitIconLaterInterval = 400;
  CDisplay& display() { return *display_; }
  bool autoModeTimerEnabled() const;
  // Arms the auto-mode timer (a page end in auto mode).
  void StartAutoModeTimer(uint32_t ms);

  // The player's settings kept by the form: the romaji spellings and the
  // CD drive for CD music (CP932, at most 34 bytes, empty: the default).
  RomajiPreferences romajiPreferences;
  std::string cdAlias;

  // Accessors for tests and the other subsystems.
  platform::Platform& platform() { return platform_; }
  const SystemConfig& config() const { return config_; }
  ZUKScript& script() { return *script_; }
  ZUKFileEng& fileEng() { return *fileEng_; }
  WorkSurfaces& surfaces() { return surfaces_; }
  // The stage and its picture commands; null until the second stage made
  // the work surfaces.
  FormStage* stage() { return stage_.get(); }
  // The message window, its typewriter and commands; null until the second
  // stage made the work surfaces.
  FormMessageWindow* messageWindow() { return messageWindow_.get(); }
  // The part animations (player and commands); null until the second stage.
  FormPartAnime* partAnime() { return partAnime_.get(); }
  // The tick callback of the part-animation player (the animation timer and
  // every idle pass call it).
  void TickFrameAnimation() override;
  // A script's question box: `buttonMask` bits 0-7 are Yes, No, OK,
  // Cancel, Abort, Retry, Ignore, All; `type` picks the icon as for the
  // message box. No pass runs while it is up.
  platform::MessageAnswer AskQuestion(int type, uint8_t buttonMask, std::string_view text);
  // The elapsed-time system variables count from now.
  void ResetElapsedTime();
  // The choice window and its commands; null until the second stage.
  FormChoiceWindow* choiceWindow() { return choiceWindow_.get(); }
  FormLayout* layout() { return layout_.get(); }
  // The screen and dialog commands' side; null until the second stage.
  FormScreen* screen() { return screen_.get(); }
  // The variable-list window; null unless the game runs from loose files.
  FormVariableList* variableList() { return varList_.get(); }
  void HideVariableList();
  ScriptDataFiles& scriptData() { return *scriptData_; }
  // The snapshot commands; null until the second stage (or without save data).
  SnapshotCommands* snapshots() { return snapshots_.get(); }
  // The key, cursor-travel and byte-packing commands.
  FormKeyCursor& keyCursor() { return *keyCursor_; }
  MatchMaskCommands& matchMasks() { return *matchMasks_; }
  // The typing game and its commands; null until the second stage.
  FormTyping* typing() { return typing_.get(); }
  // The backlog and the message-log commands; null until the second stage.
  FormBacklog* backlog() { return backlog_.get(); }
  // The telop strip (player and opcode 78); null until the second stage.
  FormTelop* telop() { return telop_.get(); }
  bool BacklogOpen() const { return backlog_ && backlog_->open(); }
  // Closes the choice window (a pick, a scenario loaded over it).
  void CloseChoiceWindow();
  // The name plate and the Infoplate drawn with the window (null: none).
  void SetMessageDecorations(text::MessageDecorations* decorations);
  MaterialReport& materialReport() { return materialReport_; }
  const std::string& gameFolder() const { return gameFolder_; }
  bool engineRunning() const { return engineRunning_; }
  bool materialPanelShown() const { return materialPanelShown_; }
  const std::string& materialPanelText() const { return materialPanelText_; }
  const std::string& materialPanelCategory() const { return materialPanelCategory_; }
  const std::array<uint8_t, 1024>& effectRandomTable() const { return effectRandomTable_; }
  // The shape wipe's angle tables (sine, cosine of 60 steps).
  const std::array<double, 60>& angleSin() const { return angleSin_; }
  const std::array<double, 60>& angleCos() const { return angleCos_; }

  // --- Keyboard, mouse, script menus and full screen ---------------------
  // (keyboard_input.cpp, mouse_input.cpp, script_menus.cpp)
  // One event of the window: the handler it belongs to; true when consumed
  // (a consumed key-down types no character).
  bool HandleInputEvent(const platform::InputEvent& e);
  // The key handlers; a key or character set to 0 is consumed.
  void FormKeyDown(uint16_t& key, platform::ShiftState shift);
  void FormKeyUp(uint16_t& key, platform::ShiftState shift);
  void FormKeyPress(uint8_t& key);
  // The script's key hook: true when it matched and its handler was started.
  bool RunKeyDownHook(uint16_t key, platform::ShiftState shift);
  bool RunKeyUpHook(uint16_t key, platform::ShiftState shift);
  // F1-F24: the key, or 0 when a message part took it.
  uint16_t MapFunctionKey(uint16_t key);
  // The mouse handlers, in stage coordinates.
  void FormMouseDown(platform::MouseButton button, platform::ShiftState shift, int x, int y);
  void FormMouseUp(platform::MouseButton button, platform::ShiftState shift, int x, int y);
  void FormMouseMove(platform::ShiftState shift, int x, int y);
  void FormMouseWheel(platform::ShiftState shift, int wheelDelta, bool& handled);
  void FormDblClick();
  // Button records: the cell shown (-1 hides); false without an image or
  // for a cell past the last.
  bool SetButtonHighlight(ImageButton& button, int cell);
  bool SetButtonHighlight(LayoutButton& button, int cell);
  // The last shown and enabled button under the point (its mask's black
  // pixels only, unless the ignore-masks switch is on); -1 none.
  int HitTestButtons(int x, int y, int count, const ImageButton* buttons);
  // The same over the object layer's buttons (none before the stage exists).
  int HitTestLayoutButtons(int x, int y);
  // The id of the last layout object of `kind` under the point, -1 none:
  // 2 shown parts, 3 shown buttons (rectangles only), 4 buttons as
  // HitTestButtons sees them, 5 captions, 6 fill areas (base rectangles).
  int32_t HitTestLayoutObject(int x, int y, int kind);
  void ComputePartsBounds();
  void TrackPartHover(int x, int y);
  // Waits until the clock reaches `deadline`, tracking the message parts'
  // hover at the pointer and processing the window's messages; false at
  // once when the deadline has passed.
  bool WaitWithButtonHover(uint32_t deadline);
  bool UpdatePartHover(int index, int x, int y);
  bool SetLayoutButtonHover(int index, bool on);
  bool UpdateMuteButton(bool redraw);
  // Choices: the selectable entry under the point (-1 none), the highlight
  // following the pointer, the keys' highlight steps and the pick.
  int ChoiceHitTest(int x, int y);
  void ChoiceHoverFromMouse(int x, int y);
  void MoveChoiceHighlight(int step);
  void PickChoice(int index);
  // The player's hidden message window shown again (presented).
  void ShowHiddenWindow();

  // Script menus on the window's bar and, in full screen, on the strip.
  void SetMenuTexts(int menu, const std::vector<std::string>& texts) override;
  void RebuildMenuBars() override;
  // While the listing is on (Pause), the variable-list window shows the
  // values after each command.
  void RefreshVariableList(std::string_view scriptName, uint32_t nameSerial) override;
  void BuildScriptMenuBar(std::vector<platform::MenuView>& bar);
  void OnScriptMenuClick(uint32_t tag);
  // Kind 0/1 unchecks/checks, 2/4 disables/enables; item 0 is the title.
  void SetMenuItemState(int menu, int item, int kind);
  // The script's command for it (opcode 123).
  static int32_t MenuItemStateCommand(ZUKScript& script, const uint8_t* command, void* form);
  void SetMenusEnabled(bool on);
  void SetSystemButtonsEnabled(bool on);
  void SetWindowCloseEnabled(bool on);
  // The window's Close command (its close button, Alt+F4): the close
  // request, unless the command is greyed.
  void WindowCloseCommand();
  void SwitchFullScreen(bool on);
  // Bit 0 shows the backdrop, bit 1 a gradient in direction (flags / 4) % 4.
  void SetBackdrop(int flags);
  void MDispOnFScrPBMouseMove();
  int32_t ReadHostVariable(uint16_t code) override;
  int32_t SystemVariableWritten(uint16_t code, int32_t stored) override;
  // A handler ended (returned, or a scenario was loaded over it): the
  // objects it made go (the layer mark is rolled back, the scene's buttons
  // react again), and the menus and system buttons come back.
  void RestoreRoutineScene() override;
  void LeaveRoutineScene() override;
  // The layout button under a left press (-1 none): the mouse command's
  // button wait lasts only while one is held.
  int32_t HeldLayoutButton() override { return pressedLayoutButton; }
  // The typing game's entry mode (set by the typing game): the keyboard is
  // its own and the run loop waits.
  bool TypingEntryActive() override { return typingEntry; }
  // The window system hands the buttons over already in the player's
  // order.
  bool MouseButtonsSwapped() override { return false; }
  // The parts the input handlers call (null: the form's own wiring, the
  // owners made at start).
  void SetInputHosts(const InputHosts* hosts) { inputHosts_ = hosts ? hosts : &ownInputHosts_; }
  const InputHosts& inputHosts() const { return *inputHosts_; }

  KeyHook keyHook;
  ChoiceState choice;
  bool typingEntry = false;
  bool varListWatch = false;
  std::string lastChoiceText;
  int32_t leftClickCount = 0, rightClickCount = 0, wheelNotchCount = 0;
  // Indexes into the message parts and the object layer's buttons.
  int pressedPart = -1, pressedLayoutButton = -1;
  bool hoverPending = false;
  TRect partsBounds{};
  std::array<std::vector<std::string>, 4> scriptMenuLists;
  std::vector<platform::MenuView> MainMenu1;
  TMenuForm menuForm;
  THideBackForm hideBackForm;
  bool fullScreenStripShown = false;  // MDispOnFScrPB
  bool closeEnabled = true;
  // --- end of the input block --------------------------------------------

  // --- The interpreter's hosts -------------------------------------------
  void ShowMessageBox(int type, std::string_view text) override;
  int32_t AutoModeWait(bool force) override;
  void Beep(uint32_t frequency, uint32_t milliseconds) override;
  void MessageBeep(uint32_t kind) override;
  uint32_t NowMs() override { return platform_.clock->Now(); }
  uint32_t ElapsedMs() override;
  LocalDateTime LocalTime() override;
  bool IsKeyDown(int32_t virtualKey) override;
  bool IsAnyKeyDown() override;
  void SetEngineRunning(bool running) override { engineRunning_ = running; }
  bool EngineRunning() override { return engineRunning_; }
  bool PrepareFirstScenario() override;
  void StartWaitTimer(uint32_t milliseconds) override;
  // Opcode 130's waits for some seconds (mouse and keys ignored meanwhile)
  // and for a click on a shown, enabled layout button.
  int32_t WaitSeconds(uint16_t seconds) override;
  int32_t WaitButtonClick(ZUKScript& script, uint16_t variable) override;
  std::string GameTitle() override { return std::string(ConfigText(config_.gameTitle)); }
  std::string GameShortName() override { return std::string(ConfigText(config_.shortName)); }
  // A handler starts: the object layer is marked, the system buttons go
  // off and the menus grey if it runs on for long.
  void EnterRoutineScene() override;
  // The form's own uses of the message window (null before the second
  // stage: nothing to do).
  void ClearMessageWindow();
  void SetMessageWindowShown(bool shown);
  void SetFaceplateVisible(bool visible, bool redraw);
  // The save file and the per-game user-data stores (null before the
  // configuration was read, or when it failed).
  save::SaveData* saveData() { return saveData_.get(); }
  save::SaveDataStores* userData() { return userData_; }
  // The drop size of the message log for the configured log size.
  uint32_t logDropSize() const { return logDropSize_; }
  // Movies: the panel over the stage, opcodes 55 and 72 (null before the
  // data folder is known).
  FormMovie* movie() { return movie_.get(); }
  // The CD drives with their discs' labels (listed once, at start) and the
  // search for the game CD; null before the data folder is known.
  CdDriveTable* cdDrives() { return cdDrives_.get(); }
  // The CD audio device and its commands (opcode 54, the state of 57);
  // null before the data folder is known.
  CDAudio* cdAudio() { return cdAudio_.get(); }
  CdAudioCommands* cdCommands() { return cdCommands_.get(); }
  // The game CD's root as the player's drive choice, the configured label
  // or the marker file find it now; empty when none is found.
  std::string FindGameCdDrive();
  bool IsMovieOpen() { return movie_ && movie_->movies().IsMovieOpen(); }

  // --- MaterialReportHost ----------------------------------------------
  void ShowMaterialError(std::string_view cp932Name, std::string_view category) override;
  void ShowScriptError(std::string_view cp932Text) override;

 private:
  // The constructor steps; false when a failure ends them (no second stage).
  bool Construct(const EngineStart& start);
  void InitSecondStage();
  void InitThirdStage();
  void FormDestroy();
  void CloseForm();
  void ErrorDialog(std::string_view text);
  void ReadPatchFile();
  // The save path (the settings' or the default) and the user-data stores.
  void InitSaveData(const EngineStart& start);
  // The save slots and their summaries, once, after "GameInit" is loaded;
  // false when the save data cannot be used (the game then closes).
  bool SetUpSaveSlots();
  // The idle pass's overlay-layer motion: one step while it runs (the pass
  // then comes straight back), the stage recomposed and shown when a layer
  // moved, and the motion wait ended with the motion.
  struct LayerMotionPass {
    bool changed = false;
    bool ended = false;
  };
  LayerMotionPass StepOverlayLayers(bool& done);
  // The idle pass's stream line while it runs: the step due (a new pass
  // after the last), and a wake-up for the next step, so the loop waits
  // for it instead of spinning. True when the window moved, so the stage is
  // recomposed and shown.
  bool StepStreamLine();
  // The telop strip's tick while it runs (the pass then comes straight
  // back).
  FormTelop::Tick TickTelop(bool& done);
  void ShowMovedLayers();
  // The layer motion's and the telop's waits end with them; the stage is
  // recomposed and shown.
  void EndMotionWaits(bool layersEnded, bool telopEnded);
  uint64_t ElapsedMsSinceStart();

  // Input: the hosts, the menu bar pushed to the platform.
  void PushMenuBar();
  // Hides the click-wait icon and presents its place when it was shown.
  void HideWaitIconRedrawn();
  // Presses or releases a button: moves it by its displacement (back when
  // `undo`) and presents both places.
  void DisplaceButton(ImageButton& button, bool undo);
  void DisplaceButton(LayoutButton& button, bool undo);
  // The object layer's tables; null before the stage exists.
  LayoutObjectTables* layoutTables() { return stage_ ? &stage_->layout() : nullptr; }
  bool InputAllowed() const;
  // Rolls the object layer back to the mark; presents the stage when
  // objects went.
  void RollBackRoutineLayer();
  // The player's hide of the message window with the right button, and the
  // way back; each presents the stage when it changed something.
  void HideWindowByPlayer();
  // In full screen: the point lies around the stage, on the backdrop.
  bool OnBackdrop(int x, int y) const;
  // The input handlers' calls into the parts, each done only when that part
  // is made (before the stage exists there is nothing to present or type).
  void PresentForInput(const TRect& rect) {
    if (inputHosts_->stage) inputHosts_->stage->PresentStage(rect);
  }
  void AdvanceMessageForInput() {
    if (inputHosts_->text) inputHosts_->text->AdvanceMessage();
  }
  // The buttons' click sounds: sound is there and the system sounds are on.
  bool ClickSoundsPlay() const { return inputHosts_->sound && !inputHosts_->sound->SystemSoundMuted(); }
  void DiscardMemorySaveForInput() {
    if (inputHosts_->save) inputHosts_->save->DiscardMemorySaveOnInput();
  }
  InputHosts ownInputHosts_;
  const InputHosts* inputHosts_ = &ownInputHosts_;

  platform::Platform& platform_;
  EngineProcessState& process_;
  TRect paintBox_{};
  // The form's colour, shown around the paint box (B | G << 8 | R << 16).
  static constexpr uint32_t kFormColour = 0x000000;
  EngineSettings* settings_;
  NoEngineSettings noSettings_;

  std::unique_ptr<ZUKFileEng> fileEng_;
  std::unique_ptr<ZukFileScriptData> scriptData_;
  std::unique_ptr<FormVariableList> varList_;
  std::unique_ptr<ZUKScript> script_;
  std::unique_ptr<UserFileCommands> userFiles_;  // opcode 168
  std::unique_ptr<FormKeyCursor> keyCursor_;     // opcodes 77, 135, 140
  std::unique_ptr<MatchMaskCommands> matchMasks_;  // opcode 146
  std::unique_ptr<GameFonts> gameFonts_;
  FormSoundHost soundHost_{*this};
  std::unique_ptr<SoundChannels> sound_;
  std::unique_ptr<SoundCommands> soundCommands_;
  std::unique_ptr<FormMovie> movie_;
  std::unique_ptr<CdDriveTable> cdDrives_;
  std::unique_ptr<CDAudio> cdAudio_;
  std::unique_ptr<CdAudioCommands> cdCommands_;
  MaterialReport materialReport_;
  platform::InstanceLock instanceLock_;
  SystemConfig config_{};
  WorkSurfaces surfaces_;
  std::array<uint8_t, 1024> effectRandomTable_{};
  std::array<double, 60> angleSin_{}, angleCos_{};
  std::vector<uint8_t> patchFile_;
  // --- Save data (the stores belong to the data-file engine) ---
  std::unique_ptr<save::SaveData> saveData_;
  std::unique_ptr<save::SaveCommands> saveCommands_;
  std::unique_ptr<save::SceneKeeper> sceneKeeper_;
  save::SaveDataStores* userData_ = nullptr;
  uint32_t logDropSize_ = 0;
  // --- The stage (composition, screen update, picture commands) ---
  std::unique_ptr<FormStage> stage_;
  // --- The message window (made after the stage, ended before it) ---
  std::unique_ptr<FormMessageWindow> messageWindow_;
  std::unique_ptr<FormNamePlate> namePlate_;  // after the window: it goes first
  std::unique_ptr<FormScreen> screen_;
  std::unique_ptr<FormChoiceWindow> choiceWindow_;
  std::unique_ptr<FormTyping> typing_;
  // --- The part animations (drawn by the stage, so ended before it) ---
  std::unique_ptr<FormPartAnime> partAnime_;
  std::unique_ptr<FormLayout> layout_;  // the object layer and its commands
  std::unique_ptr<SnapshotCommands> snapshots_;  // opcode 104 and the save thumbnail
  std::unique_ptr<FormBacklog> backlog_;
  std::unique_ptr<FormTelop> telop_;  // draws into the stage, so ended before it

  std::string gameFolder_;
  std::string topFolder_;
  bool journalSwitch_ = false;
  bool archiveSwitch_ = false;
  bool materialWanted_ = false;
  bool materialForced_ = false;
  bool shiftCtrlAtStart_ = false;
  bool fontsInstalled_ = false;
  bool systemMenu_ = false;
  bool engineRunning_ = false;
  bool closed_ = false;
  bool destroyed_ = false;
  int tag_ = 0;
  platform::TimeStamp startStamp_{};

  std::unique_ptr<CDisplay> display_;
  std::function<int(int)> soundProbe_;
  platform::TimerId animTimer_ = 0, waitTimer_ = 0, autoModeTimer_ = 0, menuDisableTimer_ = 0, matNotFoundTimer_ = 0;
  // Wakes the idle pass when the running stream line's next step is due.
  platform::TimerId streamLineTimer_ = 0;
  bool materialPanelShown_ = false;
  std::string materialPanelText_;
  std::string materialPanelCategory_;
};

}  // namespace zuk
