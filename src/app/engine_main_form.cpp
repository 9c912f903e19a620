#include "app/engine_main_form.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/form_save_load.h"
#include "app/material_panel.h"
#include "app/startup_messages.h"
#include "app/wait_icon.h"
#include "archive/lzss.h"
#include "audio/directx_version.h"
#include "commands/user_file_commands.h"
#include "base/byte_order.h"
#include "platform/files.h"
#include "platform/process.h"
#include "raster/cpu.h"
#include "save/save_messages.h"
#include "script/journal.h"

namespace zuk {

namespace {
constexpr uint32_t kAnimTimerMs = 16;
constexpr uint32_t kMenuDisableMs = 500;
constexpr uint32_t kMaterialPanelMs = 5000;
constexpr uint32_t kRunPassBudgetMs = 4;
// The panel's face: "ＭＳ ゴシック" (CP932).
constexpr char kMaterialPanelFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr char kPatchFileName[] = "GVarPatch.trs";
constexpr double kPi = 3.14159265358979323846;
}  // namespace

TEngineMainForm::TEngineMainForm(platform::Platform& platform, EngineProcessState& process, const EngineStart& start,
                                 EngineSettings* settings)
    : platform_(platform), process_(process), settings_(settings ? settings : &noSettings_) {
  if (Construct(start)) InitSecondStage();
}

bool TEngineMainForm::Construct(const EngineStart& start) {
  display_ = std::make_unique<CDisplay>(platform_.window);
  fileEng_ = std::make_unique<ZUKFileEng>();
  scriptData_ = std::make_unique<ZukFileScriptData>(*fileEng_);
  ScriptHosts hosts;
  hosts.system = this;
  hosts.run = this;
  hosts.input = this;
  hosts.menus = this;
  script_ = std::make_unique<ZUKScript>(hosts, *scriptData_);
  script_->SetCommandHandler(123, &TEngineMainForm::MenuItemStateCommand, this);
  sound_ = std::make_unique<SoundChannels>(*script_, *fileEng_, *platform_.clock, &materialReport_, soundHost_);
  script_->hosts().sound = sound_.get();
  ownInputHosts_.sound = sound_.get();
  soundCommands_ = std::make_unique<SoundCommands>(*script_, *sound_);
  soundCommands_->Install();
  userFiles_ = std::make_unique<UserFileCommands>(*script_);
  userFiles_->Install();
  keyCursor_ = std::make_unique<FormKeyCursor>(*this, *script_);
  matchMasks_ = std::make_unique<MatchMaskCommands>(*script_);
  matchMasks_->Install();
  materialReport_.SetHost(this);

  // The form's non-zero defaults behind the system variables.
  ScriptSwitches& sw = script_->switches();
  sw.objectLayerStageMode = 1;  // 0xE002
  sw.backlogWheel = 1;          // 0xE00C
  sw.hiddenBits = 1;            // 0xE01B: auto mode stops while the player hides the window
  sw.choiceWindowFlags = 1;     // 0xE01C
  sw.choiceSideMargin = 48;     // 0xE03D
  sw.choiceGap = 8;             // 0xE03E
  sw.choiceLeftAligned = 1;     // 0xE03F
  sw.chipMaxGap = 32;           // 0xE044
  sw.chipFillAfter = 1;         // 0xE046
  sw.snapshotScaleMode = 1;     // 0xE04E
  sw.cdLoopDefault = 1;         // 0xE003: mode 0 of a CD track loops

  // The tile scatter draws from these bytes.
  for (uint8_t& b : effectRandomTable_) b = static_cast<uint8_t>(std::rand() % 256);

  const CommandLine& cl = start.commandLine;
  archiveSwitch_ = cl.archiveSwitch;
  journalSwitch_ = cl.journalSwitch;
  materialWanted_ = cl.materialCheck;
  materialForced_ = cl.materialForced;
  shiftCtrlAtStart_ = platform_.input && platform_.input->IsKeyDown(platform::VK_SHIFT) &&
                      platform_.input->IsKeyDown(platform::VK_CONTROL);

  gameFolder_ = cl.dataFolder.empty() ? start.programFolder : cl.dataFolder;
  while (gameFolder_.size() > 1 && gameFolder_.back() == '/') gameFolder_.pop_back();
  if (journalSwitch_) {
    const platform::LocalDateTime t = platform_.clock->LocalNow();
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%02d", t.year % 100, t.month, t.day, t.hour, t.minute,
                  t.second);
    Journal().OpenJournal(gameFolder_, false, stamp);
  }
  platform::SetCurrentFolder(gameFolder_);
  topFolder_ = gameFolder_ + "/Top/";
  cdDrives_ = std::make_unique<CdDriveTable>(platform_.cdAudio, gameFolder_);
  cdDrives_->CacheDriveLabels();
  cdAudio_ = std::make_unique<CDAudio>(*cdDrives_);
  cdCommands_ = std::make_unique<CdAudioCommands>(*script_, *cdAudio_, *sound_, [this] {
    // The drive the player chose, else the game CD, else the first drive.
    std::string drive = FindGameCdDrive();
    if (drive.empty() && !cdDrives_->drives().empty()) drive = cdDrives_->drives().front().drive;
    return drive;
  });
  cdCommands_->Install();
  movie_ = std::make_unique<FormMovie>(*this, platform_, *script_, *fileEng_, gameFolder_);
  script_->hosts().movies = &movie_->movies();
  movie_->movies().SetGameCdFinder(cdDrives_.get(), [this] { return FindGameCdDrive(); });
  materialReport_ = MaterialReport(gameFolder_);
  materialReport_.SetHost(this);

