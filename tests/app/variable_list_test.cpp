// The variable-list window's model: the global rows from "valuetable.vtb",
// the local rows from a script's header and name block, values read from
// the running script and edits that take a decimal 32-bit integer only.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/engine_main_form.h"
#include "app/variable_list.h"
#include "base/cp932.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"

namespace zuk {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

void PutBE32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 24);
  b[at + 1] = static_cast<uint8_t>(v >> 16);
  b[at + 2] = static_cast<uint8_t>(v >> 8);
  b[at + 3] = static_cast<uint8_t>(v);
}

// A version-1 script of `codeSize` code bytes claiming `locals` locals, with
// a name block of `names` (its length word `claimed`, else its size).
std::vector<uint8_t> Script(uint32_t locals, std::string_view names, std::optional<uint32_t> claimed = {},
                            uint32_t codeSize = 8, uint8_t version = 1) {
  const size_t codeAt = version == 2 ? 48 : 20;
  std::vector<uint8_t> b(codeAt + codeSize + 4, 0);
  std::memcpy(b.data(), "ZUKSCR", 6);
  b[7] = version;
  PutBE32(b, 8, codeSize);
  PutBE32(b, 12, locals);
  PutBE32(b, codeAt + codeSize, claimed.value_or(static_cast<uint32_t>(names.size())));
  b.insert(b.end(), names.begin(), names.end());
  return b;
}

// A script whose code size word claims far more than the file holds.
std::vector<uint8_t> CodePastTheFile() {
  std::vector<uint8_t> b = Script(3, std::string("hp\0", 3));
  PutBE32(b, 8, 0xFFFFFFF0u);
  return b;
}

