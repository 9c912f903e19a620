#!/usr/bin/env bash
# The engine program against game folders made to hurt it or the player,
# under SDL's dummy drivers; every row ends within 30 s:
# - scripts that never wait (a jump to itself, a script calling itself by
#   name) end within 3 s of SIGTERM through the game's close handler
#   (ZUK_SIGTERM_LIMIT_MS, longer for the sanitizer build; the end syncs
#   the files it writes, which waits for the machine's other writes);
# - "NotFoundMaterial.txt" and the journal's name shipped as links to a file
#   outside the game: that file keeps its bytes after "/MF" and "/J" runs;
# - a missing picture whose name holds line breaks is one report line;
# - "Config.bin" folder names that lead out of their folder, and stages the
#   engine cannot hold, are refused at start with the configuration's
#   message, within a bounded peak memory.
set -euo pipefail
engine=$(realpath "$1")
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }
sigterm_limit_ms=${ZUK_SIGTERM_LIMIT_MS:-3000}
config_box='初期化データの読み込みに失敗しました。'

# --- scripts that never wait --------------------------------------------------
for kind in jump call; do
  game="$work/runaway-$kind"
  "$sample" "$game" --pictures "--$kind-forever"
  # The time to the end is the engine's: a sanitizer build's leak scan at
  # exit is left out here (every other row has it).
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    timeout 30 "$engine" /d "$game" > "$work/out" 2> "$work/err" &
  pid=$!
  # The save file is written once the scenario starts; then let it loop.
  for _ in $(seq 100); do [ -f "$XDG_DOCUMENTS_DIR/sample.dat" ] && break; sleep 0.1; done
  sleep 1.5
  kill -0 "$pid" 2>/dev/null || fail "$kind forever: the engine ended by itself"
  start=$(date +%s%N)
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ "$status" = 0 ] && [ "$elapsed" -lt "$sigterm_limit_ms" ]; then
    echo "ok: $kind forever ends $elapsed ms after SIGTERM"
  else
    fail "$kind forever: status $status after $elapsed ms"; cat "$work/err"
  fi
  rm -f "$XDG_DOCUMENTS_DIR/sample.dat"
  rm -rf "$XDG_CONFIG_HOME"
done

# --- links in the game folder, and names with line breaks ---------------------
outside="$work/players_file.txt"
printf 'the player'"'"'s own bytes\n' > "$outside"
before=$(sha256sum < "$outside")
game="$work/links"
"$sample" "$game" --missing-picture $'a\nPWNED-LINE\r\nb.bmp'
ln -s "$outside" "$game/NotFoundMaterial.txt"
# The journal is named after the start time: links for the next seconds.
now=$(date +%s)
for s in $(seq 0 20); do
  ln -s "$outside" "$game/DebugJournal$(date -d "@$((now + s))" +%y%m%d%H%M%S)_0000000.txt"
done
status=0
timeout 30 "$engine" /d "$game" /MF /J > "$work/out" 2> "$work/err" || status=$?
[ "$status" = 0 ] || { fail "links: status $status"; cat "$work/err"; }
[ "$(sha256sum < "$outside")" = "$before" ] && echo "ok: links left the outside file as it was" \
  || fail "links: the outside file changed: $(cat "$outside")"
# Without the links: the report has the name on one line.
game="$work/newlines"
"$sample" "$game" --missing-picture $'a\nPWNED-LINE\r\nb.bmp'
status=0
timeout 30 "$engine" /d "$game" /MF > "$work/out" 2> "$work/err" || status=$?
report=$(cat "$game/NotFoundMaterial.txt")
if [ "$status" = 0 ] && [ "$report" = $'GRAPH:\ta\\nPWNED-LINE\\x0D\\nb.bmp\r' ]; then
  echo "ok: a name with line breaks is one report line"
else
  fail "newlines: status $status, report:"; printf '%s' "$report" | od -c | head
fi

# --- Config.bin names and sizes ----------------------------------------------
# patch FILE OFFSET BYTES...: writes raw bytes into the record (printf escapes).
patch() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
# refused NAME OFFSET BYTES: the start shows the configuration's message,
# fails, and its peak memory stays below 300 MB.
refused() {
  local name=$1 game="$work/config-$1" status=0 rss
  "$sample" "$game"
  patch "$game/Top/Config.bin" "$2" "$3"
  /usr/bin/time -f %M -o "$work/rss" timeout 30 "$engine" /d "$game" > "$work/out" 2> "$work/err" || status=$?
  rss=$(tail -n1 "$work/rss")
  if [ "$status" = 0 ] || ! grep -qF "$config_box" "$work/err"; then
    fail "$name: status $status:"; cat "$work/err"
  elif [ "$rss" -ge 300000 ]; then
    fail "$name: peak memory $rss kB"
  else
    echo "ok: $name refused ($rss kB)"
  fi
}
# Folder fields: kind 3 at 416, 2 at 448, 1 at 480, 5 at 528, 6 at 560, 7
# at 592, the save subfolder at 772.
for field in 416 448 480 528 560 592 772; do
  refused "dots@$field" "$field" '..\0'
  refused "up-twice@$field" "$field" '..\\..\\x\0'
  refused "absolute@$field" "$field" '/etc\0'
  refused "root@$field" "$field" '\\Windows\0'
  refused "lead-byte-slash@$field" "$field" '\x81/..\0'
done
# Stage sizes, big-endian at 4 (width) and 6 (height).
refused "stage 65535x65535" 4 '\xff\xff\xff\xff'
refused "stage 0x0" 4 '\x00\x00\x00\x00'
refused "stage 4097x4097" 4 '\x10\x01\x10\x01'
# A message log of 4 GiB, big-endian at 2052.
refused "message log 4 GiB" 2052 '\xff\xff\xff\xff'

[ "$failures" = 0 ] || { echo "$failures rows failed"; exit 1; }
echo "zukengine hostile games: all checks passed"
