// Routine scenes through the main form on the fake platform: a menu item's
// handler runs over a scenario that waits for its choice. The objects the
// handler makes are gone when it returns, the scene's own button reacts
// again, and the scenario's choice still answers into its own variable; a
// scenario loaded from inside the handler ends the scene the same way.
#include <gtest/gtest.h>

#include "app/engine_main_form.h"
#include "archive/format_keys.h"
#include "lagtool/bmp_writer.h"
#include "packtool/game_tree.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "scriptasm/script_assembler.h"

namespace zuk {
namespace {

using namespace platform;
using namespace scriptasm;

constexpr uint16_t kChoice = 40;       // the scenario's choice
constexpr uint16_t kHandlerWait = 41;  // the handler's own button wait
constexpr uint16_t kAfterChoice = 42;
constexpr uint16_t kOtherScenario = 45;

void Button(ScriptAssembler& a, int id, int x, int y) {
  auto c = a.Begin(98, 24);
  c.value16(12, Imm(id), 6, 0).value16(14, Imm(x), 6, 1).value16(16, Imm(y), 6, 2);
  c.u8(7, 1).be32(8, 0xFFFFFFFFu).be32(20, kKindImage);
  c.u8(18, static_cast<uint8_t>(a.InlineText("btn.bmp")));
}
void Caption(ScriptAssembler& a, int id) {
  auto c = a.Begin(99, 28);
  c.u8(6, 16).u8(7, 20);
  c.value16(8, Imm(10), 18, 1).value16(10, Imm(10), 18, 2).value16(12, Imm(200), 18, 3).value16(14, Imm(40), 18, 4);
  c.value16(16, Imm(id), 18, 0);
}
void YieldForever(ScriptAssembler& a) {
  const int loop = a.Here();
  a.Wait(5);
  a.Jump(loop);
}

tools::GameTree RoutineGame() {
  tools::GameTree tree = tools::SampleGame({.gameMenu = false, .gameInit = false});
  auto add = [&](const std::string& name, ScriptAssembler& a) { tree.files.push_back({kKindScript, name, a.Finish()}); };
  const Picture button = *MakePicture(40, 20, 24);
  tree.files.push_back({kKindImage, "btn.bmp", lagtool::WriteBmp(button)});

  ScriptAssembler init;
  Button(init, 10, 100, 100);  // the scene's own button
  init.Begin(38, 8);
  for (uint8_t id : {1, 2}) {
    auto c = init.Begin(39, 8);
    c.u8(6, id);
    c.u8(7, static_cast<uint8_t>(init.InlineText(id == 1 ? "one" : "two")));
  }
  init.Begin(40, 8).be16(6, Global(kChoice));
  init.Set(Global(kAfterChoice), 1);
  YieldForever(init);
  add("GameInit.bsd", init);

  ScriptAssembler menu;
  menu.MenuItem("Game");
  menu.MenuItem("Objects");  // a button and a caption, and a wait on the button
  Button(menu, 50, 300, 300);
  Caption(menu, 51);
  menu.Wait(2, Global(kHandlerWait));
  menu.LeaveOrEnd();
  menu.MenuItem("Elsewhere");  // a button, then another scenario
  Button(menu, 52, 200, 200);
  menu.CallScript("Other");
  menu.LeaveOrEnd();
  add("GameMenu.bsd", menu);

  ScriptAssembler other;
  other.Set(Global(kOtherScenario), 1);
  YieldForever(other);
  add("Other.bsd", other);
  return tree;
}

class RoutineScene : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string root = dir_.path() + "/game";
    std::string error;
    ASSERT_TRUE(tools::WriteLooseTree(RoutineGame(), root, DefaultFormatKeys(), &error)) << error;
    fake_.platform().instanceLockFolder = dir_.path();
    form_ = std::make_unique<TEngineMainForm>(fake_.platform(), process_, EngineStart{ParseCommandLine({"/d", root}), root});
    form_->FormShow();
    ASSERT_FALSE(form_->closed());
    RunFor(100);
    ASSERT_EQ(script().waitState(), WaitChoice);
  }
  void RunFor(uint32_t ms) { fake_.loop.RunUntil(fake_.clock.Now() + ms); }
  ZUKScript& script() { return form_->script(); }
  int32_t global(uint16_t n) { return script().globals()[n]; }
  LayoutObjectTables& layout() { return form_->stage()->layout(); }
  const LayoutButton* FindButton(int id) {
    const int i = layout().FindButton(id);
    return i < 0 ? nullptr : &layout().buttons()[static_cast<size_t>(i)];
  }

  files::PrivateTempFolder dir_{"zukroutine"};
  FakePlatform fake_{{640, 480}};
  EngineProcessState process_;
  std::unique_ptr<TEngineMainForm> form_;
};

TEST_F(RoutineScene, HandlersObjectsGoAndTheInterruptedChoiceStillAnswers) {
  ASSERT_NE(FindButton(10), nullptr);
  EXPECT_TRUE(FindButton(10)->enabled);
  ASSERT_EQ(script().StartMenuItem(0, 1), 1);
  RunFor(100);
  ASSERT_TRUE(script().HandlerRunning());
  ASSERT_EQ(script().waitState(), WaitLayoutButton);
  ASSERT_NE(FindButton(50), nullptr);
  EXPECT_NE(layout().FindCaption(51), -1);
  EXPECT_FALSE(FindButton(10)->enabled);  // the scene below does not react meanwhile
  EXPECT_FALSE(form_->messageParts[3].enabled);

  // The handler's button ends its own wait; the handler then returns.
  form_->FormMouseDown(MouseButton::Left, {}, 320, 310);
  form_->FormMouseUp(MouseButton::Left, {}, 320, 310);
  EXPECT_EQ(global(kHandlerWait), 50);
  RunFor(100);
  EXPECT_FALSE(script().HandlerRunning());
  EXPECT_EQ(FindButton(50), nullptr);
  EXPECT_EQ(layout().FindCaption(51), -1);
  ASSERT_NE(FindButton(10), nullptr);
  EXPECT_TRUE(FindButton(10)->enabled);
  EXPECT_EQ(script().waitState(), WaitChoice);  // the scenario waits on where it was
  EXPECT_EQ(script().waitVariables().choice, Global(kChoice));

  form_->PickChoice(1);
  EXPECT_EQ(global(kChoice), 2);
  EXPECT_EQ(global(kHandlerWait), 50);
  RunFor(100);
  EXPECT_EQ(global(kAfterChoice), 1);
}

TEST_F(RoutineScene, AScenarioLoadedFromAHandlerRollsTheSceneBack) {
  ASSERT_EQ(script().StartMenuItem(0, 2), 1);
  RunFor(100);
  EXPECT_EQ(global(kOtherScenario), 1);
  EXPECT_FALSE(script().HandlerRunning());
  EXPECT_EQ(FindButton(52), nullptr);
  ASSERT_NE(FindButton(10), nullptr);
  EXPECT_TRUE(FindButton(10)->enabled);
  EXPECT_EQ(layout().mark().layerLevel, 0);
}

}  // namespace
}  // namespace zuk
