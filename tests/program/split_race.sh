#!/usr/bin/env bash
# Two friends at one keyboard, in the real program and a real window (Xvfb):
# the main menu's number of players set to two by the keys alone, a race on
# the shortest track whose screen is split in two, each car driven by its own
# player's keys in its own view (the second player's W moves the right view
# and leaves the left one's car where it stands); then, with the autopilot at
# every car (VANTORIX_AUTOPILOT=1), the same race to the results, which name
# the second player beside the first, and a replay of both players that the
# replay tool verifies. Every step keeps a screenshot in the build folder.
# Usage: split_race.sh VANTORIX VXREPLAY SHOTS
set -u
program=$(realpath "$1")
tool=$(realpath "$2")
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
rm -f "$folder/Config.cfg" "$folder/Configdat.cfg" "$folder/Controls.cfg"
rm -rf "$folder/Replays"
start_xvfb || fail "Xvfb did not start"
stub_xdg_open "$folder"
cd "$folder"
xdotool mousemove 1023 767

start_game() {
  env "$@" SDL_AUDIODRIVER=dummy ./vantorix >>"$shots/game.log" 2>&1 &
  game=$!
  find_game_window
}
end_game() {
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null
}
menu_up() { shot "$1"; brighter "$(mean "$1" 200x260+575+270)" 0.12; }
track_in() { shot "$1"; brighter "$(mean "$1" 150x120+400+360)" 0.08; }
car_in() { shot "$1"; brighter "$(mean "$1" 150x110+413+363)" 0.05; }
# The split race: the dark border down the middle of the screen.
split_on() {
  shot "$1"
  brighter 0.1 "$(mean "$1" 2x560+399+20)" && brighter "$(mean "$1" 300x200+50+200)" 0.2 &&
    brighter "$(mean "$1" 300x200+450+200)" 0.2
}
# From the main menu, two players, to the start of a race on the third track,
# the shortest of the catalogue, in the first car.
to_the_split_race() {
  waitfor 20 menu_up "$1_menu" || fail "the main menu"
  settle 200x260+575+270
  # Up from START GAME is the number of players beside it: Enter steps it
  # from one to two; Down goes back to START GAME.
  key Up
  sleep 0.3
  key Return
  sleep 0.5
  shot "$1_two_players"
  same "$1_menu" "$1_two_players" 120x30+455+271 && fail "the number of players did not change"
  key Down
  sleep 0.3
  key Return
  waitfor 20 track_in "$1_track" || fail "the choose-track screen"
  sleep 1
  key Right
  sleep 0.5
  key Right
  sleep 1
  key Return
  waitfor 20 car_in "$1_car" || fail "the choose-car screen"
  sleep 1
  key Return
  waitfor 30 split_on "$1_split" || fail "the split race"
}

# The first session: a new player, at the keys with a friend.
start_game
new_player "Pair"
to_the_split_race 03
sleep 1
shot 04_split_lights
alive "the start lights"
# Past the lights: the second player's W moves the right view, and the first
# player's car, in the middle of the left view, stands where it was.
sleep 5
shot 05_on_the_grid
first_car=70x50+165+275
xdotool keydown --window "$window" w
sleep 2
shot 06_second_player_drives
xdotool keyup --window "$window" w
same 05_on_the_grid 06_second_player_drives 390x250+405+20 && fail "W did not move the right view"
same 05_on_the_grid 06_second_player_drives "$first_car" || fail "W moved the first player's car"
# The first player's arrow moves the left view.
xdotool keydown --window "$window" Up
sleep 2
shot 07_first_player_drives
xdotool keyup --window "$window" Up
same 06_second_player_drives 07_first_player_drives 390x250+0+20 && fail "Up did not move the left view"
alive "driving"
key Escape
sleep 2
key Return
waitfor 20 menu_up 08_menu_again || fail "back to the main menu"
end_game

# The second session: the autopilot at both cars, to the results.
start_game VANTORIX_AUTOPILOT=1
waitfor 30 logo_in || fail "the logo again"
key Escape
to_the_split_race 09
sleep 15
shot 10_split_midrace
alive "the race"
waitfor 300 test -f "$folder/Replays/last.vxr" || fail "the race did not end"
sleep 2
shot 11_race_over
alive "race over"
[[ -f "$folder/Replays/track3-best.vxr" ]] && fail "a race of two players became the ghost's race"
"$tool" info Replays/last.vxr >"$shots/info.txt" || fail "vxreplay info"
grep -qx 'format version: 3' "$shots/info.txt" || fail "not a race of two: $(cat "$shots/info.txt")"
grep -q '^player 2: car 1, finished in ' "$shots/info.txt" ||
  fail "the second player did not finish: $(cat "$shots/info.txt")"
"$tool" verify Replays/last.vxr >"$shots/verify.txt" || fail "vxreplay verify: $(cat "$shots/verify.txt")"
grep -qx 'agrees with the recording: yes' "$shots/verify.txt" || fail "the re-run disagrees"
echo "two players raced; screenshots in $shots"
