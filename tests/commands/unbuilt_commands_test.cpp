// The commands of the features not built yet: each writes its result
// variables with what the command gives when nothing is there (a stale
// value never survives), and the journal names the feature once a run.
#include <gtest/gtest.h>

#include <string>

#include "commands/unbuilt_commands.h"
#include "platform/files.h"
#include "script/journal.h"
#include "scriptasm/script_assembler.h"
#include "scripthost/quiet_script_hosts.h"
#include "support/journal_text.h"
#include "support/run_script.h"

namespace zuk::testing {
namespace {

using scriptasm::Global;
using scriptasm::ScriptAssembler;

// Nonzero, so a 0 read back later can only have been written by the command under test.
constexpr int32_t kStale = 7777;

// The search resumes one character past each match's start, so overlapping matches count too: "aa"
// is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Member order matters: the script is built from the host and data, and the command group from the
// script, so each must be declared after what it uses.
class UnbuiltCommandsTest : public ::testing::Test {
 protected:
  scripthost::QuietScriptHosts host;
  MemoryScriptData data;
  ZUKScript script{host.hosts(), data};
  UnbuiltCommands unbuilt{script};
  void SetUp() override { unbuilt.Install(); }
  // A failed assertion here returns from this helper only; the calling test still goes on to its
  // own checks.
  void Run(ScriptAssembler& a) {
    bool ended = false;
    ASSERT_GE(testing_support::RunScriptToEnd(script, data, ended, a), 0);
  }
};

TEST_F(UnbuiltCommandsTest, StreamLineSettingsReadBackAsNeverSet) {
  ScriptAssembler b;
  for (uint16_t i = 0; i < 8; ++i) b.Set(Global(10 + i), kStale);
  auto read = b.Begin(70, 24, 11);
  // Eight two-byte references from offset 8 end at byte 24, exactly the command length given to
  // Begin.
  for (uint16_t i = 0; i < 8; ++i) read.be16(8 + 2 * i, Global(10 + i));
  Run(b);
  for (uint16_t i = 0; i < 8; ++i) EXPECT_EQ(script.GetVariable(Global(10 + i)), 0) << "variable " << i;
}

TEST_F(UnbuiltCommandsTest, TheJournalNamesEachMissingFeatureOncePerRun) {
  files::PrivateTempFolder dir("zukunbuilt");
  Journal().OpenJournal(dir.path(), false, "000000000000");
  ScriptAssembler a;
  // Three identical commands, so a journal line per command would make the count below 3 instead
  // of 1.
  for (int i = 0; i < 3; ++i) a.Begin(70, 12, 1);
  Run(a);
  Journal().CloseJournal();
  const std::string text = testing_support::JournalText(dir.path());
  EXPECT_EQ(Count(text, "not available: stream lines"), 1u) << text;
  // The installed group takes opcode 70, so reporting a missing feature does not count as an
  // unhandled command.
  EXPECT_EQ(script.unhandledCommands(), 0u);
}

TEST(UnhandledCommands, AnAssignedOpcodeWithoutItsGroupIsCountedAndNamed) {
  files::PrivateTempFolder dir("zukunhandled");
  Journal().OpenJournal(dir.path(), false, "000000000000");
  scripthost::QuietScriptHosts host;
  MemoryScriptData data;
  ZUKScript script(host.hosts(), data);
  ScriptAssembler a;
  a.Begin(54, 12, 0);
  a.Begin(54, 12, 0);
  a.Begin(7, 12, 0);  // no operation: stepped over, not a fault
  bool ended = false;
  ASSERT_GE(testing_support::RunScriptToEnd(script, data, ended, a), 0);
  Journal().CloseJournal();
  // Both uses of opcode 54 are counted although the journal names it once; opcode 7 adds nothing.
  EXPECT_EQ(script.unhandledCommands(), 2u);
  EXPECT_EQ(Count(testing_support::JournalText(dir.path()), "not available: opcode 54"), 1u);
}

}  // namespace
}  // namespace zuk::testing
