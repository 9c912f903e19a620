#!/usr/bin/env bash
# Runs zukengine on the sample game's message scene in a real X window under
# Xvfb and openbox: the message with a speaker's name types out into the
# message window character by character, a click completes it, the next
# click goes on to the second message. The screenshots show the window's
# panel and the text's ink inside the text rectangle only.
set -euo pipefail
engine=$1
sample=$2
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
# Save files go to a documents folder of the run, never to the real one.
export XDG_DOCUMENTS_DIR="$work/Documents"
# The player's settings too.
export XDG_CONFIG_HOME="$work/config"
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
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

"$sample" "$work/game" --messages
"$engine" /d "$work/game" /J &
engine_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --pid "$engine_pid" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && [ "$(xdotool getwindowname "$window" 2>/dev/null || true)" = "サンプル - no packing -" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window"; exit 1; }

shot() { import -window "$window" "$work/$1.png"; }
# The script menus' band sits above the 640x480 stage: stage rows start
# below it.
shot first
band=$(( $(identify -format %h "$work/first.png") - 480 ))
# White ink pixels of shot $1 in the stage rectangle x, y, width, height.
ink() {
  convert "$work/$1.png" -crop "$4x$5+$2+$(( $3 + band ))" +repage -colorspace gray -threshold 70% \
    -format "%[fx:round(mean*w*h)]" info:
}
pixel() { convert "$work/$1.png" -format "%[pixel:p{$2,$(( $3 + band ))}]" info:; }
click() { xdotool mousemove --window "$window" 320 $(( 200 + band )) click 1; }

# The text rectangle is (36, 354) to (604, 456); lines are 24 pixels apart.
# The sample game sets up no name plate, so its name line "Guide" is line 1
# and "Hello from the sample game." line 2 (the demo's end-to-end test
# checks a name on its plate).
# The message types at 20 ms a character: the first look has little of it.
sleep 0.15
shot typing
click
sleep 0.4
shot complete
whole=$(ink complete 36 354 568 102)
early=$(ink typing 36 354 568 102)
line2=$(ink complete 36 378 568 24)
echo "ink: while typing $early, completed $whole, second line $line2"
[ "$whole" -gt 200 ] || { echo "no text in the message window"; exit 1; }
[ "$early" -lt "$whole" ] || { echo "the text did not type out"; exit 1; }
[ "$line2" -gt 100 ] || { echo "the click did not complete the message"; exit 1; }
# Only the text rectangle has ink: the panel's margin and the stage above.
[ "$(ink complete 20 340 600 14)" = 0 ] || { echo "ink above the text rectangle"; exit 1; }
[ "$(ink complete 0 0 640 330)" = 0 ] || { echo "ink on the stage"; exit 1; }
# The panel: dark blue at alpha 0xC0 over the black stage.
got=$(pixel complete 25 345)
case "$got" in "rgb(15,22,67)"|"srgb(15,22,67)") ;; *) echo "panel pixel is $got"; exit 1 ;; esac

# The next click ends the page wait: the second message, one line.
click
sleep 1.0
shot second
second=$(ink second 36 354 568 24)
rest=$(ink second 36 378 568 78)
echo "ink: second message $second, below it $rest"
[ "$second" -gt 50 ] || { echo "the second message is not shown"; exit 1; }
[ "$rest" = 0 ] || { echo "the first message was not cleared"; exit 1; }
kill -TERM "$engine_pid"
wait "$engine_pid" || true
engine_pid=""
journal=$(cat "$work"/game/DebugJournal*_0000000.txt)
grep -qF 'System Init. Success' <<< "$journal" || { echo "no start in the journal"; exit 1; }
echo "zukengine message scene under Xvfb: all checks passed"
