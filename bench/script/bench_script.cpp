// Commands per second of the run loop on a tight arithmetic and jump loop,
// with the journal off. The loop counts to a limit, so every pass runs the
// same commands: one arithmetic, one compare-and-jump, one jump.
#include <benchmark/benchmark.h>

#include "scripthost/quiet_script_hosts.h"
#include "script/zuk_script.h"
#include "scriptasm/script_assembler.h"

namespace {

using namespace zuk::scriptasm;

class BenchHost : public zuk::scripthost::QuietScriptHosts {};

void BM_RunLoopCommands(benchmark::State& state) {
  BenchHost host;
  zuk::MemoryScriptData files;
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
  files.Put(zuk::kKindScript, "Bench.bsd", a.Finish());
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
