#!/usr/bin/env bash
# A new player's first session, in the real program and a real window (Xvfb),
# driven only by real input events: the logo, the name, the main menu, the
# options, a track and a car, a race with a pause, leaving the race, and the
# exit question. Every step keeps a screenshot in the build folder and checks
# something real on the screen or in the game's files.
#
# With "keys" as the third argument the same player has no mouse: the arrows
# move the highlight and Enter or Space press it, and the session also visits
# the players screen and the help pages. The pointer waits outside the window
# from before the game starts.
set -u
program=$1
shots=$2
mode=${3:-mouse}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
  { echo "Xvfb, xdotool or ImageMagick missing"; exit 77; }
rm -rf "$shots" && mkdir -p "$shots"
folder=$(mktemp -d)
source "$(dirname "$0")/xvfb.sh"
source "$(dirname "$0")/game_window.sh"
begin_game_session "$folder"
fail() { echo "FAILED at $1"; exit 1; }

# The game folder as a player gets it: program and data, no settings yet.
cp -r "$(dirname "$program")"/. "$folder"/
rm -f "$folder/Config.cfg" "$folder/Configdat.cfg"

start_xvfb || fail "Xvfb did not start"
# The game opens its web page in a browser when it ends; not in a test.
stub_xdg_open "$folder"

cd "$folder"
[[ "$mode" == keys ]] && xdotool mousemove 1023 767
SDL_AUDIODRIVER=dummy ./vantorix >"$shots/game.log" 2>&1 &
game=$!

# A busy machine can take a while to start the program.
find_game_window

click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool click 1
}
# The highlight a key moved, as the next frames show it: up to 5 s for the
# red of the lit button $2 to stand above that of $3 in shot $1.
lit() {
  local name=$1 on=$2 off=$3
  lit_now() { shot "$name" && brighter "$(redness "$name" "$on")" "$(redness "$name" "$off")"; }
  waitfor 5 lit_now
}

# The logo fades in and cannot be skipped.
logo_in() { shot 01_logo; brighter "$(mean 01_logo 400x240+200+180)" 0.05; }
waitfor 30 logo_in || fail "the logo"
key Escape Return

# The name entry: the night sky replaces the black of the logo, the panel
# rises, and the typed name goes into the box.
name_panel_up() {
  shot 02_name
  brighter "$(mean 02_name 120x80+10+40)" 0.03 && brighter "$(mean 02_name 400x120+370+280)" 0.05
}
waitfor 30 name_panel_up || fail "the name entry"
alive "name entry"
xdotool type --window "$window" --delay 60 "Tester"
sleep 0.5
shot 02_name_typed
key Return
waitfor 15 test -f "$folder/Config.cfg" || fail "Config.cfg after the name"
[[ $(lines "$folder/Config.cfg") -eq 33 ]] || fail "Config.cfg has $(lines "$folder/Config.cfg") lines, not 27 + 6"

# The main menu: its buttons slide up into their column on the right.
menu_up() { shot 03_menu; brighter "$(mean 03_menu 200x260+575+270)" 0.12; }
waitfor 20 menu_up || fail "the main menu"
alive "main menu"

# Options: sound off, then Apply.
if [[ "$mode" == keys ]]; then
  settle 200x260+575+270
  shot 03_menu_settled
  key Down
  lit 03_menu_focus_options 100x30+660+320 100x30+620+275 || fail "the highlight on OPTIONS"
  key Return
else
  click 700 335
fi
options_in() { shot 04_options; brighter "$(mean 04_options 380x240+380+260)" 0.08; }
waitfor 20 options_in || fail "the options"
settle 380x240+380+260
if [[ "$mode" == keys ]]; then
  # Past the music's slider and switch and the effects' slider.
  key Down Down Down Down
  sleep 0.3
  shot 04_options_focus_sound
  key space
else
  click 670 407
fi
sleep 0.5
shot 05_sound_off
if [[ "$mode" == keys ]]; then
  key Down
  sleep 0.3
  shot 05_options_focus_note
  key Down
  lit 05_options_focus_apply 90x26+470+479 90x26+610+479 || fail "the highlight on APPLY"
  key Return
