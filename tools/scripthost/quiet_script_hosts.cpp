/*
 * Answers every call an interpreter makes to its surroundings with a fixed value, or with one
 * worked out from the arguments alone. hosts() hands out one object under all the interfaces, and
 * no method keeps anything, so the order of calls does not matter and a setter never changes what
 * a query returns later. Methods that stand for a wait return its code at once instead of
 * blocking. Code that needs a call to have an effect overrides that method in a derived class.
 */
#include "scripthost/quiet_script_hosts.h"

#include "script/zuk_script.h"

namespace zuk::scripthost {

// The set holds plain pointers to this object and owns nothing, so the object must outlive each
// copy of the set. Calls through the pointers are virtual and reach the overrides of a derived
// class. A new interface needs its pointer set here as well.
ScriptHosts QuietScriptHosts::hosts() {
  ScriptHosts h;
  h.system = this;
  h.run = this;
  h.input = this;
  h.menus = this;
  h.layers = this;
  h.choices = this;
  h.sound = this;
  h.movies = this;
  h.text = this;
  h.slots = this;
  h.userData = this;
  return h;
}

void QuietScriptHosts::ShowMessageBox(int, std::string_view) {}
void QuietScriptHosts::Beep(uint32_t, uint32_t) {}
void QuietScriptHosts::MessageBeep(uint32_t) {}
// The clock stands still. A loop that waits for NowMs or ElapsedMs to grow would not end, so such
// code needs an override that advances.
uint32_t QuietScriptHosts::NowMs() { return 0; }
uint32_t QuietScriptHosts::ElapsedMs() { return 0; }
LocalDateTime QuietScriptHosts::LocalTime() { return {}; }

void QuietScriptHosts::SetEngineRunning(bool) {}
// Stays true even after SetEngineRunning(false), because that setter drops its argument; whoever
// wants to stop a run on this flag has to override both.
bool QuietScriptHosts::EngineRunning() { return true; }
void QuietScriptHosts::EndPlay() {}
// Reports success although nothing has been prepared.
bool QuietScriptHosts::PrepareFirstScenario() { return true; }
void QuietScriptHosts::StartWaitTimer(uint32_t) {}
void QuietScriptHosts::ShowScriptWaitIcon() {}
void QuietScriptHosts::TickFrameAnimation() {}
void QuietScriptHosts::EnterRoutineScene() {}
void QuietScriptHosts::LeaveRoutineScene() {}
void QuietScriptHosts::RestoreRoutineScene() {}
int32_t QuietScriptHosts::AutoModeWait(bool) { return WaitAutoPage; }
int32_t QuietScriptHosts::WaitButtonClick(ZUKScript&, uint16_t) { return WaitLayoutButton; }
// Zero seconds gives 0 and no wait; 3 seconds gives WaitTime. The length itself is not kept and no
// timer is started here, so the caller has to know when the wait is over.
int32_t QuietScriptHosts::WaitSeconds(uint16_t seconds) { return seconds == 0 ? 0 : WaitTime; }
int32_t QuietScriptHosts::ReadHostVariable(uint16_t) { return -1; }
int32_t QuietScriptHosts::SystemVariableWritten(uint16_t, int32_t) { return 0; }
std::string QuietScriptHosts::GameTitle() { return {}; }
std::string QuietScriptHosts::GameShortName() { return {}; }

bool QuietScriptHosts::IsKeyDown(int32_t) { return false; }
bool QuietScriptHosts::MouseButtonsSwapped() { return false; }
bool QuietScriptHosts::IsAnyKeyDown() { return false; }
bool QuietScriptHosts::TypingEntryActive() { return false; }
int32_t QuietScriptHosts::HeldLayoutButton() { return -1; }

void QuietScriptHosts::RebuildMenuBars() {}
void QuietScriptHosts::SetMenuTexts(int, const std::vector<std::string>&) {}
void QuietScriptHosts::RefreshVariableList(std::string_view, uint32_t) {}

LayerGeometry QuietScriptHosts::OverlayLayer(int) { return {}; }
void QuietScriptHosts::FinishLayerMotion() {}
void QuietScriptHosts::MoveOverlayLayer(int, int32_t, int32_t) {}

void QuietScriptHosts::CloseChoiceWindow() {}
bool QuietScriptHosts::ChipStateHasGlyphs() { return false; }

void QuietScriptHosts::ServiceSoundFades() {}
int32_t QuietScriptHosts::WaitSoundEnd(uint16_t) { return WaitSound; }
int8_t QuietScriptHosts::SoundChannelQuery(int8_t, int) { return 0; }
int8_t QuietScriptHosts::GetCdAudioState() { return 0; }

bool QuietScriptHosts::IsMovieOpen() { return false; }
int32_t QuietScriptHosts::WaitMovieEnd() { return WaitMovie; }

bool QuietScriptHosts::NamePlateInUse() { return false; }
// The whole line comes back as a copy: no name is cut from it, which agrees with NamePlateInUse
// answering false.
std::string QuietScriptHosts::SetNamePlate(std::string_view line) { return std::string(line); }
void QuietScriptHosts::ClearMessageWindow() {}
void QuietScriptHosts::ClearMessageText() {}
bool QuietScriptHosts::MessageWindowShown() { return true; }
void QuietScriptHosts::SetMessageWindowShown(bool) {}
void QuietScriptHosts::SetFaceplateVisible(bool, bool) {}
void QuietScriptHosts::PresentMessageArea() {}
void QuietScriptHosts::StartMessageText(const std::vector<std::string>&, bool, bool) {}
void QuietScriptHosts::ShowPageAtOnce() {}

// The slot answers agree with each other: not ready, a count of 0 and an empty text for whatever
// slot is asked.
bool QuietScriptHosts::SlotsReady() { return false; }
void QuietScriptHosts::SaveErrorSlot() {}
std::string QuietScriptHosts::SlotText(int32_t) { return {}; }
int32_t QuietScriptHosts::SlotCount() { return 0; }

// Nothing is counted, so testing the same number twice gives 0 both times.
int32_t QuietScriptHosts::TestAndCountRead(int32_t, std::string_view, int32_t) { return 0; }
void QuietScriptHosts::LoadReadFlags(int32_t) {}
void QuietScriptHosts::FlushReadFlags() {}
int32_t QuietScriptHosts::ReadCounterWidth() { return 0; }
// The answer is 256 for any number, one more than 8 bits can hold, and SetReadCount does not alter
// it.
int32_t QuietScriptHosts::GetReadCount(int32_t) { return 256; }
void QuietScriptHosts::SetReadCount(int32_t, int32_t) {}
void QuietScriptHosts::AddLogEntry(std::string_view) {}
void QuietScriptHosts::AppendLogText(std::string_view) {}
int32_t QuietScriptHosts::GetAccessCount(PackFileRef*, std::string_view) { return 0; }
void QuietScriptHosts::UpdateAccessCount(PackFileRef*, std::string_view, int) {}
void QuietScriptHosts::SetAccessNoInsert(bool) {}
// False here fits the access count of 0 above; UpdateAccessCount drops its changes too.
bool QuietScriptHosts::LoadAccessTable() { return false; }

}  // namespace zuk::scripthost