  fileEng_->CreateDataFileSystem(topFolder_);
  const bool opened = fileEng_->OpenDataFileSystem(gameFolder_, config_, archiveSwitch_ ? 2 : 0, false);
  // A stage the work bitmaps cannot hold is a record the engine cannot use.
  if (opened && !StageFitsWorkSurfaces(config_.stageWidth, config_.stageHeight)) config_ = SystemConfig{};
  if (!opened || config_.mark != kSystemConfigMark) {
    platform_.dialogs->MessageBeep(platform::BeepKind::Error);
    ErrorDialog(kMsgConfigLoadFailed);
    process_.initFailed = true;
  } else {
    topFolder_ = gameFolder_ + "/Top/";
    systemMenu_ = (config_.flags & 8) != 0;

    gameFonts_ = std::make_unique<GameFonts>(*fileEng_, *platform_.fonts, *platform_.dialogs);
    gameFonts_->ClearLeftoverTempFolders();
    if (config_.fontCount != 0) {
      fontsInstalled_ = gameFonts_->InstallGameFonts(config_);
      if (!fontsInstalled_ && config_.ignoreFontFailure == 0) {
        platform_.dialogs->MessageBeep(platform::BeepKind::Error);
        ErrorDialog(kMsgFontInitFailed);
        process_.initFailed = true;
        return false;
      }
    }

    if (platform_.window && platform_.window->Desktop().bitsPerPixel < 15) {
      platform_.dialogs->ShowMessage(kMsgColourDepth, ConfigText(config_.gameTitle), platform::MessageButtons::Ok,
                                     platform::MessageIcon::Error);
      process_.initFailed = true;
      return false;
    }

    // One instance per game, named after the maker and the short name.
    const std::string lockName =
        std::string(ConfigText(config_.makerName)) + "_" + std::string(ConfigText(config_.shortName));
    switch (instanceLock_.Acquire(lockName, platform_.instanceLockFolder)) {
      case platform::InstanceLock::Result::Acquired:
        process_.instanceLockHeld = true;
        break;
      case platform::InstanceLock::Result::HeldElsewhere:
        platform_.dialogs->MessageBeep(platform::BeepKind::Error);
        ErrorDialog(std::string(ConfigText(config_.gameTitle)) + kMsgAlreadyRunning);
        process_.initFailed = true;
        return false;
      case platform::InstanceLock::Result::Failed:
        // No place for the lock: the game still runs, unguarded.
        process_.instanceLockHeld = true;
        if (Journal().isOpen()) Journal().WriteJournalLine("Instance lock unavailable");
        break;
    }
    if (!shiftCtrlAtStart_) {
      // The authors' variable list exists for loose files only.
      if (!fileEng_->archiveMode()) {
        varList_ = std::make_unique<FormVariableList>(*this, platform_.variableList);
        ownInputHosts_.variableList = varList_.get();
      }
      settings_->ReadSettings(*this);
      InitSaveData(start);
      // The player's drive choice counts from the start.
      movie_->movies().SetGameCdPath("");
    }
  }

  // Reached on success and after a failed configuration load.
  if (materialWanted_) materialReport_.SetMaterialCheck(materialForced_, fileEng_->archiveMode());
  if (Journal().isOpen()) Journal().WriteJournalLine("Init. Start");
  return true;
}