TEST(VariableListGlobals, RowsFromTheValueTable) {
  struct Case {
    std::string file;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"hp\r\nmp\r\nscore\r\n", {"hp", "mp", "score"}},
      {"a\n\nb", {"a", "", "b"}},  // an empty line is a row
      {"x\t \x01\n", {"x\t "}},    // trailing bytes below 32 go, a blank stays
      {std::string(2000, 'n') + "\nnext\n", {std::string(1023, 'n'), "next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 20));
    EXPECT_EQ(ReadValueTableNames(Bytes(c.file)), c.names);
  }
  std::string many;
  for (int i = 0; i < 600; ++i) many += "v\n";
  EXPECT_EQ(ReadValueTableNames(Bytes(many)).size(), 512u);
}

TEST(VariableListGlobals, MissingOrEmptyFile) {
  VariableListModel m;
  m.ListGlobalVariables(std::nullopt);
  EXPECT_TRUE(m.globals().enabled);
  ASSERT_EQ(m.globals().names.size(), 512u);
  EXPECT_EQ(m.globals().names[0], "グローバル");
  EXPECT_EQ(m.globals().names[511], "グローバル");
  EXPECT_EQ(m.RefOf(VariableListModel::Which::Globals, 511), uint16_t{511});
  m.ListGlobalVariables(std::vector<uint8_t>{});
  EXPECT_FALSE(m.globals().enabled);
  EXPECT_EQ(m.globals().names, std::vector<std::string>{"無し"});
  EXPECT_FALSE(m.RefOf(VariableListModel::Which::Globals, 0).has_value());
}

TEST(VariableListLocals, NamesFromTheScriptsNameBlock) {
  struct Case {
    std::vector<uint8_t> file;
    uint32_t count;
    std::vector<std::string> names;
  };
  const std::string two("hp\0mp\0", 6);
  const Case cases[] = {
      {Script(5, two), 5, {"hp", "mp"}},
      {Script(5, two, {}, 8, 2), 5, {"hp", "mp"}},                   // version 2: code at 48
      {Script(5, std::string("a\0\0b\0", 5)), 5, {"a"}},            // an empty name ends them
      {Script(1000, two), 64, {"hp", "mp"}},                         // capped at 64
      {Script(3, two, 100000), 3, {"hp", "mp"}},                     // a block longer than the file
      {Script(3, "unended"), 3, {"unended"}},                        // the last name without its NUL
      {CodePastTheFile(), 3, {}},                                    // no block behind the code
      {Script(0, two), 0, {}},
      {Bytes("short"), 0, {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const ScriptLocalNames r = ReadScriptLocalNames(cases[i].file);
    EXPECT_EQ(r.count, cases[i].count);
    EXPECT_EQ(r.names, cases[i].names);
  }
}

TEST(VariableListLocals, UnnamedRowsAndScriptsWithoutLocals) {
  VariableListModel m;
  EXPECT_TRUE(m.ScriptChanged("main"));  // the first refresh always lists
  m.ListLocals("main", Script(5, std::string("hp\0mp\0", 6)));
  EXPECT_FALSE(m.ScriptChanged("main"));
  EXPECT_TRUE(m.ScriptChanged("other"));
  EXPECT_TRUE(m.locals().enabled);
  EXPECT_EQ(m.locals().names,
            (std::vector<std::string>{"hp", "mp", "@ローカル", "@ローカル", "@ローカル"}));
  EXPECT_EQ(m.RefOf(VariableListModel::Which::Locals, 4), uint16_t{0x6004});
  EXPECT_FALSE(m.RefOf(VariableListModel::Which::Locals, 5).has_value());
  m.ListLocals("none", Script(0, ""));
  EXPECT_FALSE(m.locals().enabled);
  EXPECT_EQ(m.locals().names, std::vector<std::string>{"無し"});
  // A script that cannot be opened: an empty grid.
  m.ListLocals("gone", std::nullopt);
  EXPECT_TRUE(m.locals().names.empty());
  EXPECT_EQ(m.scriptName(), "gone");
}

TEST(VariableListEdit, OnlyDecimal32BitIntegersAreValues) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"42", 42}, {"-7", -7}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"abc", {}}, {"", {}}, {"4294967296", {}}, {"2147483648", {}}, {"12x", {}}, {" 5", {}}, {"0x10", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseVariableValue(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace zuk

namespace zuk {
namespace {

// The window on the main form, for a game on loose files.
class VariableListRoad : public ::testing::Test {
 protected:
  void Start(std::optional<std::string> valueTable = std::nullopt) {
    std::string error;
    ASSERT_TRUE(tools::WriteSampleGame(dir_.path() + "/g", false, {.waitForClose = true}, &error)) << error;
    if (valueTable) {
      ASSERT_TRUE(files::AtomicWriteFile(dir_.path() + "/g/valuetable.vtb", Bytes(*valueTable)));
    }
    fake_.platform().instanceLockFolder = dir_.path();
    form_ = std::make_unique<TEngineMainForm>(fake_.platform(), process_,
                                              EngineStart{ParseCommandLine({"/d", dir_.path() + "/g"}), "."});
  }
  void Pause() {
    platform::InputEvent e;
    e.kind = platform::EventKind::KeyDown;
    e.key = platform::VK_PAUSE;
    form_->HandleInputEvent(e);
  }

  files::PrivateTempFolder dir_{"zukvarlist"};
  platform::FakePlatform fake_{{640, 480}};
  EngineProcessState process_;
  std::unique_ptr<TEngineMainForm> form_;
};

TEST_F(VariableListRoad, PauseListsTheVariablesAndARowTakesAnEdit) {
  Start("hp\r\nmp\r\nscore\r\n");
  ASSERT_NE(form_->variableList(), nullptr);
  platform::VariableListWindow& window = fake_.variableList;
  EXPECT_EQ(window.globals().names, (std::vector<std::string>{"hp", "mp", "score"}));
  EXPECT_FALSE(window.shown());
  Pause();  // the listing on before play starts
  form_->FormShow();
  fake_.loop.RunUntil(fake_.clock.Now() + 100);
  ASSERT_FALSE(form_->closed());
  EXPECT_TRUE(window.shown());
  EXPECT_FALSE(window.scriptName().empty());
  ASSERT_TRUE(window.valueOf);
  form_->script().params().live.globals[1] = 7;
  EXPECT_EQ(window.valueOf(false, 1), "7");  // read when drawn

  // A click on a row asks for the value while the engine stands still.
  fake_.dialogs.AnswerText("42");
  window.rowClicked(false, 2);
  ASSERT_EQ(fake_.dialogs.asked().size(), 1u);
  EXPECT_EQ(fake_.dialogs.asked()[0].caption, "score");
  EXPECT_EQ(fake_.dialogs.asked()[0].prompt, cp932::FromUtf8("変数の値を変更できます").value());
  EXPECT_EQ(fake_.dialogs.asked()[0].text, "0");
  EXPECT_EQ(form_->script().params().live.globals[2], 42);
  EXPECT_TRUE(form_->engineRunning());
  // Text that is no value, or Cancel, changes nothing.
  fake_.dialogs.AnswerText("abc");
  window.rowClicked(false, 2);
  fake_.dialogs.AnswerText(std::nullopt);
  window.rowClicked(false, 2);
  EXPECT_EQ(form_->script().params().live.globals[2], 42);
  // Outside the rows: no question.
  window.rowClicked(false, 3);
  EXPECT_EQ(fake_.dialogs.asked().size(), 3u);

  // Pause again hides it; the close button switches the listing off too.
  Pause();
  EXPECT_FALSE(window.shown());
  EXPECT_FALSE(form_->varListWatch);
  Pause();
  fake_.loop.RunUntil(fake_.clock.Now() + 100);
  window.Show();
  window.closed();
  EXPECT_FALSE(window.shown());
  EXPECT_FALSE(form_->varListWatch);
}

// Until Pause switches the listing on, play runs with the window never
// shown (a shown window could take the game's keyboard).
TEST_F(VariableListRoad, ListingOffLeavesTheWindowHiddenWhilePlayRuns) {
  Start("hp\r\n");
  ASSERT_NE(form_->variableList(), nullptr);
  form_->FormShow();
  fake_.loop.RunUntil(fake_.clock.Now() + 500);
  ASSERT_FALSE(form_->closed());
  EXPECT_FALSE(form_->varListWatch);
  EXPECT_FALSE(fake_.variableList.shown());
}

TEST_F(VariableListRoad, NoValueTableGivesTheGenericRows) {
  Start();
  ASSERT_NE(form_->variableList(), nullptr);
  EXPECT_EQ(fake_.variableList.globals().names.size(), 512u);
}

}  // namespace
}  // namespace zuk
