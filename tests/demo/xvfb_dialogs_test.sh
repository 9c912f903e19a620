#!/usr/bin/env bash
# The player's and the author's dialogs of the loose demo in a real X window
# under Xvfb and openbox, driven with xdotool:
# - the sound dialog from the "ゲーム" menu, its panel at chosen points;
#   "ＢＧＭミュート(Wave)" ticked and OK, then the end of play: the settings
#   file has bgm_mute set, and the next start shows the box ticked; a
#   termination request while the dialog is up still ends the engine;
# - Pause: the variable list "変数リスト" opens beside the game and leaves
#   the keyboard to it; a click on a global's row, 42 and Enter: the title,
#   which waits for that global, shows the sky behind it;
# - Shift and Ctrl held at start: the reset box; Enter and "キャンセル" keep
#   the settings file, "OK" deletes it; each exits with 0.
# Every wait polls with a time limit.
set -euo pipefail
engine=$1
demo=$2
source "$(dirname "$0")/../support/x_session.sh"
x_start 1280x1024
x_window_manager

game="$work/loose"
"$demo" "$game"

fail() {
  echo "$*"
  # The last shot, for a look.
  cp "$work/shot.png" "${TMPDIR:-/tmp}/zukdemo-dialogs-failed.png" 2>/dev/null || true
  exit 1
}

# find_named PID NAME: the process's window with exactly that name, within 10 s.
find_named() {
  local w
  for _ in $(seq 100); do
    for w in $(xdotool search --pid "$1" 2>/dev/null || true); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null || true)" = "$2" ] && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# shot WINDOW: the window's picture into $work/shot.png.
shot() { import -window "$1" "$work/shot.png" 2>/dev/null || true; }
pixel() { convert "$work/shot.png" -format "%[fx:round(255*p{$1,$2}.r)],%[fx:round(255*p{$1,$2}.g)],%[fx:round(255*p{$1,$2}.b)]" info: 2>/dev/null || true; }
# wait_pixel WINDOW X Y R,G,B WHAT: polls the window's pixel for 15 s.
wait_pixel() {
  local got=""
  for _ in $(seq 50); do
    shot "$1"
    got=$(pixel "$2" "$3")
    [ "$got" = "$4" ] && return 0
    sleep 0.3
  done
  fail "$5: pixel $2,$3 is $got, not $4"
}
# Pixels inside a rectangle of the last shot whose colour passes an fx test.
count_pixels() {
  convert "$work/shot.png" -crop "$1" +repage -fx "$2" -format "%[fx:round(mean*w*h)]" info:
}

start_engine() {
  "$engine" /d "$game" /J 2>>"$work/stderr" &
  engine_pid=$!
  x_find_window "$engine_pid" "ZUKEngine デモ" --onlyvisible
  # The title is up (night blue at the top right) and waits for a click.
  wait_pixel "$window" 700 100 21,19,67 "the title"
}

# ended WHAT: the engine ends within 15 s, with status 0.
ended() {
  for _ in $(seq 150); do kill -0 "$engine_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$engine_pid" 2>/dev/null && fail "$1: the engine did not end"
  local status=0
  wait "$engine_pid" || status=$?
  engine_pid=""
  [ "$status" = 0 ] || fail "$1: exit status $status"
}

# The "ゲーム" menu by the mouse: the band's caption, then item n (from 1)
# of its list, 20 rows apart.
menu_item() {
  xdotool mousemove --window "$window" 25 10 click 1
  # The list is open once its first item's row is the menu's white.
  wait_pixel "$window" 150 38 250,250,251 "the menu's list"
  xdotool mousemove --window "$window" 60 $((38 + 20 * ($1 - 1))) click 1
}
sound_item=7

# The sound dialog over the stage (window pixels): its panel, and the box of
# "ＢＧＭミュート(Wave)", the fourth row (no CD: four rows).
panel_x=230 panel_y=325
bgm_x=243 bgm_y=325 bgm_box=14x14+236+318
panel_grey=240,240,240
# ImGui's check mark (light style).
checked='(b>0.8&&r<0.5&&g<0.7)?1:0'
open_sound_dialog() {
  menu_item "$sound_item"
  wait_pixel "$window" "$panel_x" "$panel_y" "$panel_grey" "the sound dialog's panel"
  # A second point of the panel, right of the rows.
  [ "$(pixel 520 200)" = "$panel_grey" ] || fail "the sound dialog's panel at 520,200: $(pixel 520 200)"
}
settings_file() { find "$XDG_CONFIG_HOME" -name '*.ini' -type f 2>/dev/null | head -n1; }

# --- The sound dialog ---------------------------------------------------------
start_engine
open_sound_dialog
# The BGM box, white: not ticked at the first start.
[ "$(pixel "$bgm_x" "$bgm_y")" = 255,255,255 ] || fail "the BGM box at the first start: $(pixel "$bgm_x" "$bgm_y")"
[ "$(count_pixels "$bgm_box" "$checked")" = 0 ] || fail "the BGM box is ticked at the first start"
xdotool mousemove --window "$window" "$bgm_x" "$bgm_y" click 1
for _ in $(seq 50); do
  shot "$window"
  [ "$(count_pixels "$bgm_box" "$checked")" -gt 5 ] && break
  sleep 0.3
