#!/usr/bin/env bash
# The real program in a real window (under Xvfb): the logo fades in over the
# black screen. Keeps the screenshots in the build folder.
set -u
program=$1
shots=$2
command -v Xvfb >/dev/null && command -v import >/dev/null || { echo "Xvfb or ImageMagick missing"; exit 77; }
mkdir -p "$shots"
folder=$(mktemp -d)
source "$(dirname "$0")/xvfb.sh"
begin_game_session "$folder"
start_xvfb || { echo "Xvfb did not start"; exit 1; }
display=$DISPLAY
# A copy of the game folder: the game writes its files beside itself, and
# the other tests read the build's game folder while this one runs.
cp -r "$(dirname "$program")"/. "$folder"/
rm -f "$folder/Config.cfg" "$folder/Configdat.cfg"
cd "$folder"
SDL_AUDIODRIVER=dummy ./vantorix &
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
