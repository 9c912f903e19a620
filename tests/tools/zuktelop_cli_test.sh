#!/usr/bin/env bash
# Makes telop strips from bitmaps with zuktelop, reads them back with its
# info command and checks what it refuses.
set -euo pipefail
zuktelop=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
le32() { printf "\\x$(printf %02x $(( $1 & 255 )))\\x$(printf %02x $(( ($1 >> 8) & 255 )))\\x$(printf %02x $(( ($1 >> 16) & 255 )))\\x$(printf %02x $(( ($1 >> 24) & 255 )))"; }
# A 24-bit bitmap of W x H pixels, pixel (x, y) (from the top) in blue
# 37y + 17x, green 91y + 7, red 53y + 11 (each mod 256), so that small
# blocks do not pack: bmp24 NAME W H.
bmp24() {
  local name=$1 w=$2 h=$3 row=$(( ($2 * 3 + 3) / 4 * 4 ))
  {
    printf 'BM'; le32 $(( 54 + row * h )); le32 0; le32 54
    le32 40; le32 "$w"; le32 "$h"; printf '\x01\x00\x18\x00'; le32 0; le32 $(( row * h )); le32 0; le32 0; le32 0; le32 0
    for ((y = h - 1; y >= 0; y--)); do
      for ((x = 0; x < w; x++)); do
        printf "\\x$(printf %02x $(( (37 * y + 17 * x) % 256 )))\\x$(printf %02x $(( (91 * y + 7) % 256 )))\\x$(printf %02x $(( (53 * y + 11) % 256 )))"
      done
      for ((x = w * 3; x < row; x++)); do printf '\x00'; done
    done
  } > "$name"
}
# An 8-bit grey bitmap of W x H pixels, every pixel grey V: grey8 NAME W H V.
grey8() {
  local name=$1 w=$2 h=$3 v=$4 row=$(( ($2 + 3) / 4 * 4 ))
  {
    printf 'BM'; le32 $(( 1078 + row * h )); le32 0; le32 1078
    le32 40; le32 "$w"; le32 "$h"; printf '\x01\x00\x08\x00'; le32 0; le32 $(( row * h )); le32 0; le32 0; le32 256; le32 0
    for ((i = 0; i < 256; i++)); do local g; g=$(printf %02x "$i"); printf "\\x$g\\x$g\\x$g\\x00"; done
    for ((y = 0; y < h; y++)); do
      for ((x = 0; x < w; x++)); do printf "\\x$(printf %02x "$v")"; done
      for ((x = w; x < row; x++)); do printf '\x00'; done
    done
  } > "$name"
}
bmp24 strip.bmp 3 10
bmp24 tiny.bmp 1 2
bmp24 masked.bmp 1 2
grey8 masked_m.bmp 1 2 64

# Ten rows in blocks of 4: 4, 4 and a short last block of 2; raw where LZSS
# is not smaller.
"$zuktelop" build strip.bmp strip.tsf --block-lines 4
[ "$(head -c 4 strip.tsf)" = "ERTf" ] || { echo "no magic"; exit 1; }
"$zuktelop" info strip.tsf > info.txt
grep -q '^strip: 3 x 10$' info.txt
grep -q '^direction: 0 (vertical, forward)$' info.txt
grep -q '^block length: 4 lines$' info.txt
grep -q '^blocks: 3$' info.txt
grep -q '^unpacked block size: 48$' info.txt
grep -q '^block 2: offset [0-9]*, 2 lines, [0-9]* bytes, \(raw\|packed\)$' info.txt
# One-pixel blocks do not pack: stored raw, the first block's pixel is row
# 0's colour, opaque without a mask and 255 - 64 under the grey mask 64.
first_pixel() { local at; at=$(( $(od -An -tu4 -j 64 -N 4 "$1" | tr -d ' ') + 16 )); od -An -tu1 -j "$at" -N 4 "$1" | tr -s ' '; }
"$zuktelop" build tiny.bmp tiny.tsf --block-lines 1
"$zuktelop" info tiny.tsf | grep -q '^block 1: offset [0-9]*, 1 lines, 4 bytes, raw$'
[ "$(first_pixel tiny.tsf)" = " 0 7 11 255" ] || { echo "pixel $(first_pixel tiny.tsf)"; exit 1; }
"$zuktelop" build masked.bmp masked.tsf --block-lines 1
[ "$(first_pixel masked.tsf)" = " 0 7 11 191" ] || { echo "masked pixel $(first_pixel masked.tsf)"; exit 1; }
# Reverse: the bottom row enters first; horizontal: blocks of columns.
"$zuktelop" build strip.bmp reverse.tsf --reverse --block-lines 4
"$zuktelop" info reverse.tsf | grep -q '^direction: 2 (vertical, reverse)$'
"$zuktelop" build strip.bmp wide.tsf --horizontal
"$zuktelop" info wide.tsf > wide.txt
grep -q '^direction: 1 (horizontal, forward)$' wide.txt
grep -q '^block length: 32 lines$' wide.txt
grep -q '^block 0: offset [0-9]*, 3 lines' wide.txt
# A plain strip packs.
grey8 long.bmp 64 64 9
"$zuktelop" build long.bmp long.tsf
"$zuktelop" info long.tsf | grep -q '^block 0: .*, packed$'

# Refusals: nothing is written.
refuse() {
  local want=$1 text=$2; shift 2
  local status=0
  "$zuktelop" "$@" > out.txt 2> err.txt || status=$?
  [ "$status" = "$want" ] || { echo "$*: status $status, expected $want"; cat err.txt; exit 1; }
  grep -qF -- "$text" out.txt err.txt || { echo "$*: no \"$text\" in:"; cat out.txt err.txt; exit 1; }
  [ ! -e bad.tsf ] || { echo "$*: a refused strip was written"; exit 1; }
}
refuse 2 'a power of two from 1 to 256, not "3"' build strip.bmp bad.tsf --block-lines 3
refuse 2 'not "512"' build strip.bmp bad.tsf --block-lines 512
refuse 2 'not "0"' build strip.bmp bad.tsf --block-lines 0
refuse 2 "usage: zuktelop" build strip.bmp
refuse 1 "cannot read none.bmp" build none.bmp bad.tsf
printf 'not a picture' > junk.bmp
refuse 1 "junk.bmp" build junk.bmp bad.tsf
refuse 1 'no "ERTf" header' info junk.bmp
cp strip.tsf damaged.tsf
printf '\x01' | dd of=damaged.tsf bs=1 seek=4 conv=notrunc status=none
refuse 1 "the engine refuses this file: byte 4 is not 0" info damaged.tsf
head -c 70 strip.tsf > short.tsf
refuse 1 "past the end" info short.tsf
echo "zuktelop: all checks passed"
