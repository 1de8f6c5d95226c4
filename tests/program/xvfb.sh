# Sourced by the scripts of this folder: a virtual display of the script's own.
# start_xvfb starts Xvfb, which picks a free display itself and tells its
# number once it is ready, and exports DISPLAY; it fails when no display came.
# stop_xvfb ends it (callers run it from their EXIT trap). why_no_window
# tells a window that never came from a display or a game that went away.
# begin_game_session FOLDER is for scripts that start the game: they keep its
# process id in $game, and when the script ends the game, the display and
# the scratch FOLDER all go.
#
# Xvfb runs with -noreset. Without it the server resets itself whenever its
# last client leaves, and a client that connects during the reset is dropped.
# SDL tries the display with a connection it closes again before it opens
# the one it keeps: with xdotool's searches coming and going beside it, that
# second connection can land in a reset, and SDL then falls back to the next video driver (Wayland,
# which says "XDG_RUNTIME_DIR is invalid", then "offscreen"): the game runs
# on with no window. With the tests run in parallel the machine is busy, the
# reset slower, and that happened now and then. SDL_VIDEODRIVER=x11 makes a
# game that still cannot reach the display end with a message instead of
# running without a window; XDG_RUNTIME_DIR is a folder of the script's own.
xvfb=
xvfb_number_file=
xvfb_runtime_dir=
start_xvfb() {
  xvfb_number_file=$(mktemp)
  xvfb_runtime_dir=$(mktemp -d)
  chmod 700 "$xvfb_runtime_dir"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
    3>"$xvfb_number_file" >/dev/null 2>&1 &
  xvfb=$!
  # Up to 30 s: with the suite running in parallel, a start can be slow.
  for _ in $(seq 1 300); do
    [[ -s "$xvfb_number_file" ]] && break
    kill -0 "$xvfb" 2>/dev/null || return 1
    sleep 0.1
  done
  [[ -s "$xvfb_number_file" ]] || return 1
  DISPLAY=:$(head -n1 "$xvfb_number_file")
  XDG_RUNTIME_DIR=$xvfb_runtime_dir
  SDL_VIDEODRIVER=x11
  export DISPLAY XDG_RUNTIME_DIR SDL_VIDEODRIVER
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
  [[ -n "$xvfb_runtime_dir" ]] && rm -rf "$xvfb_runtime_dir"
  xvfb=
  xvfb_number_file=
  xvfb_runtime_dir=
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
