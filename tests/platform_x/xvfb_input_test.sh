#!/usr/bin/env bash
# Starts Xvfb and openbox, runs the window input tests against them, then
# runs zukengine on the sample game and ends play through its menu, clicked
# with xdotool (journal "Menu Exec. 0 1", then "End").
set -euo pipefail
probe=$1
engine=$2
sample=$3
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
engine_pid=""
cleanup() {
  [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work"
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# See xvfb_window_test.sh: the X and D-Bus client libraries keep a few blocks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
HOME="$work" openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
# The window manager is up once it names itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not start"; exit 1; }

"$probe"

"$sample" "$work/game" --wait
"$engine" /d "$work/game" /J &
engine_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --pid "$engine_pid" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && [ "$(xdotool getwindowname "$window" 2>/dev/null || true)" = "サンプル - no packing -" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no engine window"; exit 1; }
sleep 0.5
# The menu "Game" at the left of the band, then its item "End" below it.
xdotool mousemove --window "$window" 15 10 click 1
sleep 0.3
xdotool mousemove --window "$window" 20 36 click 1
for _ in $(seq 50); do kill -0 "$engine_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$engine_pid" 2>/dev/null; then echo "the menu did not end play"; exit 1; fi
wait "$engine_pid"
engine_pid=""
journal=$(cat "$work"/game/DebugJournal*_0000000.txt)
grep -qxF $'Menu Exec. 0 1\r' <<< "$journal" || { echo "no menu item ran"; exit 1; }
grep -qxF $'End\r' <<< "$journal"
echo "window input under Xvfb and openbox: all checks passed"
