#!/usr/bin/env bash
# Scripts that never wait, in a real X window under Xvfb and openbox: the
# sample's picture scene ends in a jump to itself, or in a script calling
# itself by name. While it loops the window is unmapped and mapped again and
# must show its picture again (it is repainted), and Alt+F4 must end the
# game through its close handler within 1 s.
set -euo pipefail
engine=$1
sample=$2
source "$(dirname "$0")/../support/x_session.sh"
x_start
x_window_manager

pixel_at() {
  local band=$(( $(identify -format %h "$work/shot.png") - 480 ))
  convert "$work/shot.png" -format "%[pixel:p{$1,$(( $2 + band ))}]" info:
}
# shows_scene: true once a screenshot has the character and both halves of
# the background (up to 10 s).
shows_scene() {
  for _ in $(seq 40); do
    sleep 0.25
    import -window "$window" "$work/shot.png" 2>/dev/null || continue
    case "$(pixel_at 330 200) $(pixel_at 100 100) $(pixel_at 500 100)" in
      *"rgb(255,255,0) "*"rgb(0,0,255) "*"rgb(255,0,0)") return 0 ;;
    esac
  done
  return 1
}
for kind in jump call; do
  game="$work/$kind"
  "$sample" "$game" --pictures "--$kind-forever"
  "$engine" /d "$game" &
  engine_pid=$!
  x_find_window "$engine_pid" "サンプル - no packing -"
  shows_scene || { echo "$kind: the scene never showed"; exit 1; }
  sleep 1  # well into the loop
  xdotool windowunmap --sync "$window"
  xdotool windowmap --sync "$window"
  shows_scene || { echo "$kind: not repainted while the script loops"; exit 1; }
  x_focus
  start=$(date +%s%N)
  xdotool key alt+F4  # through XTEST into the focused window (see x_key)
  for _ in $(seq 100); do kill -0 "$engine_pid" 2>/dev/null || break; sleep 0.01; done
  elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  if kill -0 "$engine_pid" 2>/dev/null; then echo "$kind: Alt+F4 did not end play"; exit 1; fi
  status=0
  wait "$engine_pid" || status=$?
  engine_pid=""
  [ "$status" = 0 ] || { echo "$kind: engine exit status $status"; exit 1; }
  [ "$elapsed" -lt 1000 ] || { echo "$kind: ended $elapsed ms after Alt+F4"; exit 1; }
  echo "ok: $kind forever repainted and ended $elapsed ms after Alt+F4"
  rm -rf "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR"
done
echo "zukengine scripts that never wait under Xvfb: all checks passed"
