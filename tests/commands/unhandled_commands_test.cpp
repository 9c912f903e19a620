// An assigned opcode that no handler group took: the run counts it and the
// journal names it once, and play goes on past it.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "script/journal.h"
#include "scriptasm/script_assembler.h"
#include "scripthost/quiet_script_hosts.h"
#include "support/journal_text.h"
#include "support/run_script.h"

namespace zuk::testing {
namespace {

using scriptasm::ScriptAssembler;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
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
  EXPECT_EQ(script.unhandledCommands(), 2u);
  EXPECT_EQ(Count(testing_support::JournalText(dir.path()), "not available: opcode 54"), 1u);
}

}  // namespace
}  // namespace zuk::testing
