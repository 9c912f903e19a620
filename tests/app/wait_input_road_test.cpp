// The waits of opcode 130 through the main form on the fake platform: the
// game's scenario is one wait command, a marker after it and a loop that
// yields; the form's state before the first pass (skip mode, the skip key,
// the player's hide, read-skip, layout buttons) decides whether the wait
// holds, which timer it arms and what it writes. The timed wait ends by its
// tick alone, the button wait by a click on a button. The script's key press
// and its pointer samples go through the same form, and so do the form's own
// answers to the input handlers: the chip choices' click sound and the
// in-memory save dropped on input.
#include <gtest/gtest.h>

#include <functional>

#include "app/engine_main_form.h"
#include "archive/format_keys.h"
#include "packtool/game_tree.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "scriptasm/script_assembler.h"
#include "support/wav_bytes.h"

namespace zuk {
namespace {

using namespace platform;
using namespace scriptasm;

constexpr uint16_t kAfter = 90;   // set by the command after the wait
constexpr uint16_t kResult = 91;  // the button wait's variable
constexpr uint16_t kHookMark = 95;  // set by routine handler 16

class WaitRoad : public ::testing::Test {
 protected:
  // Starts the game whose scenario is `sub` with `operand` at byte 10
  // (the button wait gets the variable kResult), then the marker and a
  // loop of one-pass yields.
  void Start(uint8_t sub, uint16_t operand) {
    StartWith([&](ScriptAssembler& a) {
      a.Set(Global(kResult), 77);
      a.Wait(sub, sub == 2 ? Global(kResult) : operand);
    });
  }
  // The same with the scenario's commands before the marker from `body`,
  // and routine handler 16 (the key hook's) setting global kHookMark.
  void StartWith(const std::function<void(ScriptAssembler&)>& body,
                 const std::vector<tools::GameFile>& files = {}) {
    form_.reset();
    process_ = {};
    tools::GameTree tree = tools::SampleGame({.routineHandlers = false, .gameInit = false});
    ScriptAssembler a;
    body(a);
    a.Set(Global(kAfter), 1);
    const int loop = a.Here();
    a.Wait(5);
    a.Jump(loop);
    tree.files.push_back({kKindScript, "GameInit.bsd", a.Finish()});
    tree.files.insert(tree.files.end(), files.begin(), files.end());
    ScriptAssembler handlers;
    handlers.HandlerDeclaration(16);
    handlers.Set(Global(kHookMark), 1);
    handlers.LeaveOrEnd();
    tree.files.push_back({kKindScript, "RoutineHandle.bsd", handlers.Finish()});
    const std::string root = dir_.path() + "/game" + std::to_string(n_++);
    std::string error;
    ASSERT_TRUE(tools::WriteLooseTree(tree, root, DefaultFormatKeys(), &error)) << error;
    fake_.platform().instanceLockFolder = dir_.path();
    form_ = std::make_unique<TEngineMainForm>(fake_.platform(), process_, EngineStart{ParseCommandLine({"/d", root}), root});
    form_->FormShow();
    ASSERT_FALSE(form_->closed());
    fake_.loop.SetEventHandler([this](const InputEvent& e) { return form_->HandleInputEvent(e); });
  }
  // Runs the passes up to `ms` from now.
  void RunFor(uint32_t ms) { fake_.loop.RunUntil(fake_.clock.Now() + ms); }

  TEngineMainForm& form() { return *form_; }
  ZUKScript& script() { return form_->script(); }
  int32_t global(uint16_t n) { return script().globals()[n]; }
  void AddButton(uint16_t id, TRect dest) {
    LayoutButton& b = *form().stage()->layout().CreateButton(id);
    b.image = std::make_unique<TBitmap>(dest.Width(), dest.Height(), TPixelFormat::pf32bit);
    b.cellCount = 1;
    b.cellWidth = static_cast<int16_t>(dest.Width());
    b.cellHeight = static_cast<int16_t>(dest.Height());
    b.srcRect = Bounds(0, 0, dest.Width(), dest.Height());
    b.destRect = dest;
    b.enabled = b.shown = 1;
  }

