#!/usr/bin/env bash
# Starts Xvfb and openbox, runs the window input tests against them, then
# runs zukengine on the sample game and ends play through its menu, clicked
# with xdotool (journal "Menu Exec. 0 1", then "End"), and then reaches the
# menus by the keyboard in full screen and in a window.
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

# The menus by the keyboard, in full screen and in a window: Alt gives the
# bar the keyboard, Right goes to "Help", Down opens it, Enter picks
# "About" (journal "Menu Exec. 1 1"); Alt, Down, Esc, Esc leaves without a
# choice, so the Enter after it is the game's; Alt, Down, Enter then picks
# "Game" / "End", which ends play.
keys() { for k in "$@"; do xdotool key "$k"; sleep 0.25; done; }
for mode in --full-screen ""; do
  rm -rf "$work/keys"
  "$sample" "$work/keys" --wait --help-menu $mode
  "$engine" /d "$work/keys" /J &
  engine_pid=$!
  x_find_window "$engine_pid" "サンプル - no packing -" --onlyvisible
  sleep 1
  if [ -n "$mode" ]; then
    xdotool getwindowgeometry "$window" | grep -q 'Geometry: 1024x768' || { echo "not in full screen"; exit 1; }
  fi
  # The keys go to the focused window: wait until it is the engine's.
  for _ in $(seq 50); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && break
    xdotool windowactivate "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null || true
    sleep 0.1
  done
  [ "$(xdotool getwindowfocus)" = "$window" ] || { echo "the engine's window has no focus ($mode)"; exit 1; }
  sleep 0.3
  # The pointer away from the menu titles (Alt in full screen keeps its x).
  xdotool mousemove --window "$window" 300 200
  sleep 0.3
  keys alt Right Down Return
  keys alt Down Escape Escape Return
  sleep 0.5
  kill -0 "$engine_pid" 2>/dev/null || { echo "play ended after Esc ($mode)"; exit 1; }
  keys alt Down Return
  for _ in $(seq 50); do kill -0 "$engine_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$engine_pid" 2>/dev/null; then echo "the keys did not end play ($mode)"; exit 1; fi
  wait "$engine_pid" || { echo "zukengine ended with status $? ($mode)"; exit 1; }
  engine_pid=""
  journal=$(cat "$work"/keys/DebugJournal*_0000000.txt)
  [ "$(grep -cxF $'Menu Exec. 1 1\r' <<< "$journal")" = 1 ] || { echo "Help / About did not run once ($mode)"; exit 1; }
  [ "$(grep -cxF $'Menu Exec. 0 1\r' <<< "$journal")" = 1 ] || { echo "Game / End did not run once ($mode)"; exit 1; }
  [ "$(grep -c 'Menu Exec' <<< "$journal")" = 2 ] || { echo "a menu item ran that was not chosen ($mode)"; exit 1; }
  grep -qxF $'End\r' <<< "$journal"
done
echo "window input under Xvfb and openbox: all checks passed"