void TEngineMainForm::InitSecondStage() {
  if (!process_.initFailed && platform_.input && platform_.input->IsKeyDown(platform::VK_SHIFT) &&
      platform_.input->IsKeyDown(platform::VK_CONTROL)) {
    // The settings-reset offer; either answer ends this start. Cancel is
    // the default: Enter, like Esc, keeps the settings.
    platform_.dialogs->MessageBeep(platform::BeepKind::Question);
    const auto answer = platform_.dialogs->ShowQuestion(
        kMsgDeleteSettingsText, kMsgDeleteSettingsCaption, {platform::MessageAnswer::Ok, platform::MessageAnswer::Cancel},
        platform::MessageAnswer::Cancel, platform::MessageIcon::Question, platform::MessageAnswer::Cancel);
    if (answer == platform::MessageAnswer::Ok && !settings_->DeleteGameSettings(config_)) {
      ErrorDialog(kMsgDeleteSettingsFailed);
      process_.resetFailed = true;
    }
    process_.initFailed = true;
    process_.endedAtResetOffer = true;
    return;
  }

  const Extent stage{config_.stageWidth, config_.stageHeight};
  if (ConfigText(config_.saveSubfolder).empty()) config_.saveInDocuments = 0;
  if (platform_.window && stage.Width > 0 && stage.Height > 0 &&
      !platform_.window->SetClientSize(platform::Size{stage.Width, stage.Height})) {
    // The window keeps its old size; a stage it cannot show ends the start.
    if (Journal().isOpen()) Journal().WriteJournalLine("Window size failed");
    process_.initFailed = true;
  }
  paintBox_ = TRect{0, 0, stage.Width, stage.Height};
  CreateWorkSurfaces(surfaces_, stage, stage, *fileEng_);
  // The stage and the picture commands over the new work surfaces.
  stage_ = std::make_unique<FormStage>(platform_, surfaces_, stage, *script_, *fileEng_, materialReport_, config_);
  script_->hosts().layers = stage_.get();
  ownInputHosts_.stage = stage_.get();
  messageWindow_ = std::make_unique<FormMessageWindow>(*this, platform_, *stage_, surfaces_, *script_,
                                                       platform_.textFonts, materialReport_, stage);
  script_->hosts().text = messageWindow_.get();
  ownInputHosts_.text = messageWindow_.get();
  namePlate_ = std::make_unique<FormNamePlate>(*this, *messageWindow_, *script_, messageWindow_->fonts());
  messageWindow_->AttachNamePlate(&namePlate_->plate());
  SetMessageDecorations(&namePlate_->plate());
  screen_ = std::make_unique<FormScreen>(*this, *script_);
  choiceWindow_ = std::make_unique<FormChoiceWindow>(*this, *stage_, *messageWindow_, *script_, surfaces_.choiceText);
  script_->hosts().choices = choiceWindow_.get();
  ownInputHosts_.choices = choiceWindow_.get();
  messageWindow_->window().choiceWindow = &choiceWindow_->window();
  typing_ = std::make_unique<FormTyping>(*this, *stage_, *sound_, *script_, *scriptData_);
  ownInputHosts_.typing = typing_.get();
  FormMessageWindow* mw = messageWindow_.get();
  FormChoiceWindow* cw = choiceWindow_.get();
  stage_->objectLayer().drawWindows = [mw, cw](TBitmap& t, const TRect& r, const TRect* r2) {
    mw->DrawWindows(t, r, r2);
    cw->DrawWindows(t, r, r2);
  };
  layout_ = std::make_unique<FormLayout>(*this, platform_, *stage_, *messageWindow_, *script_, materialReport_, stage);
  layout_->drawing().typingText = [this](int kind, int line) { return layout_->TypingText(kind, line); };
  if (saveData_) {
    snapshots_ = std::make_unique<SnapshotCommands>(*script_, *saveData_, stage_->stage(), stage_->layout(),
                                                    surfaces_.snapshot,
                                                    Extent{config_.thumbWidth, config_.thumbHeight});
    snapshots_->Install();
    saveData_->SetSnapshotSource(snapshots_.get());
  }
  FormLayout* fl = layout_.get();
  stage_->objectLayer().drawObjectLayer = [fl](TBitmap& t, const TRect& r) { fl->DrawObjectLayer(t, r); };
  stage_->targets().menuChip = [cw](std::unique_ptr<TBitmap> p, std::unique_ptr<TBitmap> m) {
    return cw->AcceptChipPicture(std::move(p), std::move(m));
  };
  partAnime_ = std::make_unique<FormPartAnime>(platform_, stage_->stage(), *script_, *fileEng_, materialReport_,
                                               stage);
  FormPartAnime* anime = partAnime_.get();
  stage_->objectLayer().drawPartAnimes = [anime](TBitmap& t, const TRect& r, int depth, bool tick) {
    anime->DrawLayer(t, r, depth, tick);
  };
  stage_->objectLayer().holdPartAnimes = [anime](bool hold) { anime->HoldPartAnimes(hold); };
  // The windows draw only while the message window is open and not hidden
  // by the player (the choice window lies in it); the animations only while
  // one is loaded.
  stage_->objectLayer().liveLayersShown = [this, anime] {
    return (messageWindowOpen && !hiddenByPlayer) || anime->player().loadedMask != 0;
  };
  backlog_ = std::make_unique<FormBacklog>(*this, platform_, *stage_, surfaces_, *script_, messageWindow_->fonts(),
                                           messageWindow_->window().messageFont, config_.messageLogSize, stage);
  FormBacklog* bl = backlog_.get();
  ownInputHosts_.log = bl;
  stage_->targets().backlog = [bl](std::unique_ptr<TBitmap> p, std::unique_ptr<TBitmap> m) {
    return bl->AcceptBasePicture(std::move(p), std::move(m));
  };
  stage_->targets().framePart = [mw](bool front) { return mw->FramePart(front); };
  stage_->targets().messagePart = [mw](int32_t target, std::unique_ptr<TBitmap> p, std::unique_ptr<TBitmap> m) {
    return mw->AcceptPartPicture(target, std::move(p), std::move(m));
  };

  telop_ = std::make_unique<FormTelop>(*this, platform_, *stage_, surfaces_, *script_, *fileEng_, materialReport_);

  engineRunning_ = false;
  // The form's timers, all disabled until their owners start them.
  platform::EventLoop& loop = *platform_.loop;
  animTimer_ = loop.CreateTimer([this] {
    // The part animations stand still while the backlog is open.
    if (!BacklogOpen()) TickFrameAnimation();
  });
  loop.SetTimerInterval(animTimer_, kAnimTimerMs);
  streamLineTimer_ = loop.CreateTimer([this] { platform_.loop->SetTimerEnabled(streamLineTimer_, false); });
  waitTimer_ = loop.CreateTimer([this] {
    platform_.loop->SetTimerEnabled(waitTimer_, false);
    EndTimedWait();
  });
  autoModeTimer_ = loop.CreateTimer([this] {
    // While the player hides the window (and the game wants it so), auto
    // mode holds: the timer stays armed and fires again.
    if ((script_->switches().hiddenBits & 1) && hiddenByPlayer) return;
    platform_.loop->SetTimerEnabled(autoModeTimer_, false);
    EndAutoModeWait(true);
  });
  menuDisableTimer_ = loop.CreateTimer([this] {
    // A handler that runs on greys the menus until it ends.
    if (script_->HandlerRunning()) SetMenusEnabled(false);
    platform_.loop->SetTimerEnabled(menuDisableTimer_, false);
  });
  matNotFoundTimer_ = loop.CreateTimer([this] {
    materialPanelShown_ = false;
    if (platform_.window) platform_.window->SetPanel(nullptr, platform::Point{});
    platform_.loop->SetTimerEnabled(matNotFoundTimer_, false);
  });
  loop.SetTimerInterval(matNotFoundTimer_, kMaterialPanelMs);
  loop.SetIdleHandler([this](bool& done) { FirstIdle(done); });

  // Without a sound device the game stays playable, silent.
  if (!sound_->OpenDevice(platform_.mixer)) {
    if (Journal().isOpen()) Journal().WriteJournalLine(std::string(kMsgSoundInitFailed) + " (silent)");
    // Said once: the device's own libraries were kept quiet while it was probed.
    if (platform_.mixer) std::fputs("zukengine: no sound device; the game runs silent\n", stderr);
  }
  // A game that needs DirectSound 3 refuses a sound model below it.
  if ((config_.flags & 2) && !SoundModelSufficient(config_.flags, sound_->device().versionWord)) {
    platform_.dialogs->ShowMessage(kMsgNeedDirectSound3, "", platform::MessageButtons::Ok,
                                   platform::MessageIcon::None);
    process_.initFailed = true;
  }
  const bool mmx = HasMmx();
  SetMmxAvailable(mmx);
  if ((config_.flags & 4) && !mmx) {
    platform_.dialogs->ShowMessage(kMsgNoMmx, "", platform::MessageButtons::Ok, platform::MessageIcon::None);
    process_.initFailed = true;
  }
  AllocLzssBuffers();
  ReadPatchFile();
}

