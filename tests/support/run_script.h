// Runs a test's assembled script as the scenario "Main" to its end: the
// script is finished with an end-of-play command, loaded from in-memory
// game data and run pass by pass (at most 50) until play ends or a wait
// code stays. Gives the number of passes, or -1 after a script error.
#pragma once

#include <gtest/gtest.h>

#include "script/script_data.h"
#include "script/zuk_script.h"
#include "scriptasm/script_assembler.h"

namespace zuk::testing_support {

inline int RunScriptToEnd(ZUKScript& script, MemoryScriptData& data, bool& ended, scriptasm::ScriptAssembler& a) {
  a.EndPlay();
  data.Put(kKindScript, "Main.bsd", a.Finish());
  EXPECT_TRUE(a.ok());
  script.setWaitState(0);
  ended = false;
  EXPECT_TRUE(script.LoadScript(PackFileRef::OfKind(kKindScript), "Main", {}, false));
  int passes = 0;
  while (passes < 50 && !ended && script.waitState() == 0) {
    script.RunScript(10000);
    ++passes;
  }
  return script.waitState() == kScriptError ? -1 : passes;
}

}  // namespace zuk::testing_support
