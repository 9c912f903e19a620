#!/usr/bin/env bash
# Makes alpha-fade patterns from grey bitmap frames with zukafb, reads them
# back with its info command and checks what it refuses.
set -euo pipefail
zukafb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
le32() { printf "\\x$(printf %02x $(( $1 & 255 )))\\x$(printf %02x $(( ($1 >> 8) & 255 )))\\x$(printf %02x $(( ($1 >> 16) & 255 )))\\x$(printf %02x $(( ($1 >> 24) & 255 )))"; }
# An 8-bit bitmap of W x 1 pixels with a 256-entry grey palette (or a red
# one), every pixel of index V: bmp8 NAME W V [red].
bmp8() {
  local name=$1 w=$2 v=$3 red=${4:-} row=$(( ($2 + 3) / 4 * 4 ))
  {
    printf 'BM'; le32 $(( 1078 + row )); le32 0; le32 1078
    le32 40; le32 "$w"; le32 1; printf '\x01\x00\x08\x00'; le32 0; le32 "$row"; le32 0; le32 0; le32 256; le32 0
    for ((i = 0; i < 256; i++)); do
      local g; g=$(printf %02x "$i")
      if [ -n "$red" ]; then printf "\\x00\\x00\\x$g\\x00"; else printf "\\x$g\\x$g\\x$g\\x00"; fi
    done
    for ((i = 0; i < w; i++)); do printf "\\x$(printf %02x "$v")"; done
    for ((i = w; i < row; i++)); do printf '\x00'; done
  } > "$name"
}
bmp8 f0.bmp 4 0
bmp8 f1.bmp 4 128
bmp8 f2.bmp 4 255
bmp8 wide.bmp 5 0
bmp8 red.bmp 4 9 red

"$zukafb" create fade.afb f0.bmp f1.bmp f2.bmp
[ "$(head -c 2 fade.afb)" = "af" ] || { echo "no magic"; exit 1; }
[ "$(stat -c %s fade.afb)" = $(( 288 + 3 * 4 )) ] || { echo "wrong size"; exit 1; }
"$zukafb" info fade.afb > info.txt
grep -q '^frame: 4 x 1$' info.txt
grep -q '^frames: 3$' info.txt
grep -q '^step table: 0,1,2$' info.txt
# The frame bytes are the grey values.
[ "$(tail -c 12 fade.afb | od -An -tu1 | tr -s ' ')" = " 0 0 0 0 128 128 128 128 255 255 255 255" ] ||
  { echo "frame bytes differ"; exit 1; }
"$zukafb" create steps.afb f0.bmp f2.bmp --steps 0,0,1,1,1
"$zukafb" info steps.afb | grep -q '^step table: 0,0,1,1,1$'

# Refusals: nothing is written.
refuse() {
  local want=$1 text=$2; shift 2
  local status=0
  "$zukafb" "$@" 2> err.txt || status=$?
  [ "$status" = "$want" ] || { echo "$*: status $status, expected $want"; cat err.txt; exit 1; }
  grep -qF -- "$text" err.txt || { echo "$*: no \"$text\" in:"; cat err.txt; exit 1; }
  [ ! -e bad.afb ] || { echo "$*: a refused pattern was written"; exit 1; }
}
refuse 1 "like the first frame" create bad.afb f0.bmp wide.bmp
refuse 1 "not an 8-bit grey bitmap" create bad.afb red.bmp
refuse 2 'from 0 to 1, not "2"' create bad.afb f0.bmp f1.bmp --steps 0,2
refuse 2 'not ""' create bad.afb f0.bmp --steps 0,,0
refuse 2 "at most 240" create bad.afb f0.bmp --steps "$(printf '0,%.0s' {1..240})0"
refuse 1 "cannot read none.bmp" create bad.afb none.bmp

# info names what the engine refuses.
head -c 287 fade.afb > short.afb
if "$zukafb" info short.afb 2> err.txt; then echo "a short file passed"; exit 1; fi
grep -q "shorter than the 288-byte header" err.txt
{ head -c 5 fade.afb; printf '\xF1'; tail -c +7 fade.afb; } > many.afb
if "$zukafb" info many.afb > out.txt; then echo "241 steps passed"; exit 1; fi
grep -q "the engine refuses this file" out.txt
echo ok
