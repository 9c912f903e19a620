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
source "$(dirname "$0")/../support/x_session.sh"
x_start 1280x1024
x_window_manager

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
  x_find_window "$engine_pid" "ZUKEngine デモ" --onlyvisible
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
