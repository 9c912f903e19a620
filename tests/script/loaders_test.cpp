/*
 * Checks how script files are loaded and how their entries are started: menus, message bodies,
 * routine handlers, scenarios and System scripts. Tests assemble byte code with ScriptAssembler,
 * store it under the name a loader looks for, call the loader, and then read its return code
 * together with host.boxes, where error messages collect. GameTreeTest shares one small set of
 * scripts, and LoadAll has to run before anything in them can be started. A started entry does its
 * work in the RunScript calls that follow, and its effect is read from global variables. Loops
 * over cases clear host.boxes each time because the message counts are absolute.
 */
#include "script/journal.h"
#include "script_fixture.h"

namespace zuk::testing {
namespace {

using namespace scriptasm;

// A small game: GameInit, two menus, the body script and the handlers.
class GameTreeTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptAssembler init;
    // Global 0 tells how far the scenario got: 1 while it is parked on the click wait, 2 once the
    // wait was released.
    init.Set(Global(0), 1);
    init.Wait(3);  // a click wait that the handlers interrupt
    init.Set(Global(0), 2);
    init.EndPlay();
    Put("GameInit", init);

    // Items count from the caption: System is 0, Save 1, the "-" entry 2 and Quit 3, which is why
    // the host reports "Menu 0 4". The commands behind an item are what starting it runs, so item
    // 1 sets global 10 and leaves.
    ScriptAssembler menu;
    menu.MenuItem("System");
    menu.MenuItem("Save");
    menu.Set(Global(10), 1);
    menu.LeaveHandler();
    menu.MenuItem("-");
    menu.MenuItem("Quit");
    menu.Set(Global(11), 1);
    menu.EndPlay();
    Put("GameMenu", menu);
    ScriptAssembler menu1;
    menu1.MenuItem("View");
    Put("GameMenu1", menu1);

    // Bodies 0 and 7 and special body 0 set a global each, so a test can tell which one ran and
    // that normal 0 and special 0 are kept apart.
    ScriptAssembler body;
    body.BodyDeclaration(0);
    body.Set(Global(20), 1);
    body.LeaveOrEnd();
    body.BodyDeclaration(7);
    body.Set(Global(27), 1);
    body.LeaveOrEnd();
    body.SpecialBodyDeclaration(0);
    body.Set(Global(28), 1);
    body.LeaveOrEnd();
    Put("GameBodyScript", body);

    ScriptAssembler handlers;
    handlers.HandlerDeclaration(5);
    // Adding instead of setting makes global 30 a count of runs: a handler that ran twice would
    // leave 2.
    handlers.ArithInPlace(Global(30), 0, Imm(1));
    handlers.HandlerDeclaration(9);  // ends kind 5 when run
    handlers.Set(Global(31), 1);
    handlers.LeaveOrEnd();
    Put("RoutineHandle", handlers);
  }

  // A failing ASSERT in here returns from LoadAll but not from the test that called it, so the
  // test still goes on.
  void LoadAll() {
    ASSERT_EQ(script->LoadMenuScript(0), 0);
    ASSERT_EQ(script->LoadMenuScript(1), 0);
    ASSERT_EQ(script->LoadMenuScript(2), 2);  // no file, no message
    ASSERT_EQ(script->LoadBodyScript(), 0);
    ASSERT_EQ(script->LoadRoutineHandlers(), 0);
    ASSERT_TRUE(script->LoadScript(PackFileRef::OfKind(kKindScript), "GameInit", {}, false));
    // The text after << is evaluated only when the assertion fails, so boxes[0] is never read from
    // an empty vector.
    ASSERT_TRUE(host.boxes.empty()) << host.boxes[0];
  }
};

