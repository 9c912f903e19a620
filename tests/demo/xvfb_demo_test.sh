#!/usr/bin/env bash
# The demo game in a real X window under Xvfb and openbox, played with
# xdotool: the window must reach each expected picture (tests/demo/expected,
# the same pictures the headless run checks), with ink in the text rectangle
# and on the name plate where the scene has them; a click, Enter or Space
# moves on; at the last rest the window manager's close (the close button's
# request) reaches the game's close handler, which ends play, and the
# journal shows the road. Run for the archive and for the loose tree, one
# after the other in the same X session; or, with "menu" as the fourth
# argument, the run that drives the game's menu.
set -euo pipefail
engine=$1
demo=$2
expected=$3
runs=${4:-packed loose}
source "$(dirname "$0")/../support/x_session.sh"
x_start 1280x1024
x_window_manager

rests=$(ls "$expected"/rest*.png | wc -l)
[ "$rests" -ge 1 ] || { echo "no expected pictures in $expected"; exit 1; }

# Waits until the window's stage shows expected picture $1 (up to 20 s). The
# menu band above the 600-row stage is left out: the X renderer draws the
# menu's lines a little differently from the headless one.
stage_rows=600
reach() {
  local want=$1 diff=""
  convert "$want" -gravity south -crop "x$stage_rows+0+0" +repage "$work/want.png"
  for _ in $(seq 60); do
    import -window "$window" "$work/full.png" 2>/dev/null || true
    convert "$work/full.png" -gravity south -crop "x$stage_rows+0+0" +repage "$work/shot.png" 2>/dev/null || true
    diff=$(compare -metric AE "$work/shot.png" "$work/want.png" null: 2>&1 || true)
    [ "$diff" = "0" ] && return 0
    sleep 0.3
  done
  cp "$work/shot.png" "$work/../zukdemo-$form-$(basename "$want")" 2>/dev/null || true
  echo "$form: $(basename "$want") not reached ($diff pixels differ)"
  return 1
}

# Pixels of the last stage shot inside a rectangle (stage coordinates) whose
# colour passes an fx test.
count_pixels() {
  convert "$work/shot.png" -crop "$1" +repage -fx "$2" -format "%[fx:round(mean*w*h)]" info:
}
# The demo's text rectangle (white ink) and its name plate (yellow ink).
text_rect=712x128+44+450
plate_rect=180x38+30+386
white='(r>0.93&&g>0.93&&b>0.93)?1:0'
yellow='(r>0.93&&g>0.8&&b<0.65)?1:0'
# The rests that show a speaker (plate ink), a message (text ink) and how
# each moves on: a click, or Enter or Space on the keyboard. Rest 6 offers
# the choice: the click in the middle picks its first item. After rest 12
# the figure morphs back over the sky for 6 s, which a click ends. After
# rest 15 the sky comes in from the left through a 16-step pattern, 200 ms
# a step. After rest 17 clouds drift over the sky for three seconds; at
# rest 18 they have stopped.
plate_rests=" 2 3 4 5 6 7 9 10 12 13 16 17 18 19 20 21 22 23 24 25 26 27 28 "
text_rests=" 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 "
declare -A move=([2]=Return [3]=space)
morph_rest=12
dissolve_rest=15
# After rest 28 the credits scroll up through a 400 x 300 window at (200,
# 60) for 8 s: a violet panel with gold names (not the button's orange); a
# click finishes them, and rest 29 shows their last window under a message.
credits_rest=28
credits_rect=400x300+200+60
panel='(abs(r-0.235)<0.03&&abs(g-0.078)<0.03&&abs(b-0.353)<0.03)?1:0'
gold='(r>0.9&&g>0.8&&g<0.9&&b<0.4)?1:0'
# Around the figure's head, which the morph moves (stage coordinates).
head_rect=100x110+360+200
# The click at rest 13 starts two seconds in which clicks and keys change
# nothing; rest 14 waits for the layout button in the window's middle
# (orange), which the click there presses; rest 15 shows the room without it.
timed_rest=13
button_rest=14
button_rect=20x20+390+274
orange='(r>0.85&&g>0.4&&g<0.8&&b<0.45)?1:0'
# Rest 21 shows a soft-edged mosaic over the figure's face (blocks of 8
# from layer A's corner at (280, 180)); the click there starts the glow
# band in a red edge, which brings the room of rest 17 back in rest 22.
mosaic_rest=21
glow_rest=21
room_rest=22
red='(r>0.97&&g<0.03&&b<0.03)?1:0'

