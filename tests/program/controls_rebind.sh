#!/usr/bin/env bash
# The controls screen in the real program and a real window (Xvfb), by the
# keys alone: from the options to the controls, the accelerator bound to W
# (which the second player drives with too, so both are marked), back, and
# a race in which W drives the car and the old arrow no longer does. Every
# step keeps a screenshot in the build folder.
set -u
program=$1
shots=$2
fixtures=$3
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
  { echo "Xvfb, xdotool or ImageMagick missing"; exit 77; }
rm -rf "$shots" && mkdir -p "$shots"
folder=$(mktemp -d)
source "$(dirname "$0")/xvfb.sh"
source "$(dirname "$0")/game_window.sh"
begin_game_session "$folder"
fail() { echo "FAILED at $1"; exit 1; }

# A player with a profile, and no controls file yet.
cp -r "$(dirname "$program")"/. "$folder"/
rm -f "$folder/Config.cfg" "$folder/Configdat.cfg" "$folder/Controls.cfg"
cp "$fixtures/config_three_players.cfg" "$folder/Config.cfg"

start_xvfb || fail "Xvfb did not start"
stub_xdg_open "$folder"

cd "$folder"
SDL_AUDIODRIVER=dummy ./vantorix >"$shots/game.log" 2>&1 &
game=$!

find_game_window

# The controls screen on the surface: the accelerator's key cell (the first
# row), the left steering's (the third), and the box of lines under the table.
accelerate_key=110x18+370+186
steer_left_key=110x18+370+246
lines_box=540x46+192+458

menu_up() { shot 00_menu; brighter "$(mean 00_menu 200x260+575+270)" 0.12; }
waitfor 40 menu_up || fail "the main menu"
settle 200x260+575+270
alive "main menu"

# Options by the keys: Down to OPTIONS, Enter; then Up from the first switch
# to CONTROLS, Enter.
key Down
sleep 0.3
key Return
options_in() { shot 01_options; brighter "$(mean 01_options 380x240+380+260)" 0.08; }
waitfor 20 options_in || fail "the options"
settle 380x240+380+260
key Up
sleep 0.3
shot 02_options_focus_controls
key Return
controls_in() { shot 03_controls; brighter "$(mean 03_controls 560x240+190+180)" 0.06; }
waitfor 20 controls_in || fail "the controls"
settle 560x300+190+120
shot 03_controls
alive "controls"

# The focus opens on the accelerator's key: Enter waits for a key, which the
# box under the table asks for.
key Return
sleep 0.5
shot 04_waiting
same 03_controls 04_waiting "$lines_box" && fail "no question for the key"
key w
sleep 0.5
shot 05_bound_to_w
same 04_waiting 05_bound_to_w "$accelerate_key" && fail "the cell did not take W"
# Off the cell, its key shows as used twice (the second player drives with
# W): red where the cells at rest are blue.
key Down
sleep 0.5
shot 06_conflict_marked
brighter 0 "$(redness 06_conflict_marked "$steer_left_key")" || fail "a cell at rest is not blue"
brighter "$(redness 06_conflict_marked "$accelerate_key")" 0.05 ||
  fail "W is not marked as used twice"
alive "binding"

# Escape goes back to the options, which writes the controls file.
key Escape
waitfor 20 options_in || fail "back to the options"
waitfor 10 grep -q "^player 1 key accelerate W" "$folder/Controls.cfg" ||
  fail "Controls.cfg does not hold the new key"
settle 380x240+380+260
shot 07_options_again
key Escape
waitfor 20 menu_up || fail "back to the main menu"
settle 200x260+575+270

# A race: the first track, the first car.
key Return
track_in() { shot 08_track; brighter "$(mean 08_track 150x120+400+360)" 0.08; }
waitfor 20 track_in || fail "the choose-track screen"
settle 150x120+400+360
key Return
car_in() { shot 09_car; brighter "$(mean 09_car 150x110+413+363)" 0.05; }
waitfor 20 car_in || fail "the choose-car screen"
settle 150x110+413+363
key Return
race_on() { shot 10_race; brighter "$(mean 10_race 800x120+0+470)" 0.05; }
waitfor 30 race_on || fail "the race"
alive race
# Past the start lights, the car stands on the grid: the arrow that drove it
# before drives it no more, and the speedometer's needle stays at rest.
sleep 5
speedometer=120x110+0+486
shot 11_on_the_grid
xdotool keydown --window "$window" Up
sleep 1.5
shot 12_old_key_held
xdotool keyup --window "$window" Up
same 11_on_the_grid 12_old_key_held "$speedometer" || fail "the old arrow still drives"
# W does: the needle rises and the track scrolls under the car.
xdotool keydown --window "$window" w
sleep 2
shot 13_new_key_held
xdotool keyup --window "$window" w
same 12_old_key_held 13_new_key_held "$speedometer" && fail "W did not drive the car"
same 12_old_key_held 13_new_key_held 800x300+0+100 && fail "the track did not move"
alive "driving"

# Leave the race: Escape, then Enter answers yes.
key Escape
sleep 2
key Return
waitfor 20 menu_up || fail "back to the main menu after the race"
alive "after the race"
echo "the controls passed; screenshots in $shots"