TEST_F(GameTreeTest, LoadsAndHandlersResumeTheInterruptedWait) {
  LoadAll();
  EXPECT_TRUE(host.HasEvent("Menu 0 4"));
  EXPECT_TRUE(host.HasEvent("Menu 1 1"));
  script->RunScript();
  ASSERT_EQ(script->waitState(), WaitClick);
  EXPECT_EQ(G(0), 1);

  // A routine handler runs and gives the click wait back.
  EXPECT_EQ(script->StartRoutineHandler(5), 1);
  EXPECT_EQ(script->StartRoutineHandler(9), 0);  // another handler runs
  script->RunScript();
  EXPECT_EQ(G(30), 1);
  EXPECT_EQ(script->waitState(), WaitClick);
  // The scenario has to be the current context again with no nesting left, because the starts
  // further down would otherwise be refused or stack on this handler.
  EXPECT_EQ(script->params().handlerNesting, 0);
  EXPECT_EQ(script->currentContext(), &script->scenarioContext());

  // A message body, then a menu item.
  EXPECT_EQ(script->StartMessageBody(7, false), 1);
  script->RunScript();  // the start asks for a new pass
  script->RunScript();
  EXPECT_EQ(G(27), 1);
  EXPECT_EQ(script->waitState(), WaitClick);
  EXPECT_EQ(script->StartMessageBody(0, true), 1);
  script->RunScript();
  script->RunScript();
  EXPECT_EQ(G(28), 1);
  EXPECT_EQ(script->StartMessageBody(3, false), 0);   // not defined
  EXPECT_EQ(script->StartMessageBody(1, true), 0);    // only special body 0
  EXPECT_EQ(script->StartMenuItem(0, 0), 0);          // the caption
  EXPECT_EQ(script->StartMenuItem(0, 4), 0);          // past the items
  EXPECT_EQ(script->StartMenuItem(0, 1), 1);
  script->RunScript();
  script->RunScript();
  EXPECT_EQ(G(10), 1);
  EXPECT_EQ(script->waitState(), WaitClick);

  // The interrupted scenario goes on.
  script->setWaitState(0);
  // With the wait cleared, the scenario continues behind its Wait command, sets global 0 to 2 and
  // ends the play.
  script->RunScript();
  EXPECT_EQ(G(0), 2);
  EXPECT_TRUE(host.HasEvent("EndPlay"));
}

// No RunScript comes between these starts, so handler 5 is still active. A message body is then
// refused with 0, while a menu item is accepted on top of the handler, which brings the nesting to
// 2.
TEST_F(GameTreeTest, MenuItemStartsWhileAHandlerRunsButBodiesWait) {
  LoadAll();
  EXPECT_EQ(script->StartRoutineHandler(5), 1);
  EXPECT_EQ(script->StartMessageBody(0, false), 0);
  EXPECT_EQ(script->StartMenuItem(0, 1), 1);
  EXPECT_EQ(script->params().handlerNesting, 2);
}

TEST_F(GameTreeTest, ScenarioResumePositionHoldsWhileAHandlerRuns) {
  LoadAll();
  script->RunScript();
  // The first pass stopped on the click wait, so this offset belongs to the scenario. If the
  // handler's progress through its own code were stored here, the scenario would resume at the
  // wrong command.
  const int32_t resume = script->scenario().resumeOffset;
  script->StartRoutineHandler(5);
  script->RunScript();
  EXPECT_EQ(script->scenario().resumeOffset, resume);
}

// Missing files are not all treated alike. Without RoutineHandle the loader returns 100 and shows
// nothing, and a later start gives -1 instead of the 0 of a refused start. Menu 0 is required, so
// its absence returns 1 with a message, whereas LoadAll expects a silent 2 for menu 2.
TEST_F(GameTreeTest, GameWithoutHandlersAndMissingFirstMenu) {
  data.Remove(kKindScript, "RoutineHandle.bsd");
  EXPECT_EQ(script->LoadRoutineHandlers(), 100);
  EXPECT_EQ(script->StartRoutineHandler(5), -1);
  data.Remove(kKindScript, "GameMenu.bsd");
  EXPECT_EQ(script->LoadMenuScript(0), 1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "メニュースクリプトファイルのオープンに失敗しました（‘GameMenu’）");
}