# The clouds' strip window (stage coordinates), a part of it where the
# strip is transparent at its first place (the sky shows), a part inside the
# first cloud, and the stage below the band, which the clouds never touch.
drift_rest=17
clouds_rest=18
sky_rest=16
cloud_band=800x180+0+40
clear_sky=120x40+340+60
cloud_core=20x10+180+105
below_band=800x190+0+220

# Pixels inside rectangle $1 that differ between two stage shots $2 and $3.
shots_differ() {
  convert "$2" -crop "$1" +repage "$work/a-crop.png"
  convert "$3" -crop "$1" +repage "$work/b-crop.png"
  compare -metric AE "$work/a-crop.png" "$work/b-crop.png" null: 2>&1 || true
}

# The flashback: at rest 24 the grey wall (filled 128, 128, 128) shows in
# sepia, red above green above blue; at rest 25, back from the flashback, it
# is grey again. At rest 28 the button in the top right shows the save's
# thumbnail, a fifth of the stage, centred in its 176 x 136 frame at (592,
# 40): a flat stretch of the blurred wall there has the colour of the same
# stretch of the stage (within 2 in each channel).
sepia_rest=24
back_rest=25
thumbnail_rest=28
grey_rect=50x50+40+40
thumb_rect=10x10+604+94   # thumbnail pixels (4, 46) to (13, 55)
wall_rect=50x50+20+230    # the stage pixels they were made from
mean_rgb() {
  convert "$work/shot.png" -crop "$1" +repage \
    -format "%[fx:round(255*mean.r)] %[fx:round(255*mean.g)] %[fx:round(255*mean.b)]" info:
}
check_flashback() {
  local r g b
  if [ "$1" = "$sepia_rest" ]; then
    read -r r g b <<< "$(mean_rgb "$grey_rect")"
    [ "$r" -gt "$g" ] && [ "$g" -gt "$b" ] || { echo "$form: rest $1: the wall is not sepia ($r, $g, $b)"; exit 1; }
  elif [ "$1" = "$back_rest" ]; then
    read -r r g b <<< "$(mean_rgb "$grey_rect")"
    [ "$r" = "$g" ] && [ "$g" = "$b" ] || { echo "$form: rest $1: the wall is not grey again ($r, $g, $b)"; exit 1; }
  elif [ "$1" = "$thumbnail_rest" ]; then
    local tr tg tb wr wg wb
    read -r tr tg tb <<< "$(mean_rgb "$thumb_rect")"
    read -r wr wg wb <<< "$(mean_rgb "$wall_rect")"
    for d in $((tr - wr)) $((tg - wg)) $((tb - wb)); do
      [ "${d#-}" -le 2 ] ||
        { echo "$form: rest $1: the thumbnail shows ($tr, $tg, $tb), the stage ($wr, $wg, $wb)"; exit 1; }
    done
  fi
}

# Pixels of the last stage shot inside a rectangle that differ from the
# same rectangle of an expected picture.
differing() {
  convert "$2" -gravity south -crop "x$stage_rows+0+0" +repage -crop "$1" +repage "$work/want-crop.png"
  convert "$work/shot.png" -crop "$1" +repage "$work/shot-crop.png"
  compare -metric AE "$work/shot-crop.png" "$work/want-crop.png" null: 2>&1 || true
}
stage_shot() {
  import -window "$window" "$work/full.png" 2>/dev/null || true
  convert "$work/full.png" -gravity south -crop "x$stage_rows+0+0" +repage "$work/shot.png"
}

# True when the stage still shows expected picture $1 five seconds after a
# move, which a rest followed by a different one never does.
still_at() {
  local want=$1 diff=""
  convert "$want" -gravity south -crop "x$stage_rows+0+0" +repage "$work/still.png"
  for _ in $(seq 10); do
    sleep 0.5
    stage_shot
    diff=$(compare -metric AE "$work/shot.png" "$work/still.png" null: 2>&1 || true)
    [ "$diff" = "0" ] || return 1
  done
  return 0
}

