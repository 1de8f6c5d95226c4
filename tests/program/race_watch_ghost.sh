#!/usr/bin/env bash
# A player's whole round with replays, in the real program and a real window
# (Xvfb), against a score server of its own on the loopback: the autopilot
# (VANTORIX_AUTOPILOT=1) drives a race on the shortest track to the finish by
# the arrow keys; R on the race-over screen watches it, Escape comes back;
# the best race goes to the server, whose track board then shows the time
# `vxreplay verify` gives for the kept replay; then the player, at the keys
# this time, races the track again beside the ghost of the best lap. Every
# step keeps a screenshot in the build folder.
# Usage: race_watch_ghost.sh VANTORIX VXREPLAY SCORE_SERVER SHOTS
set -u
program=$(realpath "$1")
tool=$(realpath "$2")
server_program=$(realpath "$3")
shots=$4
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null &&
  command -v curl >/dev/null || { echo "Xvfb, xdotool, ImageMagick or curl missing"; exit 77; }
rm -rf "$shots" && mkdir -p "$shots"
folder=$(mktemp -d)
source "$(dirname "$0")/xvfb.sh"
source "$(dirname "$0")/game_window.sh"
begin_game_session "$folder"
server=
end_all() {
  if [[ -n "$server" ]]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  end_game_session
}
trap end_all EXIT
fail() { echo "FAILED at $1"; exit 1; }

cp -r "$(dirname "$program")"/. "$folder"/
rm -f "$folder/Config.cfg" "$folder/Configdat.cfg" "$folder/Online.cfg"
rm -rf "$folder/Replays"
mkdir -p "$folder/.server"
stub_xdg_open "$folder"

# The score server, verifying replays with this game folder's tracks.
"$server_program" --address 127.0.0.1 --port 0 --database "$folder/.server/scores.db" \
  --game-folder "$folder" >"$shots/server.log" 2>&1 &
server=$!
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's|^Score server listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$shots/server.log")
  [[ -n "$port" ]] && break
  sleep 0.1
done
[[ -n "$port" ]] || fail "the score server did not start: $(cat "$shots/server.log")"
printf 'server=127.0.0.1:%s\nopen_link_at_exit=no\nsend_replays=yes\n' "$port" >"$folder/Online.cfg"

start_xvfb || fail "Xvfb did not start"
cd "$folder"
xdotool mousemove 1023 767

start_game() {
  env "$@" SDL_AUDIODRIVER=dummy ./vantorix >>"$shots/game.log" 2>&1 &
  game=$!
  find_game_window
}
menu_up() { shot "$1"; brighter "$(mean "$1" 200x260+575+270)" 0.12; }
track_in() { shot "$1"; brighter "$(mean "$1" 150x120+400+360)" 0.08; }
car_in() { shot "$1"; brighter "$(mean "$1" 150x110+413+363)" 0.05; }
race_on() { shot "$1"; brighter "$(mean "$1" 800x120+0+470)" 0.05; }
# From the main menu to the start of a race on the third track, the
# shortest of the catalogue, in the first car.
to_the_race() {
  waitfor 20 menu_up "$1_menu" || fail "the main menu"
  sleep 1
  key Return
  waitfor 20 track_in "$1_track" || fail "the choose-track screen"
  sleep 1
  key Right
  sleep 0.5
  key Right
  sleep 1
  shot "$1_track3"
  # The ghost to race: G steps through the choices, twice to the board's
  # time just above the player's.
  for _ in $(seq 1 "${ghost_steps:-0}"); do
    key g
    sleep 0.5
  done
  if [[ -n "${ghost_steps:-}" ]]; then
    sleep 3
    shot "$1_track3_ghost"
  fi
  key Return
  waitfor 20 car_in "$1_car" || fail "the choose-car screen"
  sleep 1
  key Return
  waitfor 30 race_on "$1_race" || fail "the race"
}

# The first session: a new player, and the autopilot at the keys.
start_game VANTORIX_AUTOPILOT=1
new_player "Pilot"
to_the_race 03
sleep 20
shot 04_autopilot_racing
alive "the race"
# The race-over screen keeps the race as it opens.
waitfor 240 test -f "$folder/Replays/last.vxr" || fail "the race did not end"
sleep 2
shot 05_race_over
alive "race over"
"$tool" info Replays/last.vxr >"$shots/info.txt" || fail "vxreplay info"
grep -qF 'track: Data\data3.prd' "$shots/info.txt" || fail "another track: $(cat "$shots/info.txt")"
claimed=$(sed -n 's/^recorded result: finished in \([^,]*\),.*/\1/p' "$shots/info.txt")
[[ -n "$claimed" ]] || fail "the player did not finish: $(cat "$shots/info.txt")"
cmp -s Replays/last.vxr Replays/track3-best.vxr || fail "the first race is not the track's best"

