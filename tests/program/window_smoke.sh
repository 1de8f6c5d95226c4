#!/usr/bin/env bash
# The real program in a real window (under Xvfb): the logo fades in over the
# black screen. Keeps the screenshots in the build folder.
set -u
program=$1
shots=$2
command -v Xvfb >/dev/null && command -v import >/dev/null || { echo "Xvfb or ImageMagick missing"; exit 77; }
mkdir -p "$shots"
# Xvfb picks a free display itself and tells its number once it is ready.
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
xvfb=$!
game=
trap 'kill $game $xvfb 2>/dev/null; wait 2>/dev/null; rm -f "$number_file"' EXIT
for _ in $(seq 1 100); do [[ -s "$number_file" ]] && break; sleep 0.1; done
[[ -s "$number_file" ]] || { echo "Xvfb did not start"; exit 1; }
display=:$(head -n1 "$number_file")
cd "$(dirname "$program")"
DISPLAY=$display SDL_AUDIODRIVER=dummy ./vantorix &
game=$!
# The window is centred on the 1024 x 768 screen: the logo's middle lies there.
mean() { convert "$1" -crop 300x150+362+309 -colorspace gray -format '%[fx:mean]' info:; }
# The logo is black for 30 frames, then fades in over about three seconds; a
# busy machine draws fewer frames a second, so wait for it rather than time it.
sleep 0.3
DISPLAY=$display import -window root "$shots/logo_start.png"
start=$(mean "$shots/logo_start.png")
later=0
for _ in $(seq 1 120); do
  sleep 0.5
  kill -0 $game 2>/dev/null || { echo "the game is not running"; exit 1; }
  DISPLAY=$display import -window root "$shots/logo_faded_in.png"
  later=$(mean "$shots/logo_faded_in.png")
  awk -v b="$later" 'BEGIN { exit !(b > 0.08) }' && break
done
echo "logo area brightness: $start at the start, $later later"
awk -v a="$start" -v b="$later" 'BEGIN { exit !(a < 0.02 && b > 0.08) }'