void TEngineMainForm::ReadPatchFile() {
  // Read and kept, never applied: a 64-byte header whose big-endian word at
  // 56 is the total size, which the file must reach.
  std::optional<std::vector<uint8_t>> bytes;
  if (auto path = files::FindInFolder(gameFolder_, kPatchFileName)) bytes = files::ReadWholeFile(*path);
  else if (fileEng_->DataFileExists(kKindTop, nullptr, nullptr, nullptr, kPatchFileName))
    bytes = fileEng_->ReadWholeDataFile(kKindTop, nullptr, kPatchFileName);
  if (bytes && bytes->size() >= 64 && bytes->size() >= LoadBE32(bytes->data() + 56)) patchFile_ = std::move(*bytes);
}

void TEngineMainForm::FormShow() {
  if (process_.thirdStageDone) return;
  process_.thirdStageDone = true;
  InitThirdStage();
  if (platform_.window && !closed_) platform_.window->Show();
}

void TEngineMainForm::InitThirdStage() {
  auto fail = [this](const char* line) {
    if (Journal().isOpen()) Journal().WriteJournalLine(line);
    process_.playFailed = true;
    tag_ = 1;
    CloseForm();
  };
  if (!process_.instanceLockHeld || process_.initFailed) return fail("Init Failed!!");
  bool ok = script_->LoadMenuScript(0) == 0;
  for (int menu = 1; ok && menu < kMenuCount; ++menu) {
    const int r = script_->LoadMenuScript(menu);
    if (r == 1) ok = false;
    if (r == 2) break;
  }
  if (ok) ok = script_->LoadBodyScript() == 0;
  if (ok) {
    const int r = script_->LoadRoutineHandlers();
    ok = r == 0 || r >= 100;
  }
  if (!ok) return fail("Init Failed!!");
  if (Journal().isOpen()) Journal().WriteJournalLine("System Init. Success");

  // The window goes where the player left it.
  if (platform_.window && settings_->HasPlayerSettings())
    platform_.window->SetPosition(platform::Point{script_->params().windowLeft, script_->params().windowTop});

  std::string caption(ConfigText(config_.gameTitle));
  if (!fileEng_->archiveMode()) caption += kMsgNoPacking;
  if (platform_.window) platform_.window->SetCaption(caption);

  // The shape wipe's angle tables: 60 steps of 6 degrees from 180, exact at
  // the four quarter turns.
  for (int i = 0; i < 60; ++i) {
    const double a = ((i + 30) % 60) * 6.0 * kPi / 180.0;
    angleSin_[i] = std::sin(a);
    angleCos_[i] = std::cos(a);
  }
  const int quarters[] = {0, 15, 30, 45};
  const double sines[] = {0, -1, 0, 1}, cosines[] = {-1, 0, 1, 0};
  for (int q = 0; q < 4; ++q) {
    angleSin_[quarters[q]] = sines[q];
    angleCos_[quarters[q]] = cosines[q];
  }

  startStamp_ = platform::ToTimeStamp(platform_.clock->LocalNow());
  if (!script_->LoadScript(PackFileRef::OfKind(kKindScript), "GameInit", {}, false)) return fail("Init. Failed!!");
  // The slot summaries and the variable names are there from the first
  // command on, so a title menu can show the saved games.
  if (!SetUpSaveSlots()) fail("Init. Failed!!");
}

bool TEngineMainForm::SetUpSaveSlots() {
  // Without a known save folder nothing can be saved, but the game plays.
  if (!saveData_ || saveData_->savePath().empty()) {
    if (Journal().isOpen()) Journal().WriteJournalLine("No save folder");
    return true;
  }
  if (saveData_->slotsReady()) return true;
  saveData_->InitSaveSlots();
  userData_->SetSavePath(saveData_->savePath());
  return script_->waitState() != 3;
}

bool TEngineMainForm::PrepareFirstScenario() {
  if (script_->params().fullScreen) SwitchFullScreen(true);
  // A black stage and empty picture layers before the first scene.
  if (stage_) stage_->commands().ClearPictureLayers(0);
  surfaces_.baseStage.FillRect(surfaces_.baseStage.BoundsRect(), RGBColor(0, 0, 0));
  surfaces_.newStage.FillRect(surfaces_.newStage.BoundsRect(), RGBColor(0, 0, 0));
  if (platform_.window && !surfaces_.baseStage.Empty()) {
    const TBitmap& b = surfaces_.baseStage;
    platform_.window->Present(platform::PixelView{b.ScanLine(0), b.Width(), b.Height(), b.Stride()},
                              platform::Rect{0, 0, b.Width(), b.Height()});
  }
  uint32_t sizes[4] = {};
  fileEng_->GetAnimationBufferSizes(4, sizes);
  std::array<uint32_t, 4> fileSizes = {sizes[0], sizes[1], sizes[2], sizes[3]};
  // The pattern buffer before the first scene can load a pattern.
  const bool alphaFade = !stage_ || stage_->alphaFade().AllocAlphaFadeBuffer();
  const bool streamLine = !stage_ || stage_->streamLine().AllocStreamLineBuffer(config_.streamLineBufferSize);
  script_->AllocScriptWorkBuffer(config_.animationBufferSize, fileSizes);
  return alphaFade && streamLine && script_->waitState() != 3;
}

void TEngineMainForm::FirstIdle(bool& done) {
  platform_.loop->SetTimerEnabled(animTimer_, true);
  platform_.loop->SetIdleHandler([this](bool& done) { EngineIdle(done); });
  // The first real pass follows at once instead of after the first timer
  // tick, so the game's first scene is not held up by up to 16 ms.
  done = false;
}

