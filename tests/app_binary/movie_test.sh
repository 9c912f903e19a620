#!/usr/bin/env bash
# Runs zukengine on the sample game with a movie made by the ffmpeg program,
# loose and packed (the entry read in place from the archive), under SDL's
# dummy drivers: the engine binary itself must open and decode it, so the
# movie is open, the scenario's marker command runs, and the movie wait ends
# when the movie closes at its end.
set -euo pipefail
engine=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work"
ffmpeg -nostdin -v error -y -f lavfi -i 'color=c=red:s=64x48:r=25:d=0.4' \
  -f lavfi -i 'sine=f=440:sample_rate=22050:d=0.4' -c:v mpeg4 -c:a pcm_s16le -f avi -shortest "$work/clip.avi"
for form in loose packed; do
  if [ "$form" = packed ]; then "$sample" "$work/$form" --packed --movie "$work/clip.avi"
  else "$sample" "$work/$form" --movie "$work/clip.avi"; fi
  timeout 60 "$engine" /d "$work/$form" /J
  journal=$(ls "$work/$form"/DebugJournal*_0000000.txt)
  # The marker: opcode 51 (0x33), 8 bytes, then the movie wait (130, 0x82).
  grep -qE '^[0-9A-F]{4} \{\$33:  8\}' "$journal" || { echo "$form: the movie did not open"; cat "$journal"; exit 1; }
  grep -qE '^[0-9A-F]{4} \{\$82: 12\}' "$journal" || { echo "$form: no movie wait"; cat "$journal"; exit 1; }
  grep -qxF $'End\r' "$journal" || { echo "$form: play did not end"; cat "$journal"; exit 1; }
done
echo "zukengine movie: all checks passed"
