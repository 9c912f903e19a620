#!/usr/bin/env bash
# Every command-line tool as a shell user meets it: --help and -h print the
# usage and end with 0; no arguments, a missing input and a junk number end
# with 2 (or 1) and a message naming the problem; none of these writes a
# file.
set -euo pipefail
zukimage=$1 zukpan=$2 zukpack=$3 zukconfig=$4 zukscript=$5 zukdemo=$6 zuksample=$7 zukafb=$8 zuktelop=$9 zukslp=${10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir in
# A good 2 x 2 bitmap, as an input that exists.
printf 'BM' > in/ok.bmp
failures=0
# row TOOL WANT TEXT ARGS...: WANT is the exit status ("1|2" for either),
# TEXT must be on stdout or stderr, and the folder gains no file.
row() {
  local tool=$1 want=$2 text=$3 status=0
  shift 3
  local before after
  before=$(find . -mindepth 1 | sort)
  "$tool" "$@" > "$work/../out.$$" 2> "$work/../err.$$" || status=$?
  after=$(find . -mindepth 1 | sort)
  local name
  name="$(basename "$tool") $*"
  if [[ ! "$status" =~ ^($want)$ ]]; then
    echo "$name: exit status $status, expected $want"; cat "$work/../err.$$"; failures=$((failures + 1))
  elif ! grep -qF -- "$text" "$work/../out.$$" "$work/../err.$$"; then
    echo "$name: no \"$text\" in:"; cat "$work/../out.$$" "$work/../err.$$"; failures=$((failures + 1))
  elif [ "$before" != "$after" ]; then
    echo "$name: wrote files: $(comm -13 <(echo "$before") <(echo "$after"))"; failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
  rm -f "$work/../out.$$" "$work/../err.$$"
}
for tool in "$zukimage" "$zukpan" "$zukpack" "$zukconfig" "$zukscript" "$zukdemo" "$zuksample" "$zukafb" "$zuktelop" "$zukslp"; do
  row "$tool" 0 "usage: $(basename "$tool")" --help
  row "$tool" 0 "usage: $(basename "$tool")" -h
done
# --help anywhere on the line wins, and nothing is made.
row "$zukconfig" 0 "usage: zukconfig" out.bin --help
row "$zukdemo" 0 "usage: zukdemo" game --help
# No arguments: the usage on stderr.
for tool in "$zukimage" "$zukpan" "$zukpack" "$zukconfig" "$zukscript" "$zukdemo" "$zuksample" "$zukafb" "$zuktelop" "$zukslp"; do
  row "$tool" 2 "usage: $(basename "$tool")"
done
# A missing input is named.
row "$zukimage" 1 "cannot read in/missing.bmp" tolag in/missing.bmp out.lag
row "$zukimage" 1 "cannot read in/missing.lag" tobmp in/missing.lag out.bmp
row "$zukpan" 1 "cannot read in/missing.bmp" out.PAN 2 in/missing.bmp
row "$zukpack" 1 "in/missing" create in/missing out.pck
row "$zukpack" 1 "in/missing.pck" list in/missing.pck
row "$zukconfig" 1 "in/missing.bin" --from in/missing.bin out.bin
row "$zukscript" 1 "cannot read in/missing.bsd" in/missing.bsd
row "$zuksample" 1 "in/missing.wav" game --sound in/missing.wav
row "$zukafb" 1 "cannot read in/missing.bmp" create out.afb in/missing.bmp
row "$zukafb" 1 "cannot read in/missing.afb" info in/missing.afb
row "$zukslp" 1 "cannot read in/missing.bmp" create in/missing.bmp out.slp
row "$zukslp" 1 "cannot read in/missing.slp" info in/missing.slp
row "$zuktelop" 1 "cannot read in/missing.bmp" build in/missing.bmp out.tsf
row "$zuktelop" 1 "cannot read in/missing.tsf" info in/missing.tsf
# Junk numbers are refused with a message naming them.
row "$zukimage" 2 '"abc"' tolag in/ok.bmp out.lag --filter abc
row "$zukimage" 2 '"-1"' tolag in/ok.bmp out.lag --filter -1
row "$zukimage" 2 '"9"' tolag in/ok.bmp out.lag --filter 9
row "$zukpan" 2 'TICKS takes a whole number' out.PAN abc in/ok.bmp
row "$zukpan" 2 '"-1"' out.PAN -1 in/ok.bmp
row "$zukpan" 2 '--loops takes a whole number' out.PAN 2 in/ok.bmp --loops 3x
row "$zukpan" 2 '--base Y' out.PAN 2 in/ok.bmp --base 1 y
row "$zukafb" 2 "usage: zukafb" mix out.afb
row "$zukslp" 2 '"abc"' create in/ok.bmp out.slp --step abc
row "$zukslp" 2 "usage: zukslp" create in/ok.bmp out.slp --speed 2
row "$zuktelop" 2 '"abc"' build in/ok.bmp out.tsf --block-lines abc
row "$zuktelop" 2 '"48"' build in/ok.bmp out.tsf --block-lines 48
row "$zuktelop" 2 "usage: zuktelop" join in/ok.bmp out.tsf
row "$zukconfig" 1 "stage_width: not a number" out.bin stage_width=abc
row "$zukconfig" 1 "save_slots: not a number" out.bin save_slots=-1
# A folder named like a switch is not made.
row "$zukdemo" 2 "usage: zukdemo" --packed
row "$zuksample" 2 "usage: zuksample" --wait
[ "$failures" = 0 ] || { echo "$failures rows failed"; exit 1; }
echo "tool command lines: all checks passed"
