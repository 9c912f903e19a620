#!/usr/bin/env bash
# Builds and runs every test: the suites in an optimised build and in an
# AddressSanitizer + UndefinedBehaviorSanitizer build, the benchmarks once
# briefly, and every fuzz target for a few seconds on its seed corpus.
# Ends non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
fuzz_seconds=${ZUK_FUZZ_SECONDS:-5}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

step() { printf '\n=== %s ===\n' "$*"; }

# The tests never touch the user's own files: a listing of the places the
# engine and its tools write to in HOME (settings, documents, data, locks),
# with sizes and times, is taken now and compared at the end.
home_listing() {
  local d
  for d in "$HOME" "$HOME/.config" "$HOME/.local/share" "$HOME/Documents" "$HOME/.config/zukengine"; do
    [ -d "$d" ] || continue
    find "$d" -mindepth 1 -maxdepth 1 ! -name '.*' -printf '%p %s %T@\n' 2>/dev/null
  done | sort
  # Either folder may not exist yet (a fresh machine): find's complaint is
  # not a failure of the listing.
  find "$HOME/.config/zukengine" "$HOME/Documents" -printf '%p %s %T@\n' 2>/dev/null | sort || true
}
home_before=$(mktemp)
trap 'rm -f "$home_before"' EXIT
home_listing > "$home_before"
check_home() {
  if ! diff -u "$home_before" <(home_listing); then
    echo "the tests changed files in HOME ($HOME)"
    exit 1
  fi
}

step "optimised build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs"
step "optimised tests"
ctest --test-dir build/release -j "$jobs" --output-on-failure --timeout 600

step "benchmarks (smoke run)"
for b in build/release/bench/bench_*; do
  [ -x "$b" ] || continue
  bash tests/support/private_home.sh "$b" --benchmark_min_time=0.01 >/dev/null
  echo "ok: $(basename "$b")"
done

step "sanitizer build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUK_SANITIZE=ON -DZUK_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
step "sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 1200

step "fuzz build"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUK_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j "$jobs"
step "fuzz runs (${fuzz_seconds}s each)"
seeds=build/fuzz/seeds
rm -rf "$seeds"
build/fuzz/fuzz/zukfuzzseeds "$seeds"
for f in build/fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="$seeds/$name"
  mkdir -p "$corpus" build/fuzz/work/"$name"
  ASAN_OPTIONS=detect_leaks=1 "$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
    -artifact_prefix=build/fuzz/work/"$name"/ build/fuzz/work/"$name" "$corpus" 2> build/fuzz/work/"$name".log \
    || { tail -n 40 build/fuzz/work/"$name".log; echo "fuzz target $name failed"; exit 1; }
  echo "ok: $name ($(ls "$corpus" | wc -l) seeds)"
done

step "HOME unchanged"
check_home
echo "ok: nothing in $HOME changed"

step "all tests passed"