# The pattern dissolve after rest 15: 1.6 s in, half of its 16 steps are
# shown, so the new picture (the next rest's) is in place at 1/8 of the
# stage's width and the old one (this rest's) at 7/8.
# Pixels of the last stage shot inside a rectangle (from the stage's
# top-left) that differ from the same rectangle of an expected picture.
differing_at() {
  convert "$2" -gravity south -crop "x$stage_rows+0+0" +repage +gravity -crop "$1" +repage "$work/want-crop.png"
  convert "$work/shot.png" -crop "$1" +repage "$work/shot-crop.png"
  compare -metric AE "$work/shot-crop.png" "$work/want-crop.png" null: 2>&1 || true
}
check_dissolve() {
  sleep 1.6
  stage_shot
  local new old
  new=$(differing_at 16x16+92+92 "$expected/rest$((dissolve_rest + 1)).png")
  old=$(differing_at 16x16+692+92 "$expected/rest$dissolve_rest.png")
  [ "$new" = 0 ] && [ "$old" = 0 ] ||
    { echo "$form: 1.6 s into the pattern dissolve: $new pixels differ at 1/8, $old at 7/8"; exit 1; }
}

# The clouds after rest 17: once the crossfade to the sky has ended (the
# hill at the left looks as at rest 18), two shots 200 ms apart differ in
# the strip's window and agree below it. A click the window did not take is
# given again.
check_drift() {
  local i
  for i in $(seq 60); do
    stage_shot
    [ "$(differing_at 200x100+0+250 "$expected/rest$clouds_rest.png")" = 0 ] && break
    if [ "$i" = 20 ] && [ "$(differing_at 200x100+0+250 "$expected/rest$drift_rest.png")" = 0 ]; then
      xdotool mousemove --window "$window" 400 300 click 1
    fi
    sleep 0.1
  done
  cp "$work/shot.png" "$work/drift-a.png"
  sleep 0.2
  stage_shot
  cp "$work/shot.png" "$work/drift-b.png"
  local inside outside
  inside=$(shots_differ "$cloud_band" "$work/drift-a.png" "$work/drift-b.png")
  outside=$(shots_differ "$below_band" "$work/drift-a.png" "$work/drift-b.png")
  [ "$inside" -gt 0 ] && [ "$outside" = 0 ] ||
    { echo "$form: drifting clouds: $inside pixels changed in the strip's window, $outside below it"; exit 1; }
}
# At rest 18 the clouds have stopped: two shots 200 ms apart agree in the
# window; where the strip is transparent the sky of rest 16 shows, and the
# first cloud is white.
check_stopped() {
  cp "$work/shot.png" "$work/stopped-a.png"
  sleep 0.2
  stage_shot
  local moved sky cloud
  moved=$(shots_differ "$cloud_band" "$work/stopped-a.png" "$work/shot.png")
  [ "$moved" = 0 ] || { echo "$form: stopped clouds: $moved pixels changed in 200 ms"; exit 1; }
  sky=$(differing_at "$clear_sky" "$expected/rest$sky_rest.png")
  [ "$sky" = 0 ] || { echo "$form: the transparent sky differs from the background in $sky pixels"; exit 1; }
  cloud=$(count_pixels "$cloud_core" "$white")
  [ "$cloud" = 200 ] || { echo "$form: the first cloud is white in $cloud of 200 pixels"; exit 1; }
}

# The morph after rest 12, which started at $1 (ms since the epoch):
# midway the head shows neither pose, the window keeps repainting, and a
# click ends the 6-s morph well before its time. The shots are taken first
# and compared after the click, so that a busy machine cannot let the morph
# run out before the click.
now() { date +%s%3N; }
check_morph() {
  local started=$1
  sleep 2
  stage_shot
  cp "$work/shot.png" "$work/mid.png"
  sleep 0.3
  stage_shot
  cp "$work/shot.png" "$work/later.png"
  # A player's click: the button is held for a moment, so the step that
  # looks at the buttons sees it down.
  xdotool mousemove --window "$window" 400 300 mousedown 1
  sleep 0.2
  xdotool mouseup 1
  reach "$expected/rest$((morph_rest + 1)).png"
  local took=$(($(now) - started))
  [ "$took" -lt 5800 ] || { echo "$form: the click did not end the morph ($took ms)"; exit 1; }
  cp "$work/mid.png" "$work/shot.png"
  local before after
  before=$(differing "$head_rect" "$expected/rest$morph_rest.png")
  after=$(differing "$head_rect" "$expected/rest$((morph_rest + 1)).png")
  [ "$before" -gt 200 ] && [ "$after" -gt 200 ] ||
    { echo "$form: midway through the morph the head matches a pose ($before, $after pixels differ)"; exit 1; }
  [ "$(compare -metric AE "$work/later.png" "$work/mid.png" null: 2>&1 || true)" != 0 ] ||
    { echo "$form: the window did not repaint during the morph"; exit 1; }
}

