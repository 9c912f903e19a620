#!/usr/bin/env bash
# The engine's own message box under Xvfb and openbox: a game whose
# "GameInit" is missing shows the loader's box over the window with the text
# in Japanese glyphs, Enter closes it, the engine ends with status 1 and
# stderr holds the box's text in UTF-8.
set -euo pipefail
engine=$1
sample=$2
source "$(dirname "$0")/../support/x_session.sh"
x_start
x_window_manager

"$sample" "$work/game"
rm "$work/game/Top/script/GameInit.bsd"
"$engine" /d "$work/game" 2> "$work/err" &
engine_pid=$!
x_find_window "$engine_pid" "サンプル" --onlyvisible
# The box comes up over the stage once the third stage has failed to load
# the scenario; give it a few frames.
sleep 1.0
import -window "$window" "$work/box.png"
w=$(identify -format %w "$work/box.png")
h=$(identify -format %h "$work/box.png")
# Dark ink of a rectangle x, y, width, height of the screenshot.
ink() {
  convert "$work/box.png" -crop "$3x$4+$1+$2" +repage -colorspace gray -threshold 35% -negate \
    -format "%[fx:round(mean*w*h)]" info:
}
# The box is centred: its text lies in the middle band of the window, and
# the dimmed stage around it has no ink of its own (the stage is black, the
# dimming leaves it black; the light box holds the dark text).
middle=$(ink $((w / 2 - 250)) $((h / 2 - 40)) 500 80)
echo "box: ${w}x${h}, dark ink in the middle band: $middle"
[ "$middle" -gt 150 ] || { echo "no text in the box"; exit 1; }
x_key Return
status=0
for _ in $(seq 50); do kill -0 "$engine_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$engine_pid" 2>/dev/null; then echo "Enter did not close the box"; exit 1; fi
wait "$engine_pid" || status=$?
engine_pid=""
[ "$status" = 1 ] || { echo "exit status $status, expected 1"; cat "$work/err"; exit 1; }
grep -qF "[message] サンプル: スクリプトファイル'GameInit'のオープンに失敗しました" "$work/err" ||
  { echo "the box's text is not on stderr:"; cat "$work/err"; exit 1; }
echo "zukengine message box under Xvfb: all checks passed"
