// The opcode table through the real main form: every assigned opcode of
// 0 to 181 reaches an inline case of the interpreter or a handler the form
// installed; the opcodes without an operation reach neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "app/engine_main_form.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "scriptasm/script_assembler.h"
#include "scripthost/quiet_script_hosts.h"
#include "support/run_script.h"

namespace zuk {
namespace {

// The opcodes that have no operation.
constexpr std::array<int, 58> kUnassigned = {
    7,   8,   9,   14,  16,  17,  24,  25,  26,  27,  36,  37,  43,  44,  87,  101, 115, 118, 119, 124,
    131, 136, 137, 138, 139, 141, 142, 143, 144, 145, 147, 148, 150, 151, 152, 153, 154, 157, 158, 159,
    160, 161, 162, 163, 164, 165, 166, 167, 169, 170, 171, 172, 173, 174, 175, 177, 178, 180};

// Whether a bare interpreter, with no command group installed, carries the
// command out itself.
bool InlineCase(uint8_t opcode) {
  scripthost::QuietScriptHosts host;
  MemoryScriptData data;
  ZUKScript script(host.hosts(), data);
  scriptasm::ScriptAssembler a;
  a.Begin(opcode, 24, 0);
  bool ended = false;
  testing_support::RunScriptToEnd(script, data, ended, a);
  return script.unhandledCommands() == 0;
}

TEST(OpcodeTable, EveryAssignedOpcodeReachesAnInlineCaseOrAHandlerOfTheForm) {
  files::PrivateTempFolder dir("zukopcodes");
  const std::string root = dir.path() + "/game";
  std::string error;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, {}, &error)) << error;
  platform::FakePlatform fake({640, 480});
  fake.platform().instanceLockFolder = dir.path();
  EngineProcessState process;
  TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root}), root});
  ASSERT_FALSE(process.initFailed);
  for (int op = 0; op < 182; ++op) {
    const bool unassigned = std::find(kUnassigned.begin(), kUnassigned.end(), op) != kUnassigned.end();
    const bool handler = form.script().HasCommandHandler(static_cast<uint8_t>(op));
    const bool inlineCase = InlineCase(static_cast<uint8_t>(op));
    if (unassigned) {
      EXPECT_FALSE(handler) << "opcode " << op;
    } else {
      EXPECT_TRUE(handler || inlineCase) << "opcode " << op;
    }
  }
}

}  // namespace
}  // namespace zuk