# The timed wait after rest 13, which started at $1: a second in, a click
# and Enter leave it waiting (no button yet), and the button's rest comes
# no sooner than two seconds after the click that started it.
check_timed() {
  local started=$1
  sleep 1
  xdotool mousemove --window "$window" 400 300 click 1
  x_key Return
  stage_shot
  [ "$(count_pixels "$button_rect" "$orange")" = 0 ] || { echo "$form: the timed wait ended early"; exit 1; }
  reach "$expected/rest$button_rest.png"
  local took=$(($(now) - started))
  [ "$took" -ge 2000 ] || { echo "$form: the button came $took ms after the click, before the two seconds"; exit 1; }
}

# The colour of pixel ($2, $3) of a picture, as ImageMagick names it.
pixel_of() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
# At the mosaic's rest: two pixels of one block inside the ellipse (the
# block at (384, 252), over an eye) show the block's one colour, where the
# rest before showed the eye and the skin; a pixel of the figure outside
# the ellipse is what the rest before showed.
check_mosaic() {
  stage_shot
  local a b outside before
  a=$(pixel_of "$work/shot.png" 384 256)
  b=$(pixel_of "$work/shot.png" 391 252)
  [ "$a" = "$b" ] || { echo "$form: rest $n: one mosaic block shows $a and $b"; exit 1; }
  convert "$expected/rest$((n - 1)).png" -gravity south -crop "x$stage_rows+0+0" +repage "$work/before.png"
  [ "$(pixel_of "$work/before.png" 384 256)" != "$(pixel_of "$work/before.png" 391 252)" ] ||
    { echo "$form: rest $n: the block's pixels were alike before the mosaic"; exit 1; }
  outside=$(pixel_of "$work/shot.png" 400 400)
  before=$(pixel_of "$work/before.png" 400 400)
  [ "$outside" = "$before" ] || { echo "$form: rest $n: outside the ellipse $outside, was $before"; exit 1; }
}
# The glow band after the mosaic's rest: within its 2.2 s some shot shows
# rows of the red edge above the message window.
check_glow() {
  local lit=0 still=""
  convert "$expected/rest$glow_rest.png" -gravity south -crop "x$stage_rows+0+0" +repage "$work/glow-before.png"
  for attempt in 1 2; do
    for _ in $(seq 30); do
      stage_shot
      lit=$(count_pixels 40x420+740+0 "$red")
      [ "$lit" -gt 0 ] && return 0
      sleep 0.05
    done
    # A click the window did not take (see the other rests): once more.
    still=$(compare -metric AE "$work/shot.png" "$work/glow-before.png" null: 2>&1 || true)
    [ "$still" = 0 ] && [ "$attempt" = 1 ] || break
    xdotool mousemove --window "$window" 400 300 click 1
  done
  echo "$form: no red edge seen during the glow band"
  exit 1
}
# After the band: the stage shows the new picture (the room as rest 17 had
# it) where neither the figure, the clouds nor a message lie, no glow left
# on it.
check_room() {
  stage_shot
  local left right
  left=$(differing_at 24x24+80+300 "$expected/rest17.png")
  right=$(differing_at 24x24+620+330 "$expected/rest17.png")
  [ "$left" = 0 ] && [ "$right" = 0 ] ||
    { echo "$form: rest $n: the room differs after the glow band ($left, $right pixels)"; exit 1; }
}
# The credits after rest 28, which started at $1: once the strip fills its
# window (polled, up to 10 s), the window's edges show the panel and its
# middle column gold names, not the stage behind; a click then shows the
# last window at once (rest 29, well before the 8 s), and it stays.
check_credits() {
  local started=$1 filled=""
  for _ in $(seq 50); do
    stage_shot
    if [ "$(count_pixels 1x1+210+62 "$panel")" = 1 ]; then filled=1; break; fi
    sleep 0.2
  done
  [ -n "$filled" ] || { echo "$form: the credits did not fill their window"; exit 1; }
  local point
  for point in 1x1+210+62 1x1+210+210 1x1+210+357 1x1+590+62 1x1+590+357; do
    [ "$(count_pixels "$point" "$panel")" = 1 ] || { echo "$form: credits: no panel colour at $point"; exit 1; }
  done
  [ "$(count_pixels 1x300+400+60 "$gold")" -gt 0 ] || { echo "$form: credits: no gold name in the window"; exit 1; }
  [ "$(differing_at "$credits_rect" "$expected/rest$((credits_rest + 1)).png")" != 0 ] ||
    { echo "$form: the credits reached their end before the click"; exit 1; }
  xdotool mousemove --window "$window" 400 300 mousedown 1
  sleep 0.2
  xdotool mouseup 1
  reach "$expected/rest$((credits_rest + 1)).png"
  local took=$(($(now) - started))
  [ "$took" -lt 7500 ] || { echo "$form: the click did not finish the credits ($took ms)"; exit 1; }
  sleep 1
  stage_shot
  [ "$(differing_at "$credits_rect" "$expected/rest$((credits_rest + 1)).png")" = 0 ] ||
    { echo "$form: the credits' last window did not stay"; exit 1; }
}

