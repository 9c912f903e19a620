#!/usr/bin/env bash
# Runs zukengine on the sample game in a real X window under Xvfb: the window
# is the menu band over the stage and has the game's caption, the stage shows black once the
# scenario has started, and a termination request ends play through the
# game's close handler (journal "End", exit status 0).
set -euo pipefail
engine=$1
sample=$2
source "$(dirname "$0")/../support/x_session.sh"
x_start

"$sample" "$work/game" --wait
"$engine" /d "$work/game" /J &
engine_pid=$!
x_find_window "$engine_pid" "サンプル - no packing -"
name=$(xdotool getwindowname "$window")
[ "$name" = "サンプル - no packing -" ] || { echo "caption is \"$name\""; exit 1; }
# The window is the menu band (the sample game has a menu) over the stage.
read -r width height < <(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
band=$((height - 480))
[ "$width" = 640 ] && [ "$band" -gt 0 ] && [ "$band" -lt 64 ] ||
  { echo "window is ${width}x${height}, not 640 x (menu band + 480)"; exit 1; }
# The first scene blacks out the stage.
# (Looked at again for up to 10 s: a busy machine may be slow to start it.)
pixel=""
for _ in $(seq 40); do
  import -window "$window" "$work/shot.png" 2>/dev/null || true
  pixel=$(convert "$work/shot.png" -format "%[pixel:p{320,$((240 + band))}]" info: 2>/dev/null || true)
  case "$pixel" in black|"gray(0)"|"srgb(0,0,0)"|"rgb(0,0,0)") break ;; esac
  sleep 0.25
done
case "$pixel" in black|"gray(0)"|"srgb(0,0,0)"|"rgb(0,0,0)") ;; *) echo "stage centre is $pixel"; exit 1 ;; esac
# A termination request is a close request: the close handler ends play.
kill -TERM "$engine_pid"
wait "$engine_pid"
engine_pid=""
grep -qxF $'End\r' "$work"/game/DebugJournal*_0000000.txt
echo "zukengine window under Xvfb: all checks passed"
