#!/usr/bin/env bash
# Runs zukengine on the sample game's motion scene in a real X window under
# Xvfb: the picture scene (a blue and red background, a yellow character
# whose left half is transparent) waits for a click; the character then
# moves 100 pixels to the right over one second while the script waits, and
# a message follows. Screenshots show the character at its start, at its
# final place (chosen pixels), and then the message's text.
set -euo pipefail
engine=$1
sample=$2
source "$(dirname "$0")/../support/x_session.sh"
x_start

"$sample" "$work/game" --motion
"$engine" /d "$work/game" /J &
engine_pid=$!
x_find_window "$engine_pid" "サンプル - no packing -"
# The script menus' band sits above the 640x480 stage: stage rows start
# below it.
pixel_at() {
  local band=$(( $(identify -format %h "$work/shot.png") - 480 ))
  convert "$work/shot.png" -format "%[pixel:p{$1,$(( $2 + band ))}]" info:
}
is() {
  case "$(pixel_at "$1" "$2")" in "$3"|"s$3") return 0 ;; *) return 1 ;; esac
}
# Takes screenshots until the pixel has the colour (up to 10 s).
wait_for() {
  for _ in $(seq 40); do
    import -window "$window" "$work/shot.png" 2>/dev/null && is "$1" "$2" "$3" && return 0
    sleep 0.25
  done
  echo "pixel ($1,$2) is $(pixel_at "$1" "$2"), expected $3"
  exit 1
}
check() {
  is "$1" "$2" "$3" || { echo "$4: pixel ($1,$2) is $(pixel_at "$1" "$2"), expected $3"; exit 1; }
}
yellow="rgb(255,255,0)" red="rgb(255,0,0)" blue="rgb(0,0,255)"
# At its start: the character's right half over x 320-420.
wait_for 330 200 "$yellow"
check 415 470 "$yellow" "start"
check 450 200 "$red" "start"
check 300 200 "$blue" "start"   # the transparent half over the blue side
band=$(( $(identify -format %h "$work/shot.png") - 480 ))
xdotool mousemove --window "$window" 320 $(( 100 + band )) click 1
# A second later: 100 pixels to the right.
wait_for 515 470 "$yellow"
check 430 200 "$yellow" "final"
check 330 200 "$red" "final"    # the transparent half now over the red side
check 415 200 "$red" "final"
check 300 200 "$blue" "final"
# Then the message: white ink in the text rectangle (36, 354)-(604, 456).
ink() {
  convert "$work/shot.png" -crop "568x102+36+$(( 354 + band ))" +repage -colorspace gray -threshold 70% \
    -format "%[fx:round(mean*w*h)]" info:
}
for _ in $(seq 40); do
  import -window "$window" "$work/shot.png" 2>/dev/null || true
  [ "$(ink)" -gt 30 ] && break
  sleep 0.25
done
[ "$(ink)" -gt 30 ] || { echo "no message after the motion"; exit 1; }
check 430 200 "$yellow" "with the message"
kill -TERM "$engine_pid"
wait "$engine_pid" || true
engine_pid=""
echo "zukengine layer motion under Xvfb: all checks passed"
