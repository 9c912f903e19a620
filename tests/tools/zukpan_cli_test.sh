#!/usr/bin/env bash
# Makes a part animation from bitmap frames with zukpan and checks what it
# refuses.
set -euo pipefail
zukpan=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# A 24-bit bitmap of W x 1 pixels of one colour: bmp NAME W B G R.
bmp() {
  local name=$1 w=$2 row=$(( ($2 * 3 + 3) / 4 * 4 ))
  le32() { printf "\\x$(printf %02x $(( $1 & 255 )))\\x$(printf %02x $(( ($1 >> 8) & 255 )))\\x$(printf %02x $(( ($1 >> 16) & 255 )))\\x$(printf %02x $(( ($1 >> 24) & 255 )))"; }
  {
    printf 'BM'; le32 $(( 54 + row )); le32 0; le32 54
    le32 40; le32 "$w"; le32 1; printf '\x01\x00\x18\x00'; le32 0; le32 "$row"; le32 0; le32 0; le32 0; le32 0
    for ((i = 0; i < w; i++)); do printf "\\x$3\\x$4\\x$5"; done
    for ((i = w * 3; i < row; i++)); do printf '\x00'; done
  } > "$name"
}
bmp a.bmp 2 00 00 ff
bmp b.bmp 2 00 ff 00
bmp b_m.bmp 2 ff ff ff
bmp wide.bmp 3 ff 00 00
"$zukpan" walk.PAN 2 a.bmp b.bmp --pack --loops 3 --base 10 20
[ "$(head -c 2 walk.PAN)" = "AP" ] || { echo "no magic"; exit 1; }
[ "$(stat -c %s walk.PAN)" -gt 68 ] || { echo "too short"; exit 1; }
# Frames of different sizes, a missing frame and no frames are refused, and
# nothing is written.
if "$zukpan" bad.PAN 2 a.bmp wide.bmp 2> err.txt; then echo "mixed sizes accepted"; exit 1; fi
grep -q 'like the first frame' err.txt
if "$zukpan" bad.PAN 2 none.bmp 2> /dev/null; then echo "a missing frame accepted"; exit 1; fi
if "$zukpan" bad.PAN 2 2> /dev/null; then echo "no frames accepted"; exit 1; fi
[ ! -e bad.PAN ] || { echo "a refused animation was written"; exit 1; }
echo ok