void TEngineMainForm::EngineIdle(bool& done) {
  if (!engineRunning_ || closed_) return;
  // The open backlog holds the script: nothing runs until it closes.
  if (BacklogOpen()) {
    done = true;
    return;
  }
  TickFrameAnimation();
  // A button that came to lie under a still pointer (a window just shown,
  // a button moved) lights without waiting for the mouse to move.
  if (messageWindowShown && messageWindowOpen && !hiddenByPlayer && platform_.input) {
    const platform::Point p = CursorOnPaintBox();
    TrackPartHover(p.x, p.y);
  }
  // A few milliseconds of commands at most, so that a script that never
  // waits still leaves the window its paints, input and close requests; a
  // pass cut on its budget comes straight back.
  const bool cut = script_->RunScript(UINT64_MAX, kRunPassBudgetMs);
  if (closed_) return;
  done = !TypingEntryActive() && !cut;
  // The movie's picture that is due, and its end (the next repeat or the
  // close), before the movie wait looks.
  if (movie_) movie_->movies().ServiceMovie();
  const ScriptSwitches& sw = script_->switches();
  const bool autoStopsWhileHidden = (sw.hiddenBits & 1) != 0;
  const bool serviceWhileHidden = !hiddenByPlayer || sw.inputWhileHidden;
  switch (script_->waitState()) {
    case WaitTyping:
      script_->setWaitState(messageWindow_ ? messageWindow_->typewriter().StepTypewriter() : 0);
      done = false;
      break;
    case WaitPageEnd:
      if (sw.skipMode && !(autoStopsWhileHidden && hiddenByPlayer)) {
        HideWaitIcon();
        script_->setWaitState(WaitTyping);
        done = false;
      } else {
        AnimateWaitIcon();
      }
      break;
    case WaitAutoPage:
      AnimateWaitIcon();
      break;
    case WaitSound:
      if (serviceWhileHidden && (soundProbe_ ? soundProbe_(sound_->rememberedSoundChannel)
                                             : sound_->GetSoundChannelState(sound_->rememberedSoundChannel)) == 0) {
        script_->setWaitState(0);
        done = false;
      }
      break;
    case WaitMovie:
      if (serviceWhileHidden && !IsMovieOpen()) {
        script_->setWaitState(0);
        done = false;
      }
      break;
    default:
      break;
  }
  sound_->ServiceSoundFades();
  if (cdCommands_) cdCommands_->ServiceCdAudio();
  const LayerMotionPass layers = StepOverlayLayers(done);
  const FormTelop::Tick telop = TickTelop(done);
  const bool streamLineMoved = StepStreamLine();
  if (layers.changed || telop.changed || streamLineMoved) ShowMovedLayers();
  if (layers.ended || telop.ended) EndMotionWaits(layers.ended, telop.ended);
}

bool TEngineMainForm::StepStreamLine() {
  platform::EventLoop& loop = *platform_.loop;
  if (!stage_ || !stage_->streamLine().running()) {
    if (loop.IsTimerEnabled(streamLineTimer_)) loop.SetTimerEnabled(streamLineTimer_, false);
    return false;
  }
  StreamLineCommands& strip = stage_->streamLine();
  const uint32_t now = platform_.clock->Now();
  const bool moved = strip.StepRunning(now);
  loop.SetTimerInterval(streamLineTimer_, strip.MsToNextStep(now));
  loop.SetTimerEnabled(streamLineTimer_, true);
  return moved;
}

TEngineMainForm::LayerMotionPass TEngineMainForm::StepOverlayLayers(bool& done) {
  LayerMotionPass pass;
  if (!stage_ || !script_->layerMotion().run) return pass;
  pass.ended = stage_->overlayLayers().StepMotion(platform_.clock->Now(), &pass.changed);
  done = false;
  return pass;
}

void TEngineMainForm::ShowMovedLayers() {
  stage_->objectLayer().ApplyObjectLayerAutoShow();
  Stage& stage = stage_->stage();
  stage.UpdateScreen(0, 0, 0, TColor{}, false);
  stage.PresentStageWait(false, stage.displayRect(), 0);
}

FormTelop::Tick TEngineMainForm::TickTelop(bool& done) {
  if (!telop_ || !telop_->player().running()) return {};
  done = false;
  return telop_->TickTelop();
}

void TEngineMainForm::EndMotionWaits(bool layersEnded, bool telopEnded) {
  const int32_t state = script_->waitState();
  if ((layersEnded && state == WaitLayerMotion) || (telopEnded && state == WaitTelop)) script_->setWaitState(0);
  Stage& stage = stage_->stage();
  stage.UpdateScreen(0, 0, 0, TColor{}, false);
  stage.PresentStage(false, stage.displayRect());
}

void TEngineMainForm::TickFrameAnimation() {
  if (partAnime_ && partAnime_->player().tick) partAnime_->player().tick();
}

void TEngineMainForm::AnimateWaitIcon() {
  ImageButton& icon = messageParts[0];
  const int32_t cell = StepWaitIcon(icon, platform_.clock->Now(), waitIconFirstInterval, waitIconLaterInterval);
  if (cell >= 0 && icon.image) {
    icon.source = icon.cellsSideBySide ? Bounds(cell * icon.cellWidth, icon.source.Top, icon.cellWidth, icon.source.Height())
                                       : Bounds(icon.source.Left, cell * icon.cellHeight, icon.source.Width(), icon.cellHeight);
    if (stage_ && icon.shown) stage_->stage().PresentStage(false, icon.dest);
  }
}

void TEngineMainForm::HideWaitIcon() {
  ImageButton& icon = messageParts[0];
  if (icon.cell != -1) {
    icon.cell = -1;
    icon.startTime = 0;
  }
  // A shown icon is taken off the screen at once.
  const bool wasShown = icon.shown && icon.image;
  icon.shown = false;
  if (wasShown && stage_) stage_->stage().PresentStage(false, icon.dest);
}

void TEngineMainForm::EndAutoModeWait(bool voiceCheck) {
  if (voiceCheck && script_->waitState() == WaitAutoPage &&
      (soundProbe_ ? soundProbe_(1) : sound_->GetSoundChannelState(1)) != 0) {
    platform_.loop->SetTimerEnabled(autoModeTimer_, true);  // the voice still speaks
    return;
  }
  script_->setWaitState(EndPageWaitState(script_->waitState()));
}

