#!/usr/bin/env bash
# Material-check mode under Xvfb: the sample's picture scene with its
# character picture missing, started with /MF. The red missing-material
# panel shows over the stage's top left corner with its category label and
# the file's name in white, the report file has the line, and play goes on:
# the background is shown behind the panel.
set -euo pipefail
engine=$1
sample=$2
source "$(dirname "$0")/../support/x_session.sh"
x_start
x_window_manager

"$sample" "$work/game" --pictures
rm "$(find "$work/game" -name chara.bmp)"
"$engine" /d "$work/game" /MF &
engine_pid=$!
x_find_window "$engine_pid" "サンプル - no packing -" --onlyvisible
shot() { import -window "$window" "$work/shot.png"; }
band() { echo $(( $(identify -format %h "$work/shot.png") - 480 )); }
pixel() { convert "$work/shot.png" -format "%[pixel:p{$1,$(( $2 + $(band) ))}]" info:; }
# White pixels of the stage rectangle x, y, width, height.
white() {
  convert "$work/shot.png" -crop "$3x$4+$1+$(( $2 + $(band) ))" +repage -fill black +opaque white -fill white \
    -opaque white -colorspace gray -format "%[fx:round(mean*w*h)]" info:
}
# The background's crossfade ends within a second; the panel stays 5 s.
for _ in $(seq 20); do
  sleep 0.25
  shot
  [ "$(pixel 100 300)" = "srgb(0,0,255)" ] || [ "$(pixel 100 300)" = "rgb(0,0,255)" ] && break
done
echo "background $(pixel 100 300), panel corner $(pixel 318 2), below the panel $(pixel 100 60)"
case "$(pixel 100 300)" in *"(0,0,255)") ;; *) echo "play did not go on to the background"; exit 1 ;; esac
case "$(pixel 318 2)" in *"(255,0,0)") ;; *) echo "no red panel at the stage's corner"; exit 1 ;; esac
case "$(pixel 100 60)" in *"(0,0,255)") ;; *) echo "the panel is larger than 320 x 48"; exit 1 ;; esac
label=$(white 0 0 120 22)
name=$(white 0 24 320 24)
echo "white ink: category label $label, name $name"
[ "$label" -gt 40 ] || { echo "no category on the panel"; exit 1; }
[ "$name" -gt 40 ] || { echo "no name on the panel"; exit 1; }
grep -qF $'GRAPH:\tchara.bmp\r' "$work/game/NotFoundMaterial.txt" || { echo "no report line"; exit 1; }
echo "zukengine material panel under Xvfb: all checks passed"