// A menu takes at most 47 items, counting the first one, and the 48th makes the whole load fail
// with one message.
TEST_F(ScriptTest, MenuItemLimit) {
  for (int items : {47, 48}) {
    host.boxes.clear();
    ScriptAssembler menu;
    for (int i = 0; i < items; ++i) menu.MenuItem("Item" + std::to_string(i));
    Put("GameMenu", menu);
    const int r = script->LoadMenuScript(0);
    if (items == 47) {
      EXPECT_EQ(r, 0);
      EXPECT_TRUE(host.boxes.empty());
    } else {
      EXPECT_EQ(r, 1);
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_EQ(host.boxes[0], "メニュースクリプト中で、48個以上のメニュー項目を定義しようとしています（‘GameMenu’）");
    }
  }
}

// Feeds the same files to the menu loader and the scenario loader. An empty scenarioMessage means
// that the scenario loader accepts the file, which holds for version 2 alone; the menu loader
// refuses every row.
TEST_F(ScriptTest, LoaderRefusals) {
  auto bytesOf = [](ScriptAssembler& a) { return a.Finish(); };
  ScriptAssembler v2;
  v2.SetVersion2(0);
  v2.MenuItem("A");
  ScriptAssembler ok;
  ok.Nop();
  std::vector<uint8_t> badMagic = bytesOf(ok);
  badMagic[0] = '+';
  std::vector<uint8_t> longCode = bytesOf(ok);
  longCode[11] = 200;  // code size beyond the file
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool damaged;
    std::string menuMessage;
    std::string scenarioMessage;
  } cases[] = {
      {"version 2", bytesOf(v2), false, "未対応バージョンのメニュースクリプトファイルです（‘GameMenu’）", ""},
      {"bad magic", badMagic, false, "メニュースクリプトファイルの中身が不正です（‘GameMenu’）",
       "スクリプトファイル'GameMenu'の中身が不正です"},
      {"code size", longCode, false, "メニュースクリプトファイルの中身が不正です（‘GameMenu’）",
       "スクリプトファイル'GameMenu'の中身が不正です"},
      {"damaged entry", bytesOf(ok), true, "メニュースクリプトファイルの読み込みに失敗しました（‘GameMenu’）",
       "スクリプトファイル'GameMenu'の読み込みに失敗しました"},
      {"too large", std::vector<uint8_t>(kScriptAreaSize + 1, 0), false,
       "メニュースクリプトファイルの読み込みに失敗しました（‘GameMenu’）",
       "スクリプトファイル'GameMenu'の読み込みに失敗しました"},
  };
  for (const auto& c : cases) {
    host.boxes.clear();
    std::vector<uint8_t> file = c.file;
    // The zero-filled bytes in the table would already fail on their header. A valid file padded
    // to one byte over kScriptAreaSize takes their place, so the refusal comes from the size.
    if (std::string(c.what) == "too large") {
      ScriptAssembler big;
      big.Nop();
      file = big.Finish();
      file.resize(kScriptAreaSize + 1, 0);
    }
    // An unpacked entry larger than the buffer fails.
    data.Put(kKindScript, "GameMenu.bsd", file, c.damaged, std::string(c.what) == "too large");
    EXPECT_EQ(script->LoadMenuScript(0), 1) << c.what;
    ASSERT_EQ(host.boxes.size(), 1u) << c.what;
    EXPECT_EQ(host.boxes[0], c.menuMessage) << c.what;
    host.boxes.clear();
    const bool loaded = script->LoadScript(PackFileRef::OfKind(1), "GameMenu", {}, false);
    EXPECT_EQ(loaded, c.scenarioMessage.empty()) << c.what;
    if (!c.scenarioMessage.empty()) {
      ASSERT_EQ(host.boxes.size(), 1u) << c.what;
      EXPECT_EQ(host.boxes[0], c.scenarioMessage) << c.what;
    }
  }
}

