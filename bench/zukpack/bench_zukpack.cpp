// zukpack on large inputs, each beside its peer in the same run: `create` of
// a 200 MiB tree (200 files) and of one 500 MiB file beside zlib's deflate
// at its default level of the same bytes; `extract` of both (their peak
// resident memory is the figure that matters: under 100 MiB); and
// `extract` of 50 000 small files beside `cp -r` of the same tree. The
// programs run as child processes; each benchmark runs once (the inputs are
// large), its time the child's wall time, `peak_rss_MiB` its peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
  bool ok = false;
  double seconds = 0, peakMiB = 0;
};

// fork and exec rather than posix_spawn: a child sharing the parent's
// memory until its exec would report the parent's peak as its own.
Child Run(std::vector<std::string> args) {
  Child c;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return c;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  const bool waited = wait4(pid, &status, 0, &usage) == pid;
  c.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  c.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  c.ok = waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return c;
}

// Picture-like bytes: gradients with a little noise, about half packable.
void FillPicture(std::vector<uint8_t>& b, uint32_t seed) {
  uint32_t s = seed;
  for (size_t i = 0; i < b.size(); ++i) {
    s = s * 1103515245u + 12345u;
    b[i] = static_cast<uint8_t>((i / 3) % 200 + ((s >> 16) % 5));
  }
}

bool WritePlain(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// A loose game below `root`: Top with its Config.bin and a "graph" folder.
bool MakeGame(const std::string& root) {
  mkdir(root.c_str(), 0755);
  mkdir((root + "/Top").c_str(), 0755);
  mkdir((root + "/Top/graph").c_str(), 0755);
  return Run({ZUK_ZUKCONFIG, root + "/Top/Config.bin", "title=bench", "short_name=bench", "maker=zuk",
              "folder2=graph", "stage_width=800", "stage_height=600"})
      .ok;
}

struct Inputs {
  zuk::files::PrivateTempFolder dir{"zukpackbench"};
  bool ok = false;
  std::string tree, one, small;
  Inputs() {
    tree = dir.path() + "/tree";
    one = dir.path() + "/one";
    small = dir.path() + "/small";
    ok = dir.ok() && MakeGame(tree) && MakeGame(one) && MakeGame(small);
    std::vector<uint8_t> b(size_t{1} << 20);
    for (int i = 0; ok && i < 200; ++i) {
      FillPicture(b, static_cast<uint32_t>(i + 1));
      ok = WritePlain(tree + "/Top/graph/p" + std::to_string(i) + ".lag", b);
    }
    // The 500 MiB file a MiB at a time.
    FILE* f = ok ? std::fopen((one + "/Top/graph/big.lag").c_str(), "wb") : nullptr;
    ok = f != nullptr;
    for (int i = 0; ok && i < 500; ++i) {
      FillPicture(b, static_cast<uint32_t>(1000 + i));
      ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    }
    if (f) ok = std::fclose(f) == 0 && ok;
    std::vector<uint8_t> text;
    for (int i = 0; ok && i < 50000; ++i) {
      const std::string line = "line " + std::to_string(i) + " of a small file that packs\n";
      text.clear();
      for (size_t k = 0; k < 1024 + size_t(i % 1024); ++k) text.push_back(static_cast<uint8_t>(line[k % line.size()]));
      ok = WritePlain(small + "/Top/graph/s" + std::to_string(i) + ".bsd", text);
    }
    // The archives the extract runs start from.
    for (const std::string* g : {&tree, &one, &small})
      ok = ok && Run({ZUK_ZUKPACK, "create", *g + "/Top", *g + ".pck"}).ok;
  }
};

Inputs& Shared() {
  static Inputs inputs;
  return inputs;
}

const std::string& Game(Inputs& in, int which) { return which == 0 ? in.tree : which == 1 ? in.one : in.small; }

void Report(benchmark::State& state, const Child& c) {
  if (!c.ok) {
    state.SkipWithError("the program failed");
    return;
  }
  state.SetIterationTime(c.seconds);
  state.counters["peak_rss_MiB"] = c.peakMiB;
}

void BM_Create(benchmark::State& state) {
  Inputs& in = Shared();
  if (!in.ok) return state.SkipWithError("the inputs could not be made");
  const std::string& g = Game(in, static_cast<int>(state.range(0)));
  for (auto _ : state) Report(state, Run({ZUK_ZUKPACK, "create", g + "/Top", g + "-again.pck"}));
  unlink((g + "-again.pck").c_str());
}

// zlib's deflate at its default level over the same files, a piece at a
// time (the bytes are read beforehand, in memory or the page cache).
void BM_Deflate(benchmark::State& state) {
  Inputs& in = Shared();
  if (!in.ok) return state.SkipWithError("the inputs could not be made");
  const std::string folder = Game(in, static_cast<int>(state.range(0))) + "/Top/graph";
  std::vector<std::string> paths;
  for (int i = 0; i < 200; ++i) paths.push_back(folder + "/p" + std::to_string(i) + ".lag");
  if (state.range(0) == 1) paths = {folder + "/big.lag"};
  std::vector<uint8_t> piece(size_t{1} << 20), out(size_t{1} << 21);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    uint64_t produced = 0;
    for (const std::string& p : paths) {
      FILE* f = std::fopen(p.c_str(), "rb");
      if (!f) return state.SkipWithError("cannot read an input");
      z_stream z{};
      deflateInit(&z, Z_DEFAULT_COMPRESSION);
      size_t n;
      while ((n = std::fread(piece.data(), 1, piece.size(), f)) > 0) {
        z.next_in = piece.data();
        z.avail_in = static_cast<uInt>(n);
        do {
          z.next_out = out.data();
          z.avail_out = static_cast<uInt>(out.size());
          deflate(&z, Z_NO_FLUSH);
          produced += out.size() - z.avail_out;
        } while (z.avail_out == 0);
      }
      int r;
      do {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        r = deflate(&z, Z_FINISH);
        produced += out.size() - z.avail_out;
      } while (r == Z_OK);
      deflateEnd(&z);
      std::fclose(f);
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["deflated_MiB"] = static_cast<double>(produced) / (1 << 20);
  }
}

void BM_Extract(benchmark::State& state) {
  Inputs& in = Shared();
  if (!in.ok) return state.SkipWithError("the inputs could not be made");
  const std::string& g = Game(in, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Report(state, Run({ZUK_ZUKPACK, "extract", g + ".pck", g + "-out"}));
    zuk::files::RemoveTree(g + "-out");
  }
}

void BM_CpTree(benchmark::State& state) {
  Inputs& in = Shared();
  if (!in.ok) return state.SkipWithError("the inputs could not be made");
  const std::string& g = Game(in, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Report(state, Run({"cp", "-r", g + "/Top", g + "-copy"}));
    zuk::files::RemoveTree(g + "-copy");
  }
}

// 0: 200 files of 1 MiB; 1: one file of 500 MiB; 2: 50 000 small files.
void Kinds(benchmark::internal::Benchmark* b, std::initializer_list<int> kinds) {
  for (int k : kinds) b->Arg(k);
  b->ArgName("input")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

BENCHMARK(BM_Create)->Apply([](auto* b) { Kinds(b, {0, 1, 2}); });
BENCHMARK(BM_Deflate)->Apply([](auto* b) { Kinds(b, {0, 1}); });
BENCHMARK(BM_Extract)->Apply([](auto* b) { Kinds(b, {0, 1, 2}); });
BENCHMARK(BM_CpTree)->Apply([](auto* b) { Kinds(b, {2}); });

}  // namespace
