#!/usr/bin/env bash
# The engine program as a user first meets it, under SDL's dummy drivers:
# each row starts zukengine one way and checks its exit status and what it
# says on stderr (the message boxes are written there too).
set -euo pipefail
engine=$(realpath "$1")
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$sample" "$work/game"
"$sample" "$work/pictures" --pictures
"$sample" "$work/scripterror" --script-error
mkdir "$work/empty"
# A damaged picture: the background is not a bitmap any more.
bg=$(find "$work/pictures" -name bg.bmp)
head -c 300 /dev/urandom > "$bg"
printf 'BM garbage' >> "$bg"

failures=0
# stderr without the leak checker's closing report of a sanitizer build.
own_lines() { sed '/^-----/,$d' "$work/err" | wc -l; }
# row NAME EXPECTED_STATUS STDERR_TEXT ENGINE_ARGS...: the text must be on
# stderr (empty: anything); every row ends within 20 s.
row() {
  local name=$1 want=$2 text=$3 status=0
  shift 3
  timeout 20 "$engine" "$@" > "$work/out" 2> "$work/err" || status=$?
  if [ "$status" != "$want" ]; then
    echo "$name: exit status $status, expected $want"; cat "$work/err"; failures=$((failures + 1)); return
  fi
  if [ -n "$text" ] && ! grep -qF -- "$text" "$work/err" "$work/out"; then
    echo "$name: no \"$text\" in its output:"; cat "$work/out" "$work/err"; failures=$((failures + 1)); return
  fi
  echo "ok: $name"
}
config_box='初期化データの読み込みに失敗しました。'
# No arguments: the program's own folder has no game, and the line says so.
row "no arguments" 1 "$(dirname "$engine")\" holds no game" 
grep -qF "$config_box" "$work/err" || { echo "no arguments: no box text on stderr"; failures=$((failures + 1)); }
row "missing folder" 1 "there is no folder \"$work/nothere\"" /d nothere
grep -qF "$config_box" "$work/err" || { echo "missing folder: no box text on stderr"; failures=$((failures + 1)); }
row "empty folder" 1 "\"$work/empty\" holds no game: neither \"ZUKDatas.pck\" nor a \"Top\" folder" /d empty
row "relative folder" 0 "" /d game /J
ls game/DebugJournal*_0000000.txt >/dev/null || { echo "relative folder: no journal in the game"; failures=$((failures + 1)); }
row "relative folder with ./" 0 "" /d ./game
row "damaged picture" 1 'the picture "bg.bmp"' /d pictures
row "script error" 1 "'Missing'" /d scripterror
row "help" 0 "usage: zukengine [/d FOLDER]" --help
row "short help" 0 "usage: zukengine" -h
row "unknown switch" 2 'unknown switch "/X"' /d game /X
row "minus switch" 2 'unknown switch "-J"' /d game -J
row "folder without /d" 2 'unexpected parameter "game"' game
# No display: one line, at once, and no run on a headless driver.
start=$(date +%s%N)
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$engine" /d game > "$work/out" 2> "$work/err" || status=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
lines=$(own_lines)
if [ "$status" = 1 ] && [ "$lines" = 1 ] && grep -q 'no display' "$work/err" && [ "$elapsed" -lt 2000 ]; then
  echo "ok: no display ($elapsed ms)"
else
  echo "no display: status $status, $lines lines in $elapsed ms:"; cat "$work/err"; failures=$((failures + 1))
fi
# No sound device: one line, and the game still plays to its end.
status=0
env -u SDL_AUDIODRIVER AUDIODEV=/nonexistent ALSA_CONFIG_PATH=/nonexistent timeout 20 "$engine" /d game \
  > "$work/out" 2> "$work/err" || status=$?
if [ "$status" = 0 ] && ! grep -q ALSA "$work/err" && [ "$(own_lines)" -le 1 ]; then
  echo "ok: no sound device ($(cat "$work/err"))"
else
  echo "no sound device: status $status:"; cat "$work/err"; failures=$((failures + 1))
fi
[ "$failures" = 0 ] || { echo "$failures rows failed"; exit 1; }
echo "zukengine command line: all checks passed"
