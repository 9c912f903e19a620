#!/usr/bin/env bash
# Makes stream lines from bitmaps with zukslp, reads them back with its info
# command and checks what it refuses.
set -euo pipefail
zukslp=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
le32() { printf "\\x$(printf %02x $(( $1 & 255 )))\\x$(printf %02x $(( ($1 >> 8) & 255 )))\\x$(printf %02x $(( ($1 >> 16) & 255 )))\\x$(printf %02x $(( ($1 >> 24) & 255 )))"; }
# A 24-bit bitmap of W x 1 pixels: bmp24 NAME W PIXEL... (each "bb gg rr"
# as three hex bytes).
bmp24() {
  local name=$1 w=$2 row=$(( ($2 * 3 + 3) / 4 * 4 ))
  shift 2
  {
    printf 'BM'; le32 $(( 54 + row )); le32 0; le32 54
    le32 40; le32 "$w"; le32 1; printf '\x01\x00\x18\x00'; le32 0; le32 "$row"; le32 0; le32 0; le32 0; le32 0
    for p in "$@"; do for b in $p; do printf "\\x$b"; done; done
    for ((i = w * 3; i < row; i++)); do printf '\x00'; done
  } > "$name"
}
# Blue sky, a white cloud, blue sky again.
bmp24 sky.bmp 3 "ff 80 00" "ff ff ff" "ff 80 00"
"$zukslp" create sky.bmp sky.slp --direction 0 --step 2 --interval 3 --view 2 1 --dest -5 7 --transparent 0 128 255
[ "$(head -c 3 sky.slp)" = "scd" ] || { echo "no magic"; exit 1; }
[ "$(stat -c %s sky.slp)" = $(( 128 + 2 * 4 + 3 )) ] || { echo "wrong size"; exit 1; }
"$zukslp" info sky.slp > info.txt
for line in 'direction: 0' 'strip: 3 x 1' 'view: 2 x 1' 'step: 2' 'interval: 3 (x 10 ms)' 'data: 3 x 1' \
            'transparent: 0 128 255' 'dest: -5 7' 'colours: 2'; do
  grep -qx "$line" info.txt || { echo "no \"$line\" in:"; cat info.txt; exit 1; }
done
# The colour table (top byte, red, green, blue) and the indices.
[ "$(tail -c 11 sky.slp | od -An -tu1 | tr -s ' ')" = " 0 0 128 255 0 255 255 255 0 1 0" ] ||
  { echo "table or data differ: $(tail -c 11 sky.slp | od -An -tu1)"; exit 1; }
# A transparent colour the picture lacks is made, with a warning.
"$zukslp" create sky.bmp other.slp --transparent 1 2 3 2> warn.txt
grep -q "no pixel of the transparent colour" warn.txt
# A damaged file: info names the refusal and ends with 1.
head -c 130 sky.slp > short.slp
status=0; "$zukslp" info short.slp > refused.txt || status=$?
[ "$status" = 1 ] && grep -q "the engine refuses this file" refused.txt || { echo "short file not refused"; exit 1; }
# 257 colours are refused and nothing is written.
pixels=()
for ((i = 0; i < 257; i++)); do pixels+=("$(printf '%02x %02x 00' $(( i & 255 )) $(( i >> 8 )))"); done
bmp24 many.bmp 257 "${pixels[@]}"
status=0; "$zukslp" create many.bmp many.slp 2> err.txt || status=$?
[ "$status" = 1 ] && grep -q "more than 256 colours" err.txt && [ ! -e many.slp ] ||
  { echo "257 colours not refused"; exit 1; }
# Junk numbers.
for args in "--step 0" "--direction 4" "--view 2" "--dest x 1" "--transparent 1 2 256"; do
  status=0
  # shellcheck disable=SC2086
  "$zukslp" create sky.bmp junk.slp $args 2> err.txt || status=$?
  [ "$status" = 2 ] && [ ! -e junk.slp ] || { echo "$args: status $status"; exit 1; }
done
echo "zukslp: all checks passed"
