#!/usr/bin/env bash
# Runs zukengine on the sample game's picture scene in a real X window under
# Xvfb: the scenario loads a background and a masked character, updates the
# stage with a crossfade, and the screenshot taken after it has the
# background, the character and, through its mask, the background again at
# chosen points.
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
export XDG_RUNTIME_DIR="$work"
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# The X and D-Bus client libraries keep a few blocks to the end.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

"$sample" "$work/game" --pictures
"$engine" /d "$work/game" /J &
engine_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --pid "$engine_pid" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && [ "$(xdotool getwindowname "$window" 2>/dev/null || true)" = "サンプル - no packing -" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window"; exit 1; }
# Eight crossfade steps of 50 ms; the last one is the new stage itself.
sleep 1.5
import -window "$window" "$work/shot.png"
# The script menus' band sits above the 640x480 stage: stage rows start
# below it.
band=$(( $(identify -format %h "$work/shot.png") - 480 ))
check() {
  local x=$1 y=$(( $2 + band )) want=$3 got
  got=$(convert "$work/shot.png" -format "%[pixel:p{$x,$y}]" info:)
  case "$got" in
    "$want"|"s$want") ;;
    *) echo "pixel ($x,$y) is $got, expected $want"; exit 1 ;;
  esac
}
check 100 100 "rgb(0,0,255)"      # background, left half: blue
check 500 100 "rgb(255,0,0)"      # background, right half: red
check 330 200 "rgb(255,255,0)"    # the character
check 415 470 "rgb(255,255,0)"
check 300 200 "rgb(0,0,255)"      # the character's transparent half
check 230 470 "rgb(0,0,255)"
kill -TERM "$engine_pid"
wait "$engine_pid"
engine_pid=""
echo "zukengine picture scene under Xvfb: all checks passed"