else
  click 515 492
fi
waitfor 20 menu_up || fail "back to the main menu after Apply"
alive "options"
grep -q . "$folder/Config.cfg" || fail "Config.cfg after Apply"

# Start game: page the tracks, then the first track and its first car.
if [[ "$mode" == keys ]]; then
  settle 200x260+575+270
  key Return
else
  click 680 290
fi
track_in() { shot 06_track; brighter "$(mean 06_track 150x120+400+360)" 0.08; }
waitfor 20 track_in || fail "the choose-track screen"
settle 150x120+400+360
key Right
sleep 0.7
key Left
sleep 0.7
shot 07_track_paged
key Return
car_in() { shot 08_car; brighter "$(mean 08_car 150x110+413+363)" 0.05; }
waitfor 20 car_in || fail "the choose-car screen"
settle 150x110+413+363
key Return

# The race: hold the accelerator through the start lights and steer a while.
race_on() { shot 09_race; brighter "$(mean 09_race 800x120+0+470)" 0.05; }
waitfor 30 race_on || fail "the race"
alive race
xdotool keydown --window "$window" Up
sleep 5
shot 10_racing
xdotool keydown --window "$window" Right
sleep 0.8
xdotool keyup --window "$window" Right
sleep 1.5
shot 11_steered
xdotool keyup --window "$window" Up
alive "driving"
cmp -s "$shots/10_racing.png" "$shots/11_steered.png" && fail "the race did not move"

# Pause and resume with P.
key p
sleep 1.5
shot 12_paused
brighter "$(mean 12_paused 426x294+187+153)" 0.05 || fail "the pause panel"
key p
sleep 1.5
shot 13_resumed
alive "pause"

# Leave the race: Escape, then Enter answers yes.
key Escape
sleep 2
shot 14_leave_question
key Return
waitfor 20 menu_up || fail "back to the main menu after the race"
alive "after the race"

if [[ "$mode" == keys ]]; then
  # The players screen, and back with Escape.
  settle 200x260+575+270
  key Down Down
  sleep 0.3
  key Return
  players_in() { shot 16_players; brighter "$(mean 16_players 380x240+380+290)" 0.08; }
  waitfor 20 players_in || fail "the players screen"
  settle 380x240+380+290
  shot 16_players
  key Left
  lit 17_players_focus_delete 60x22+587+509 60x22+667+509 || fail "the highlight on DELETE"
  key Escape
  waitfor 20 menu_up || fail "back to the main menu from the players"
  # The help pages, turned with the arrows.
  settle 200x260+575+270
  key Down Down Down
  sleep 0.3
  key Return
  help_in() { shot 18_help; brighter "$(mean 18_help 380x240+380+290)" 0.08; }
  waitfor 20 help_in || fail "the help pages"
  settle 380x240+380+290
  shot 18_help
  key Right
  sleep 0.5
  shot 19_help_page2
  cmp -s "$shots/18_help.png" "$shots/19_help_page2.png" && fail "Right did not turn the page"
  key Escape
  waitfor 20 menu_up || fail "back to the main menu from the help"
  alive "players and help"
fi

# Exit: the question, then "Yes" saves both files and ends the program.
if [[ "$mode" == keys ]]; then
  key Escape
else
  click 685 515
fi
exit_in() { shot 15_exit; brighter "$(mean 15_exit 300x200+370+270)" 0.08; }
waitfor 20 exit_in || fail "the exit question"
settle 300x200+370+270
shot 15_exit_settled
key Return
waitfor 15 bash -c "! kill -0 $game 2>/dev/null" || fail "the program did not end"
game=
[[ $(lines "$folder/Configdat.cfg") -eq 75 ]] || fail "Configdat.cfg has $(lines "$folder/Configdat.cfg") lines, not 75"
[[ $(lines "$folder/Config.cfg") -eq 33 ]] || fail "Config.cfg after the exit"
echo "the whole journey passed; screenshots in $shots"
