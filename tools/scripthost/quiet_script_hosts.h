// Interpreter hosts for running scripts without an engine: every call is
// answered as an engine with nothing there would (no keys down, no sound,
// no message window drawn, no save file); the waits the engine would end
// give their codes, and whoever runs the script ends them. Tests derive
// from it and record what they check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_host.h"

namespace zuk::scripthost {

// The class adds no data members, so a derived class that overrides one half of a set/query pair
// must usually override the other half too, or the query keeps its fixed answer. A pure virtual
// method added to one of the bases must get an answer here, or the class can no longer be
// instantiated.
class QuietScriptHosts : public ScriptSystemHost,
                         public ScriptRunHost,
                         public ScriptInputHost,
                         public ScriptMenuHost,
                         public ScriptLayerHost,
                         public ScriptChoiceHost,
                         public ScriptSoundHost,
                         public ScriptMovieHost,
                         public MessageTextHost,
                         public SaveSlotHost,
                         public UserDataHost {
 public:
  // Every part of the set is this object.
  ScriptHosts hosts();

  // ScriptSystemHost
  void ShowMessageBox(int type, std::string_view text) override;
  void Beep(uint32_t frequency, uint32_t milliseconds) override;
  void MessageBeep(uint32_t kind) override;
  uint32_t NowMs() override;
  uint32_t ElapsedMs() override;
  // Gives a value-initialised LocalDateTime, not the machine's clock, so runs do not differ by the
  // time of day.
  LocalDateTime LocalTime() override;
  // ScriptRunHost
  void SetEngineRunning(bool running) override;
  bool EngineRunning() override;
  void EndPlay() override;
  bool PrepareFirstScenario() override;
  // The duration is dropped; ElapsedMs stays 0 after this call.
  void StartWaitTimer(uint32_t milliseconds) override;
  void ShowScriptWaitIcon() override;
  void TickFrameAnimation() override;
  void EnterRoutineScene() override;
  void LeaveRoutineScene() override;
  void RestoreRoutineScene() override;
  // Returns the same wait code whether `force` is set or not.
  int32_t AutoModeWait(bool force) override;
  // The script comes by non-const reference, so an override may change it; this class neither
  // reads nor changes it and ignores `destination`.
  int32_t WaitButtonClick(ZUKScript& script, uint16_t destination) override;
  int32_t WaitSeconds(uint16_t seconds) override;
  // Answers -1 for each code, including one just passed to SystemVariableWritten.
  int32_t ReadHostVariable(uint16_t code) override;
  // Returns 0 and keeps nothing of `stored`; a test that checks written variables has to record
  // them in its override.
  int32_t SystemVariableWritten(uint16_t code, int32_t stored) override;
  std::string GameTitle() override;
  std::string GameShortName() override;
  // ScriptInputHost
  bool IsKeyDown(int32_t virtualKey) override;
  bool MouseButtonsSwapped() override;
  bool IsAnyKeyDown() override;
  bool TypingEntryActive() override;
  // Answers -1, in line with the key queries above, which all say that nothing is pressed.
  int32_t HeldLayoutButton() override;
  // ScriptMenuHost
  void RebuildMenuBars() override;
  void SetMenuTexts(int menu, const std::vector<std::string>& texts) override;
  void RefreshVariableList(std::string_view scriptName, uint32_t nameSerial) override;
  // ScriptLayerHost
  LayerGeometry OverlayLayer(int layer) override;
  void FinishLayerMotion() override;
  // The position is not stored: OverlayLayer returns the same value-initialised geometry before
  // and after a move.
  void MoveOverlayLayer(int layer, int32_t left, int32_t top) override;
  // ScriptChoiceHost
  void CloseChoiceWindow() override;
  bool ChipStateHasGlyphs() override;
  // ScriptSoundHost
  void ServiceSoundFades() override;
  // Gives the wait code for any channel, although no sound plays that could end the wait; the code
  // running the script must end it.
  int32_t WaitSoundEnd(uint16_t channel) override;
  int8_t SoundChannelQuery(int8_t channel, int query) override;
  int8_t GetCdAudioState() override;
  // ScriptMovieHost
  bool IsMovieOpen() override;
  // Gives the wait code even though IsMovieOpen is false, so a caller that asks for the wait
  // without testing first still gets one.
  int32_t WaitMovieEnd() override;
  // MessageTextHost
  bool NamePlateInUse() override;
  // Returns an owned string, so the result stays valid after the text behind `line` is gone.
  std::string SetNamePlate(std::string_view line) override;
  void ClearMessageWindow() override;
  void ClearMessageText() override;
  bool MessageWindowShown() override;
  // Hiding the window has no effect on MessageWindowShown, which goes on answering true.
  void SetMessageWindowShown(bool shown) override;
  void SetFaceplateVisible(bool visible, bool redraw) override;
  void PresentMessageArea() override;
  // The lines are discarded; an override is the place to capture what a script says.
  void StartMessageText(const std::vector<std::string>& lines, bool continued, bool nameLine) override;
  void ShowPageAtOnce() override;
  // SaveSlotHost
  bool SlotsReady() override;
  void SaveErrorSlot() override;
  std::string SlotText(int32_t slot) override;
  int32_t SlotCount() override;
  // UserDataHost
  int32_t TestAndCountRead(int32_t scriptIndex, std::string_view scriptName, int32_t number) override;
  void LoadReadFlags(int32_t scriptIndex) override;
  void FlushReadFlags() override;
  int32_t ReadCounterWidth() override;
  int32_t GetReadCount(int32_t number) override;
  // After SetReadCount(5, 3), GetReadCount(5) still gives 256.
  void SetReadCount(int32_t number, int32_t count) override;
  void AddLogEntry(std::string_view text) override;
  void AppendLogText(std::string_view text) override;
  // `ref` is never dereferenced in this class, so null is accepted here; an override that reads it
  // must make its own check.
  int32_t GetAccessCount(PackFileRef* ref, std::string_view name) override;
  void UpdateAccessCount(PackFileRef* ref, std::string_view name, int mode) override;
  void SetAccessNoInsert(bool on) override;
  bool LoadAccessTable() override;
};

}  // namespace zuk::scripthost
