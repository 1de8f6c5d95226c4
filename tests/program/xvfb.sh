# Sourced by the scripts of this folder: a virtual display of the script's own.
# start_xvfb starts Xvfb, which picks a free display itself and tells its
# number once it is ready, and exports DISPLAY; it fails when no display came.
# stop_xvfb ends it (callers run it from their EXIT trap). why_no_window
# tells a window that never came from a display or a game that went away.
# begin_game_session FOLDER is for scripts that start the game: they keep its
# process id in $game, and when the script ends the game, the display and
# the scratch FOLDER all go.
xvfb=
xvfb_number_file=
start_xvfb() {
  xvfb_number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$xvfb_number_file" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do [[ -s "$xvfb_number_file" ]] && break; sleep 0.1; done
  [[ -s "$xvfb_number_file" ]] || return 1
  DISPLAY=:$(head -n1 "$xvfb_number_file")
  export DISPLAY
}
# Why no window came, when the display or the game went away under the
# script; nothing when both are still there.
# A game still running without a window says its state, for the next reader
# of the log (the game's own log lies beside the screenshots).
why_no_window() {
  [[ -n "$xvfb" ]] && ! kill -0 "$xvfb" 2>/dev/null && printf " (the X server has ended)"
  if [[ -n "$game" ]]; then
    if ! kill -0 "$game" 2>/dev/null; then
      printf " (the game has ended)"
    else
      printf " (the game still runs: %s)" "$(sed -n 's/^State:[[:space:]]*//p' "/proc/$game/status" 2>/dev/null)"
    fi
  fi
  return 0
}
stop_xvfb() {
  if [[ -n "$xvfb" ]]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  [[ -n "$xvfb_number_file" ]] && rm -f "$xvfb_number_file"
  xvfb=
  xvfb_number_file=
}
game=
session_folder=
end_game_session() {
  if [[ -n "$game" ]]; then
    kill "$game" 2>/dev/null
    wait "$game" 2>/dev/null
  fi
  stop_xvfb
  [[ -n "$session_folder" ]] && rm -rf "$session_folder"
}
begin_game_session() {
  session_folder=$1
  trap end_game_session EXIT
}
