#!/usr/bin/env bash
# The volume sliders of the options screen in the real program and a real
# window (Xvfb): a player whose settings file is from before the volumes were
# kept finds both at full; the arrows step the music's, the pointer drags the
# effects', and Apply keeps them in the settings file. Every step keeps a
# screenshot in the build folder.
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

# Three players, and no volumes in the file.
cp -r "$(dirname "$program")"/. "$folder"/
rm -f "$folder/Config.cfg" "$folder/Configdat.cfg"
cp "$fixtures/config_three_players.cfg" "$folder/Config.cfg"

start_xvfb || fail "Xvfb did not start"
stub_xdg_open "$folder"

cd "$folder"
SDL_AUDIODRIVER=dummy ./vantorix >"$shots/game.log" 2>&1 &
game=$!

find_game_window

# The sliders on the surface: the music's row, the effects' row, and the
# knob of a level (its middle at 513 + 10.8 x level).
music_row=118x20+508+366
knob() { echo $((513 + 108 * $1 / 10)); }

# A player with a profile goes from the logo to the main menu.
menu_up() { shot 00_menu; brighter "$(mean 00_menu 200x260+575+270)" 0.12; }
waitfor 40 menu_up || fail "the main menu"
settle 200x260+575+270
xdotool mousemove --window "$window" 700 335
sleep 0.2
xdotool click 1
options_in() { shot 01_options; brighter "$(mean 01_options 380x240+380+260)" 0.08; }
waitfor 20 options_in || fail "the options"
settle 380x240+380+260
xdotool mousemove --window "$window" 790 590
sleep 0.5
shot 01_options
alive "options"
# Both knobs at the right end: brighter there than at the left end.
for row in 366 398; do
  brighter "$(mean 01_options 8x20+$(($(knob 10) - 4))+$row)" \
    "$(mean 01_options 8x20+$(($(knob 0) - 4))+$row)" || fail "a slider not at full (row $row)"
done

# Keys: Down to the music's slider, Left four times.
key Down
sleep 0.3
shot 02_music_focused
key Left Left Left Left
sleep 0.5
shot 02_music_by_keys
same 02_music_focused 02_music_by_keys "$music_row" && fail "Left did not move the music's slider"
brighter "$(mean 02_music_by_keys 8x20+$(($(knob 6) - 4))+366)" \
  "$(mean 02_music_by_keys 8x20+$(($(knob 10) - 4))+366)" || fail "the music's knob is not at 6"
brighter "$(mean 02_music_by_keys 8x20+$(($(knob 10) - 4))+398)" \
  "$(mean 02_music_by_keys 8x20+$(($(knob 6) - 4))+398)" || fail "the keys moved the effects' slider"

# The pointer: the effects' knob dragged from full to 3.
xdotool mousemove --window "$window" "$(knob 10)" 408
sleep 0.3
xdotool mousedown 1
sleep 0.2
xdotool mousemove --window "$window" "$(knob 7)" 412
sleep 0.2
xdotool mousemove --window "$window" "$(knob 3)" 430
sleep 0.2
xdotool mouseup 1
xdotool mousemove --window "$window" 790 590
sleep 0.5
shot 03_effects_dragged
brighter "$(mean 03_effects_dragged 8x20+$(($(knob 3) - 4))+398)" \
  "$(mean 03_effects_dragged 8x20+$(($(knob 10) - 4))+398)" || fail "the effects' knob is not at 3"
alive "sliders"

# Apply: the settings file gains the volumes' line after the three players.
xdotool mousemove --window "$window" 515 492
sleep 0.2
xdotool click 1
waitfor 20 menu_up || fail "back to the main menu after Apply"
waitfor 10 bash -c "[[ \$(tr -cd '\n' <'$folder/Config.cfg' | wc -c) -eq 46 ]]" ||
  fail "Config.cfg has $(lines "$folder/Config.cfg") lines, not 45 + 1"

# Opened again, the sliders stand where they were left.
settle 200x260+575+270
xdotool mousemove --window "$window" 700 335
sleep 0.2
xdotool click 1
options_again() { shot 04_options_again; brighter "$(mean 04_options_again 380x240+380+260)" 0.08; }
waitfor 20 options_again || fail "the options again"
settle 380x240+380+260
xdotool mousemove --window "$window" 790 590
sleep 0.5
shot 04_options_again
# The knobs stand where the keys and the pointer left them. (The panel lets
# the planets behind it show through, so the rows are not compared pixel for
# pixel with the earlier shots: a planet passing behind would differ.)
brighter "$(mean 04_options_again 8x20+$(($(knob 6) - 4))+366)" \
  "$(mean 04_options_again 8x20+$(($(knob 10) - 4))+366)" || fail "the music's volume was not kept"
brighter "$(mean 04_options_again 8x20+$(($(knob 3) - 4))+398)" \
  "$(mean 04_options_again 8x20+$(($(knob 10) - 4))+398)" || fail "the effects' volume was not kept"
brighter "$(mean 04_options_again 8x20+$(($(knob 3) - 4))+398)" \
  "$(mean 04_options_again 8x20+$(($(knob 10) - 4))+398)" || fail "the effects' knob is not at 3"
alive "options again"
echo "the sliders passed; screenshots in $shots"
