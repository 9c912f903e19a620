#!/usr/bin/env bash
# Packs a loose game tree with zukpack, lists it, unpacks it and compares.
set -euo pipefail
zukpack=$1
zukconfig=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p game/Top/graph game/Top/script game/Top/patterns game/Ex_data
"$zukconfig" game/Top/Config.bin title='テストゲーム' short_name=test maker=zuk folder1=script folder2=graph \
  key_text=abcdef stage_width=640 stage_height=480
printf 'Loading' > game/Top/Splash.msg
head -c 20000 /dev/urandom > game/Top/graph/noise.lag
printf 'a line of text that packs well %s\n' {1..1000} > game/Top/graph/text.bmp
printf 'x' > game/Top/script/GameInit.bsd
printf 'pattern' > game/Top/patterns/a.pdat
printf '' > game/Top/graph/empty.bmp
printf 'font' > game/Ex_data/font.ttf
cp game/Top/graph/text.bmp 'game/Top/graph/背景.lag'
"$zukpack" create game/Top game.pck
"$zukpack" list game.pck > list.txt
grep -q 'noise.lag .* plain' list.txt
grep -q 'text.bmp .* compressed' list.txt
grep -q '背景.lag' list.txt
grep -q 'font.ttf .* plain' list.txt
"$zukpack" extract game.pck out
diff -r game out
# Damaged archives are refused with a message, and nothing is written.
head -c 100 game.pck > cut.pck
if "$zukpack" extract cut.pck out2 2> err.txt; then echo "a cut archive was extracted"; exit 1; fi
grep -q 'not a readable archive' err.txt
[ ! -e out2 ]
# Other format keys do not open the archive.
printf 'check_constant = 1\n' > keys.txt
if "$zukpack" --keys keys.txt list game.pck 2>/dev/null; then echo "opened with other keys"; exit 1; fi
echo "zukpack: all checks passed"
