// Keyboard, mouse and menu handling of the main form on the fake platform,
// with a small game whose handlers, bodies and menu items mark globals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/engine_main_form.h"
#include "archive/format_keys.h"
#include "packtool/game_tree.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "scriptasm/script_assembler.h"

namespace zuk {
namespace {

using namespace platform;
using namespace scriptasm;

constexpr uint16_t kHandlerMark = 100;  // global 100 + kind
constexpr uint16_t kBodyMark = 150;     // global 150 + body
constexpr uint16_t kMenuMark = 200;     // global 200 + 10 * menu + item
constexpr uint16_t kChoiceResult = 60;
constexpr uint16_t kMenuArg = 62;      // the menu a menu-state command addresses

// Every part the input handlers call, recorded in one place.
struct RecordingHost : InputTextHost,
                       InputStageHost,
                       InputChoiceHost,
                       InputLogHost,
                       InputTypingHost,
                       SoundInputHost,
                       save::SaveInputHost,
                       InputVariableListHost {
  InputHosts hosts() { return {this, this, this, this, this, this, this, this}; }
  bool SystemSoundMuted() override { return false; }
  void PlayClickSound(int) override {}
  void PlayChoiceClickSound() override {}
  void DiscardMemorySaveOnInput() override {}
  void HideVariableList() override {}
  int advances = 0;
  std::vector<uint8_t> typed;
  std::vector<TRect> presents;
  std::vector<std::string> logged;
  int closedChoices = 0;
  std::vector<std::pair<int, bool>> mutes;
  bool muted = false;
  std::vector<int> playing, stopped;  // sound channels
  std::function<void()> onAdvance;    // what the typewriter does besides
  void AdvanceMessage() override {
    ++advances;
    if (onAdvance) onAdvance();
  }
  bool ChannelPlays(int channel) override {
    return std::find(playing.begin(), playing.end(), channel) != playing.end();
  }
  void StopChannelForInput(int channel) override { stopped.push_back(channel); }
  void PresentStage(const TRect& r) override { presents.push_back(r); }
  uint8_t ProcessTypingKey(uint8_t ch) override {
    typed.push_back(ch);
    return 0;
  }
  void LogSelection(std::string_view text, int) override { logged.emplace_back(text); }
  void CloseChoiceWindow() override { ++closedChoices; }
  void MuteFromInput(int category, bool on) override {
    mutes.emplace_back(category, on);
    muted = on;
  }
  bool EverythingOrMusicMuted() override { return muted; }
};

tools::GameTree InputGame(bool menu3) {
  tools::GameTree tree = tools::SampleGame({.waitForClose = true});
  tree.config.flags |= 8;  // a system menu with its Close command
  std::erase_if(tree.files, [](const tools::GameFile& f) {
    return f.name == "GameMenu.bsd" || f.name == "RoutineHandle.bsd" || f.name == "GameBodyScript.bsd";
  });
  auto add = [&](const std::string& name, ScriptAssembler& a) { tree.files.push_back({1, name, a.Finish()}); };
  auto menu = [&](int n, const std::string& file) {
    ScriptAssembler m;
    m.MenuItem(n == 0 ? "File" : "Options");
    for (int item = 1; item <= 3; ++item) {
      m.MenuItem(item == 2 ? "-" : "Item" + std::to_string(item));
      m.Set(Global(static_cast<uint16_t>(kMenuMark + 10 * n + item)), 1);
      // The menu-state command: menu 1's first item greys its third item;
      // menu 0's third item, in the short form that means menu 0, checks
      // its first item (the menu from a variable).
      if (n == 1 && item == 1)
        m.Begin(123, 16).value16(8, Imm(3), 6, 0).value16(10, Imm(2), 6, 1).value16(12, Var(Global(kMenuArg)), 6, 2);
      if (n == 0 && item == 3) m.Begin(123, 12).value16(8, Imm(1), 6, 0).value16(10, Imm(1), 6, 1);
      m.LeaveOrEnd();
    }
    add(file, m);
  };
  menu(0, "GameMenu.bsd");
  menu(1, "GameMenu1.bsd");
  if (menu3) menu(3, "GameMenu3.bsd");  // no GameMenu2: the bar ends before it
  ScriptAssembler handlers;
  for (uint8_t kind = 16; kind <= 21; ++kind) {
    handlers.HandlerDeclaration(kind);
    handlers.Set(Global(kHandlerMark + kind), 1);
    handlers.LeaveOrEnd();
  }
  add("RoutineHandle.bsd", handlers);
  ScriptAssembler body;
  body.SpecialBodyDeclaration(0);
  body.EndPlay();
  for (int b = 0; b < 2; ++b) {
    body.BodyDeclaration(b);
    body.Set(Global(static_cast<uint16_t>(kBodyMark + b)), 1);
    body.LeaveOrEnd();
  }
  add("GameBodyScript.bsd", body);
  return tree;
}

class FormInput : public ::testing::Test {
 protected:
  void SetUp() override { Start(true); }

  void Start(bool menu3) {
    form_.reset();
    const std::string root = dir_.path() + "/game" + std::to_string(n_++);
    std::string error;
    ASSERT_TRUE(tools::WriteLooseTree(InputGame(menu3), root, DefaultFormatKeys(), &error)) << error;
    fake_.platform().instanceLockFolder = dir_.path();
    EngineStart start{ParseCommandLine({"/d", root}), root};
    form_ = std::make_unique<TEngineMainForm>(fake_.platform(), process_, start);
    form_->SetInputHosts(&hosts_);
    form_->FormShow();
    ASSERT_FALSE(form_->closed());
    fake_.loop.RunUntil(fake_.clock.Now() + 50);  // GameInit runs into its timed wait
    script().setWaitState(0);
  }
  void TearDown() override { form_.reset(); }

  TEngineMainForm& form() { return *form_; }
  ZUKScript& script() { return form_->script(); }
  int32_t& global(uint16_t n) { return script().globals()[n]; }
  // Runs what an event started; true when handler `kind` ran (its mark is
  // cleared again).
  bool Ran(uint16_t mark) {
    if (script().HandlerRunning()) {
      if (script().waitState() == 1) script().RunScript();  // a menu item starts at the next pass
      script().RunScript(2);  // the handler's two commands, and no further
    }
    const bool ran = global(mark) != 0;
    global(mark) = 0;
    return ran;
  }
  bool HandlerRan(int kind) { return Ran(static_cast<uint16_t>(kHandlerMark + kind)); }

  bool Key(EventKind kind, uint16_t key, ShiftState shift = 0) {
    InputEvent e;
    e.kind = kind;
    e.key = key;
    e.shift = shift;
    return form().HandleInputEvent(e);
  }
  bool Char(uint8_t ch) {
    InputEvent e;
    e.kind = EventKind::Char;
    e.ch = ch;
    return form().HandleInputEvent(e);
  }
  void Mouse(EventKind kind, int x, int y, MouseButton button = MouseButton::Left) {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    form().HandleInputEvent(e);
  }
  void Click(int x, int y, MouseButton button = MouseButton::Left) {
    Mouse(EventKind::MouseDown, x, y, button);
    Mouse(EventKind::MouseUp, x, y, button);
  }

