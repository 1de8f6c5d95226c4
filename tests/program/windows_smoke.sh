#!/usr/bin/env bash
# The Windows zip as a player gets it, under wine and Xvfb: unpacked into an
# empty folder, the program shows the logo, takes a name, writes the settings
# files beside itself and shows the main menu. Keeps the screenshots.
# Usage: windows_smoke.sh ZIP SCREENSHOT_FOLDER
set -u
zip_file=$1
shots=$2
for tool in wine Xvfb xdotool import unzip; do
  command -v "$tool" >/dev/null || { echo "$tool missing (scripts/packages.sh windows)"; exit 77; }
done
[[ -f "$zip_file" ]] || { echo "no $zip_file (scripts/windows.sh makes it)"; exit 77; }
rm -rf "$shots" && mkdir -p "$shots"
folder=$(mktemp -d)
source "$(dirname "$0")/xvfb.sh"
begin_game_session "$folder"
# wine's own processes of this prefix go with the session too.
end_wine() {
  WINEPREFIX="$folder/wine" wineserver -k 2>/dev/null
  end_game_session
}
trap end_wine EXIT
fail() { echo "FAILED at $1"; exit 1; }

start_xvfb || fail "Xvfb did not start"
# The Windows program's SDL has its own video driver, not the X11 one.
unset SDL_VIDEODRIVER
export WINEPREFIX="$folder/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A prefix of our own; making it takes the longest part of the test.
wineboot --init >/dev/null 2>&1 || fail "wineboot"

mkdir "$folder/game"
unzip -q "$zip_file" -d "$folder/game" || fail "unzip"
cd "$folder/game/vantorix" || fail "the zip's vantorix folder"
[[ ! -e Config.cfg && ! -e Configdat.cfg ]] || fail "the zip carries settings files"
# The version Explorer shows in the file's properties is a UTF-16 text of the
# program's resources, next to its icon.
description=$(printf 'Vantorix, a top-down racing game' | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -d ' \n')
od -An -tx1 -v vantorix.exe | tr -d ' \n' | grep -q "$description" || fail "the program's version resource"
SDL_AUDIODRIVER=dummy wine vantorix.exe >"$shots/game.log" 2>&1 &
game=$!

window=
for _ in $(seq 1 1200); do
  window=$(xdotool search --name '^Vantorix$' 2>/dev/null | head -n1)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || fail "the window never opened$(why_no_window)"
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$X
top=$Y

shot() { import -window root -crop "800x600+${left}+${top}" "$shots/$1.png"; }
mean() { convert "$shots/$1.png" +repage -crop "$2" -colorspace gray -format '%[fx:mean]' info:; }
brighter() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
key() { xdotool key --window "$window" "$@"; }
waitfor() {
  local limit=$1
  shift
  for _ in $(seq 1 $((limit * 5))); do "$@" && return 0; sleep 0.2; done
  return 1
}
alive() { kill -0 "$game" 2>/dev/null || fail "the game ended early ($1)"; }
lines() { [[ -f "$1" ]] && tr -cd '\n' <"$1" | wc -c || echo 0; }

# The logo fades in out of black.
logo_in() { shot 01_logo; brighter "$(mean 01_logo 400x240+200+180)" 0.05; }
waitfor 60 logo_in || fail "the logo"
key Escape Return

# The name entry: the night sky, the panel, and the typed name in its box.
name_panel_up() {
  shot 02_name
  brighter "$(mean 02_name 120x80+10+40)" 0.03 && brighter "$(mean 02_name 400x120+370+280)" 0.05
}
waitfor 60 name_panel_up || fail "the name entry"
alive "name entry"
xdotool type --window "$window" --delay 80 "Tester"
sleep 0.5
shot 02_name_typed
key Return
waitfor 30 test -f Config.cfg || fail "Config.cfg after the name"
[[ $(lines Config.cfg) -eq 33 ]] || fail "Config.cfg has $(lines Config.cfg) lines, not 33"

# The main menu's buttons slide up into their column on the right.
menu_up() { shot 03_menu; brighter "$(mean 03_menu 200x260+575+270)" 0.12; }
waitfor 40 menu_up || fail "the main menu"
alive "main menu"
ls -l >"$shots/game_folder.txt"
echo "logo, name entry and main menu seen; settings written in the game folder"
