#!/usr/bin/env bash
# Runs zukengine under Xvfb with SDL's "disk" audio driver (the mix goes to
# a file, in real time) on the sample game's CD scene: the player's
# "CD_Alias" names a disc image (a data track and a 2 s, 1 kHz audio track
# made by zukcdimage); the scenario plays track 2 once, waits while the CD
# state says it plays, then shows a green stage. The window is not green
# while the track plays and green at 3 s; the journal has the CD commands;
# the audio file holds the track's tone: about 2 s of a 1 kHz sine.
set -euo pipefail
engine=$1
sample=$2
cdimage=$3
source "$(dirname "$0")/../support/x_session.sh"
x_start

"$sample" "$work/game" --cd-track 2
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=1000:sample_rate=44100:duration=2" -ac 2 \
  -c:a pcm_s16le "$work/tone.wav"
"$cdimage" "$work/game/disc.cue" --label SAMPLE "$work/tone.wav"
# The player's settings: CD music from the image in the game folder.
mkdir -p "$XDG_CONFIG_HOME/zukengine/registry/SOFTWARE"
printf '[sample]\nCD_Alias=disc.cue\n' > "$XDG_CONFIG_HOME/zukengine/registry/SOFTWARE/zukengine.ini"

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw"
"$engine" /d "$work/game" /J &
engine_pid=$!
x_find_window "$engine_pid" "サンプル - no packing -"
started=$(date +%s%N)
# The script menus' band sits above the 640x480 stage: stage rows start
# below it.
shot() { import -window "$window" "$work/shot.png" 2>/dev/null; }
pixel_at() {
  local band=$(( $(identify -format %h "$work/shot.png") - 480 ))
  convert "$work/shot.png" -format "%[pixel:p{$1,$(( $2 + band ))}]" info:
}
green_at() { case "$(pixel_at "$1" "$2")" in "rgb(0,255,0)"|"srgb(0,255,0)") return 0 ;; esac; return 1; }
points=("20 20" "320 240" "620 460" "100 400")
all_green() {
  local p
  for p in "${points[@]}"; do green_at $p || return 1; done
}
elapsed_ms() { echo $(( ($(date +%s%N) - started) / 1000000 )); }

# Half a second in, the track plays: the stage is not green anywhere.
sleep 0.5
for _ in $(seq 20); do shot && break; sleep 0.1; done
if [ "$(elapsed_ms)" -lt 1800 ]; then
  for p in "${points[@]}"; do
    if green_at $p; then echo "green at ($p) after $(elapsed_ms) ms, while the track plays"; exit 1; fi
  done
fi
# At 3 s the track has ended: green at every chosen point (a busy machine
# may take longer: up to 20 s more).
while [ "$(elapsed_ms)" -lt 3000 ]; do sleep 0.1; done
green=""
for _ in $(seq 100); do
  if shot && all_green; then green=1; break; fi
  sleep 0.2
done
[ -n "$green" ] || { echo "the stage is not green after $(elapsed_ms) ms: $(pixel_at 320 240)"; exit 1; }
kill -TERM "$engine_pid"
wait "$engine_pid" || true
engine_pid=""

journal=$(cat "$work/game"/DebugJournal*_0000000.txt)
# Opcode 54 (0x36) once; opcode 57 (0x39) asked again while the track played.
[ "$(grep -c '{\$36:' <<< "$journal" || true)" = 1 ] || { echo "no single CD play command"; echo "$journal"; exit 1; }
polls=$(grep -c '{\$39:' <<< "$journal" || true)
[ "$polls" -ge 2 ] || { echo "the CD state was asked $polls times"; echo "$journal"; exit 1; }

# The output: 16-bit stereo at 44.1 kHz. Loud samples of the left channel
# make about 2 s (the sine spends about 3/4 of its time above 1/4 of its
# peak), and they rise through zero about 2000 times (1 kHz for 2 s).
read -r loud rises < <(od -An -v -td2 -w4 "$work/out.raw" |
  awk '{ l = $1; if (l > 1000 || l < -1000) loud++; if (prev < 0 && l >= 0) rises++; prev = l }
       END { print loud + 0, rises + 0 }')
[ "$loud" -gt 55000 ] && [ "$loud" -lt 75000 ] ||
  { echo "the output holds $loud loud samples, not about 2 s of the tone"; exit 1; }
[ "$rises" -gt 1900 ] && [ "$rises" -lt 2100 ] ||
  { echo "the output rises through zero $rises times, not about 2000 (1 kHz for 2 s)"; exit 1; }
echo "zukengine CD track under Xvfb: all checks passed ($loud loud samples, $rises rises, $polls state polls)"
