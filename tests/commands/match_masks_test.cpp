// Name masks: the wildcard matching on Shift-JIS texts, and opcode 146 on
// compiled bytes (the order of the masks, the switch, the limits, the kind
// check and the queries).
#include "commands/match_mask_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/script_data.h"
#include "scripthost/quiet_script_hosts.h"
#include "scriptasm/script_assembler.h"
#include "support/run_script.h"

namespace zuk {
namespace {

using namespace scriptasm;

TEST(MatchName, WildcardTable) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"a*c", "abc", true},    {"a*c", "abxc", true},   {"a*c", "ac", false},  // the star takes a character
      {"a*c", "abcbc", false},                                                  // no backtracking
      {"a*", "a", true},       {"a*", "abc", true},     {"*", "x", true},      {"*", "\x83\x41", true},
      {"*", "", false},        {"", "abc", true},       {"", "", false},       {"?b", "ab", true},
      {"?b", "b", false},      {"A?C", "abc", true},    {"abc", "ABC", true},  {"abc", "abcd", false},
      {"abcd", "abc", false},  {"a??", "ab", false},    {"a*?", "abc", true},
      {"\x83\x41", "\x83\x41", true},   // the same double-byte character
      {"\x83\x41", "\x83\x61", false},  // its trail byte is not lower-cased
      {"?", "\x83\x41", true},          // one double-byte character is one character
      {"??", "\x83\x41", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchName(c.name, c.mask), c.match) << "mask \"" << c.mask << "\" name \"" << c.name << "\"";
}

TEST(MatchName, ALoneLeadByteAtTheEndReadsNothingPastIt) {
  // Exactly sized heap copies, so that a read past either end is caught by
  // the address sanitizer.
  const std::string nameText = "ab\x83";
  const std::string maskText = "a*\x83";
  auto name = std::make_unique<char[]>(nameText.size());
  auto mask = std::make_unique<char[]>(maskText.size());
  std::copy(nameText.begin(), nameText.end(), name.get());
  std::copy(maskText.begin(), maskText.end(), mask.get());
  const std::string_view n(name.get(), nameText.size()), m(mask.get(), maskText.size());
  EXPECT_EQ(GetSjisCharNoCase(n, 2).code, 0x83u);
  EXPECT_EQ(GetSjisCharNoCase(n, 2).length, 1u);
  EXPECT_EQ(GetSjisCharNoCase(n, 3).code, 0u);
  EXPECT_EQ(GetSjisCharNoCase("Q", 0).code, uint32_t{'q'});
  EXPECT_TRUE(MatchName(n, m));
  EXPECT_FALSE(MatchName(n, std::string_view(mask.get(), 1)));
}

class EndingHost : public scripthost::QuietScriptHosts {
 public:
  bool ended = false;
  std::vector<std::string> boxes;
  void EndPlay() override { ended = true; }
  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
};

class MatchMaskCommandsTest : public ::testing::Test {
 protected:
  MatchMaskCommandsTest() { commands_.Install(); }
  // The result of the run's last pass (3 after an error).
  int Run(ScriptAssembler& a) { return testing_support::RunScriptToEnd(script_, data_, host_.ended, a); }
  int32_t global(int n) { return script_.globals()[n]; }
  MatchMaskTable& table() { return commands_.table(); }

  EndingHost host_;
  MemoryScriptData data_;
  ZUKScript script_{host_.hosts(), data_};
  MatchMaskCommands commands_{script_};
};

