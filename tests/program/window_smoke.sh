#!/usr/bin/env bash
# The real program in a real window (under Xvfb): the logo fades in over the
# black screen. Keeps the screenshots in the build folder.
set -u
program=$1
shots=$2
command -v Xvfb >/dev/null && command -v import >/dev/null || { echo "Xvfb or ImageMagick missing"; exit 77; }
mkdir -p "$shots"
display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $game $xvfb 2>/dev/null; wait 2>/dev/null' EXIT
sleep 1
cd "$(dirname "$program")"
DISPLAY=$display SDL_AUDIODRIVER=dummy ./vantorix &
game=$!
# The logo is black for 30 frames, then fades in over about three seconds.
sleep 0.3
DISPLAY=$display import -window root "$shots/logo_start.png"
sleep 4
DISPLAY=$display import -window root "$shots/logo_faded_in.png"
kill -0 $game || { echo "the game is not running"; exit 1; }
# The window is centred on the 1024 x 768 screen: the logo's middle lies there.
mean() { convert "$1" -crop 300x150+362+309 -colorspace gray -format '%[fx:mean]' info:; }
start=$(mean "$shots/logo_start.png")
later=$(mean "$shots/logo_faded_in.png")
echo "logo area brightness: $start at the start, $later later"
awk -v a="$start" -v b="$later" 'BEGIN { exit !(a < 0.02 && b > 0.08) }'