int32_t TEngineMainForm::EndPageWaitState(int32_t state) {
  switch (state) {
    case WaitPageEnd:
      HideWaitIcon();
      return WaitTyping;
    case WaitAutoPage:
      HideWaitIcon();
      return 0;
    default:
      return state;
  }
}

void TEngineMainForm::EndTimedWait() {
  // A handler that runs meanwhile has the scenario's wait kept aside: the
  // tick ends that one, so it does not wait on for ever after the return.
  const bool aside = script_->HandlerRunning();
  const int32_t state = aside ? script_->params().savedWaitState : script_->waitState();
  if (state != WaitTime && state != WaitClickOrTime) return;
  // The click wait's flag was set to 0 when the wait began and stays so.
  if (aside) {
    script_->params().savedWaitState = 0;
  } else {
    if (state == WaitClickOrTime) script_->SetScriptVariable(script_->waitVariables().timed, 0);
    script_->setWaitState(0);
  }
}

int32_t TEngineMainForm::WaitSeconds(uint16_t seconds) {
  if (seconds == 0) return kScriptEndPass;
  StartWaitTimer(uint32_t{seconds} * 1000u);
  return WaitTime;
}

int32_t TEngineMainForm::WaitButtonClick(ZUKScript& script, uint16_t variable) {
  LayoutObjectTables* layout = layoutTables();
  if (!layout || layout->CountActiveButtons() == 0) {
    script.SetScriptVariable(variable, -1);
    return 0;
  }
  script.waitVariables().button = variable;
  pressedLayoutButton = -1;
  return WaitLayoutButton;
}

bool TEngineMainForm::waitTimerEnabled() const { return platform_.loop->IsTimerEnabled(waitTimer_); }

int32_t TEngineMainForm::AutoModeWait(bool neverSkip) {
  // Skip mode passes the page wait (unless the player has hidden the window
  // while hiding holds skipping).
  const ScriptSwitches& sw = script_->switches();
  if (sw.skipMode && !neverSkip && !((sw.hiddenBits & 1) && hiddenByPlayer)) return 0;
  // Without an auto-mode time the page wait lasts until a click or key.
  const int32_t ms = sw.autoModeWait;
  if (ms != 0) StartAutoModeTimer(static_cast<uint32_t>(ms));
  return WaitAutoPage;
}

void TEngineMainForm::StartAutoModeTimer(uint32_t ms) {
  platform_.loop->SetTimerInterval(autoModeTimer_, ms > 0 ? ms : 1);
  platform_.loop->SetTimerEnabled(autoModeTimer_, true);
}

bool TEngineMainForm::autoModeTimerEnabled() const { return platform_.loop->IsTimerEnabled(autoModeTimer_); }

void TEngineMainForm::StartWaitTimer(uint32_t milliseconds) {
  platform_.loop->SetTimerInterval(waitTimer_, milliseconds);
  platform_.loop->SetTimerEnabled(waitTimer_, true);
}

void TEngineMainForm::EnterRoutineScene() {
  if (LayoutObjectTables* layout = layoutTables()) layout->Mark();
  platform_.loop->SetTimerInterval(menuDisableTimer_, kMenuDisableMs);
  platform_.loop->SetTimerEnabled(menuDisableTimer_, true);
  SetSystemButtonsEnabled(false);
}

void TEngineMainForm::RestoreRoutineScene() {
  RollBackRoutineLayer();
  SetMenusEnabled(true);
  SetSystemButtonsEnabled(true);
}

void TEngineMainForm::LeaveRoutineScene() { RestoreRoutineScene(); }

void TEngineMainForm::RollBackRoutineLayer() {
  LayoutObjectTables* layout = layoutTables();
  if (!layout) return;
  auto count = [layout] {
    return layout->captions().size() + layout->buttons().size() + layout->parts().size() + layout->fills().size() +
           (layout->hasBackground() ? 1 : 0);
  };
  const size_t before = count();
  layout->RollBack();
  // The handler's objects leave the screen with it.
  if (count() != before && layout->objectLayerVisible && stage_)
    stage_->stage().PresentStage(false, surfaces_.baseStage.BoundsRect());
}

bool TEngineMainForm::FormCloseQuery() {
  if (tag_ != 0) return true;
  const int r = script_->StartMessageBody(0, true);
  if (r == -1) EndPlay();
  else if (r == 0) platform_.dialogs->MessageBeep(platform::BeepKind::Default);
  // Refused either way: ending play closes the window by itself.
  return false;
}

void TEngineMainForm::EndPlay() {
  // The run loop ends play after an error with the error still the wait
  // state; the process then reports the failure.
  if (script_->waitState() == kScriptError) process_.playFailed = true;
  if (choiceWindow_) choiceWindow_->window().choiceWindowOpen = false;
  SetMessageWindowShown(false);
  if (stage_) stage_->layout().DeleteLayoutObjects(kLayoutAll, 0, false);
  RepaintFrame();
  script_->setWaitState(2);
  if (sound_) sound_->StopSoundChannel(0, 0, true);
  if (movie_) movie_->movies().CloseMovie();
  if (cdAudio_ && cdAudio_->isOpen()) cdCommands_->PlayCdAudioTrack(0, 0);
  QuitEngine();
}

void TEngineMainForm::SetPaintBoxBounds(int left, int top, int width, int height) {
  paintBox_ = Bounds(left, top, width, height);
  if (platform_.window)
    platform_.window->SetStageBounds(platform::Rect{left, top, left + width, top + height}, kFormColour);
}

platform::Point TEngineMainForm::CursorOnPaintBox() const {
  if (!platform_.input) return {};
  const platform::Point p = platform_.input->CursorPosition();
  return platform::Point{p.x - paintBox_.Left, p.y - paintBox_.Top};
}

void TEngineMainForm::MoveCursorOnPaintBox(platform::Point p) {
  if (platform_.input) platform_.input->SetCursorPosition(platform::Point{p.x + paintBox_.Left, p.y + paintBox_.Top});
}