  // A system button (message part 3 + body) at `dest`, with a 1-bit mask
  // whose top-left pixel is white (outside the shape).
  void PlaceSystemButton(int body, TRect dest) {
    ImageButton& b = form().messageParts[static_cast<size_t>(3 + body)];
    image_ = TBitmap(dest.Width(), dest.Height() * 4, TPixelFormat::pf32bit);
    mask_ = TBitmap(dest.Width(), dest.Height() * 4, TPixelFormat::pf1bit);
    mask_.FillRect(mask_.BoundsRect(), RGBColor(0, 0, 0));
    mask_.SetPixel(0, 0, MakePixel(255, 255, 255, 0));
    b.image = &image_;
    b.mask = &mask_;
    b.cellCount = 2;
    b.cellWidth = dest.Width();
    b.cellHeight = dest.Height();
    b.source = Bounds(0, 0, dest.Width(), dest.Height());
    b.dest = dest;
    b.shown = b.enabled = true;
    b.cell = 0;
    b.pressDx = 2;
    b.pressDy = 1;
    form().messageWindowOpen = true;
    form().ComputePartsBounds();
  }

  files::PrivateTempFolder dir_{"zukinput"};
  int n_ = 0;
  FakePlatform fake_{{640, 480}};
  EngineProcessState process_;
  RecordingHost host_;
  const InputHosts hosts_ = host_.hosts();
  std::unique_ptr<TEngineMainForm> form_;
  TBitmap image_, mask_;
};

TEST_F(FormInput, KeysAnswerTheWaitState) {
  struct Case {
    const char* what;
    int32_t state;
    bool hidden, inputWhileHidden;
    EventKind kind;
    uint16_t key;  // key or character
    int32_t newState;
    bool consumed;
    int advances;
  } cases[] = {
      {"Enter while typing out", WaitTyping, false, false, EventKind::KeyDown, VK_RETURN, WaitTyping, true, 1},
      {"Space while typing out", WaitTyping, false, false, EventKind::KeyDown, VK_SPACE, WaitTyping, true, 1},
      {"Enter key at a page end waits for its character", WaitPageEnd, false, false, EventKind::KeyDown, VK_RETURN,
       WaitPageEnd, false, 0},
      {"Enter character at a page end", WaitPageEnd, false, false, EventKind::Char, 13, WaitTyping, true, 0},
      {"Space in an auto page", WaitAutoPage, false, false, EventKind::Char, 32, 0, true, 0},
      {"Esc ends a movie", WaitMovie, false, false, EventKind::Char, 27, 0, true, 0},
      {"Esc in an auto page", WaitAutoPage, false, false, EventKind::Char, 27, WaitAutoPage, true, 0},
      {"Esc at a page end", WaitPageEnd, false, false, EventKind::Char, 27, WaitPageEnd, true, 0},
      {"Enter ends a movie", WaitMovie, false, false, EventKind::Char, 13, 0, true, 0},
      {"any key ends a key wait", WaitKeyOrClick, false, false, EventKind::KeyDown, VK_A, 0, true, 0},
      {"a character ends a key wait, unconsumed", WaitKeyOrClick, false, false, EventKind::Char, 'a', 0, false, 0},
      {"hidden window: the key wait holds", WaitKeyOrClick, true, false, EventKind::KeyDown, VK_A, WaitKeyOrClick,
       false, 0},
      {"hidden window with input allowed", WaitKeyOrClick, true, true, EventKind::KeyDown, VK_A, 0, true, 0},
      {"hidden window: Enter character does nothing", WaitPageEnd, true, false, EventKind::Char, 13, WaitPageEnd,
       false, 0},
      {"timed wait ignores keys", WaitTime, false, false, EventKind::KeyDown, VK_RETURN, WaitTime, false, 0},
      {"timed wait ignores characters", WaitTime, false, false, EventKind::Char, 13, WaitTime, false, 0},
      {"other characters are left alone", 0, false, false, EventKind::Char, 'x', 0, false, 0},
      {"an unused F-key is not consumed", 0, false, false, EventKind::KeyDown, VK_F5, 0, false, 0},
      {"left arrow is no choice key", WaitChoice, false, false, EventKind::KeyDown, VK_LEFT, WaitChoice, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.advances = 0;
    form().hiddenByPlayer = c.hidden;
    script().switches().inputWhileHidden = c.inputWhileHidden;
    script().setWaitState(c.state);
    const bool consumed = c.kind == EventKind::Char ? Char(static_cast<uint8_t>(c.key)) : Key(c.kind, c.key);
    EXPECT_EQ(script().waitState(), c.newState);
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_EQ(host_.advances, c.advances);
  }
}

TEST_F(FormInput, KeyHookMatchesKeysAndModifiers) {
  struct Case {
    uint32_t hook;
    uint16_t key;
    ShiftState shift;
    bool fires;
  } cases[] = {
      {VK_SHIFT, VK_LSHIFT, kShiftKey, true}, {VK_SHIFT, VK_RSHIFT, kShiftKey, true},
      {VK_LSHIFT, VK_SHIFT, kShiftKey, true}, {VK_CONTROL, VK_RCONTROL, kCtrlKey, true},
      {VK_RMENU, VK_MENU, kAltKey, true},     {VK_CONTROL, VK_LSHIFT, kShiftKey, false},
      {VK_A, VK_A, 0, true},                  {VK_A, VK_B, 0, false},
      {0, VK_A, 0, false},
  };
  script().setWaitState(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hook << " " << c.key);
    form().keyHook = KeyHook{c.hook};
    EXPECT_EQ(Key(EventKind::KeyDown, c.key, c.shift), c.fires);
    EXPECT_EQ(HandlerRan(16), c.fires);
    EXPECT_EQ(Key(EventKind::KeyUp, c.key, c.shift), c.fires);
    EXPECT_EQ(HandlerRan(17), c.fires);
  }
  // The hook's options: a page end goes on to the text, waits end.
  form().keyHook = KeyHook{VK_A, false, false, true, false, true};
  for (int32_t state : {WaitClick, WaitClickOrTime, WaitKeyOrClick, WaitTime, WaitAutoPage}) {
    script().setWaitState(state);
    EXPECT_TRUE(Key(EventKind::KeyDown, VK_A));
    EXPECT_TRUE(HandlerRan(16));
    EXPECT_EQ(script().waitState(), 0) << state;
  }
  form().keyHook.keepAutoWait = true;
  script().setWaitState(WaitAutoPage);
  Key(EventKind::KeyDown, VK_A);
  EXPECT_TRUE(HandlerRan(16));
  EXPECT_EQ(script().waitState(), WaitAutoPage);
  host_.advances = 0;
  script().setWaitState(WaitPageEnd);
  Key(EventKind::KeyDown, VK_A);
  EXPECT_EQ(host_.advances, 1);
  EXPECT_TRUE(HandlerRan(16));
  EXPECT_EQ(script().waitState(), WaitTyping);
  // The hook stops the playing channels it names: 2 alone, then 1, 3, 4.
  host_.playing = {1, 2, 4};
  for (auto [stop2, stop134, expected] :
       {std::tuple{true, false, std::vector<int>{2}}, std::tuple{false, true, std::vector<int>{1, 4}},
        std::tuple{true, true, std::vector<int>{2, 1, 4}}}) {
    host_.stopped.clear();
    form().keyHook = KeyHook{VK_A, stop2, stop134};
    script().setWaitState(0);
    Key(EventKind::KeyDown, VK_A);
    HandlerRan(16);
    EXPECT_EQ(host_.stopped, expected);
  }
  // While a phrase is typed the hook sleeps and "." is Backspace.
  form().typingEntry = true;
  script().setWaitState(0);
  EXPECT_FALSE(Key(EventKind::KeyDown, VK_A));
  EXPECT_FALSE(HandlerRan(16));
  EXPECT_TRUE(Char('.'));
  EXPECT_TRUE(Char('k'));
  EXPECT_EQ(host_.typed, (std::vector<uint8_t>{8, 'k'}));
}

TEST_F(FormInput, FunctionKeysPressShownMessageParts) {
  PlaceSystemButton(1, Bounds(500, 400, 40, 20));
  form().messageParts[4].hotKey = VK_F3;
  script().setWaitState(0);
  EXPECT_TRUE(Key(EventKind::KeyDown, VK_F3));
  EXPECT_TRUE(Ran(kBodyMark + 1));
  // Hidden by the player, or another key: nothing.
  form().hiddenByPlayer = true;
  EXPECT_FALSE(Key(EventKind::KeyDown, VK_F3));
  form().hiddenByPlayer = false;
  EXPECT_FALSE(Key(EventKind::KeyDown, VK_F4));
  EXPECT_FALSE(Ran(kBodyMark + 1));
  // The mute button mutes everything, then unmutes it.
  ImageButton& mute = form().messageParts[2];
  mute.image = &image_;
  mute.cellCount = 4;
  mute.cellHeight = 10;
  mute.shown = true;
  mute.cell = 0;
  mute.hotKey = VK_F2;
  EXPECT_TRUE(Key(EventKind::KeyDown, VK_F2));
  EXPECT_TRUE(Key(EventKind::KeyDown, VK_F2));
  EXPECT_EQ(host_.mutes, (std::vector<std::pair<int, bool>>{{-2, true}, {-2, false}}));
}

TEST_F(FormInput, PauseAltF4AndTheCloseCommand) {
  // Loose files: Pause toggles the variable-list watch.
  EXPECT_TRUE(Key(EventKind::KeyDown, VK_PAUSE));
  EXPECT_TRUE(form().varListWatch);
  EXPECT_TRUE(Key(EventKind::KeyDown, VK_PAUSE));
  EXPECT_FALSE(form().varListWatch);
  // While the Close command is greyed, neither Alt+F4 nor the close button
  // asks the game.
  auto closeHandlerRan = [&] {
    fake_.loop.RunUntil(fake_.clock.Now() + 200);
    return form().closed();
  };
  script().SetSystemVariable(0xE05B, 0);
  EXPECT_TRUE(Key(EventKind::KeyDown, VK_F4, kAltKey));
  InputEvent close;
  close.kind = EventKind::CloseRequest;
  form().HandleInputEvent(close);
  EXPECT_FALSE(script().HandlerRunning());
  EXPECT_FALSE(closeHandlerRan());
  // Enabled again, Alt+F4 is the Close command: the close handler ends play.
  script().SetSystemVariable(0xE05B, 1);
  EXPECT_TRUE(Key(EventKind::KeyDown, VK_F4, kAltKey));
  EXPECT_TRUE(closeHandlerRan());
}

TEST_F(FormInput, TerminationIsAskedEvenWithCloseGreyed) {
  script().SetSystemVariable(0xE05B, 0);
  InputEvent term;
  term.kind = EventKind::CloseRequest;
  term.tag = 1;
  form().HandleInputEvent(term);
  fake_.loop.RunUntil(fake_.clock.Now() + 200);
  EXPECT_TRUE(form().closed());
}

TEST_F(FormInput, ChoiceKeys) {
  auto open = [&](std::vector<bool> selectable, int highlighted) {
    form().choice.entries.clear();
    for (size_t i = 0; i < selectable.size(); ++i)
      form().choice.entries.push_back({"choice" + std::to_string(i), selectable[i], {}, static_cast<int32_t>(40 + i)});
    form().choice.highlighted = highlighted;
    form().script().waitVariables().choice = Global(kChoiceResult);
    script().setWaitState(WaitChoice);
  };
  open({true, true, true}, 0);
  EXPECT_TRUE(Key(EventKind::KeyDown, VK_UP));
  EXPECT_EQ(form().choice.highlighted, 2);
  EXPECT_TRUE(Key(EventKind::KeyDown, VK_DOWN));
  EXPECT_EQ(form().choice.highlighted, 0);
  open({true, false, true}, 0);
  Key(EventKind::KeyDown, VK_DOWN);
  EXPECT_EQ(form().choice.highlighted, 2);  // the disabled entry is stepped over
  script().switches().logPickedChoices = 1;
  EXPECT_TRUE(Char(13));
  EXPECT_EQ(global(kChoiceResult), 42);  // the entry's id, not its place
  EXPECT_EQ(form().lastChoiceText, "choice2");
  EXPECT_EQ(host_.logged, std::vector<std::string>{"choice2"});
  EXPECT_EQ(host_.closedChoices, 1);
  EXPECT_EQ(script().waitState(), 0);
  EXPECT_EQ(form().choice.highlighted, -1);
  // Every entry disabled: no highlight, Enter picks nothing.
  open({false, false, false}, -1);
  global(kChoiceResult) = -7;
  Key(EventKind::KeyDown, VK_DOWN);
  EXPECT_EQ(form().choice.highlighted, -1);
  EXPECT_TRUE(Char(13));
  EXPECT_EQ(global(kChoiceResult), -7);
  EXPECT_EQ(script().waitState(), WaitChoice);
}

TEST_F(FormInput, ClicksAnswerTheWaitState) {
  struct Case {
    const char* what;
    int32_t state;
    int32_t afterDown, afterUp;
    int handlerDown, handlerUp;  // -1 none
    int advances;
  } cases[] = {
      {"click wait ends on the press", WaitClick, 0, 0, -1, 19, 0},
      {"key-or-click wait", WaitKeyOrClick, 0, 0, -1, 19, 0},
      {"timed click wait ends on the release", WaitClickOrTime, WaitClickOrTime, 0, -1, -1, 0},
      {"typing out", WaitTyping, WaitTyping, WaitTyping, 18, -1, 1},
      {"page end", WaitPageEnd, WaitPageEnd, WaitTyping, 18, -1, 0},
      {"auto page", WaitAutoPage, WaitAutoPage, 0, 18, -1, 0},
      {"movie", WaitMovie, WaitMovie, 0, 18, -1, 0},
      {"no wait: the script's handlers", 0, 0, 0, 18, 19, 0},
      {"timed wait ignores clicks", WaitTime, WaitTime, WaitTime, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.advances = 0;
    script().setWaitState(c.state);
    Mouse(EventKind::MouseDown, 10, 10);
    const bool downRan = HandlerRan(18);
    EXPECT_EQ(script().waitState(), c.afterDown);
    EXPECT_EQ(downRan, c.handlerDown == 18);
    Mouse(EventKind::MouseUp, 10, 10);
    const bool upRan = HandlerRan(19);
    EXPECT_EQ(script().waitState(), c.afterUp);
    EXPECT_EQ(upRan, c.handlerUp == 19);
    EXPECT_EQ(host_.advances, c.advances);
  }
  EXPECT_EQ(form().ReadHostVariable(0xC039), static_cast<int32_t>(std::size(cases)));
  EXPECT_EQ(form().ReadHostVariable(0xC039), 0);  // cleared when read
}

TEST_F(FormInput, SystemButtonPressMoveOffRelease) {
  const TRect place = Bounds(500, 400, 40, 20);
  PlaceSystemButton(0, place);
  script().setWaitState(0);
  // Press, move off, release: nothing starts, the button is back.
  Mouse(EventKind::MouseDown, 510, 405);
  EXPECT_EQ(form().messageParts[3].dest, Bounds(502, 401, 40, 20));
  Mouse(EventKind::MouseMove, 100, 100);
  Mouse(EventKind::MouseUp, 100, 100);
  EXPECT_EQ(form().messageParts[3].dest, place);
  // A release in state 0 off every button starts handler 19, nothing else.
  EXPECT_TRUE(HandlerRan(19));
  EXPECT_FALSE(Ran(kBodyMark + 0));
  EXPECT_FALSE(HandlerRan(18));
  // Press and release on it: body 0.
  Click(510, 405);
  EXPECT_EQ(form().messageParts[3].dest, place);
  EXPECT_TRUE(Ran(kBodyMark + 0));
  EXPECT_FALSE(HandlerRan(19));
}

TEST_F(FormInput, MasksDecideHits) {
  PlaceSystemButton(0, Bounds(500, 400, 40, 20));
  script().setWaitState(0);
  Click(500, 400);  // the white corner
  EXPECT_FALSE(Ran(kBodyMark + 0));
  EXPECT_TRUE(HandlerRan(18));
  script().SetSystemVariable(0xE022, 1);  // rectangles only
  Click(500, 400);
  EXPECT_TRUE(Ran(kBodyMark + 0));
  // Hover shows the odd cell, leaving shows the even one again.
  script().switches().mouseOption = 0;
  Mouse(EventKind::MouseMove, 520, 410);
  EXPECT_EQ(form().messageParts[3].cell, 1);
  EXPECT_TRUE(form().hoverPending);
  Mouse(EventKind::MouseMove, 100, 100);
  EXPECT_EQ(form().messageParts[3].cell, 0);
  EXPECT_FALSE(form().hoverPending);
  // Without a host of its own the form shows the change through the stage.
  form().SetInputHosts(nullptr);
  fake_.window.ClearPresents();
  Mouse(EventKind::MouseMove, 520, 410);
  ASSERT_FALSE(fake_.window.presents().empty());
  EXPECT_EQ(fake_.window.presents().back().rect, (platform::Rect{500, 400, 540, 420}));
  Mouse(EventKind::MouseMove, 100, 100);
  form().SetInputHosts(&hosts_);
  // A typing step's wait follows the pointer too.
  fake_.input.SetCursor({520, 410});
  const uint32_t deadline = fake_.clock.Now() + 5;
  EXPECT_TRUE(form().WaitWithButtonHover(deadline));
  EXPECT_EQ(fake_.clock.Now(), deadline);
  EXPECT_EQ(form().messageParts[3].cell, 1);
  EXPECT_FALSE(form().WaitWithButtonHover(deadline));  // already past
}

TEST_F(FormInput, ButtonUnderAStillPointerLightsInOnePass) {
  // The pointer rests where a button appears; no mouse move follows.
  fake_.input.SetCursor({520, 410});
  script().switches().mouseOption = 0;
  PlaceSystemButton(0, Bounds(500, 400, 40, 20));
  form().messageWindowOpen = false;
  bool done = true;
  form().EngineIdle(done);
  EXPECT_EQ(form().messageParts[3].cell, 0);  // no window open: nothing lights
  form().messageWindowOpen = true;
  host_.presents.clear();
  form().EngineIdle(done);
  EXPECT_EQ(form().messageParts[3].cell, 1);
  ASSERT_FALSE(host_.presents.empty());
  EXPECT_EQ(host_.presents.front(), Bounds(500, 400, 40, 20));
  // Hidden by the player: the pass leaves the button alone.
  fake_.input.SetCursor({100, 100});
  form().hiddenByPlayer = true;
  form().EngineIdle(done);
  EXPECT_EQ(form().messageParts[3].cell, 1);
  form().hiddenByPlayer = false;
  form().EngineIdle(done);
  EXPECT_EQ(form().messageParts[3].cell, 0);
}

TEST_F(FormInput, RightButtonHidesAndShowsTheWindow) {
  script().setWaitState(0);
  for (int32_t hideOption : {0, 1}) {
    SCOPED_TRACE(hideOption);
    script().switches().choiceWindowFlags = hideOption;
    form().hiddenByPlayer = true;
    Mouse(EventKind::MouseDown, 10, 10, MouseButton::Right);
    EXPECT_TRUE(HandlerRan(20));
    Mouse(EventKind::MouseUp, 10, 10, MouseButton::Right);
    EXPECT_FALSE(form().hiddenByPlayer);
    Click(10, 10, MouseButton::Right);
    HandlerRan(20);
    EXPECT_EQ(form().hiddenByPlayer, hideOption == 1);  // never hidden without the option
  }
  EXPECT_EQ(form().ReadHostVariable(0xC03A), 4);
  // A right-click button starts handler 21 instead of hiding the window.
  LayoutObjectTables& layout = form().stage()->layout();
  LayoutButton& b = *layout.CreateButton(7);
  b.enabled = b.shown = 1;
  b.destRect = Bounds(200, 200, 50, 30);
  layout.rightClickButton = 7;
  form().script().waitVariables().button = Global(61);
  form().hiddenByPlayer = false;
  Mouse(EventKind::MouseDown, 10, 10, MouseButton::Right);
  EXPECT_TRUE(HandlerRan(20));
  Mouse(EventKind::MouseUp, 10, 10, MouseButton::Right);
  EXPECT_TRUE(HandlerRan(21));
  EXPECT_FALSE(form().hiddenByPlayer);
  // A left press and release on a layout button ends a button wait with its
  // id; pressing, moving off and releasing does not.
  script().setWaitState(WaitLayoutButton);
  Mouse(EventKind::MouseDown, 210, 210);
  Mouse(EventKind::MouseUp, 100, 100);
  EXPECT_EQ(script().waitState(), WaitLayoutButton);
  EXPECT_EQ(b.destRect, Bounds(200, 200, 50, 30));
  Click(210, 210);
  EXPECT_EQ(global(61), 7);
  EXPECT_EQ(script().waitState(), 0);
  // The mouse command's button wait holds only while the button is pressed.
  script().setWaitState(WaitMouseButton);
  Mouse(EventKind::MouseDown, 210, 210);
  script().RunScript(1);
  EXPECT_EQ(script().waitState(), WaitMouseButton);
  Mouse(EventKind::MouseUp, 210, 210);
  EXPECT_EQ(script().waitState(), 0);
  script().setWaitState(WaitMouseButton);
  script().RunScript(1);
  EXPECT_NE(script().waitState(), WaitMouseButton);
}

TEST_F(FormInput, WheelNotchesAndDoubleClicks) {
  for (int delta : {30, 240, -360}) {
    InputEvent e;
    e.kind = EventKind::Wheel;
    e.wheelDelta = delta;
    EXPECT_TRUE(form().HandleInputEvent(e));
  }
  EXPECT_EQ(form().ReadHostVariable(0xC038), 1 + 2 + 3);
  EXPECT_EQ(form().ReadHostVariable(0xC038), 0);
  script().setWaitState(WaitTime);  // counts even where clicks do nothing else
  Mouse(EventKind::MouseDown, 5, 5);
  Mouse(EventKind::MouseUp, 5, 5);
  Mouse(EventKind::DoubleClick, 5, 5);
  Mouse(EventKind::MouseDown, 5, 5);
  Mouse(EventKind::MouseUp, 5, 5);
  EXPECT_EQ(form().ReadHostVariable(0xC039), 4);
}

TEST_F(FormInput, ChoicePickedWithTheMouse) {
  form().choice.entries = {{"a", true, {}, 40}, {"b", false, {}, 41}, {"c", true, {}, 42}};
  form().choice.text = zuk::Rect(100, 100, 300, 148);
  form().choice.lineHeight = 16;
  form().script().waitVariables().choice = Global(kChoiceResult);
  script().setWaitState(WaitChoice);
  Mouse(EventKind::MouseMove, 150, 120);  // entry 1, not selectable
  EXPECT_EQ(form().choice.highlighted, -1);
  Click(150, 135);
  EXPECT_EQ(global(kChoiceResult), 42);
  EXPECT_EQ(script().waitState(), 0);
  // Picture-chip choices: the entry by the item pitch, inside its own
  // rectangle only; a press on one plays the choice click.
  struct ChipHost : RecordingHost {
    int clicks = 0;
    void PlayChoiceClickSound() override { ++clicks; }
  } chipHost;
  const InputHosts chipHosts = chipHost.hosts();
  form().SetInputHosts(&chipHosts);
  script().switches().chipChoiceMode = 1;
  form().choice.window = zuk::Rect(100, 200, 300, 260);
  form().choice.itemPitch = 20;
  form().choice.entries[0].item = zuk::Rect(100, 200, 300, 218);
  form().choice.entries[2].item = zuk::Rect(150, 240, 250, 258);
  script().setWaitState(WaitChoice);
  EXPECT_EQ(form().ChoiceHitTest(120, 245), -1);  // entry 2's band, beside its chip
  EXPECT_EQ(form().ChoiceHitTest(120, 225), -1);  // entry 1 cannot be picked
  Mouse(EventKind::MouseDown, 160, 250);
  EXPECT_EQ(chipHost.clicks, 1);
  Mouse(EventKind::MouseUp, 160, 250);
  EXPECT_EQ(global(kChoiceResult), 42);
  global(kChoiceResult) = 0;
  script().setWaitState(WaitChoice);
  Click(110, 205);
  EXPECT_EQ(global(kChoiceResult), 40);
  EXPECT_EQ(script().waitState(), 0);
  form().SetInputHosts(&hosts_);
}

TEST_F(FormInput, MuteButtonClicks) {
  // Only voices muted: the button shows unmuted, a click mutes everything,
  // the next unmutes everything.
  PlaceSystemButton(0, Bounds(500, 400, 40, 20));
  ImageButton& mute = form().messageParts[2];
  mute = form().messageParts[3];
  mute.cellCount = 4;
  mute.dest = Bounds(440, 400, 40, 20);
  form().ComputePartsBounds();
  form().UpdateMuteButton(false);
  EXPECT_EQ(mute.cell, 0);
  script().setWaitState(0);
  Click(460, 410);
  Click(460, 410);
  EXPECT_EQ(host_.mutes, (std::vector<std::pair<int, bool>>{{-2, true}, {-2, false}}));
  EXPECT_EQ(mute.cell, 0);
  EXPECT_EQ(mute.dest, Bounds(440, 400, 40, 20));  // back from its press
  EXPECT_FALSE(HandlerRan(19));
}

TEST_F(FormInput, MenusFollowTheScripts) {
  // Menus 0 and 1 loaded, 2 missing, 3 loaded: two menus on the bar.
  ASSERT_EQ(fake_.menuBar.menus().size(), 2u);
  EXPECT_EQ(script().LoadMenuScript(3), 0);
  const auto& menus = fake_.menuBar.menus();
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].caption, "File");
  EXPECT_EQ(menus[1].caption, "Options");
  ASSERT_EQ(menus[1].items.size(), 3u);
  EXPECT_FALSE(menus[1].items[1].enabled);  // "-" is a disabled separator
  EXPECT_TRUE(menus[1].items[2].enabled);
  EXPECT_EQ(menus[1].items[2].tag, 65536u + 3);
  // A separator stays disabled even when enabled by the script.
  form().SetMenuItemState(1, 2, 4);
  EXPECT_FALSE(fake_.menuBar.menus()[1].items[1].enabled);
  form().SetMenuItemState(0, 1, 1);
  EXPECT_TRUE(fake_.menuBar.menus()[0].items[0].checked);
  EXPECT_TRUE(script().MenuItemChecked(0, 1));
  form().SetMenuItemState(0, 3, 2);
  EXPECT_FALSE(fake_.menuBar.menus()[0].items[2].enabled);
  // Out of range: nothing changes.
  const auto before = fake_.menuBar.menus().size();
  form().SetMenuItemState(4, 1, 1);
  form().SetMenuItemState(0, 4, 1);
  EXPECT_FALSE(script().MenuItemChecked(0, 4));
  EXPECT_EQ(fake_.menuBar.menus().size(), before);
  // A click runs the item; during a handler it does nothing.
  InputEvent click;
  click.kind = EventKind::MenuCommand;
  click.tag = 65536 + 3;
  script().setWaitState(0);
  ASSERT_TRUE(form().HandleInputEvent(click));
  EXPECT_TRUE(Ran(kMenuMark + 13));
  script().StartRoutineHandler(19);
  form().HandleInputEvent(click);
  EXPECT_TRUE(HandlerRan(19));
  EXPECT_FALSE(Ran(kMenuMark + 13));
  // The script's menu-state command, long and short form.
  global(kMenuArg) = 1;
  click.tag = 65536 + 1;
  form().HandleInputEvent(click);
  EXPECT_TRUE(Ran(kMenuMark + 11));
  script().RunScript(1);  // the item's third command leaves it
  EXPECT_FALSE(fake_.menuBar.menus()[1].items[2].enabled);
  EXPECT_FALSE(script().MenuItemEnabled(1, 3));
  form().SetMenuItemState(0, 1, 0);
  form().SetMenuItemState(0, 3, 4);
  click.tag = 3;
  form().HandleInputEvent(click);
  EXPECT_TRUE(Ran(kMenuMark + 3));
  script().RunScript(1);
  EXPECT_TRUE(fake_.menuBar.menus()[0].items[0].checked);
  // A handler still running after 500 ms greys the menus.
  script().StartRoutineHandler(19);
  fake_.clock.Advance(500);
  fake_.loop.ProcessMessages();
  EXPECT_FALSE(fake_.menuBar.menus()[0].enabled);
  EXPECT_TRUE(HandlerRan(19));
  EXPECT_TRUE(fake_.menuBar.menus()[0].enabled);  // back when it returned
  // Handlers grey the menus; their titles' states come back after.
  form().SetMenusEnabled(false);
  EXPECT_FALSE(fake_.menuBar.menus()[0].enabled);
  form().SetMenusEnabled(true);
  EXPECT_TRUE(fake_.menuBar.menus()[0].enabled);
}

TEST_F(FormInput, FullScreenAndBack) {
  fake_.window.SetPosition({123, 45});
  EXPECT_EQ(script().SetSystemVariable(0xE000, 1), 1);
  EXPECT_TRUE(fake_.window.IsFullScreen());
  EXPECT_TRUE(fake_.window.IsVisible());
  EXPECT_TRUE(fake_.menuBar.stripMode());
  EXPECT_FALSE(fake_.menuBar.stripShown());
  EXPECT_TRUE(form().MainMenu1.empty());
  // The top edge calls the strip, the stage below hides it.
  Mouse(EventKind::MouseMove, 300, 5);
  EXPECT_TRUE(fake_.menuBar.stripShown());
  Mouse(EventKind::MouseMove, 300, 200);
  EXPECT_FALSE(fake_.menuBar.stripShown());
  // Around the stage lies the backdrop: its clicks are counted, nothing else.
  form().ReadHostVariable(0xC039);
  script().SetSystemVariable(0xE050, 1);
  Click(-10, 100);
  Click(700, 100, MouseButton::Right);
  EXPECT_FALSE(HandlerRan(18));
  EXPECT_FALSE(HandlerRan(19));
  EXPECT_FALSE(HandlerRan(20));
  EXPECT_EQ(form().ReadHostVariable(0xC039), 1);
  EXPECT_EQ(form().ReadHostVariable(0xC03A), 1);
  // Alt calls it too, with the pointer on it.
  Key(EventKind::KeyDown, VK_MENU, kAltKey);
  EXPECT_TRUE(fake_.menuBar.stripShown());
  EXPECT_EQ(fake_.input.CursorPosition().y, 4);
  fake_.window.SetPosition({0, 0});
  script().SetSystemVariable(0xE000, 0);
  EXPECT_FALSE(fake_.window.IsFullScreen());
  EXPECT_EQ(fake_.window.Position(), (Point{123, 45}));
  EXPECT_FALSE(fake_.menuBar.stripMode());
  EXPECT_EQ(fake_.menuBar.menus().size(), 2u);
  // A refused switch leaves the window with its bar.
  fake_.window.RefuseFullScreen(true);
  script().SetSystemVariable(0xE000, 1);
  EXPECT_FALSE(fake_.window.IsFullScreen());
  EXPECT_EQ(script().GetVariable(0xE000), 0);  // the script sees the window it still has
  EXPECT_EQ(fake_.menuBar.menus().size(), 2u);
}

TEST_F(FormInput, ConsumedKeyTypesNoCharacter) {
  // Enter completes the page on its key-down; its character must not then
  // end the page wait the text has just reached.
  fake_.loop.SetEventHandler([&](const InputEvent& e) { return form().HandleInputEvent(e); });
  host_.onAdvance = [&] { script().setWaitState(WaitPageEnd); };
  script().setWaitState(WaitTyping);
  fake_.input.PushKey(VK_RETURN);
  fake_.loop.ProcessMessages();
  EXPECT_EQ(host_.advances, 1);
  EXPECT_EQ(script().waitState(), WaitPageEnd);
  // At the page end the key is left alone and its character goes on.
  fake_.input.PushKey(VK_RETURN);
  fake_.loop.ProcessMessages();
  EXPECT_EQ(script().waitState(), WaitTyping);
}

// The layout commands installed in the form: the hit tests at the cursor,
// the button wait ended by a click, and the layer drawn into the frame.
TEST_F(FormInput, LayoutCommandsRunOnTheFormsTablesAndFrame) {
  LayoutObjectTables& layout = form().stage()->layout();
  LayoutButton& b = *layout.CreateButton(9);
  b.image = std::make_unique<TBitmap>(40, 20, TPixelFormat::pf32bit);
  b.cellCount = 1;
  b.cellWidth = 40;
  b.cellHeight = 20;
  b.srcRect = Bounds(0, 0, 40, 20);
  b.destRect = Bounds(300, 300, 40, 20);
  b.enabled = b.shown = 1;
  LayoutCommands& commands = form().layout()->commands();
  fake_.input.SetCursor({310, 305});
  const uint8_t hitTest[12] = {12, 110, 0, 0, 0, 0, 3, 0, 0, 70, 0, 0};
  EXPECT_EQ(commands.MouseCommand(hitTest), 0);
  EXPECT_EQ(global(70), 9);
  const uint8_t poll[12] = {12, 110, 0, 0, 0, 0, 128, 0, 0, 71, 0, 0};
  script().setWaitState(commands.MouseCommand(poll));
  EXPECT_EQ(script().waitState(), WaitMouseButton);
  EXPECT_EQ(global(71), -1);
  Click(310, 305);
  EXPECT_EQ(global(71), 9);
  EXPECT_EQ(script().waitState(), 0);

  // A solid fill area shows in what the frame presents.
  const uint8_t create[20] = {20, 100, 0, 0, 0, 0, 0x1F, 0, 0, 4, 0, 0, 0, 10, 0, 10, 0, 8, 0, 8};
  EXPECT_EQ(commands.CreateFillAreaCommand(create), 0);
  const uint8_t place[24] = {24, 112, 0, 0, 0, 0, 0x1F, 1, 0, 4, 0, 0, 0x11, 0x22, 0x33, 255,
                             0, 0, 0, 0, 0, 8, 0, 8};
  layout.objectLayerVisible = true;
  fake_.window.ClearPresents();
  EXPECT_EQ(commands.SetFillAreaCommand(place), 1);
  ASSERT_FALSE(fake_.window.presents().empty());
  const auto& shown = fake_.window.presents().back();
  ASSERT_EQ(shown.rect, (platform::Rect{10, 10, 18, 18}));
  EXPECT_EQ(shown.pixels[0], 0x33u | 0x22u << 8 | 0x11u << 16);
}

TEST_F(FormInput, DisplayBoundsPlaceTheStageInTheClientArea) {
  // Opcode 121 with every operand immediate: (40, 30), 560 x 420.
  LayoutCommands& commands = form().layout()->commands();
  const uint8_t bounds[16] = {16, 121, 0, 0, 0, 0, 0x0F, 0, 0, 40, 0, 30, 0x02, 0x30, 0x01, 0xA4};
  ASSERT_EQ(commands.DisplayBoundsCommand(bounds), 0);
  EXPECT_EQ(form().stage()->stage().displayRect(), Bounds(0, 0, 560, 420));
  EXPECT_EQ(form().paintBox(), Bounds(40, 30, 560, 420));
  LayoutObjectTables& layout = form().stage()->layout();
  LayoutButton& b = *layout.CreateButton(9);
  b.image = std::make_unique<TBitmap>(4, 8, TPixelFormat::pf32bit);
  b.cellCount = 2;
  b.groupCells = 2;
  b.cellWidth = b.cellHeight = 4;
  b.srcRect = Bounds(0, 0, 4, 4);
  b.destRect = Bounds(10, 10, 4, 4);
  b.enabled = b.shown = 1;
  layout.objectLayerVisible = true;
  script().setWaitState(0);
  constexpr uint32_t kStage = 0x33u | 0x22u << 8 | 0x11u << 16;
  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "window");
    form().SwitchFullScreen(fullScreen);
    ASSERT_EQ(fake_.window.IsFullScreen(), fullScreen);
    EXPECT_EQ(fake_.window.stageBounds(), (platform::Rect{40, 30, 600, 450}));
    form().stage()->commands().FillBaseLayer(0x11, 0x22, 0x33);
    form().stage()->stage().UpdateScreen(0, 0, 0, TColor{}, false);
    // The stage's pixels from (40, 30) to (599, 449), the form's colour
    // around them.
    struct Pixel {
      int x, y;
      bool stage;
    } pixels[] = {{40, 30, true},    {599, 100, true},  {100, 300, true}, {320, 240, true}, {39, 30, false},
                  {40, 29, false},   {600, 100, false}, {100, 450, false}, {0, 0, false},   {639, 479, false}};
    for (const Pixel& p : pixels)
      EXPECT_EQ(fake_.window.PixelAt(p.x, p.y), p.stage ? kStage : 0u) << p.x << "," << p.y;
    EXPECT_EQ(fake_.window.presents().back().rect, (platform::Rect{40, 30, 600, 450}));
    // Client points reach the stage moved back by the offset: the button
    // at (10, 10) of the stage lies at (50, 40) of the client area.
    struct Point2 {
      int x, y;
      bool onButton;
    } points[] = {{50, 40, true}, {53, 43, true}, {49, 40, false}, {10, 10, false}, {54, 44, false}};
    const uint8_t hitTest[12] = {12, 110, 0, 0, 0, 0, 3, 0, 0, 70, 0, 0};
    for (const Point2& p : points) {
      Mouse(EventKind::MouseMove, p.x, p.y);
      EXPECT_EQ(layout.hoverButton, p.onButton ? 0 : -1) << p.x << "," << p.y;
      fake_.input.SetCursor({p.x, p.y});
      EXPECT_EQ(commands.MouseCommand(hitTest), 0);
      EXPECT_EQ(global(70), p.onButton ? 9 : -1) << p.x << "," << p.y;
    }
    int x = 0, y = 0;
    fake_.input.SetCursor({50, 40});
    form().layout()->CursorPosition(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10);
    form().layout()->MoveCursor(0, 0);
    EXPECT_EQ(fake_.input.CursorPosition(), (Point{40, 30}));
  }
  form().SwitchFullScreen(false);
  // Opcode 120 gives the stage the whole client area again.
  const uint8_t whole[8] = {8, 120, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(commands.DefaultDisplayBoundsCommand(whole), 0);
  EXPECT_EQ(fake_.window.stageBounds(), (platform::Rect{0, 0, 640, 480}));
  EXPECT_EQ(form().stage()->stage().displayRect(), Bounds(0, 0, 640, 480));
}

