#!/usr/bin/env bash
# Builds the engine and runs it on the sample game (packed), in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target zukengine zuksample
game=build/sample-game
rm -rf "$game"
build/release/tools/samplegame/zuksample "$game" --packed
exec build/release/zukengine /d "$root/$game" "$@"