TEST_F(MatchMaskCommandsTest, TheLowestMatchingIdGivesItsResult) {
  ScriptAssembler a;
  a.MatchTest(Global(1), "abc");  // matching is off at the start
  a.MatchRegister(Imm(5), "a*");
  a.MatchRegister(Imm(2), "*c");
  a.MatchCommand(5, Imm(5), Imm(50));
  a.MatchCommand(5, Imm(2), Imm(20));
  a.MatchTest(Global(2), "abc");  // still off
  a.MatchCommand(3);
  a.MatchTest(Global(3), "abc");  // both match: id 2
  a.MatchCommand(7, Var(Global(4)));
  a.MatchTest(Global(5), "ab");  // only id 5
  a.MatchCommand(7, Var(Global(6)));
  a.MatchCommand(8, Imm(77));
  a.MatchTest(Global(7), "xyz");  // none: the default
  a.MatchCommand(7, Var(Global(8)));
  a.MatchCommand(11, Imm(2), Imm(0));  // id 2 disabled
  a.MatchTest(Global(9), "abc");
  a.MatchCommand(12, Imm(2), Var(Global(10)));
  a.MatchCommand(12, Imm(5), Var(Global(11)));
  a.MatchCommand(12, Imm(9), Var(Global(12)));  // not registered
  a.MatchCommand(4);
  a.MatchTest(Global(13), "abc");
  a.MatchCommand(3);
  a.MatchCommand(1);  // all deleted: no masks is as matching off
  a.MatchTest(Global(14), "abc");
  a.MatchCommand(7, Var(Global(15)));
  ASSERT_GE(Run(a), 0);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(global(1), -1000);
  EXPECT_EQ(global(2), -1000);
  EXPECT_EQ(global(3), 20);
  EXPECT_EQ(global(4), 2);
  EXPECT_EQ(global(5), 50);
  EXPECT_EQ(global(6), 5);
  EXPECT_EQ(global(7), 77);
  EXPECT_EQ(global(8), -1);
  EXPECT_EQ(global(9), 50);
  EXPECT_EQ(global(10), 0);
  EXPECT_EQ(global(11), 1);
  EXPECT_EQ(global(12), 255);
  EXPECT_EQ(global(13), -1000);
  EXPECT_EQ(global(14), -1000);
  EXPECT_EQ(global(15), -1000);
}

TEST_F(MatchMaskCommandsTest, RegistrationLimitsAndReplacement) {
  ScriptAssembler a;
  for (int id = 100; id < 132; ++id) a.MatchRegister(Imm(id), "n" + std::to_string(id));
  a.MatchRegister(Imm(100), "zz*");                  // in use: replaced, no record taken
  a.MatchRegister(Imm(7), std::string(32, 'q'));     // 32 bytes: ignored without a message
  a.MatchRegister(Imm(8), "");                       // empty: ignored
  a.MatchMaskText(Imm(100), 3);
  a.MatchCommand(3);
  a.MatchTest(Global(1), "zzTop");
  a.MatchCommand(6, Imm(0), Imm(9));  // every registered mask's result
  a.MatchTest(Global(2), "n131");
  a.MatchCommand(2, Imm(131));
  a.MatchTest(Global(3), "n131");
  a.MatchRegister(Imm(200), "late");  // a record is free again
  a.MatchRegister(Imm(201), "over");  // the 33rd
  ASSERT_EQ(Run(a), -1);
  EXPECT_EQ(host_.boxes, std::vector<std::string>{kMsgMatchTableFull});
  EXPECT_EQ(script_.stringVariable(3).view(), "zz*");
  EXPECT_EQ(global(1), 1);
  EXPECT_EQ(global(2), 9);
  EXPECT_EQ(global(3), 1);  // the default
  EXPECT_EQ(table().count, 32);
  EXPECT_EQ(table().Find(7), nullptr);
  EXPECT_EQ(table().Find(8), nullptr);
  EXPECT_NE(table().Find(200), nullptr);
  EXPECT_EQ(table().Find(201), nullptr);
  EXPECT_EQ(script_.waitState(), kScriptError);
}

TEST_F(MatchMaskCommandsTest, AnotherMaskKindIsAnError) {
  ScriptAssembler a;
  a.MatchRegister(Imm(1), "a*", 1);
  ASSERT_EQ(Run(a), -1);
  EXPECT_EQ(host_.boxes, std::vector<std::string>{kMsgMatchBadKind});
  EXPECT_EQ(table().count, 0);
  ScriptAssembler b;
  b.MatchCommand(3, Imm(0), Imm(0), 2);
  host_.boxes.clear();
  Run(b);
  EXPECT_EQ(host_.boxes, std::vector<std::string>{kMsgMatchBadKind});
  EXPECT_EQ(table().matching, 0);
}

TEST_F(MatchMaskCommandsTest, TheMaskTextOfAnUnknownIdEmptiesTheStringVariable) {
  script_.SetStringVariable(4, "stale");
  ScriptAssembler a;
  a.MatchMaskText(Imm(3), 4);
  ASSERT_GE(Run(a), 0);
  EXPECT_EQ(script_.stringVariable(4).view(), "");
}

}  // namespace
}  // namespace zuk
