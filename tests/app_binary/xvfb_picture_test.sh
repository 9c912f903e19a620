#!/usr/bin/env bash
# Runs zukengine on the sample game's picture scene in a real X window under
# Xvfb: the scenario loads a background and a masked character, updates the
# stage with a crossfade, and the screenshot taken after it has the
# background, the character and, through its mask, the background again at
# chosen points.
set -euo pipefail
engine=$1
sample=$2
source "$(dirname "$0")/../support/x_session.sh"
x_start

"$sample" "$work/game" --pictures
"$engine" /d "$work/game" /J &
engine_pid=$!
x_find_window "$engine_pid" "サンプル - no packing -"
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