# Watching the race just run: R, as the screen says.
key r
sleep 5
shot 06_watching
alive "watching"
brighter "$(mean 06_watching 800x120+0+470)" 0.05 || fail "the race under the replay"
key plus plus
sleep 3
shot 07_watching_4x
cmp -s "$shots/06_watching.png" "$shots/07_watching_4x.png" && fail "the replay did not run"
key Escape
sleep 2
shot 08_back_to_results
alive "after watching"
cmp -s "$shots/08_back_to_results.png" "$shots/07_watching_4x.png" && fail "Escape did not leave"

# The server ran the race again: its track board holds the time the replay
# tool verifies for the kept replay, which is the time the game recorded.
"$tool" verify Replays/track3-best.vxr >"$shots/verify.txt" || fail "vxreplay verify: $(cat "$shots/verify.txt")"
verified=$(sed -n 's/^race time: //p' "$shots/verify.txt")
[[ "$verified" == "$claimed" ]] || fail "verify gives $verified, the game recorded $claimed"
on_board() {
  curl -s --max-time 5 "http://127.0.0.1:$port/tracks.json" >"$shots/tracks.json" &&
    grep -qF '"name":"Pilot","race_time":"'"$verified"'"' "$shots/tracks.json"
}
waitfor 60 on_board || fail "the verified time on the board: $(cat "$shots/tracks.json")"
curl -s --max-time 5 "http://127.0.0.1:$port/" >"$shots/board.html"
grep -q 'Track times' "$shots/board.html" && grep -qF "$verified" "$shots/board.html" ||
  fail "the page's track board"

# Next, then no score to send: back to the choice of track. The session
# ends there.
key Return
sleep 1.5
key Return
waitfor 20 track_in 09_after_race || fail "back to the choice of track"
kill "$game"
wait "$game" 2>/dev/null

# The second session: the player at the keys races the track again, and the
# ghost of the best lap sets off as the player crosses the line. The choice
# of track shows the world record the server now holds, Pilot's, and the
# player chooses to race it: Pilot's whole race, downloaded and run again,
# drives beside the best lap's ghost, each with its name, and the line
# shows the difference to it.
start_game
waitfor 30 logo_in || fail "the logo again"
key Escape
ghost_steps=1 to_the_race 10
# The record's line above the panel, which the first session did not have.
brighter "$(mean 10_track3 300x16+400+214)" "$(awk -v m="$(mean 03_track3 300x16+400+214)" 'BEGIN { print m + 0.03 }')" ||
  fail "the world record above the choice of track"
same 10_track3 10_track3_ghost 120x20+465+243 && fail "G did not change the ghost's choice"
sleep 3
xdotool keydown --window "$window" Up
sleep 2.5
xdotool keyup --window "$window" Up
for i in 1 2 3 4 5 6; do
  sleep 0.25
  shot "11_ghost_$i"
done
alive "the race with the ghost"
key g
sleep 0.5
shot 12_ghost_off
grep -qx 'ghost=off' Replays.cfg || fail "G did not keep the ghost off"
kill "$game"
wait "$game" 2>/dev/null

# The third session: the autopilot at the keys again, against Pilot's record
# and beside the best lap's ghost, so that both ghosts and their names are
# on the screen as the player's car crosses the line.
start_game VANTORIX_AUTOPILOT=1
waitfor 30 logo_in || fail "the logo a third time"
key Escape
ghost_steps=1 to_the_race 13
# The second session left the ghosts off: G shows them again.
key g
sleep 1.5
for i in $(seq 1 10); do
  shot "14_two_ghosts_$i"
  sleep 0.3
done
alive "the race with two ghosts"
# Each line crossed shows the difference to Pilot's race there for three
# seconds, red or green, under the ghost's note (the kerbs' red is darker).
split_shown() {
  shot 15_split
  brighter "$(convert "$shots/15_split.png" +repage -crop 240x40+280+155 \
    -fx '(r>0.92 && g>0.2 && g<0.34 && b>0.17 && b<0.3) || (g>0.85 && r>0.2 && r<0.35 && b>0.28 && b<0.42)' \
    -format '%[fx:mean]' info:)" 0.002
}
waitfor 40 split_shown || fail "no split time at the lines"
grep -qx 'ghost=on' Replays.cfg || fail "G did not show the ghosts again"
echo "race $claimed verified as $verified and on the board; screenshots in $shots"
