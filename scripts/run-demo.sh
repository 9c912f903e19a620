#!/usr/bin/env bash
# Builds the engine and runs it on the demo game.
set -euo pipefail
echo "The engine program and its demo game are not built yet." >&2
exit 1