// Broken is three bytes long and cannot be a script. Its load must fail before the code and the
// name of the running script are replaced.
TEST_F(ScriptTest, FailedLoadKeepsTheRunningScript) {
  ScriptAssembler a;
  a.CallScript("Broken");
  LoadMain(a);
  data.Put(kKindScript, "Broken.bsd", {1, 2, 3});
  script->RunScript();
  // Byte 1 of a command is its opcode, so this shows that Main's first command is still in the
  // code buffer.
  EXPECT_EQ(script->currentContext()->code[1], kOpCallScript);
  EXPECT_STREQ(script->scenario().scriptName, "Main");
}

// Kind 23 is accepted and 24 is refused as an impossible command; declaring kind 5 twice is
// refused with a message of its own.
TEST_F(ScriptTest, RoutineHandlerDeclarations) {
  struct Case {
    std::vector<uint8_t> kinds;
    std::string message;
  } cases[] = {
      {{5, 23}, ""},
      {{5, 5}, "ルーチンハンドラースクリプト中で、同種のハンドラーが二重定義されています"},
      {{24}, "ルーチンハンドラースクリプト中でありえないコマンド情報を発見しました"},
  };
  for (const auto& c : cases) {
    host.boxes.clear();
    ScriptAssembler a;
    for (uint8_t k : c.kinds) {
      a.HandlerDeclaration(k);
      a.Nop();
    }
    Put("RoutineHandle", a);
    const int r = script->LoadRoutineHandlers();
    EXPECT_EQ(r, c.message.empty() ? 0 : 1);
    if (!c.message.empty()) {
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_EQ(host.boxes[0], c.message);
    }
  }
}

// Negative body numbers get the same message as too many bodies. Special body 1 is refused because
// 0 is the one special number there is.
TEST_F(ScriptTest, BodyDeclarationLimits) {
  struct Case {
    bool special;
    int number;
    std::string message;
  } cases[] = {
      {false, -3, "ボディスクリプト中で、8個以上のボディ項目を定義しようとしています"},
      {false, -1, "ボディスクリプト中で、8個以上のボディ項目を定義しようとしています"},
      {true, 1, "ボディスクリプト中で、1個以上のスペシャル項目を定義しようとしています"},
  };
  for (const auto& c : cases) {
    host.boxes.clear();
    ScriptAssembler a;
    if (c.special)
      a.SpecialBodyDeclaration(c.number);
    else
      a.BodyDeclaration(c.number);
    Put("GameBodyScript", a);
    EXPECT_EQ(script->LoadBodyScript(), 1);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], c.message);
  }
}

// The scan and the executor step alike over every command with inline data.
TEST_F(ScriptTest, ScanAndExecutionAgreeOnInlineData) {
  // Each command here carries inline data or is a neighbour of one that does. Both walks record
  // the offset after every step, so a command whose length they judge differently shows up as the
  // first unequal entry.
  ScriptAssembler a;
  a.StrCompareTexts(Global(0), "abc", "ABC");
  a.StrFormat(1, "%s-%d", {{true, Imm(0), "x"}, {false, Imm(5), ""}});
  a.StrMeasureText(Global(1), 1, "hello");
  a.StrJoinTexts(2, "a", 1, "b", true);
  a.StrSetText(3, "text");
  a.Message(true, "hi");
  a.DataBlock({1, 2, 3});
  a.UseCounter(2, "pic");
  a.UseCounter(1);
  // Built by hand: byte 7 announces three inline bytes and three zero bytes follow, which both
  // walks have to skip.
  a.Begin(kOpUseCounter, 8, 1).u8(7, 3);
  a.InlineBytes({0, 0, 0});
  a.Nop();
  LoadMain(a);
  std::vector<uint32_t> scanned, executed;
  ScriptContext& c = *script->currentContext();
  while (c.ip < c.codeSize) {
    int32_t n;
    ASSERT_GE(script->ScanDeclaration(nullptr, &n), 0);
    scanned.push_back(c.ip);
  }
  // The scan moved the same instruction pointer to the end of the code, so it must go back to 0
  // before the commands are executed.
  c.ip = 0;
  while (c.ip < c.codeSize) {
    const int32_t r = script->ExecuteCommand();
    ASSERT_NE(r, kScriptError) << (host.boxes.empty() ? "" : host.boxes[0]);
    executed.push_back(c.ip);
  }
  EXPECT_EQ(scanned, executed);
  EXPECT_EQ(G(0), 1);
  EXPECT_EQ(G(1), 5);
  EXPECT_EQ(script->stringVariable(1).view(), "x-5");
  EXPECT_EQ(script->stringVariable(2).view(), "a\r\nb");
}

