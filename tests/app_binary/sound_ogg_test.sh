#!/usr/bin/env bash
# Runs zukengine on the sample game with an Ogg Vorbis sound made by oggenc,
# loose and packed, under SDL's dummy audio driver: the engine binary itself
# must decode it (a wrongly linked Vorbis library decodes nothing), so the
# channel plays, the scenario's marker command runs and the sound wait ends.
set -euo pipefail
engine=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work"
# Half a second of noise, 22.05 kHz mono.
head -c 22050 /dev/urandom > "$work/tone.raw"
oggenc -Q -r -B 16 -C 1 -R 22050 --raw-endianness 0 -o "$work/tone.ogg" "$work/tone.raw"
for form in loose packed; do
  if [ "$form" = packed ]; then "$sample" "$work/$form" --packed --sound "$work/tone.ogg"
  else "$sample" "$work/$form" --sound "$work/tone.ogg"; fi
  timeout 60 "$engine" /d "$work/$form" /J
  journal=$(ls "$work/$form"/DebugJournal*_0000000.txt)
  # The marker: opcode 51 (0x33), 8 bytes, then the sound wait (130, 0x82).
  grep -qE '^[0-9A-F]{4} \{\$33:  8\}' "$journal" || { echo "$form: the Ogg sound did not play"; cat "$journal"; exit 1; }
  grep -qE '^[0-9A-F]{4} \{\$82: 12\}' "$journal" || { echo "$form: no sound wait"; cat "$journal"; exit 1; }
  grep -qxF $'End\r' "$journal" || { echo "$form: play did not end"; cat "$journal"; exit 1; }
done
echo "zukengine Ogg sound: all checks passed"