void TEngineMainForm::RepaintFrame() {
  if (process_.initFailed || !stage_) return;
  stage_->stage().DispImagePaint();
}

void TEngineMainForm::QuitEngine() {
  settings_->WriteSettings(*this);
  tag_ = 1;
  CloseForm();
}

void TEngineMainForm::CloseForm() {
  if (closed_) return;
  closed_ = true;
  engineRunning_ = false;
  if (platform_.loop) platform_.loop->Quit();
}

void TEngineMainForm::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // Leave full screen before the bitmaps go, so the desktop is restored
  // whatever happens next.
  if (display_) display_->RestoreDisplayMode();
  FreeWorkSurfaces(surfaces_);
}

TEngineMainForm::~TEngineMainForm() {
  FormDestroy();
  if (platform_.loop) {
    for (platform::TimerId t :
         {animTimer_, waitTimer_, autoModeTimer_, menuDisableTimer_, matNotFoundTimer_, streamLineTimer_})
      if (t) platform_.loop->DestroyTimer(t);
    platform_.loop->SetIdleHandler({});
  }
  ownInputHosts_ = {};  // the parts go now
  movie_.reset();
  cdCommands_.reset();
  cdAudio_.reset();  // its stream plays through the sound device
  soundCommands_.reset();
  sound_.reset();
  // The user-data stores are written when the data-file engine ends; their
  // warning box needs the form, which is going.
  if (userData_) userData_->SetReadOnlyWarning({});
  saveCommands_.reset();
  if (saveData_) saveData_->SetSnapshotSource(nullptr);
  snapshots_.reset();
  saveData_.reset();
  script_.reset();
  scriptData_.reset();
  if (fontsInstalled_ && gameFonts_) gameFonts_->RemoveGameFonts();
  gameFonts_.reset();
  fileEng_.reset();  // saves the user-data stores, removes the temporary folder
  display_.reset();
  FreeLzssBuffers();
  if (Journal().isOpen()) Journal().CloseJournal();
  // The instance lock is released last, by the entry routine.
}

// --- Save data -------------------------------------------------------------

void TEngineMainForm::InitSaveData(const EngineStart& start) {
  // A thumbnail larger than the display is cut to it before its file is
  // made or checked, so the file always fits the thumbnails taken.
  const Extent thumbnail = CutThumbnailSize(Extent{config_.thumbWidth, config_.thumbHeight},
                                            Extent{config_.stageWidth, config_.stageHeight});
  config_.thumbWidth = static_cast<uint16_t>(thumbnail.Width);
  config_.thumbHeight = static_cast<uint16_t>(thumbnail.Height);
  saveData_ = std::make_unique<save::SaveData>(*script_, config_);
  saveData_->tables().Reset(config_.saveSlotCount);
  script_->hosts().slots = saveData_.get();
  ownInputHosts_.save = saveData_.get();
  saveCommands_ = std::make_unique<save::SaveCommands>(*script_, *saveData_);
  saveCommands_->Install();
  sceneKeeper_ = std::make_unique<FormSceneKeeper>(*this);
  saveData_->SetSceneKeeper(sceneKeeper_.get());
  // The settings name the save file; else it is the game's file in the
  // documents folder, made there when missing.
  // A new file's empty slots carry the game's variable names.
  script_->LoadVariableNames();
  if (saveData_->savePath().empty()) {
    const std::string path = save::DefaultSavePath(config_, start.documentsFolder);
    if (!path.empty()) {
      saveData_->SetSavePath(path);
      const std::string folder = path.substr(0, path.find_last_of('/'));
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      saveData_->CreateSaveFile(folder);
    }
  }
  auto stores = std::make_unique<save::SaveDataStores>(std::string(ConfigText(config_.shortName)), config_.gameId,
                                                       fileEng_->archiveMode());
  stores->SetSavePath(saveData_->savePath());
  stores->SetReadOnlyWarning([this] { script_->ShowMessageBox(0, save::kMsgUserDataReadOnly); });
  userData_ = stores.get();
  script_->hosts().userData = userData_;
  fileEng_->SetUserDataStores(std::move(stores));

  // Read flags for the game's message index, when it has one.
  const PackFileRef indexRef = PackFileRef::OfKind(kKindTop);
  std::optional<std::vector<uint8_t>> index;
  if (fileEng_->DataFileExists(kKindTop, &indexRef, nullptr, nullptr, save::kMessageIndexName))
    index = fileEng_->ReadWholeDataFile(kKindTop, &indexRef, save::kMessageIndexName);
  userData_->InitReadFlags(index);
  logDropSize_ = save::ComputeLogDropSize(config_.messageLogSize);
  if (varList_) varList_->ListGlobalVariables();
}

void TEngineMainForm::ErrorDialog(std::string_view text) {
  platform_.dialogs->ShowMessage(text, "", platform::MessageButtons::Ok, platform::MessageIcon::Error);
}

void TEngineMainForm::ShowMessageBox(int type, std::string_view text) {
  static constexpr platform::MessageIcon icons[] = {platform::MessageIcon::Warning, platform::MessageIcon::Error,
                                                    platform::MessageIcon::Information,
                                                    platform::MessageIcon::Question};
  const platform::MessageIcon icon = type >= 0 && type < 4 ? icons[type] : platform::MessageIcon::None;
  const bool running = engineRunning_;
  engineRunning_ = false;  // no pass runs while the box is up
  platform_.dialogs->ShowMessage(text, ConfigText(config_.gameTitle), platform::MessageButtons::Ok, icon);
  engineRunning_ = running;
}