TEST_F(ScriptTest, LoadsAreJournaled) {
  char folder[] = "/tmp/zukjournalXXXXXX";
  // mkdtemp writes the generated name into its argument, so the template has to be a writable
  // array.
  ASSERT_NE(mkdtemp(folder), nullptr);
  Journal().OpenJournal(folder, false, "000000000000");
  ScriptAssembler a;
  a.Nop();
  Put("Sys", a);
  Put("GameMenu", a);
  // The last argument loads the file as a System script, which the journal words differently from
  // a scenario load.
  script->LoadScript(PackFileRef::OfKind(1), "Sys", {}, true);
  script->LoadScript(PackFileRef::OfKind(1), "Gone", {}, false);
  ScriptAssembler menu;
  menu.MenuItem("Caption");
  menu.MenuItem("Item");
  Put("GameMenu", menu);
  script->LoadMenuScript(0);
  ScriptAssembler body;
  body.BodyDeclaration(2);
  Put("GameBodyScript", body);
  script->LoadBodyScript();
  ScriptAssembler handlers;
  handlers.HandlerDeclaration(5);
  Put("RoutineHandle", handlers);
  script->LoadRoutineHandlers();
  script->StartMenuItem(0, 1);
  // The started item is never run, so its handler must be left by hand; a message body is refused
  // while a handler is active, and its journal line would be missing.
  script->ReturnFromRoutineScene();
  script->StartMessageBody(2, false);
  script->ReturnFromRoutineScene();
  script->StartRoutineHandler(5);
  // Closing comes before reading, since the expected text ends with the journal's closing "End"
  // line.
  Journal().CloseJournal();
  const std::string path = std::string(folder) + "/DebugJournal000000000000_0000000.txt";
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  EXPECT_EQ(text,
            "Start\r\n[System Script Load \"Sys\" Success]\r\n[Script Load \"Gone\" Failed!!]\r\n"
            "[Menu Script Load \"GameMenu\" Success]\r\n[Body Script Load \"GameBodyScript\" Success]\r\n"
            "[Routine Handler Script Load \"RoutineHandle\" Success]\r\nMenu Exec. 0 1\r\n"
            "Message Body Exec. 2\r\nRoutine Handler Exec. 5\r\nEnd\r\n");
  // rmdir removes only an empty folder, so the journal file has to go first.
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace zuk::testing

namespace zuk::testing {
namespace {

// The kind passed in is kKindFullPath, yet both the saved scenario state and the parameters must
// hold kKindScript.
TEST_F(ScriptTest, SavedReferenceIsAlwaysOfTheScriptKind) {
  scriptasm::ScriptAssembler a;
  a.Nop();
  Put("Main", a);
  ASSERT_TRUE(script->LoadScript(PackFileRef::OfKind(kKindFullPath), "Main", {}, false));
  EXPECT_EQ(script->scenario().scriptRef[3], kKindScript);
  EXPECT_EQ(script->params().scenarioFileRef.kind(), kKindScript);
  // A name that does not fit the scenario state's field is refused.
  EXPECT_FALSE(script->LoadScript(PackFileRef::OfKind(1), std::string(300, 'a'), {}, false));
  EXPECT_EQ(host.boxes.size(), 1u);
}

}  // namespace
}  // namespace zuk::testing
