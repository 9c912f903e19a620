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
# The screenshot is taken again until the character's colour is reached
# (up to 10 s: a busy machine may be slow), then every point is checked.
# The script menus' band sits above the 640x480 stage: stage rows start
# below it.
pixel_at() {
  local band=$(( $(identify -format %h "$work/shot.png") - 480 ))
  convert "$work/shot.png" -format "%[pixel:p{$1,$(( $2 + band ))}]" info:
}
for _ in $(seq 40); do
  sleep 0.25
  import -window "$window" "$work/shot.png" 2>/dev/null || continue
  case "$(pixel_at 330 200)" in "rgb(255,255,0)"|"srgb(255,255,0)") break ;; esac
done
check() {
  local want=$3 got
  got=$(pixel_at "$1" "$2")
  case "$got" in
    "$want"|"s$want") ;;
    *) echo "pixel ($1,$2) is $got, expected $want"; exit 1 ;;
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