TEST_F(FormInput, LayoutButtonsHoverAndHitTests) {
  LayoutObjectTables& layout = form().stage()->layout();
  auto button = [&](uint16_t id, TRect dest, int groupCells) {
    LayoutButton& b = *layout.CreateButton(id);
    b.image = std::make_unique<TBitmap>(dest.Width(), dest.Height() * 3, TPixelFormat::pf32bit);
    b.mask = std::make_unique<TBitmap>(dest.Width(), dest.Height() * 3, TPixelFormat::pf1bit);
    b.mask->FillRect(b.mask->BoundsRect(), RGBColor(0, 0, 0));
    b.mask->SetPixel(0, 0, MakePixel(255, 255, 255, 0));  // a transparent corner
    b.cellCount = 3;
    b.groupCells = static_cast<uint8_t>(groupCells);
    b.cellWidth = static_cast<int16_t>(dest.Width());
    b.cellHeight = static_cast<int16_t>(dest.Height());
    b.srcRect = Bounds(0, 0, dest.Width(), dest.Height());
    b.destRect = dest;
    b.enabled = b.shown = 1;
    b.cell = 0;
  };
  button(5, Bounds(100, 100, 60, 20), 2);
  button(6, Bounds(140, 100, 60, 20), 2);  // over the right part of 5
  layout.objectLayerVisible = true;
  script().setWaitState(0);
  Mouse(EventKind::MouseMove, 150, 110);
  EXPECT_EQ(layout.buttons()[1].cell, 1);  // the later one is on top
  EXPECT_EQ(layout.buttons()[1].srcRect, Bounds(0, 20, 60, 20));
  EXPECT_EQ(layout.hoverButton, 1);
  Mouse(EventKind::MouseMove, 110, 110);
  EXPECT_EQ(layout.buttons()[1].cell, 0);
  EXPECT_EQ(layout.buttons()[0].cell, 1);
  Mouse(EventKind::MouseMove, 10, 10);
  EXPECT_EQ(layout.buttons()[0].cell, 0);
  EXPECT_EQ(layout.hoverButton, -1);
  // A button of three cells a group keeps its third look.
  layout.buttons()[0].groupCells = 3;
  layout.buttons()[0].cell = 2;
  Mouse(EventKind::MouseMove, 110, 110);
  EXPECT_EQ(layout.buttons()[0].cell, 2);
  // The mouse command's hit tests: rectangles, or the mask for kind 4.
  LayoutPart& part = *layout.CreatePart(21);
  part.destRect = Bounds(0, 0, 50, 50);
  layout.CreateCaption(31)->destRect = Bounds(10, 10, 20, 20);
  layout.CreateFillArea(41)->baseRect = Bounds(300, 300, 10, 10);
  struct Case {
    int x, y, kind;
    int32_t id;
  } cases[] = {
      {140, 100, 3, 6}, {140, 100, 4, 5},  // 6's corner is transparent: 5 below it
      {150, 110, 4, 6}, {5, 5, 2, 21},     {15, 15, 5, 31}, {305, 305, 6, 41},
      {5, 5, 6, -1},    {150, 110, 7, -1}, {150, 110, 1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(form().HitTestLayoutObject(c.x, c.y, c.kind), c.id) << c.x << "," << c.y << " kind " << c.kind;
  part.visible = 0;
  EXPECT_EQ(form().HitTestLayoutObject(5, 5, 2), -1);
  script().switches().mouseOption = 1;  // masks ignored
  EXPECT_EQ(form().HitTestLayoutObject(140, 100, 4), 6);
  // The player's hide takes the object layer with the window; showing the
  // window brings it back as the game has it shown.
  script().switches().choiceWindowFlags = 1;
  layout.objectLayerFilled = true;
  Click(10, 400, MouseButton::Right);
  EXPECT_TRUE(form().hiddenByPlayer);
  EXPECT_FALSE(layout.objectLayerVisible);
  Mouse(EventKind::MouseMove, 150, 110);
  EXPECT_EQ(layout.buttons()[1].cell, 0);  // no hover while the layer is away
  Click(10, 400, MouseButton::Right);
  EXPECT_FALSE(form().hiddenByPlayer);
  EXPECT_TRUE(layout.objectLayerVisible);
  // Without the hide option a right click changes nothing at all.
  script().switches().choiceWindowFlags = 0;
  Click(10, 400, MouseButton::Right);
  EXPECT_FALSE(form().hiddenByPlayer);
  EXPECT_TRUE(layout.objectLayerVisible);
  // Clearing the option brings back a window the player hid.
  script().switches().choiceWindowFlags = 1;
  Click(10, 400, MouseButton::Right);
  ASSERT_TRUE(form().hiddenByPlayer);
  script().SetSystemVariable(0xE01C, 0);
  EXPECT_FALSE(form().hiddenByPlayer);
  EXPECT_TRUE(layout.objectLayerVisible);
}

TEST_F(FormInput, MessageIconsAndSystemButtons) {
  TBitmap picture(20, 40, TPixelFormat::pf32bit);
  for (int part : {0, 1}) {
    ImageButton& icon = form().messageParts[static_cast<size_t>(part)];
    icon.image = &picture;
    icon.cellCount = 4;
    icon.cellWidth = 20;
    icon.cellHeight = 10;
    icon.dest = Bounds(600 - 30 * part, 440, 20, 10);
  }
  fake_.clock.Advance(123);
  host_.presents.clear();
  form().ShowScriptWaitIcon();
  const ImageButton& wait = form().messageParts[0];
  EXPECT_TRUE(wait.shown);
  EXPECT_EQ(wait.cell, 0);
  EXPECT_EQ(wait.startTime, fake_.clock.Now());
  EXPECT_EQ(host_.presents, std::vector<TRect>{wait.dest});
  form().ShowProgressIcon(false);
  EXPECT_TRUE(form().messageParts[1].shown);
  form().HideMessageIcons();
  EXPECT_FALSE(wait.shown);
  EXPECT_EQ(wait.startTime, 0u);
  EXPECT_FALSE(form().messageParts[1].shown);
  EXPECT_EQ(host_.presents.size(), 1u);  // hidden without presenting
  // Handlers disable the system buttons until they end; with the game's
  // button switch the buttons also hide meanwhile.
  PlaceSystemButton(0, Bounds(500, 400, 40, 20));
  script().switches().windowButtonSwitch = 1;
  script().StartRoutineHandler(19);
  EXPECT_FALSE(form().messageParts[3].enabled);
  EXPECT_FALSE(form().messageParts[3].shown);
  EXPECT_TRUE(HandlerRan(19));
  EXPECT_TRUE(form().messageParts[3].enabled);
  EXPECT_TRUE(form().messageParts[3].shown);
}

TEST(Backdrop, ColoursGradientsAndClicks) {
  THideBackForm back;
  back.SetBackdropGradient(0, 0x000000, 0xFFFFFF);
  EXPECT_EQ(static_cast<uint32_t>(back.picture().GetPixel(0, 10)) & 0xFFFFFF, 0u);
  EXPECT_EQ(static_cast<uint32_t>(back.picture().GetPixel(255, 10)) & 0xFFFFFF, 0xFEFEFEu);  // never pure white
  back.SetBackdropGradient(2, 0x0000FF, 0x000000);  // red at the top
  EXPECT_EQ(static_cast<uint32_t>(back.picture().GetPixel(10, 0)) & 0xFFFFFF, 0xFF0000u);  // as a pixel: red high
  EXPECT_EQ(back.direction(), 2);
  back.SetBackdropGradient(3, 0xFF0000, 0x00FF00);
  EXPECT_EQ(BackdropGradientColour(0xFF0000, 0x00FF00, 0), 0xFF0000u);
  EXPECT_EQ(static_cast<uint32_t>(back.picture().GetPixel(0, 255)) & 0xFFFFFF, 0x0000FFu);  // colour A at the bottom
  back.SetBackdropColour(0x123456);
  EXPECT_EQ(static_cast<uint32_t>(back.picture().GetPixel(7, 7)) & 0xFFFFFF, 0x563412u);
  int32_t left = 0, right = 0;
  EXPECT_EQ(back.CountBackdropClicks(true, false, true, left, right), 0);  // hidden: nothing counted
  back.visible = true;
  for (bool down : {true, true, false, false, true, false})
    EXPECT_EQ(back.CountBackdropClicks(down, false, true, left, right), 0);
  EXPECT_EQ(left, 2);
  EXPECT_EQ(right, 0);
  EXPECT_EQ(back.CountBackdropClicks(false, true, false, left, right), 1);
  back.CountBackdropClicks(false, false, false, left, right);
  EXPECT_EQ(right, 1);
}

TEST_F(FormInput, BackdropFlags) {
  script().SetSystemVariable(0xE051, 0x0000FF);
  script().SetSystemVariable(0xE052, 0xFF0000);
  script().SetSystemVariable(0xE050, 1);
  EXPECT_TRUE(form().hideBackForm.visible);
  EXPECT_EQ(static_cast<uint32_t>(form().hideBackForm.picture().GetPixel(200, 200)) & 0xFFFFFF, 0xFF0000u);
  script().SetSystemVariable(0xE050, 3 | (2 << 2));
  EXPECT_EQ(form().hideBackForm.direction(), 2);
  ASSERT_EQ(fake_.window.backdrop().size(), 256u * 256u);  // the window shows it around the stage
  EXPECT_EQ(fake_.window.backdrop()[0], 0xFF0000u);       // colour A (red) at the top
  script().SetSystemVariable(0xE050, 0);
  EXPECT_FALSE(form().hideBackForm.visible);
  EXPECT_TRUE(fake_.window.backdrop().empty());
}

}  // namespace
}  // namespace zuk
