#!/usr/bin/env bash
# The game as its package installs it, without installing it: the package
# unpacked into a temporary root, and the program started from there, from
# another working folder, by a new player with a home of their own and no
# XDG_DATA_HOME, in a real window (Xvfb). The logo fades in, the name the
# player types is saved under $HOME/.local/share/vantorix, and not one file of
# the unpacked root changes. Keeps its screenshots in the build folder.
set -u
folder=$1
shots=$2
game_folder=$3  # the build's game folder, which the package's data must match
command -v dpkg-deb >/dev/null && command -v Xvfb >/dev/null && command -v xdotool >/dev/null &&
  command -v import >/dev/null || { echo "dpkg-deb, Xvfb, xdotool or ImageMagick missing"; exit 77; }
deb=$(ls "$folder"/vantorix_*.deb 2>/dev/null)
[[ -n "$deb" ]] || { echo "no game package in $folder"; exit 1; }
rm -rf "$shots" && mkdir -p "$shots"
work=$(mktemp -d)
source "$(dirname "$0")/../program/xvfb.sh"
begin_game_session "$work"
fail() { echo "FAILED: $1"; exit 1; }

root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/games/vantorix
[[ -x "$program" ]] || fail "no usr/games/vantorix in the package"
# The data is the build's game folder's, file for file: the pictures, tracks,
# sounds and play.url (the program and the player's files aside).
data() { (cd "$1" && find Data Sounds play.url -type f -print0 | sort -z | xargs -0 sha256sum); }
diff <(data "$game_folder") <(data "$root/usr/share/vantorix") ||
  fail "usr/share/vantorix differs from the build's game folder"

# The command line, before any window.
version=$(dpkg-deb --field "$deb" Version)
[[ "$("$program" --version)" == "Vantorix $version" ]] || fail "--version: $("$program" --version)"
"$program" --no-such-thing >/dev/null 2>"$work/usage"
[[ $? -eq 2 ]] || fail "an unknown argument does not end with status 2"
grep -q -- '--help' "$work/usage" || fail "the usage error does not point to --help"

# Every file, link and folder of the unpacked root, with the files' contents.
inventory() {
  (cd "$root" && find . -printf '%y %m %p\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}
inventory >"$work/before"

home=$work/home
mkdir -p "$home" "$work/elsewhere" "$work/bin"
# The game opens its web page in a browser when it ends; not in a test.
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
start_xvfb || fail "Xvfb did not start"
cd "$work/elsewhere"
env -u XDG_DATA_HOME HOME="$home" PATH="$work/bin:$PATH" SDL_AUDIODRIVER=dummy \
  "$program" >"$shots/game.log" 2>&1 &
game=$!

window=
for _ in $(seq 1 600); do
  window=$(xdotool search --name '^Vantorix$' 2>/dev/null | head -n1)
  [[ -n "$window" ]] && break
  kill -0 "$game" 2>/dev/null || fail "the game ended: $(cat "$shots/game.log")"
  sleep 0.1
done
[[ -n "$window" ]] || fail "the window never opened$(why_no_window)"
eval "$(xdotool getwindowgeometry --shell "$window")"
shot() { import -window root -crop "800x600+${X}+${Y}" "$shots/$1.png"; }
mean() { convert "$shots/$1.png" +repage -crop "$2" -colorspace gray -format '%[fx:mean]' info:; }
brighter() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
waitfor() {
  local limit=$1
  shift
  for _ in $(seq 1 $((limit * 5))); do "$@" && return 0; sleep 0.2; done
  return 1
}
alive() {
  kill -0 "$game" 2>/dev/null || fail "the game ended early ($1)"
  # Every message the game shows the player is also written to its error stream.
  ! grep -q '^Vantorix: ' "$shots/game.log" || fail "$1: $(grep '^Vantorix: ' "$shots/game.log" | head -n1)"
}

# The logo, read from the installed data, fades in.
logo_in() { shot 01_logo; brighter "$(mean 01_logo 400x240+200+180)" 0.05; }
waitfor 30 logo_in || fail "the logo"
alive logo
xdotool key --window "$window" Escape Return

# The name entry, the first thing the game saves: the night sky replaces the
# black around the logo, and the panel rises.
name_panel_up() {
  shot 02_name
  brighter "$(mean 02_name 120x80+10+40)" 0.03 && brighter "$(mean 02_name 400x120+370+280)" 0.05
}
waitfor 30 name_panel_up || fail "the name entry"
xdotool type --window "$window" --delay 60 "Tester"
xdotool key --window "$window" Return
player=$home/.local/share/vantorix
waitfor 15 test -s "$player/Config.cfg" || fail "no Config.cfg in $player after the name"
alive "name entry"
shot 03_menu
[[ $(stat -c %a "$player") == 700 ]] || fail "$player is $(stat -c %a "$player"), not 700"
# The settings with the new player in them: 27 lines and the player's 6.
lines=$(tr -cd '\n' <"$player/Config.cfg" | wc -c)
[[ $lines -eq 33 ]] || fail "Config.cfg has $lines lines, not 27 + 6"
# Nothing else of the game's lands in the home folder.
others=$(cd "$home" && find . -type f ! -path './.local/share/vantorix/*')
[[ -z "$others" ]] || fail "files outside the player's folder: $others"

kill "$game"
wait "$game" 2>/dev/null
game=
inventory >"$work/after"
diff "$work/before" "$work/after" || fail "the unpacked root changed"
echo "player's files: $(cd "$player" && ls)"
