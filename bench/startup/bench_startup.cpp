// Start-up time: the engine from process start to its first presented
// frame (the splash), and its whole run of the sample game (which ends
// right after starting), beside a bare SDL program that opens a window,
// presents one frame and ends. Both run as child processes under SDL's
// dummy drivers and report their first present as a line on a pipe named
// by ZUK_MOMENTS_FD. Each benchmark's time is the whole run; the counters
// give the first present and the child's peak resident memory.
//
// The children get HOME and the XDG folders in a private folder of this
// bench process (removed at its end), so the sample game's save data and
// the engine's face record never reach the user's own folders. The folder
// stays the same for every run of the process, and the engine runs once
// before it is timed, so its records are warm as a player's would be.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "samplegame/sample_game.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct RunTimes {
  bool ok = false;
  double firstPresentMs = -1, wholeMs = 0, peakRssMiB = 0;
};

RunTimes RunChild(std::vector<std::string> args) {
  RunTimes t;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return t;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The write end reaches the child under a number of its own.
  constexpr int kChildFd = 9;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kChildFd);
  setenv(zuk::platform::kMomentsFdVariable, std::to_string(kChildFd).c_str(), 1);
  const Clock::time_point start = Clock::now();
  pid_t pid;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  unsetenv(zuk::platform::kMomentsFdVariable);
  close(fds[1]);
  if (!spawned) {
    close(fds[0]);
    return t;
  }
  std::string got;
  char buf[256];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;  // the child has ended (or closed the pipe)
    got.append(buf, static_cast<size_t>(n));
    if (t.firstPresentMs < 0 && got.find("first-present\n") != std::string::npos)
      t.firstPresentMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  const bool waited = wait4(pid, &status, 0, &usage) == pid;
  t.wholeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  t.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  t.ok = waited && WIFEXITED(status) && WEXITSTATUS(status) == 0 && t.firstPresentMs >= 0;
  return t;
}

// HOME and the XDG folders of every child, made at the first use and
// removed when the bench ends.
const std::string* PrivateHome() {
  static zuk::files::PrivateTempFolder folder("zukbench-home");
  static const bool made = [] {
    if (!folder.ok()) return false;
    const std::string& home = folder.path();
    const std::string run = home + "/run";
    if (mkdir(run.c_str(), 0700) != 0) return false;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    return true;
  }();
  return made ? &folder.path() : nullptr;
}

bool SetChildEnvironment(benchmark::State& state) {
  if (!PrivateHome()) {
    state.SkipWithError("no private home folder for the children");
    return false;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}

void Measure(benchmark::State& state, const std::vector<std::string>& args) {
  double first = 0, rss = 0;
  for (auto _ : state) {
    const RunTimes t = RunChild(args);
    if (!t.ok) {
      state.SkipWithError("the program failed or never reported its first present");
      return;
    }
    state.SetIterationTime(t.wholeMs / 1000.0);
    first += t.firstPresentMs;
    rss = std::max(rss, t.peakRssMiB);
  }
  state.counters["first_present_ms"] = first / static_cast<double>(state.iterations());
  state.counters["peak_rss_MiB"] = rss;
}

void BM_BareSdl(benchmark::State& state) {
  if (SetChildEnvironment(state)) Measure(state, {ZUK_BARE_SDL});
}

void BM_EngineSampleGame(benchmark::State& state) {
  if (!SetChildEnvironment(state)) return;
  zuk::files::PrivateTempFolder dir("zukbench");
  std::string error;
  if (!zuk::tools::WriteSampleGame(dir.path() + "/game", true, {}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<std::string> args = {ZUK_ENGINE, "/d", dir.path() + "/game"};
  // One untimed run first: it writes the records a player's later starts
  // find (the face record, the save data).
  if (!RunChild(args).ok) {
    state.SkipWithError("the program failed or never reported its first present");
    return;
  }
  Measure(state, args);
}

}  // namespace

BENCHMARK(BM_BareSdl)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.5);
BENCHMARK(BM_EngineSampleGame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.5);
