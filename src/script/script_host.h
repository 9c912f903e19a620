// What the interpreter needs from the rest of the engine. The main form, the
// message window, the stage, sound and the save code implement these calls
// when they arrive; until then (and in tests) a host does nothing and answers
// neutrally. Every call happens on the window thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zuk_file.h"
#include "script/layer_motion.h"

namespace zuk {

class ZUKScript;

struct LocalDateTime {
  int year = 2001, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  // Dialogs: a modal box with one OK button (type 0 warning, 1 error,
  // 2 information, 3 confirmation, else plain). The text has CR LF breaks.
  virtual void ShowMessageBox(int /*type*/, std::string_view /*text*/) {}
  virtual void Beep(uint32_t /*frequency*/, uint32_t /*milliseconds*/) {}
  virtual void MessageBeep(uint32_t /*kind*/) {}

  // Clock: the 1 ms tick, milliseconds since the game's start stamp, the
  // local date and time.
  virtual uint32_t NowMs() { return 0; }
  virtual uint32_t ElapsedMs() { return 0; }
  virtual LocalDateTime LocalTime() { return {}; }

  // Input: whether a virtual key is down now, swapped mouse buttons.
  virtual bool IsKeyDown(int32_t /*virtualKey*/) { return false; }
  virtual bool MouseButtonsSwapped() { return false; }
  virtual bool IsAnyKeyDown() { return false; }

  // Main form.
  virtual void SetEngineRunning(bool /*running*/) {}
  virtual bool EngineRunning() { return true; }
  virtual void EndPlay() {}
  // Runs once before the first script call (the main form's first-scenario
  // preparation, which also calls ZUKScript::AllocScriptWorkBuffer); false
  // stops play.
  virtual bool PrepareFirstScenario() { return true; }
  virtual void StartWaitTimer(uint32_t /*milliseconds*/) {}
  virtual bool TypingEntryActive() { return false; }
  virtual int32_t HeldLayoutButton() { return -1; }
  virtual void ShowScriptWaitIcon() {}
  virtual void TickFrameAnimation() {}
  virtual void ServiceSoundFades() {}
  virtual void RebuildMenuBars() {}
  // The texts of script menu n: entry 0 the caption, then the items.
  virtual void SetMenuTexts(int /*menu*/, const std::vector<std::string>& /*texts*/) {}
  virtual void RefreshVariableList(std::string_view /*scriptName*/) {}

  // Layout layer around handlers (stage objects).
  virtual void EnterRoutineScene() {}
  virtual void LeaveRoutineScene() {}
  virtual void RestoreRoutineScene() {}
  virtual void CloseChoiceWindow() {}
  // Whether the Menu Pict Chip state has glyphs (picture-chip choices can
  // only be switched on then).
  virtual bool ChipStateHasGlyphs() { return false; }
  // Overlay layers: where layer 0-2 is, and bringing all motions to their
  // end at once.
  virtual LayerGeometry OverlayLayer(int /*layer*/) { return {}; }
  virtual void FinishLayerMotion() {}
  // Places overlay layer 0-2 (its destination's left and top) and sets its
  // rectangles again.
  virtual void MoveOverlayLayer(int /*layer*/, int32_t /*left*/, int32_t /*top*/) {}

  // Waits of opcode 130 that belong to other subsystems.
  virtual int32_t AutoModeWait(bool /*force*/) { return 0x1000010; }
  virtual int32_t WaitButtonClick(ZUKScript& /*script*/, uint16_t /*destination*/) { return 0x1000014; }
  virtual int32_t WaitSoundEnd(uint16_t /*channel*/) { return 0x1000018; }
  virtual int32_t WaitMovieEnd() { return 0x1000019; }
  virtual int32_t WaitSeconds(uint16_t seconds) { return seconds == 0 ? 0 : 0x1000016; }

  // Sound, CD audio and movie state (opcodes 56, 57, 58).
  virtual int8_t SoundChannelQuery(int8_t /*channel*/, int /*query*/) { return 0; }
  virtual int8_t GetCdAudioState() { return 0; }
  virtual bool IsMovieOpen() { return false; }

  // Message window and typewriter (the message command).
  virtual bool NamePlateInUse() { return false; }
  // Shows the part of `line` before the separator; returns the name text.
  virtual std::string SetNamePlate(std::string_view line) { return std::string(line); }
  virtual void ClearMessageWindow() {}
  virtual void ClearMessageText() {}
  virtual bool MessageWindowShown() { return true; }
  virtual void SetMessageWindowShown(bool /*shown*/) {}
  virtual void SetFaceplateVisible(bool /*visible*/, bool /*redraw*/) {}
  virtual void PresentMessageArea() {}
  virtual void StartMessageText(const std::vector<std::string>& /*lines*/, bool /*continued*/, bool /*nameLine*/) {}
  virtual void ShowPageAtOnce() {}

  // Save data: read-message flags, message log, error slot, use counters.
  virtual int32_t TestAndCountRead(int32_t /*scriptIndex*/, std::string_view /*scriptName*/, int32_t /*number*/) {
    return 0;
  }
  virtual void LoadReadFlags(int32_t /*scriptIndex*/) {}
  virtual void FlushReadFlags() {}
  virtual int32_t ReadCounterWidth() { return 0; }
  virtual int32_t GetReadCount(int32_t /*number*/) { return 256; }
  virtual void SetReadCount(int32_t /*number*/, int32_t /*count*/) {}
  // Starts a backlog entry with `text` (the speaker's name, or the whole
  // text of a message without a name line).
  virtual void AddLogEntry(std::string_view /*text*/) {}
  virtual void AppendLogText(std::string_view /*text*/) {}
  virtual bool SlotsReady() { return false; }
  virtual void SaveErrorSlot() {}
  virtual int32_t GetAccessCount(PackFileRef* /*ref*/, std::string_view /*name*/) { return 0; }
  // mode 0 increment, 1 reset, 2 register.
  virtual void UpdateAccessCount(PackFileRef* /*ref*/, std::string_view /*name*/, int /*mode*/) {}
  virtual void SetAccessNoInsert(bool /*on*/) {}
  // Loads the use-counter table when none is held; true when it has rows.
  virtual bool LoadAccessTable() { return false; }
  virtual std::string SlotText(int32_t /*slot*/) { return {}; }
  // Texts of the configuration record: the game title and short name.
  virtual std::string GameTitle() { return {}; }
  virtual std::string GameShortName() { return {}; }
  virtual int32_t SlotCount() { return 0; }

  // System variables that live in other subsystems: reads of codes the
  // interpreter does not own, and the side effects of writes it stores.
  virtual int32_t ReadHostVariable(uint16_t /*code*/) { return -1; }
  // Called after a write of a code with a side effect (full screen, the
  // message window, volumes, layers ...); the result is the writer's result.
  virtual int32_t SystemVariableWritten(uint16_t /*code*/, int32_t /*stored*/) { return 0; }
};

}  // namespace zuk
