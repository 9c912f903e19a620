#!/usr/bin/env bash
# Runs zukengine on the sample game, loose and packed, with the journal on,
# and checks that start-up, the scenario and the end of play are journaled.
set -euo pipefail
engine=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A lock folder of its own: other runs of the sample game may run at the same time.
export XDG_RUNTIME_DIR="$work"
# Save files go to a documents folder of the run, never to the real one.
export XDG_DOCUMENTS_DIR="$work/Documents"
# The player's settings too.
export XDG_CONFIG_HOME="$work/config"
for form in loose packed; do
  if [ "$form" = packed ]; then "$sample" "$work/$form" --packed; else "$sample" "$work/$form"; fi
  timeout 60 "$engine" /d "$work/$form" /J
  journal=$(ls "$work/$form"/DebugJournal*_0000000.txt)
  for line in 'Start' 'Init. Start' '[Menu Script Load "GameMenu" Success]' 'System Init. Success' \
              '[Script Load "GameInit" Success]' 'End'; do
    grep -qxF "$line"$'\r' "$journal" || { echo "$form: missing journal line: $line"; cat "$journal"; exit 1; }
  done
  # The journal file is named after the start time: DebugJournalyymmddhhnnss_0000000.txt.
  [[ $(basename "$journal") =~ ^DebugJournal[0-9]{12}_0000000\.txt$ ]] || { echo "bad journal name $journal"; exit 1; }
  # The default save file: the header and eleven empty slots.
  [ "$(stat -c %s "$work/Documents/sample.dat")" = 964548 ] || { echo "$form: no save file"; exit 1; }
done
# The end of play wrote the player's settings under the maker's key.
settings="$XDG_CONFIG_HOME/zukengine/registry/SOFTWARE/zukengine.ini"
grep -qx '\[sample\]' "$settings" && grep -qx 'user_voice_vol=100' "$settings" || { echo "settings not written"; cat "$settings"; exit 1; }
# A folder without game data shows its message and fails.
mkdir "$work/empty"
if timeout 60 "$engine" /d "$work/empty" /J 2>/dev/null; then echo "started without game data"; exit 1; fi
grep -qxF $'Init Failed!!\r' "$work"/empty/DebugJournal*_0000000.txt
echo "zukengine sample game: all checks passed"