# After $1 (what the player did to end play): the engine ends within 10 s
# with status 0; `journal` is its journal.
play_ended() {
  for _ in $(seq 100); do kill -0 "$engine_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$engine_pid" 2>/dev/null; then echo "$form: $1 did not end play"; exit 1; fi
  local status=0
  wait "$engine_pid" || status=$?
  engine_pid=""
  [ "$status" = 0 ] || { echo "$form: engine exit status $status"; exit 1; }
  journal=$(cat "$game"/DebugJournal*_0000000.txt)
}

for form in $runs; do
  [ "$form" = menu ] && continue
  game="$work/$form"
  if [ "$form" = packed ]; then "$demo" "$game" --packed; else "$demo" "$game"; fi
  "$engine" /d "$game" /J &
  engine_pid=$!
  x_find_window "$engine_pid" "ZUKEngine デモ" --onlyvisible
  for n in $(seq "$rests"); do
    reach "$expected/rest$n.png"
    if [ "$n" = "$clouds_rest" ]; then check_stopped; fi
    ink=$(count_pixels "$text_rect" "$white")
    if [[ "$text_rests" == *" $n "* ]]; then
      [ "$ink" -gt 100 ] || { echo "$form: rest $n: no text ink ($ink)"; exit 1; }
    else
      [ "$ink" = 0 ] || { echo "$form: rest $n: ink where no message is ($ink)"; exit 1; }
    fi
    plate=$(count_pixels "$plate_rect" "$yellow")
    if [[ "$plate_rests" == *" $n "* ]]; then
      [ "$plate" -gt 20 ] || { echo "$form: rest $n: no name on the plate ($plate)"; exit 1; }
    else
      [ "$plate" = 0 ] || { echo "$form: rest $n: a name where no plate is ($plate)"; exit 1; }
    fi
    check_flashback "$n"
    [ "$n" = "$mosaic_rest" ] && check_mosaic
    [ "$n" = "$room_rest" ] && check_room
    buttonish=$(count_pixels "$button_rect" "$orange")
    if [ "$n" = "$button_rest" ]; then
      [ "$buttonish" = 400 ] || { echo "$form: rest $n: no button in the middle ($buttonish)"; exit 1; }
    else
      [ "$buttonish" = 0 ] || { echo "$form: rest $n: a button where none is ($buttonish)"; exit 1; }
    fi
    if [ "$n" -lt "$rests" ]; then
      started=$(now)
      if [ -n "${move[$n]:-}" ]; then
        x_key "${move[$n]}"
      else
        xdotool mousemove --window "$window" 400 300 click 1
      fi
      if [ "$n" = "$morph_rest" ]; then
        check_morph "$started"
      elif [ "$n" = "$timed_rest" ]; then
        check_timed "$started"
      elif [ "$n" = "$dissolve_rest" ]; then
        check_dissolve
      elif [ "$n" = "$glow_rest" ]; then
        check_glow
      elif [ "$n" = "$drift_rest" ]; then
        check_drift
      elif [ "$n" = "$credits_rest" ]; then
        check_credits "$started"
      elif still_at "$expected/rest$n.png"; then
        # A key through XTEST into the focused window is never lost.
        [ -z "${move[$n]:-}" ] || { echo "$form: rest $n: ${move[$n]} not taken"; exit 1; }
        # The window did not take the click (an X server busy with other
        # work can drop a synthetic event): once more.
        xdotool mousemove --window "$window" 400 300 click 1
      fi
    fi
  done
  # The window manager's close: the request the close button sends.
  x_key alt+F4
  play_ended "closing the window"
  grep -qxF $'End\r' <<< "$journal" || { echo "$form: no End in the journal"; exit 1; }
  # The road: twenty-eight numbered messages (twenty-one with a name line, as
  # the plate checks above show, seven without), then the end.
  numbered=$(grep -c '{\$0C:' <<< "$journal" || true)
  [ "$numbered" = 28 ] || { echo "$form: journal shows $numbered numbered messages"; exit 1; }
