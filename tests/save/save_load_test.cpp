// Saving and loading games through the script's own commands: round trips
// of the script position, variables and strings, the in-memory save, refused
// loads that change nothing, the error slot, common data and the used bits.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "save/save_commands.h"
#include "save/save_messages.h"
#include "script/faceplate_reservation.h"
#include "save_fixture.h"
#include "scriptasm/script_assembler.h"

namespace zuk::save::testing {
namespace {

using scriptasm::Global;
using scriptasm::Imm;
using scriptasm::Local;
using scriptasm::ScriptAssembler;
using scriptasm::Var;

// Records what the scene keeper is asked to do.
class RecordingKeeper : public SceneKeeper {
 public:
  void FinishLoad() override {}
  int prepared = 0, restored = 0, captured = 0;
  int result = 0;
  void CaptureScene(ScenarioState&) override { ++captured; }
  void PrepareLoad() override { ++prepared; }
  int RestoreScene(const ScenarioState&) override {
    ++restored;
    return result;
  }
};

class SaveLoadTest : public SaveTest {
 protected:
  std::unique_ptr<SaveCommands> commands;
  RecordingKeeper keeper;

  void SetUp() override {
    SaveTest::SetUp();
    ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
    saves->InitSaveSlots();
    saves->SetSceneKeeper(&keeper);
    commands = std::make_unique<SaveCommands>(*script, *saves);
    commands->Install();
  }
  void Put(const std::string& name, ScriptAssembler& a) {
    std::vector<uint8_t> bytes = a.Finish();
    ASSERT_TRUE(a.ok()) << name;
    data.Put(kKindScript, name + ".bsd", std::move(bytes));
  }
  void LoadMain(ScriptAssembler& a) {
    Put("Main", a);
    ASSERT_TRUE(script->LoadScript(PackFileRef::OfKind(kKindScript), "Main", {}, false));
  }
  // Runs the scenario until it parks on a wait or ends.
  void Run() {
    for (int i = 0; i < 20; ++i) {
      script->setWaitState(0);
      script->RunScript(10000);
      if (script->waitState() != 0 && script->waitState() != kScriptEndPass) break;
    }
  }
  static void Save(ScriptAssembler& a, int slot) { a.Begin(132, 12, 136).value16(10, Imm(slot), 6, 0); }
  static void Load(ScriptAssembler& a, int slot, std::string_view text = {}) {
    auto c = a.Begin(132, 16, 135);
    c.value16(10, Imm(slot), 6, 0).be32(12, 0x00000001);
    if (!text.empty()) c.u8(7, static_cast<uint8_t>(a.InlineText(text)));
  }
  // A wait for one hour: the script parks and the test acts as a menu would.
  static void Park(ScriptAssembler& a) { a.Begin(130, 12, 6).value16(8, Imm(3600), 7, 0); }
  int32_t LoadSlotNow(int slot) {
    std::array<uint8_t, 64> cmd{};
    cmd[0] = 16;
    cmd[1] = 132;
    cmd[5] = 135;
    cmd[6] = 1;
    cmd[11] = static_cast<uint8_t>(slot);
    return commands->SlotCommand(cmd.data());
  }
  std::string String(int n) { return script->stringVariable(n).c_str(); }
  uint32_t UsedBits() { return ParseSaveFileHeader(Read(datPath()))->usedSlotBits; }
};

TEST_F(SaveLoadTest, LoadGoesOnAfterTheSaveWithTheSavedVariablesAndStrings) {
  ScriptAssembler a;
  a.Set(Global(0), 11);
  a.Set(Local(2), 42);
  a.StrSetText(3, "before");
  Save(a, 1);
  a.ArithInPlace(Global(7), 0, Imm(1));  // counts the runs after the save
  Park(a);
  LoadMain(a);
  Run();
  ASSERT_TRUE(host.boxes.empty()) << host.boxes.front();
  EXPECT_EQ(UsedBits(), 0b10u);
  EXPECT_EQ(script->globals()[7], 1);

  // The game moves on; then the player loads slot 1.
  script->globals()[0] = 5;
  script->globals()[7] = 30;
  script->scenarioContext().locals[2] = 0;
  script->SetStringVariable(3, "after");
  EXPECT_EQ(LoadSlotNow(1), kScriptEndPass);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(script->globals()[0], 11);
  EXPECT_EQ(script->globals()[7], 0);
  EXPECT_EQ(script->scenarioContext().locals[2], 42);
  EXPECT_EQ(String(3), "before");
  EXPECT_EQ(keeper.prepared, 1);
  EXPECT_EQ(keeper.restored, 1);
  EXPECT_EQ(script->currentContext(), &script->scenarioContext());
  // Play resumes right after the save command, not on it.
  Run();
  EXPECT_EQ(script->globals()[7], 1);
  EXPECT_EQ(UsedBits(), 0b10u);
}

TEST_F(SaveLoadTest, LoadRunsTheNamedSystemScriptOrLoadSysDef) {
  ScriptAssembler after;
  after.Set(Global(20), 1);
  after.LeaveOrEnd();
  Put("AfterLoad", after);

  // The load command names the System script in its inline text.
  ScriptAssembler a;
  Load(a, 0, "AfterLoad");
  a.Set(Global(22), 1);
  Park(a);
  LoadMain(a);
  // Slot 0 resumes on the load command, so play goes on after it.
  ASSERT_TRUE(saves->SaveSlot(0, false));
  script->setWaitState(0);
  script->RunScript(1);
  ASSERT_TRUE(host.boxes.empty()) << host.boxes.front();
  EXPECT_EQ(script->currentContext(), &script->systemContext());
  Run();
  EXPECT_EQ(script->globals()[20], 1);
  EXPECT_EQ(script->globals()[22], 1);

  // Without a text: LoadSysDef when the game has it, else the scenario.
  EXPECT_EQ(LoadSlotNow(0), kScriptEndPass);
  EXPECT_EQ(script->currentContext(), &script->scenarioContext());
  ScriptAssembler sysdef;
  sysdef.Set(Global(21), 1);
  sysdef.LeaveOrEnd();
  Put("LoadSysDef", sysdef);
  EXPECT_EQ(LoadSlotNow(0), kScriptGoOn);
  EXPECT_EQ(script->currentContext(), &script->systemContext());
  Run();
  EXPECT_EQ(script->globals()[21], 1);
}

TEST_F(SaveLoadTest, InMemorySaveIsWhatTheNextSaveStores) {
  ScriptAssembler a;
  a.Set(Global(0), 1);
  a.StrSetText(4, "menu opened");
  a.Begin(132, 8, 144);  // the in-memory save
  a.Set(Global(0), 2);
  a.StrSetText(4, "inside the menu");
  Save(a, 2);
  Park(a);
  LoadMain(a);
  Run();
  ASSERT_TRUE(host.boxes.empty()) << host.boxes.front();
  // The live game is as the script left it; the held copy is gone after the
  // save to disk.
  EXPECT_EQ(script->globals()[0], 2);
  EXPECT_EQ(String(4), "inside the menu");
  EXPECT_EQ(script->params().memorySaveHeld, 0);

  EXPECT_EQ(LoadSlotNow(2), kScriptEndPass);
  EXPECT_EQ(script->globals()[0], 1);
  EXPECT_EQ(String(4), "menu opened");
  // Resumed after the in-memory save command: the menu runs again.
  Run();
  EXPECT_EQ(script->globals()[0], 2);

  // Dropped by command 145 or by input while the switch is set.
  script->params().memorySaveHeld = 1;
  std::array<uint8_t, 16> drop{8, 132, 0, 0, 0, 145};
  EXPECT_EQ(commands->SlotCommand(drop.data()), 0);
  EXPECT_EQ(script->params().memorySaveHeld, 0);
  for (const uint8_t on : {0, 1}) {
    script->params().memorySaveHeld = 1;
    script->switches().discardMemorySaveOnInput = on;
    saves->DiscardMemorySaveOnInput();
    EXPECT_EQ(script->params().memorySaveHeld, on ? 0 : 1);
  }
}

TEST_F(SaveLoadTest, RefusedLoadsChangeNothing) {
  ScriptAssembler a;
  a.Set(Global(0), 11);
  a.StrSetText(3, "saved");
  Save(a, 1);
  Park(a);
  LoadMain(a);
  Run();
  ASSERT_TRUE(host.boxes.empty()) << host.boxes.front();
  const std::vector<uint8_t> good = Read(datPath());

  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool scriptGone;
  };
  const size_t slot1 = SlotOffset(1);
  const Case cases[] = {
      {"never saved", [&](std::vector<uint8_t>&) {}, false},
      {"cut file", [&](std::vector<uint8_t>& f) { f.resize(slot1 + 100); }, false},
      {"older name table with 65 locals",
       [&](std::vector<uint8_t>& f) {
         f[slot1 + kScenarioStateSize] = 0;  // 256 global slots
         f[slot1 + kScenarioStateSize + 1] = 1;
         f[slot1 + kScenarioStateSize + 2] = 65;
       },
       false},
      {"return depth 64", [&](std::vector<uint8_t>& f) { f[slot1 + 940] = 64; }, false},
      {"other game", [&](std::vector<uint8_t>& f) { f[4] ^= 0xFF; }, false},
      {"script gone", [&](std::vector<uint8_t>&) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = good;
    c.damage(file);
    Write(datPath(), file);
    if (c.scriptGone) data.Remove(kKindScript, "Main.bsd");
    script->globals()[0] = 5;
    script->SetStringVariable(3, "now");
    const uint32_t ip = script->scenarioContext().ip;
    host.boxes.clear();
    EXPECT_EQ(LoadSlotNow(std::string_view(c.what) == "never saved" ? 3 : 1), 0);
    EXPECT_FALSE(host.boxes.empty());
    if (!c.scriptGone) {
      EXPECT_EQ(host.boxes.back(), kMsgLoadFailed);
    }
    EXPECT_EQ(script->globals()[0], 5);
    EXPECT_EQ(String(3), "now");
    EXPECT_EQ(script->scenarioContext().ip, ip);
    EXPECT_EQ(keeper.restored, 0);
    // The file itself is never rewritten by a load.
    EXPECT_EQ(Read(datPath()), file);
  }
}

TEST_F(SaveLoadTest, SceneFailuresAreReportedAndPlayGoesOn) {
  ScriptAssembler a;
  Save(a, 0);
  a.Set(Global(3), 3);
  Park(a);
  LoadMain(a);
  Run();
  const struct {
    int scene;
    const char* box;
  } cases[] = {{-1, kMsgRestoreBroken}, {-2, kMsgRestoreSoundBroken}, {-3, kMsgRestorePictureBroken}};
  for (const auto& c : cases) {
    keeper.result = c.scene;
    host.boxes.clear();
    script->globals()[3] = 0;
    EXPECT_EQ(LoadSlotNow(0), kScriptEndPass);
    EXPECT_EQ(host.boxes, std::vector<std::string>{c.box});
    Run();
    EXPECT_EQ(script->globals()[3], 3);
  }
}

TEST_F(SaveLoadTest, FailedSaveKeepsTheOldSlotAndSaysSo) {
  ScriptAssembler a;
  a.Set(Global(0), 1);
  Save(a, 1);
  a.Set(Global(0), 2);
  Save(a, 4);  // not below the slot count
  Park(a);
  LoadMain(a);
  Run();
  EXPECT_EQ(host.boxes, std::vector<std::string>{kMsgSaveFailed});
  EXPECT_EQ(UsedBits(), 0b10u);
  EXPECT_FALSE(Read(dumpPath()).empty());

  // A write that fails leaves the file as it was.
  const std::vector<uint8_t> before = Read(datPath());
  saves->SetFileWriter([](const std::string&, std::span<const uint8_t>) { return false; });
  host.boxes.clear();
  std::array<uint8_t, 16> save{12, 132, 0, 0, 0, 136, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(commands->SlotCommand(save.data()), 0);
  EXPECT_EQ(host.boxes, std::vector<std::string>{kMsgSaveFailed});
  EXPECT_EQ(Read(datPath()), before);
  saves->SetFileWriter(&files::AtomicWriteFile);
  EXPECT_EQ(LoadSlotNow(1), kScriptEndPass);
  EXPECT_EQ(script->globals()[0], 1);
}

// A host that writes the error slot as the engine does.
class ErrorSlotHost : public SaveHost {
 public:
  SaveData* saves = nullptr;
  bool ended = false;
  bool SlotsReady() override { return saves && saves->slotsReady(); }
  void SaveErrorSlot() override { saves->SaveSlot(0, true); }
  void EndPlay() override { ended = true; }
};

TEST(SaveErrorSlotTest, AScriptErrorWritesTheExtraSlot) {
  files::PrivateTempFolder folder{"zuk-save-test"};
  ASSERT_TRUE(folder.ok());
  ErrorSlotHost host;
  MemoryScriptData data;
  ZUKScript script(host.hosts(), data);
  const SystemConfig config = TestConfig();
  SaveData saves(script, config);
  host.saves = &saves;
  saves.SetSavePath(folder.path() + "/Game.dat");
  ASSERT_TRUE(saves.CreateSaveFile(folder.path()));
  saves.InitSaveSlots();

  ScriptAssembler a;
  a.Set(Global(0), 77);
  a.Begin(18, 12).be32(6, 0x7FFFFFF0);  // a jump far outside the code
  data.Put(kKindScript, "Main.bsd", a.Finish());
  ASSERT_TRUE(script.LoadScript(PackFileRef::OfKind(kKindScript), "Main", {}, false));
  script.RunScript(100);
  EXPECT_TRUE(host.ended);
  const auto file = files::ReadWholeFile(folder.path() + "/Game.dat").value();
  EXPECT_EQ(ParseSaveFileHeader(file)->usedSlotBits, kErrorSlotBit);
  // The error slot is the one after the player slots; they stay empty.
  EXPECT_EQ(file.size(), SlotOffset(config.saveSlotCount + 1));
  const auto state = LoadScenarioState(std::span<const uint8_t, kScenarioStateSize>(
      file.data() + SlotOffset(config.saveSlotCount), kScenarioStateSize));
  EXPECT_EQ(state.globals[0], 77);
}

TEST_F(SaveLoadTest, CommonDataUsedBitsAndClearing) {
  ScriptAssembler a;
  a.Begin(132, 16, 139).value16(10, Imm(63), 6, 0).u8(7, 1).value32(12, Imm(-123456), 6, 1);
  a.Begin(132, 16, 139).value16(10, Imm(63), 6, 0).be32(12, Global(40));
  a.Set(Global(41), 9);
  a.Begin(132, 16, 139).value16(10, Imm(2), 6, 0).u8(7, 1).be16(12, Global(41));
  Save(a, 3);
  a.Begin(133, 8).be16(6, Global(42));
  a.Begin(132, 16, 139).value16(10, Imm(64), 6, 0).be32(12, Global(43));
  a.Set(Local(1), 5);
  a.Set(Global(44), 5);
  a.Begin(132, 8, 138);
  a.Begin(132, 8, 137);
  a.Set(Global(45), 1);  // never reached
  LoadMain(a);
  script->setWaitState(0);
  script->RunScript(100);
  EXPECT_EQ(script->waitState(), kScriptEndPlay);
  EXPECT_EQ(host.boxes, std::vector<std::string>{kMsgCommonDataRange});
  const auto header = ParseSaveFileHeader(Read(datPath()));
  EXPECT_EQ(header->commonData[63], -123456);
  EXPECT_EQ(header->commonData[2], 9);
  EXPECT_EQ(header->usedSlotBits, 0b1000u);
  // 138 cleared the globals the earlier commands had read back.
  for (int g : {40, 41, 42, 44, 45}) EXPECT_EQ(script->globals()[g], 0) << g;
  EXPECT_EQ(script->scenarioContext().locals[1], 0);
}

TEST_F(SaveLoadTest, UsedBitsOfAnUnusableFileReadZero) {
  ScriptAssembler a;
  Save(a, 2);
  a.Begin(133, 8).be16(6, Global(1));
  Park(a);
  LoadMain(a);
  Run();
  EXPECT_EQ(script->globals()[1], 0b100);
  Write(datPath(), std::vector<uint8_t>(10, 0));
  script->globals()[2] = 7;
  std::array<uint8_t, 16> used{8, 133, 0, 0, 0, 0, 0, 2};
  EXPECT_EQ(commands->UsedSlotsCommand(used.data()), 0);
  EXPECT_EQ(script->globals()[2], 0);
  EXPECT_FALSE(host.boxes.empty());
}

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST_F(SaveLoadTest, SlotsCarryTheNamesAndALoadFindsTheValuesByName) {
  ScriptAssembler a;
  a.SetLocalNames({"count", "mood"});
  Park(a);
  LoadMain(a);
  // A save stores the game's global names and the script's local names.
  data.Put(kKindTop, "valuetable.vtb", Bytes("Score\noldvar\nflag\n"));
  script->LoadVariableNames();
  ASSERT_TRUE(saves->SaveSlot(1, false));
  const auto file = Read(datPath());
  const auto* names = file.data() + SlotOffset(1) + kScenarioStateSize;
  VariableNameTable stored;
  ASSERT_TRUE(ParseVariableNameTable(std::span(names, kVariableNameTableSize), stored));
  EXPECT_EQ(stored.globalNames, 3);
  EXPECT_STREQ(stored.global[0], "Score");
  EXPECT_STREQ(stored.global[2], "flag");
  EXPECT_EQ(stored.localNames, 2);
  EXPECT_STREQ(stored.local[1], "mood");

  struct Case {
    const char* what;
    const char* savedNames;    // the game's table at the save (null: none)
    const char* currentNames;  // at the load (null: none)
    std::array<int32_t, 4> expected;
  };
  // Saved values 100, 5, 7 and an unnamed fourth 55.
  const Case cases[] = {
      {"by name, case ignored", "Score\noldvar\nflag\n", "flag\r\nbonus\r\nscore\r\n", {7, 0, 100, 55}},
      {"a save without names loads by position", nullptr, "flag\nbonus\nscore\n", {100, 5, 7, 55}},
      {"a game without names now keeps the positions", "Score\noldvar\nflag\n", nullptr, {100, 5, 7, 55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto useNames = [&](const char* text) {
      if (text) data.Put(kKindTop, "valuetable.vtb", Bytes(text));
      else data.Remove(kKindTop, "valuetable.vtb");
      script->LoadVariableNames();
    };
    useNames(c.savedNames);
    const int32_t saved[4] = {100, 5, 7, 55};
    std::copy_n(saved, 4, script->globals());
    ASSERT_TRUE(saves->SaveSlot(1, false));
    useNames(c.currentNames);
    std::fill_n(script->globals(), 4, -1);
    EXPECT_EQ(LoadSlotNow(1), kScriptEndPass);
    ASSERT_TRUE(host.boxes.empty()) << host.boxes.front();
    for (int g = 0; g < 4; ++g) EXPECT_EQ(script->globals()[g], c.expected[static_cast<size_t>(g)]) << g;
    // The names that go with the values now are the game's: a save and a
    // load under the same names change nothing.
    ASSERT_TRUE(saves->SaveSlot(1, false));
    std::fill_n(script->globals(), 4, -1);
    EXPECT_EQ(LoadSlotNow(1), kScriptEndPass);
    for (int g = 0; g < 4; ++g) EXPECT_EQ(script->globals()[g], c.expected[static_cast<size_t>(g)]) << g;
  }
}

TEST_F(SaveLoadTest, FaceplateReservationsComeBackWithALoad) {
  ScriptAssembler a;
  Park(a);
  LoadMain(a);
  FaceplateReservations& table = script->params().faceplateReservations;
  auto reserve = [](const char* name, uint8_t pattern, int16_t x, int16_t y) {
    FaceplateReservation r;
    std::strncpy(r.fileName.data(), name, r.fileName.size() - 1);
    r.file = PackFileRef{{0, 0, 7, kKindImage}};
    r.colourKey = 0x80FF00FFu;
    r.pattern = pattern;
    r.x = x;
    r.y = y;
    return r;
  };
  // Reservations in both halves of the record area, one with a name of the
  // longest length kept.
  table = {};
  table[0] = reserve("face_akari", FaceplatePatternByte(4, true), -12, 380);
  table[3] = reserve(std::string(31, 'n').c_str(), FaceplatePatternByte(2, false), 600, -1);
  const FaceplateReservations saved = table;
  ASSERT_TRUE(saves->SaveSlot(2, false));
  // Play goes on with other reservations.
  table = {};
  table[1] = reserve("face_other", 0, 1, 2);
  EXPECT_EQ(LoadSlotNow(2), kScriptEndPass);
  ASSERT_TRUE(host.boxes.empty()) << host.boxes.front();
  EXPECT_EQ(table, saved);
  // What a name line "@0 3" asks for after the load.
  const FaceplateReservation* r = FindFaceplateReservation(table, 0, 3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->name(), "face_akari");
  EXPECT_EQ(FindFaceplateReservation(table, 1, 0), nullptr);
}

}  // namespace
}  // namespace zuk::save::testing
