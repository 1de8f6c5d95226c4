#!/usr/bin/env bash
# Replays in the real program and a real window (Xvfb), by real key events:
# the best race of the first track (recorded with the replay tool's
# autopilot) is watched from the choice of track at normal and at four times
# the speed, and paused; Escape goes back to the choice of track; then a race
# on that track shows the ghost of the best lap. Every step keeps a
# screenshot in the build folder.
# Usage: watch_replay.sh VANTORIX VXREPLAY SHOTS
set -u
program=$1
tool=$2
shots=$3
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
  { echo "Xvfb, xdotool or ImageMagick missing"; exit 77; }
rm -rf "$shots" && mkdir -p "$shots"
folder=$(mktemp -d)
source "$(dirname "$0")/xvfb.sh"
source "$(dirname "$0")/game_window.sh"
begin_game_session "$folder"
fail() { echo "FAILED at $1"; exit 1; }

cp -r "$(dirname "$program")"/. "$folder"/
rm -f "$folder/Config.cfg" "$folder/Configdat.cfg"
mkdir -p "$folder/Replays"
(cd "$folder" && "$tool" record --track 1 --car 1 --laps 2 --seed 7 --autopilot "Replays/track1-best.vxr") \
  >"$shots/record.txt" || fail "recording the best race"
stub_xdg_open "$folder"
start_xvfb || fail "Xvfb did not start"

cd "$folder"
xdotool mousemove 1023 767
SDL_AUDIODRIVER=dummy ./vantorix >"$shots/game.log" 2>&1 &
game=$!
find_game_window

new_player "Watcher"
menu_up() { shot 03_menu; brighter "$(mean 03_menu 200x260+575+270)" 0.12; }
waitfor 20 menu_up || fail "the main menu"
sleep 1
key Return
track_in() { shot 04_track; brighter "$(mean 04_track 150x120+400+360)" 0.08; }
waitfor 20 track_in || fail "the choose-track screen"
sleep 1.5
shot 04_track_best
alive "choose track"

# Watching: the race's own picture, the speed in the top right corner.
key r
sleep 6
shot 05_watching
alive "watching"
brighter "$(mean 05_watching 800x120+0+470)" 0.05 || fail "the race under the replay"
key plus plus
sleep 4
shot 06_watching_4x
cmp -s "$shots/05_watching.png" "$shots/06_watching_4x.png" && fail "the replay did not run"
key p
sleep 1
shot 07_paused
sleep 1
shot 07_paused_later
cmp -s "$shots/07_paused.png" "$shots/07_paused_later.png" || fail "the pause did not hold"
key Escape
waitfor 20 track_in || fail "back to the choice of track"
alive "after watching"

# A race on the same track: the ghost of the best lap sets off at the start.
sleep 1
key Return
car_in() { shot 08_car; brighter "$(mean 08_car 150x110+413+363)" 0.05; }
waitfor 20 car_in || fail "the choose-car screen"
sleep 1
key Return
race_on() { shot 09_race; brighter "$(mean 09_race 800x120+0+470)" 0.05; }
waitfor 30 race_on || fail "the race"
# The ghost sets off as the player crosses the line; the player then slows
# down and the ghost drives on ahead.
sleep 3
xdotool keydown --window "$window" Up
sleep 3
xdotool keyup --window "$window" Up
sleep 1
shot 10_ghost
alive "the race with the ghost"
[[ ! -f "$folder/Replays.cfg" ]] || fail "the settings file written without a change"
key g
sleep 0.5
shot 11_ghost_off
grep -qx 'ghost=off' "$folder/Replays.cfg" || fail "G did not keep the ghost off"
echo "watching and the ghost passed; screenshots in $shots"