done

if [[ " $runs " == *" menu "* ]]; then
# The "ゲーム" menu, by the keyboard (Alt, Down opens it on its first item),
# in a run of the loose tree: the quick save at rest 2, the backlog at
# rest 3 (Esc leaves it), a save into slot 2 from the "セーブ" menu there,
# the quick load back to rest 2, full screen and back, the load of slot 2
# from the "ロード" menu (rest 3 again), auto mode (rests 4 and 5 come
# without a click, the choice at rest 6 stops it), the quick load and the
# skip of read text from rest 2 (straight to the choice, all read before;
# the answer, never read, stops it), and the end of play.
keys() { for k in "$@"; do x_key "$k"; sleep 0.25; done; }
# menu_item N: item N of the "ゲーム" menu; menu_pick M N: item N of the
# menu M titles to its right ("セーブ" 1, "ロード" 2).
menu_pick() {
  keys alt
  for ((i = 0; i < $1; i++)); do keys Right; done
  keys Down
  for ((i = 1; i < $2; i++)); do keys Down; done
  keys Return
}
menu_item() { menu_pick 0 "$1"; }
geometry() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
form=menu
game="$work/loose"
[ -d "$game" ] || "$demo" "$game"
rm -f "$game"/DebugJournal*.txt
"$engine" /d "$game" /J &
engine_pid=$!
x_find_window "$engine_pid" "ZUKEngine デモ" --onlyvisible
x_focus
windowed=$(geometry)
reach "$expected/rest1.png"
xdotool mousemove --window "$window" 400 300 click 1
reach "$expected/rest2.png"
menu_item 1  # save
keys Return
reach "$expected/rest3.png"
menu_item 3  # the backlog: the stage shows the log instead
for _ in $(seq 30); do
  stage_shot
  [ "$(compare -metric AE "$work/shot.png" "$work/want.png" null: 2>&1 || true)" != 0 ] && break
  sleep 0.2
done
# Rest 3 has its text in the message window only; the log has lines above.
[ "$(count_pixels 760x380+20+20 "$white")" -gt 100 ] ||
  { cp "$work/shot.png" "$work/../zukdemo-menu-backlog.png" 2>/dev/null; echo "menu: the backlog shows no text"; exit 1; }
keys Escape
reach "$expected/rest3.png"
menu_pick 1 2  # save into slot 2
menu_item 2  # the quick load
reach "$expected/rest2.png"
menu_item 6  # full screen
for _ in $(seq 30); do [ "$(geometry)" = 1280x1024 ] && break; sleep 0.2; done
[ "$(geometry)" = 1280x1024 ] || { echo "menu: not in full screen ($(geometry))"; exit 1; }
menu_item 6  # and back
for _ in $(seq 30); do [ "$(geometry)" = "$windowed" ] && break; sleep 0.2; done
[ "$(geometry)" = "$windowed" ] || { echo "menu: not back in the window ($(geometry), was $windowed)"; exit 1; }
reach "$expected/rest2.png"
menu_pick 2 2  # load slot 2
reach "$expected/rest3.png"
menu_item 5  # auto mode on: no clicks from here to the choice
for n in 4 5 6; do reach "$expected/rest$n.png"; done
menu_item 5  # off
menu_item 2  # the quick load
reach "$expected/rest2.png"
menu_item 4  # skip of read text on: rests 2 to 5 were read
reach "$expected/rest6.png"
xdotool mousemove --window "$window" 400 300 click 1  # the first answer, not read before
reach "$expected/rest7.png"
still_at "$expected/rest7.png" || { echo "menu: the skip passed a message not read before"; exit 1; }
menu_item 4  # off
menu_item 9  # the end (7 and 8 are the settings dialogs)
play_ended "the end item"
for item in "0 1" "0 2" "0 3" "0 4" "0 5" "0 6" "0 9" "1 2" "2 2"; do
  grep -qF "Menu Exec. $item" <<< "$journal" || { echo "menu: item $item did not run"; exit 1; }
done
fi
echo "demo game under Xvfb and openbox: all checks passed"
