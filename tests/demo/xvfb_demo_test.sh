#!/usr/bin/env bash
# The demo game in a real X window under Xvfb and openbox, played with
# xdotool: the window must reach each expected picture (tests/demo/expected,
# the same pictures the headless run checks) and a click moves on; at the
# last rest the window manager's close (the close button's request) reaches
# the game's close handler, which ends play. Run for the archive and for the
# loose tree.
set -euo pipefail
engine=$1
demo=$2
expected=$3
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
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# The X and D-Bus client libraries keep a few blocks to the end.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
HOME="$work" openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not start"; exit 1; }

rests=$(ls "$expected"/rest*.png | wc -l)
[ "$rests" -ge 1 ] || { echo "no expected pictures in $expected"; exit 1; }

# Waits until the window's stage shows expected picture $1 (up to 20 s). The
# menu band above the 600-row stage is left out: the X renderer draws the
# menu's lines a little differently from the headless one.
stage_rows=600
reach() {
  local want=$1 diff=""
  convert "$want" -gravity south -crop "x$stage_rows+0+0" +repage "$work/want.png"
  for _ in $(seq 60); do
    import -window "$window" "$work/full.png" 2>/dev/null || true
    convert "$work/full.png" -gravity south -crop "x$stage_rows+0+0" +repage "$work/shot.png" 2>/dev/null || true
    diff=$(compare -metric AE "$work/shot.png" "$work/want.png" null: 2>&1 || true)
    [ "$diff" = "0" ] && return 0
    sleep 0.3
  done
  cp "$work/shot.png" "$work/../zukdemo-$form-$(basename "$want")" 2>/dev/null || true
  echo "$form: $(basename "$want") not reached ($diff pixels differ)"
  return 1
}

for form in packed loose; do
  game="$work/$form"
  if [ "$form" = packed ]; then "$demo" "$game" --packed; else "$demo" "$game"; fi
  "$engine" /d "$game" /J &
  engine_pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$engine_pid" 2>/dev/null | head -n1 || true)
    if [ -n "$window" ]; then
      case "$(xdotool getwindowname "$window" 2>/dev/null || true)" in "ZUKEngine デモ"*) break ;; esac
    fi
    sleep 0.1
  done
  [ -n "$window" ] || { echo "$form: no engine window"; exit 1; }
  for n in $(seq "$rests"); do
    reach "$expected/rest$n.png"
    if [ "$n" -lt "$rests" ]; then
      xdotool mousemove --window "$window" 400 300 click 1
    fi
  done
  # The window manager's close: the request the close button sends.
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool key --window "$window" alt+F4
  for _ in $(seq 100); do kill -0 "$engine_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$engine_pid" 2>/dev/null; then echo "$form: closing the window did not end play"; exit 1; fi
  status=0
  wait "$engine_pid" || status=$?
  engine_pid=""
  [ "$status" = 0 ] || { echo "$form: engine exit status $status"; exit 1; }
  journal=$(cat "$game"/DebugJournal*_0000000.txt)
  grep -qxF $'End\r' <<< "$journal" || { echo "$form: no End in the journal"; exit 1; }
done
echo "demo game under Xvfb and openbox: all checks passed"
