#!/usr/bin/env bash
# Builds the engine and the demo game, and plays the demo from its archive in
# a window. Extra arguments go to the engine (e.g. /J for the journal).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target zukengine zukdemo
game=build/demo-game
rm -rf "$game"
build/release/tools/demo/zukdemo "$game" --packed
exec build/release/zukengine /d "$root/$game" "$@"