done
[ "$(count_pixels "$bgm_box" "$checked")" -gt 5 ] || fail "the click did not tick the BGM box"
xdotool key --window "$window" Return  # OK
# The dialog is gone: the title again where its panel was.
for _ in $(seq 50); do
  shot "$window"
  [ "$(pixel "$panel_x" "$panel_y")" != "$panel_grey" ] && break
  sleep 0.3
done
[ "$(pixel "$panel_x" "$panel_y")" != "$panel_grey" ] || fail "OK did not close the sound dialog"
kill -TERM "$engine_pid"  # the end of play: the settings are written
ended "the end after the sound dialog"
ini=$(settings_file)
[ -n "$ini" ] || fail "no settings file after the end of play"
grep -q '^bgm_mute=1' "$ini" || fail "bgm_mute is not set in $ini: $(grep mute "$ini" || true)"

# The next start shows the box ticked; a termination request while the
# dialog is up ends the engine (it closes the dialog as Cancel).
start_engine
open_sound_dialog
shot "$window"
[ "$(count_pixels "$bgm_box" "$checked")" -gt 5 ] || fail "the BGM box is not ticked after the restart"
kill -TERM "$engine_pid"
ended "a termination request with the sound dialog up"
grep -q '^bgm_mute=1' "$(settings_file)" || fail "bgm_mute was lost"

# --- The variable list --------------------------------------------------------
start_engine
xdotool key --window "$window" Pause
list=$(find_named "$engine_pid" "変数リスト") || fail "Pause did not open the variable list"
# It stands beside the game, which keeps the keyboard.
sleep_until_focus() {
  for _ in $(seq 30); do [ "$(xdotool getwindowfocus)" = "$window" ] && return 0; sleep 0.1; done
  return 1
}
sleep_until_focus || fail "the variable list took the keyboard ($(xdotool getwindowfocus), the game is $window)"
# Its global grid: "開始" (global 0, which the demo sets to 1) on the first
# row; global 4 ("背景（42 で空に）") four rows below, 16 pixels a row.
row_x=40 row0_y=174
# Global 0's value, "1", in dark ink in the value column.
dark='(r<0.5&&g<0.5&&b<0.5)?1:0'
for _ in $(seq 50); do
  shot "$list"
  [ "$(count_pixels 12x14+130+$((row0_y - 7)) "$dark")" -gt 3 ] && break
  sleep 0.3
done
[ "$(count_pixels 12x14+130+$((row0_y - 7)) "$dark")" -gt 3 ] || fail "the variable list shows no value of global 0"
xdotool mousemove --window "$list" "$row_x" $((row0_y + 4 * 16)) click 1
# The edit's box over the stage, with the keyboard.
wait_pixel "$window" 260 350 "$panel_grey" "the edit box"
sleep_until_focus || fail "the edit box has not the keyboard"
xdotool type --window "$window" --delay 100 42
xdotool key --window "$window" Return
# The title, waiting for global 4, shows the sky.
wait_pixel "$window" 700 100 125,179,241 "the sky after global 4 became 42"
# The game still takes its keys: Pause again switches the listing off and
# hides the list.
xdotool key --window "$window" Pause
for _ in $(seq 100); do
  xdotool search --onlyvisible --pid "$engine_pid" 2>/dev/null | grep -qx "$list" || break
  sleep 0.1
done
! xdotool search --onlyvisible --pid "$engine_pid" 2>/dev/null | grep -qx "$list" ||
  fail "Pause in the game did not hide the variable list"
# And its clicks: the click ends the title's wait (the room).
xdotool mousemove --window "$window" 400 300 click 1
wait_pixel "$window" 100 278 223,194,155 "the room after the click"
kill -TERM "$engine_pid"
ended "the end with the variable list up"

# --- The reset box at start ---------------------------------------------------
ini=$(settings_file)
cp "$ini" "$work/settings.keep"
# reset ANSWER: the box's answer by Enter or by a click on a button.
reset() {
  xdotool keydown shift ctrl
  "$engine" /d "$game" 2>>"$work/stderr" &
  engine_pid=$!
  local box
  box=$(find_named "$engine_pid" "レジストリ情報削除の確認") || { xdotool keyup shift ctrl; fail "no reset box"; }
  xdotool keyup shift ctrl
  # The box shows in a window of its own, sized to it, with the keyboard.
  for _ in $(seq 100); do [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$box" ] && break; sleep 0.1; done
  [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$box" ] || fail "the reset box has not the keyboard"
  # The box in a window of its own: the two buttons centred on its last row
  # (96 wide, 10 apart), 23 pixels above its bottom.
  local w h
  w=$(xdotool getwindowgeometry "$box" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  h=$(xdotool getwindowgeometry "$box" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
  local left=$(((w - 202) / 2))
  case $1 in
    Enter) xdotool key Return ;;  # as the player types it
    OK) xdotool mousemove --window "$box" $((left + 48)) $((h - 23)) click 1 ;;
    Cancel) xdotool mousemove --window "$box" $((left + 154)) $((h - 23)) click 1 ;;
  esac
  ended "the reset box, $1"
}
reset Enter
cmp -s "$(settings_file)" "$work/settings.keep" || fail "Enter at the reset box changed the settings"
reset Cancel
cmp -s "$(settings_file)" "$work/settings.keep" || fail "キャンセル at the reset box changed the settings"
reset OK
[ -z "$(settings_file)" ] || fail "OK at the reset box left the settings file $(settings_file)"
echo "dialogs: all passed"
