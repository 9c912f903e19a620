#!/usr/bin/env bash
# Writes the demo game's expected pictures (tests/demo/expected/restN.png)
# anew from a headless run of the current engine. Run it when the demo's
# look changes on purpose, look at the pictures, and commit them. The run
# gets a private HOME, as every test does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target test_demo
ZUK_UPDATE_EXPECTED=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  bash tests/support/private_home.sh build/release/tests/demo/test_demo
ls -l tests/demo/expected
