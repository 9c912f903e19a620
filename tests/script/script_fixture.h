// Shared test set-up: a recording host, an in-memory game tree and helpers
// that assemble and load scripts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scripthost/quiet_script_hosts.h"
#include "script/zuk_script.h"
#include "scriptasm/script_assembler.h"

namespace zuk::testing {

// Plays the host for a script under test. Overrides mostly append a line of text to a list or
// answer from a public field that the test sets beforehand, so a test steers the script through
// the fields and checks it through the recorded texts.
class RecordingHost : public scripthost::QuietScriptHosts {
 public:
  std::vector<std::string> boxes;   // error and message box texts
  std::vector<std::string> events;  // other calls worth checking
  std::vector<int32_t> keysDown;
  bool swapped = false;
  bool namePlate = false;
  bool windowShown = true;
  uint32_t now = 0;
  int32_t readWidth = 0;
  std::map<int32_t, int32_t> readCounts;  // TestAndCountRead: earlier readings
  bool prepareOk = true;
  bool slotsReady = false;

  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
  void Beep(uint32_t f, uint32_t ms) override { events.push_back("Beep " + std::to_string(f) + " " + std::to_string(ms)); }
  void MessageBeep(uint32_t kind) override { events.push_back("MessageBeep " + std::to_string(kind)); }
  // The clock moves by nowStep at every reading (a pass's budget runs out).
  uint32_t nowStep = 0;
  // The step is added before the time is returned, so with nowStep 5 the first two readings from 0
  // give 5 and 10. ElapsedMs reads the same clock without moving it.
  uint32_t NowMs() override { return now += nowStep; }
  uint32_t ElapsedMs() override { return now; }
  bool IsKeyDown(int32_t vk) override {
    return std::find(keysDown.begin(), keysDown.end(), vk) != keysDown.end();
  }
  bool MouseButtonsSwapped() override { return swapped; }
  void EndPlay() override { events.push_back("EndPlay"); }
  bool PrepareFirstScenario() override {
    events.push_back("PrepareFirstScenario");
    return prepareOk;
  }
  void StartWaitTimer(uint32_t ms) override { events.push_back("WaitTimer " + std::to_string(ms)); }
  void EnterRoutineScene() override { events.push_back("EnterRoutineScene"); }
  void LeaveRoutineScene() override { events.push_back("LeaveRoutineScene"); }
  void RestoreRoutineScene() override { events.push_back("RestoreRoutineScene"); }
  void SetMenuTexts(int menu, const std::vector<std::string>& texts) override {
    // An empty list leaves no event, so a test cannot see it here.
    if (!texts.empty()) events.push_back("Menu " + std::to_string(menu) + " " + std::to_string(texts.size()));
  }
  bool NamePlateInUse() override { return namePlate; }
  std::string SetNamePlate(std::string_view line) override {
    events.push_back("NamePlate " + std::string(line));
    return std::string(line);
  }
  bool MessageWindowShown() override { return windowShown; }
  void SetMessageWindowShown(bool shown) override { windowShown = shown; }
  // Builds one text per call, such as "Text [Hello 7] [World] named". Tests compare the whole
  // string, so a change of spacing or order here breaks them.
  void StartMessageText(const std::vector<std::string>& lines, bool continued, bool nameLine) override {
    std::string s = "Text";
    for (const auto& l : lines) s += " [" + l + "]";
    if (continued) s += " continued";
    if (nameLine) s += " named";
    events.push_back(s);
  }
  void ShowPageAtOnce() override { events.push_back("AtOnce"); }
  void AddLogEntry(std::string_view name) override { events.push_back("Log " + std::string(name)); }
  void AppendLogText(std::string_view text) override { events.push_back("LogAppend " + std::string(text)); }
  // Returns the count before this reading: 0 the first time a number is seen, since the map starts
  // it at zero, then 1, 2 and so on. The script's name plays no part.
  int32_t TestAndCountRead(int32_t, std::string_view, int32_t number) override { return readCounts[number]++; }
  int32_t ReadCounterWidth() override { return readWidth; }
  bool SlotsReady() override { return slotsReady; }
  void SaveErrorSlot() override { events.push_back("ErrorSlot"); }
  void UpdateAccessCount(PackFileRef*, std::string_view name, int mode) override {
    events.push_back("Access " + std::string(name) + " " + std::to_string(mode));
  }

  // Matches a whole event text and looks through the full history, so a test that reuses the host
  // has to clear events first.
  bool HasEvent(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

class ScriptTest : public ::testing::Test {
 protected:
  RecordingHost host;
  MemoryScriptData data;
  // Built from host and data, so it is declared after them: members are constructed in this order
  // and destroyed in reverse.
  std::unique_ptr<ZUKScript> script = std::make_unique<ZUKScript>(host.hosts(), data);

  void Put(const std::string& name, scriptasm::ScriptAssembler& a) {
    std::vector<uint8_t> bytes = a.Finish();
    // Has to follow Finish, which is where an unbound label comes to light. A failed ASSERT leaves
    // this helper only; the calling test goes on.
    ASSERT_TRUE(a.ok()) << name;
    data.Put(kKindScript, name + ".bsd", std::move(bytes));
  }
  // Puts `a` as the scenario "Main" and loads it.
  void LoadMain(scriptasm::ScriptAssembler& a) {
    Put("Main", a);
    ASSERT_TRUE(script->LoadScript(PackFileRef::OfKind(kKindScript), "Main", {}, false));
  }
  // Runs passes until play ends, a wait parks the script or `passes` ran out.
  void RunPasses(int passes = 100) {
    // An EndPlay recorded earlier stops the loop before its first pass.
    for (int i = 0; i < passes && !host.HasEvent("EndPlay"); ++i) {
      script->RunScript(100000);
      if (script->waitState() != 0) break;
    }
  }
  int32_t G(int n) { return script->globals()[n]; }
};

}  // namespace zuk::testing
