#!/usr/bin/env bash
# The real program in a real window (Xvfb) with an empty settings file: the
# message about it comes up in the game's own panel, in the game's window,
# over the logo, which waits under it; Enter closes it and the logo fades in.
# No system box opens. Keeps the screenshots in the build folder.
set -u
program=$1
shots=$2
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
  { echo "Xvfb, xdotool or ImageMagick missing"; exit 77; }
rm -rf "$shots" && mkdir -p "$shots"
folder=$(mktemp -d)
source "$(dirname "$0")/xvfb.sh"
begin_game_session "$folder"
fail() { echo "FAILED: $1"; exit 1; }

cp -r "$(dirname "$program")"/. "$folder"/
# Cut short to nothing, as a write that never finished leaves it.
: >"$folder/Config.cfg"
# The game may open its web page as it ends; not in a test.
mkdir -p "$folder/.bin"
printf '#!/bin/sh\nexit 0\n' >"$folder/.bin/xdg-open"
chmod +x "$folder/.bin/xdg-open"
export PATH="$folder/.bin:$PATH"

start_xvfb || fail "Xvfb did not start"

cd "$folder"
SDL_AUDIODRIVER=dummy ./vantorix >"$shots/game.log" 2>&1 &
game=$!

# The game's window, not a system box with the same title.
window=
for _ in $(seq 1 600); do
  window=$(xdotool search --onlyvisible --name '^Vantorix$' 2>/dev/null | head -n1)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || fail "no window showed"
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ "$WIDTH" -ge 800 && "$HEIGHT" -ge 600 ]] || fail "the window showing is ${WIDTH} x ${HEIGHT}, not the game's"

# The window may still be finding its place and size when it first shows:
# they are read for every shot, and the shot is scaled to the 800 x 600 the
# game draws.
shot() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -resize '800x600!' \
    "$shots/$1.png"
}
mean() { convert "$shots/$1.png" -crop "$2" -colorspace gray -format '%[fx:mean]' info:; }
brighter() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
waitfor() {
  local limit=$1
  shift
  for _ in $(seq 1 $((limit * 5))); do "$@" && return 0; sleep 0.2; done
  return 1
}
# The panel's rim runs down its left edge at x 140; the logo's screen is
# black there.
panel_up() { shot "$1"; brighter "$(mean "$1" 2x200+140+200)" 0.3; }
panel_gone() { shot "$1"; ! brighter "$(mean "$1" 2x200+140+200)" 0.05; }
logo_in() { shot "$1"; brighter "$(mean "$1" 300x150+250+230)" 0.08; }

waitfor 30 panel_up 01_panel || fail "the message panel never came up"
grep -q 'Config.cfg' "$shots/game.log" || fail "the message is not on the error stream"
# The logo takes about three seconds to fade in; under the panel it waits.
sleep 5
panel_up 02_panel_later || fail "the panel went by itself"
[[ $(xdotool search --onlyvisible --name '^Vantorix$' 2>/dev/null | wc -l) -eq 1 ]] ||
  fail "another window opened beside the game's"

xdotool key --window "$window" Return
waitfor 10 panel_gone 03_closed || fail "Enter did not close the panel"
waitfor 30 logo_in 04_logo || fail "the logo did not carry on"
kill -0 "$game" 2>/dev/null || fail "the game ended"
echo "the message came up in the game's window and Enter closed it; screenshots in $shots"
