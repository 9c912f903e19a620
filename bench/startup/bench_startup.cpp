// Start-up time: the engine from process start through its first presented
// frame (the splash) to the end of the sample game, which ends right after
// starting, beside a bare SDL program that opens a window and presents one
// frame. Both run as child processes under SDL's dummy drivers.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "samplegame/sample_game.h"

extern char** environ;

namespace {

bool RunChild(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_BareSdlFirstFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (auto _ : state)
    if (!RunChild({ZUK_BARE_SDL})) state.SkipWithError("the bare SDL program failed");
}

void BM_EngineFirstFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  zuk::files::PrivateTempFolder dir("zukbench");
  std::string error;
  if (!zuk::tools::WriteSampleGame(dir.path() + "/game", true, {}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state)
    if (!RunChild({ZUK_ENGINE, "/d", dir.path() + "/game"})) state.SkipWithError("zukengine failed");
}

}  // namespace

BENCHMARK(BM_BareSdlFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineFirstFrame)->Unit(benchmark::kMillisecond);
