// Commands per second of the run loop on a tight arithmetic and jump loop,
// with the journal off. The loop counts to a limit, so every pass runs the
// same commands: one arithmetic, one compare-and-jump, one jump.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/engine_main_form.h"
#include "packtool/game_tree.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "scripthost/quiet_script_hosts.h"
#include "script/zuk_script.h"
#include "scriptasm/script_assembler.h"

namespace {

using namespace zuk::scriptasm;

class BenchHost : public zuk::scripthost::QuietScriptHosts {};

std::vector<uint8_t> LoopScript() {
  ScriptAssembler a;
  const int loop = a.Here();
  const int done = a.NewLabel();
  a.Arith(Global(0), Var(Global(0)), 0, Imm(3));
  a.ArithInPlace(Global(1), 7, Var(Global(0)));
  a.CompareJump(kOpJumpGe, Var(Global(0)), Imm(0x7FFFFFF0), done);
  a.Jump(loop);
  a.Bind(done);
  a.Set(Global(0), 0);
  a.Jump(loop);
  return a.Finish();
}

void BM_RunLoopCommands(benchmark::State& state) {
  BenchHost host;
  zuk::MemoryScriptData files;
  files.Put(zuk::kKindScript, "Bench.bsd", LoopScript());
  zuk::ZUKScript script(host.hosts(), files);
  script.LoadScript(zuk::PackFileRef::OfKind(zuk::kKindScript), "Bench", {}, false);
  constexpr uint64_t kPerPass = 100000;
  for (auto _ : state) {
    script.RunScript(kPerPass);
    benchmark::DoNotOptimize(script.globals()[1]);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPerPass));
  state.counters["commands_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPerPass), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunLoopCommands);

// The same loop on the main form of a game on loose files, on the fake
// platform, with the variable list off (0) and on (1): with it on, every
// command refreshes the list (the values are read when the window draws).
void BM_RunLoopVariableList(benchmark::State& state) {
  const bool listing = state.range(0) != 0;
  zuk::files::PrivateTempFolder dir("zukbenchvarlist");
  zuk::tools::GameTree tree = zuk::tools::SampleGame({.waitForClose = true});
  tree.files.push_back(zuk::tools::GameFile{zuk::kKindScript, "Bench.bsd", LoopScript()});
  std::string error;
  if (!dir.ok() || !zuk::tools::WriteLooseTree(tree, dir.path() + "/g", zuk::DefaultFormatKeys(), &error)) {
    state.SkipWithError(("no game: " + error).c_str());
    return;
  }
  zuk::platform::FakePlatform fake;
  fake.platform().instanceLockFolder = dir.path();
  zuk::EngineProcessState process;
  auto form = std::make_unique<zuk::TEngineMainForm>(
      fake.platform(), process,
      zuk::EngineStart{zuk::ParseCommandLine({"/d", dir.path() + "/g"}), ".", dir.path() + "/docs"});
  if (!form->variableList()) {
    state.SkipWithError("no variable list");
    return;
  }
  form->varListWatch = listing;
  zuk::ZUKScript& script = form->script();
  if (!script.LoadScript(zuk::PackFileRef::OfKind(zuk::kKindScript), "Bench", {}, false)) {
    state.SkipWithError("the loop script did not load");
    return;
  }
  constexpr uint64_t kPerPass = 100000;
  for (auto _ : state) {
    script.RunScript(kPerPass);
    benchmark::DoNotOptimize(script.globals()[1]);
  }
  if (listing != fake.variableList.shown()) state.SkipWithError("the listing did not follow its switch");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPerPass));
  state.counters["commands_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPerPass), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunLoopVariableList)->ArgName("listing")->Arg(0)->Arg(1);

// The same loop through ExecuteCommand alone, without the per-command host
// calls of the run loop.
void BM_ExecuteCommand(benchmark::State& state) {
  BenchHost host;
  zuk::MemoryScriptData files;
  ScriptAssembler a;
  const int loop = a.Here();
  a.ArithInPlace(Global(0), 0, Imm(1));
  a.Jump(loop);
  files.Put(zuk::kKindScript, "Bench.bsd", a.Finish());
  zuk::ZUKScript script(host.hosts(), files);
  script.LoadScript(zuk::PackFileRef::OfKind(zuk::kKindScript), "Bench", {}, false);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(script.ExecuteCommand());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 1000));
}
BENCHMARK(BM_ExecuteCommand);

}  // namespace