platform::MessageAnswer TEngineMainForm::AskQuestion(int type, uint8_t buttonMask, std::string_view text) {
  const QuestionButtons q = QuestionButtonsOf(buttonMask);
  static constexpr platform::MessageIcon icons[] = {platform::MessageIcon::Warning, platform::MessageIcon::Error,
                                                    platform::MessageIcon::Information,
                                                    platform::MessageIcon::Question};
  const platform::MessageIcon icon = type >= 0 && type < 4 ? icons[type] : platform::MessageIcon::None;
  const bool running = engineRunning_;
  engineRunning_ = false;  // no pass runs while the box is up
  const platform::MessageAnswer answer =
      platform_.dialogs->ShowQuestion(text, ConfigText(config_.gameTitle), q.buttons, q.dismissed, icon);
  engineRunning_ = running;
  return answer;
}

void TEngineMainForm::ResetElapsedTime() { startStamp_ = platform::ToTimeStamp(platform_.clock->LocalNow()); }

void TEngineMainForm::Beep(uint32_t frequency, uint32_t milliseconds) { platform_.dialogs->Beep(frequency, milliseconds); }

void TEngineMainForm::MessageBeep(uint32_t kind) {
  platform_.dialogs->MessageBeep(kind == 0x10 ? platform::BeepKind::Error
                                 : kind == 0x30 ? platform::BeepKind::Warning
                                 : kind == 0x40 ? platform::BeepKind::Information
                                 : kind == 0x20 ? platform::BeepKind::Question
                                                : platform::BeepKind::Default);
}

uint64_t TEngineMainForm::ElapsedMsSinceStart() {
  return static_cast<uint64_t>(platform::ElapsedMs(startStamp_, platform::ToTimeStamp(platform_.clock->LocalNow())));
}

uint32_t TEngineMainForm::ElapsedMs() { return static_cast<uint32_t>(ElapsedMsSinceStart()); }

uint32_t TEngineMainForm::GetElapsedSeconds(uint32_t* remainderMs) {
  const uint64_t ms = ElapsedMsSinceStart();
  if (remainderMs) *remainderMs = static_cast<uint32_t>(ms % 1000);
  return static_cast<uint32_t>(ms / 1000);
}

uint32_t TEngineMainForm::GetElapsedCentiseconds(uint32_t* remainderMs) {
  const uint64_t ms = ElapsedMsSinceStart();
  if (remainderMs) *remainderMs = static_cast<uint32_t>(ms % 10);
  return static_cast<uint32_t>(ms / 10);
}

uint32_t TEngineMainForm::GetElapsedDeciseconds() { return static_cast<uint32_t>(ElapsedMsSinceStart() / 100); }

LocalDateTime TEngineMainForm::LocalTime() {
  const platform::LocalDateTime t = platform_.clock->LocalNow();
  return LocalDateTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
}

bool TEngineMainForm::IsKeyDown(int32_t virtualKey) {
  return platform_.input && virtualKey >= 0 && virtualKey < 256 &&
         platform_.input->IsKeyDown(static_cast<uint16_t>(virtualKey));
}

bool TEngineMainForm::IsAnyKeyDown() {
  if (!platform_.input) return false;
  for (uint16_t vk = 1; vk < 256; ++vk)
    if (platform_.input->IsKeyDown(vk)) return true;
  return false;
}

void TEngineMainForm::ShowMaterialError(std::string_view cp932Name, std::string_view category) {
  materialPanelText_ = std::string(cp932Name);
  materialPanelCategory_ = std::string(category);
  materialPanelShown_ = true;
  // Painted at once, over whatever the stage shows.
  if (platform_.window) {
    std::shared_ptr<platform::Font> font;
    if (messageWindow_) font = messageWindow_->fonts().Open(platform::FontRequest{kMaterialPanelFace, 16, platform::kFontBold});
    const TBitmap panel = ComposeMaterialPanel(cp932Name, category, font.get());
    const platform::PixelView view{panel.ScanLine(0), panel.Width(), panel.Height(), panel.Stride()};
    platform_.window->SetPanel(&view, platform::Point{0, 0});
  }
  // A new report keeps the panel up for the full time again.
  platform_.loop->SetTimerInterval(matNotFoundTimer_, kMaterialPanelMs);
  platform_.loop->SetTimerEnabled(matNotFoundTimer_, true);
}

void TEngineMainForm::ShowScriptError(std::string_view cp932Text) { script_->ShowScriptError(cp932Text); }

// --- The message window ---------------------------------------------------------

void TEngineMainForm::SetMessageDecorations(text::MessageDecorations* decorations) {
  if (messageWindow_) messageWindow_->window().decorations = decorations;
}

void TEngineMainForm::ClearMessageWindow() {
  if (messageWindow_) messageWindow_->ClearMessageWindow();
}

void TEngineMainForm::SetMessageWindowShown(bool shown) {
  if (messageWindow_) messageWindow_->SetMessageWindowShown(shown);
  else messageWindowOpen = shown;
}

void TEngineMainForm::SetFaceplateVisible(bool visible, bool redraw) {
  if (messageWindow_) messageWindow_->SetFaceplateVisible(visible, redraw);
}

// --- Sound -------------------------------------------------------------------------

bool FormSoundHost::SkipKeyStopsChannel(int channel) {
  const KeyHook& hook = form_.keyHook;
  const bool option = channel == 2 ? hook.stopChannel2 : hook.stopChannels134;
  return hook.key != 0 && option && form_.IsKeyDown(static_cast<int32_t>(hook.key));
}

bool FormSoundHost::VoicePasses(std::string_view name) {
  return form_.matchMasks().table().TestMatchMasks(0, name) != 0;
}

void FormSoundHost::MuteChanged() { form_.UpdateMuteButton(true); }

void FormSoundHost::CdMuteChanged(bool on) {
  if (CdAudioCommands* cd = form_.cdCommands()) cd->CdMuteChanged(on);
}

std::string TEngineMainForm::FindGameCdDrive() {
  if (!cdDrives_) return {};
  return cdDrives_->FindGameCdDrive(cdAlias, ConfigText(config_.cdVolumeLabel), ConfigText(config_.shortName));
}

void TEngineMainForm::CloseChoiceWindow() {
  if (choiceWindow_) choiceWindow_->CloseChoiceWindow();
}


}  // namespace zuk