  files::PrivateTempFolder dir_{"zukwaits"};
  int n_ = 0;
  FakePlatform fake_{{640, 480}};
  EngineProcessState process_;
  std::unique_ptr<TEngineMainForm> form_;
};

enum class Timer { None, AutoMode, Wait };

TEST_F(WaitRoad, OpcodeOneThirtyByStateOfTheForm) {
  struct Case {
    const char* name;
    uint8_t sub;
    uint16_t operand;
    bool skipMode, skipKeyHeld, hiddenWithHold, readSkip;
    int buttons;
    int32_t autoModeMs;
    // Expected after the first passes: the wait (0: passed on), the timer
    // armed, the button wait's variable, read-skip still running.
    int32_t wait;
    Timer timer;
    int32_t variable;
    bool readSkipAfter;
  };
  const Case cases[] = {
      {"page wait", 0, 0, false, false, false, false, 0, 0, WaitAutoPage, Timer::None, 77, false},
      {"page wait in auto mode", 0, 0, false, false, false, false, 0, 400, WaitAutoPage, Timer::AutoMode, 77, false},
      {"page wait in skip mode", 0, 0, true, false, false, false, 0, 0, 0, Timer::None, 77, false},
      {"skip mode, window hidden", 0, 0, true, false, true, false, 0, 0, WaitAutoPage, Timer::None, 77, false},
      {"page wait, skip key", 0, 0, false, true, false, false, 0, 0, 0, Timer::None, 77, false},
      {"page wait after a read message", 0, 0, false, false, false, true, 0, 0, 0, Timer::None, 77, false},
      {"read message, window hidden", 0, 0, false, false, true, true, 0, 0, WaitAutoPage, Timer::None, 77, false},
      {"read message, skip key", 0, 0, false, true, false, true, 0, 0, 0, Timer::None, 77, false},
      {"never-skip page wait", 1, 0, true, false, false, false, 0, 0, WaitAutoPage, Timer::None, 77, false},
      {"never-skip, skip key", 1, 0, false, true, false, false, 0, 0, WaitAutoPage, Timer::None, 77, false},
      {"never-skip after a read message", 1, 0, false, false, false, true, 0, 0, WaitAutoPage, Timer::None, 77,
       false},
      {"3 seconds", 8, 3, false, false, false, false, 0, 0, WaitTime, Timer::Wait, 77, false},
      {"3 seconds in skip mode", 8, 3, true, false, false, false, 0, 0, WaitTime, Timer::Wait, 77, false},
      {"3 seconds, skip key", 8, 3, false, true, false, false, 0, 0, 0, Timer::None, 77, false},
      {"0 seconds", 8, 0, false, false, false, false, 0, 0, 0, Timer::None, 77, false},
      {"3 seconds keep read-skip", 8, 3, false, false, false, true, 0, 0, WaitTime, Timer::Wait, 77, true},
      {"button wait, no button", 2, 0, false, false, false, false, 0, 0, 0, Timer::None, -1, false},
      {"button wait, two buttons", 2, 0, false, false, false, false, 2, 0, WaitLayoutButton, Timer::None, 77, false},
      {"button wait, skip key", 2, 0, false, true, false, false, 2, 0, WaitLayoutButton, Timer::None, 77, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.sub, c.operand);
    if (HasFatalFailure()) return;
    ScriptSwitches& sw = script().switches();
    sw.skipMode = c.skipMode;
    sw.autoModeWait = c.autoModeMs;
    sw.inputOptions[1] = sw.inputOptions[2] = 1;  // the skip key passes page waits and the others
    sw.skipKey = VK_CONTROL;
    fake_.input.SetKeyDown(VK_CONTROL, c.skipKeyHeld);
    form().hiddenByPlayer = c.hiddenWithHold;  // the hold flag (0xE01B bit 0) is on by default
    ASSERT_EQ(sw.hiddenBits & 1, 1);
    if (c.readSkip) script().StartReadSkip();
    for (int i = 0; i < c.buttons; ++i) AddButton(static_cast<uint16_t>(20 + i), Bounds(100 + 200 * i, 100, 80, 40));
    RunFor(100);
    if (c.wait == 0) {
      EXPECT_EQ(global(kAfter), 1) << "the wait was not passed";
    } else {
      EXPECT_EQ(global(kAfter), 0) << "the wait did not hold";
      EXPECT_EQ(script().waitState(), c.wait);
    }
    EXPECT_EQ(form().autoModeTimerEnabled(), c.timer == Timer::AutoMode);
    EXPECT_EQ(form().waitTimerEnabled(), c.timer == Timer::Wait);
    EXPECT_EQ(global(kResult), c.variable);
    EXPECT_EQ(script().readSkipActive(), c.readSkipAfter);
    if (c.readSkip && !c.readSkipAfter) {
      EXPECT_EQ(sw.skipMode, c.skipMode) << "the saved skip flag is back";
    }
  }
}

TEST_F(WaitRoad, TimedWaitEndsByItsTickAloneAfterTheSeconds) {
  Start(8, 3);
  RunFor(1);
  ASSERT_EQ(script().waitState(), WaitTime);
  const Tick started = fake_.clock.Now();
  // Clicks, keys and the pointer meanwhile change nothing.
  fake_.input.ScheduleAt(started + 500, InputEvent{.kind = EventKind::MouseDown, .x = 100, .y = 100});
  fake_.input.ScheduleAt(started + 510, InputEvent{.kind = EventKind::MouseUp, .x = 100, .y = 100});
  fake_.input.ScheduleAt(started + 1000, InputEvent{.kind = EventKind::KeyDown, .key = VK_RETURN});
  fake_.input.ScheduleAt(started + 1001, InputEvent{.kind = EventKind::Char, .ch = 13});
  fake_.input.ScheduleAt(started + 1002, InputEvent{.kind = EventKind::KeyUp, .key = VK_RETURN});
  fake_.input.ScheduleAt(started + 1500, InputEvent{.kind = EventKind::MouseDown, .button = MouseButton::Right});
  fake_.input.ScheduleAt(started + 1510, InputEvent{.kind = EventKind::MouseUp, .button = MouseButton::Right});
  fake_.loop.RunUntil(started + 2990);
  EXPECT_EQ(script().waitState(), WaitTime);
  EXPECT_EQ(global(kAfter), 0);
  EXPECT_FALSE(form().hiddenByPlayer);  // the right click did not hide the window
  EXPECT_EQ(form().leftClickCount, 1);  // counted, nothing more
  fake_.loop.RunUntil(started + 3010);
  EXPECT_EQ(global(kAfter), 1);
  EXPECT_FALSE(form().waitTimerEnabled());
}

TEST_F(WaitRoad, ButtonWaitEndsOnAClickOfTheSecondButtonWithItsId) {
  Start(2, 0);
  AddButton(20, Bounds(100, 100, 80, 40));
  AddButton(21, Bounds(300, 100, 80, 40));
  RunFor(1);
  ASSERT_EQ(script().waitState(), WaitLayoutButton);
  fake_.input.PushClick({20, 20});  // beside the buttons: still waiting
  RunFor(100);
  EXPECT_EQ(script().waitState(), WaitLayoutButton);
  EXPECT_EQ(global(kResult), 77);
  fake_.input.PushClick({340, 120});
  RunFor(100);
  EXPECT_EQ(global(kResult), 21);
  EXPECT_EQ(global(kAfter), 1);
}

// A key the script presses is typed input for the form: it reaches the key
// handlers after the pass, before the next command runs.
TEST_F(WaitRoad, ScriptsKeyPressReachesTheKeyHandlersAfterThePass) {
  StartWith([](ScriptAssembler& a) {
    a.Begin(135, 12, 0).value16(10, Imm(0x20D), 6, 0);
    a.Copy(Global(93), Global(kHookMark));  // what the hook had done by then
  });
  form().keyHook.key = VK_RETURN;
  RunFor(100);
  EXPECT_EQ(global(kHookMark), 1);
  EXPECT_EQ(global(93), 1);
  EXPECT_EQ(global(kAfter), 1);
}

// The pointer is sampled in stage coordinates wherever it is, also beside
// and below the window.
TEST_F(WaitRoad, CursorTravelIsMeasuredOutsideTheWindowToo) {
  StartWith([](ScriptAssembler& a) {
    a.Begin(77, 8, 0);
    a.Wait(3);
    a.Begin(77, 8, 0);
    a.Begin(77, 8, 1).be16(6, Global(80));
    a.Begin(77, 8, 2).be16(6, Global(81));
    a.Begin(77, 8, 3).be16(6, Global(82));
  });
  fake_.input.SetCursor({-30, 700});
  RunFor(50);
  ASSERT_EQ(script().waitState(), WaitClick);
  fake_.input.SetCursor({-33, 704});
  script().setWaitState(0);
  RunFor(50);
  EXPECT_EQ(global(80), 500);
  EXPECT_EQ(global(81), 300);
  EXPECT_EQ(global(82), 400);
}

// A press on a picture chip plays the chip's button sound (effect buffer
// sound + 3) unless system sounds are muted.
TEST_F(WaitRoad, ChipChoicePressPlaysTheChipsClickSound) {
  StartWith([](ScriptAssembler& a) { a.ButtonSound(2, "click", 3); }, {{3, "click.wav", testing_support::SmallWav(4410)}});
  RunFor(50);
  ASSERT_EQ(global(kAfter), 1);
  ASSERT_TRUE(form().sound().effect(5).HasBuffer());
  form().choiceWindow()->window().chip.clickSound = 2;
  script().switches().chipChoiceMode = 1;
  form().choice.entries = {{"a", true, zuk::Rect(100, 200, 300, 218), 40}};
  form().choice.window = zuk::Rect(100, 200, 300, 260);
  form().choice.itemPitch = 20;
  script().setWaitState(WaitChoice);
  form().FormMouseDown(MouseButton::Left, {}, 120, 150);  // beside the chips
  EXPECT_FALSE(form().sound().effect(5).IsSoundBufferPlaying());
  form().FormMouseDown(MouseButton::Left, {}, 120, 205);
  EXPECT_TRUE(form().sound().effect(5).IsSoundBufferPlaying());
  form().sound().effect(5).Stop();
  form().sound().settings().systemMute = 1;
  form().FormMouseDown(MouseButton::Left, {}, 120, 205);
  EXPECT_FALSE(form().sound().effect(5).IsSoundBufferPlaying());
}

// With the script's switch on, every click and key press drops the
// in-memory save; with it off the save stays.
TEST_F(WaitRoad, InputDropsTheInMemorySaveWhenTheScriptSaysSo) {
  Start(3, 0);
  RunFor(50);
  for (const bool on : {false, true}) {
    script().switches().discardMemorySaveOnInput = on;
    script().params().memorySaveHeld = 1;
    form().FormMouseUp(MouseButton::Left, {}, 5, 5);
    EXPECT_EQ(script().params().memorySaveHeld, on ? 0 : 1) << "click, switch " << on;
    script().params().memorySaveHeld = 1;
    uint8_t ch = 'a';
    form().FormKeyPress(ch);
    EXPECT_EQ(script().params().memorySaveHeld, on ? 0 : 1) << "key, switch " << on;
  }
}

}  // namespace
}  // namespace zuk
