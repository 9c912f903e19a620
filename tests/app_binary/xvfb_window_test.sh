#!/usr/bin/env bash
# Runs zukengine on the sample game in a real X window under Xvfb: the window
# is the menu band over the stage and has the game's caption, the stage shows black once the
# scenario has started, and a termination request ends play through the
# game's close handler (journal "End", exit status 0).
set -euo pipefail
engine=$1
sample=$2
work=$(mktemp -d)
xvfb_pid=""
engine_pid=""
cleanup() {
  [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A lock folder of its own: other runs of the sample game may run at the same time.
export XDG_RUNTIME_DIR="$work"
# Xvfb picks a free display and writes its number to fd 3.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# Under a real X display SDL loads the X and D-Bus client libraries, which
# keep a few blocks to the end; the engine's own memory is checked by the
# same run under the dummy driver (the sample-game test).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

"$sample" "$work/game" --wait
"$engine" /d "$work/game" /J &
engine_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --pid "$engine_pid" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && [ "$(xdotool getwindowname "$window" 2>/dev/null || true)" = "サンプル - no packing -" ] && break
  sleep 0.1
done
name=$(xdotool getwindowname "$window")
[ "$name" = "サンプル - no packing -" ] || { echo "caption is \"$name\""; exit 1; }
# The window is the menu band (the sample game has a menu) over the stage.
read -r width height < <(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
band=$((height - 480))
[ "$width" = 640 ] && [ "$band" -gt 0 ] && [ "$band" -lt 64 ] ||
  { echo "window is ${width}x${height}, not 640 x (menu band + 480)"; exit 1; }
# The first scene blacks out the stage.
sleep 0.5
import -window "$window" "$work/shot.png"
pixel=$(convert "$work/shot.png" -format "%[pixel:p{320,$((240 + band))}]" info:)
case "$pixel" in black|"gray(0)"|"srgb(0,0,0)"|"rgb(0,0,0)") ;; *) echo "stage centre is $pixel"; exit 1 ;; esac
# A termination request is a close request: the close handler ends play.
kill -TERM "$engine_pid"
wait "$engine_pid"
engine_pid=""
grep -qxF $'End\r' "$work"/game/DebugJournal*_0000000.txt
echo "zukengine window under Xvfb: all checks passed"
