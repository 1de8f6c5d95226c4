# Sourced by the window tests after xvfb.sh: what they do with the game's
# window. They set $shots (the screenshots' folder, where the game's log
# game.log lies too), keep the game's process id in $game, and define
# fail MESSAGE, which ends the test.
#
# find_game_window waits for the window (up to a minute) and sets $window
# and the surface's top-left corner $left and $top. shot NAME keeps the
# game's 800 x 600 surface as $shots/NAME.png; mean NAME WxH+X+Y is a
# rectangle's brightness (0 to 1), redness how much redder than blue it is
# (-1 to 1), same NAME1 NAME2 WxH+X+Y whether it is alike to the pixel in two
# shots. brighter A B compares two such figures. waitfor SECONDS COMMAND...
# tries the command five times a second until it succeeds. settle WxH+X+Y
# waits (up to 5 s) until a rectangle stops changing. alive STEP fails when
# the game ended or showed a message. lines FILE counts a file's lines (0
# when it is missing). stub_xdg_open FOLDER puts an xdg-open that opens
# nothing first on the PATH, so that the game's web links go nowhere.
window=
left=
top=
find_game_window() {
  window=
  for _ in $(seq 1 600); do
    window=$(xdotool search --name '^Vantorix$' 2>/dev/null | head -n1)
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "the window never opened$(why_no_window)"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  left=$X
  top=$Y
}
shot() { import -window root -crop "800x600+${left}+${top}" "$shots/$1.png"; }
# A screenshot keeps the window's place on the display as its page offset,
# which -crop would count from: +repage drops it, so a rectangle is the
# window's own.
mean() { convert "$shots/$1.png" +repage -crop "$2" -colorspace gray -format '%[fx:mean]' info:; }
redness() { convert "$shots/$1.png" +repage -crop "$2" -format '%[fx:mean.r-mean.b]' info:; }
brighter() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
same() {
  [[ "$(convert "$shots/$1.png" +repage -crop "$3" -format '%#' info:)" == \
    "$(convert "$shots/$2.png" +repage -crop "$3" -format '%#' info:)" ]]
}
key() { xdotool key --window "$window" "$@"; }
waitfor() {
  local limit=$1
  shift
  for _ in $(seq 1 $((limit * 5))); do "$@" && return 0; sleep 0.2; done
  return 1
}
# A panel takes no keys while it slides in, and a busy machine (the suite
# runs in parallel) draws the slide slower than a fixed pause allows: a key
# sent too soon was lost. settle is never a failure of its own: the steps
# after it check what they need.
settle() {
  local region=$1 before= now until=$((SECONDS + 5))
  while ((SECONDS < until)); do
    shot settling
    now=$(convert "$shots/settling.png" +repage -crop "$region" -format '%#' info:)
    [[ "$now" == "$before" ]] && return 0
    before=$now
    sleep 0.25
  done
  return 0
}
# Every message box the game shows is also written to its error stream.
alive() {
  kill -0 "$game" 2>/dev/null || fail "the game ended early ($1)"
  ! grep -q '^Vantorix: ' "$shots/game.log" || fail "$1: $(grep '^Vantorix: ' "$shots/game.log" | head -n1)"
}
lines() { [[ -f "$1" ]] && tr -cd '\n' <"$1" | wc -c || echo 0; }
stub_xdg_open() {
  mkdir -p "$1/.bin"
  printf '#!/bin/sh\nexit 0\n' >"$1/.bin/xdg-open"
  chmod +x "$1/.bin/xdg-open"
  export PATH="$1/.bin:$PATH"
}

# A first start: past the logo to the name entry, the name $1 typed and its
# profile written (screenshots 01_logo and 02_name). The caller has the
# game's window, the scratch $folder and its own fail.
new_player() {
  logo_in() { shot 01_logo; brighter "$(mean 01_logo 400x240+200+180)" 0.05; }
  waitfor 30 logo_in || fail "the logo"
  key Escape Return
  name_panel_up() {
    shot 02_name
    brighter "$(mean 02_name 120x80+10+40)" 0.03 && brighter "$(mean 02_name 400x120+370+280)" 0.05
  }
  waitfor 30 name_panel_up || fail "the name entry"
  sleep 1
  xdotool type --window "$window" --delay 60 "$1"
  sleep 0.5
  key Return
  waitfor 15 test -f "$folder/Config.cfg" || fail "Config.cfg after the name"
}
