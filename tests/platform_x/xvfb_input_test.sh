#!/usr/bin/env bash
# Starts Xvfb and openbox, runs the window input tests against them, then
# runs zukengine on the sample game and ends play through its menu, clicked
# with xdotool (journal "Menu Exec. 0 1", then "End").
set -euo pipefail
probe=$1
engine=$2
sample=$3
source "$(dirname "$0")/../support/x_session.sh"
x_start
x_window_manager

"$probe"

"$sample" "$work/game" --wait
"$engine" /d "$work/game" /J &
engine_pid=$!
x_find_window "$engine_pid" "サンプル - no packing -" --onlyvisible
sleep 0.5
# The menu "Game" at the left of the band, then its item "End" below it.
xdotool mousemove --window "$window" 15 10 click 1
sleep 0.3
xdotool mousemove --window "$window" 20 36 click 1
for _ in $(seq 50); do kill -0 "$engine_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$engine_pid" 2>/dev/null; then echo "the menu did not end play"; exit 1; fi
wait "$engine_pid" || { echo "zukengine ended with status $?"; exit 1; }
engine_pid=""
journal=$(cat "$work"/game/DebugJournal*_0000000.txt)
grep -qxF $'Menu Exec. 0 1\r' <<< "$journal" || { echo "no menu item ran"; exit 1; }
grep -qxF $'End\r' <<< "$journal"
echo "window input under Xvfb and openbox: all checks passed"
