#!/usr/bin/env bash
# Prints every performance figure of the game against its budget: starts a
# virtual display (Xvfb) for the figures measured in a real window, then runs
# the budgets program of a build made with the tests on, which it builds
# first (the benchmarks are built on demand, not by ./test).
# Usage: scripts/budgets.sh [build folder, default build] [figure...]
#   figures: race race-window race-software race-split fast full menu start-up memory idle replay
#   peer peer-window peer-race (the game beside another top-down racer,
#   dustracing2d, which this script installs for these figures alone)
# Without Xvfb the window figures are reported as skipped. The program exits
# with 1 when a figure misses its budget.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" 2>/dev/null && pwd) || { echo "no build folder ${1:-$root/build}" >&2; exit 2; }
program="$build/bench/vantorix_budgets"
if ! grep -qs "VANTORIX_TESTS:BOOL=ON" "$build/CMakeCache.txt"; then
  echo "$build is not a build with the tests on; make one first:" >&2
  echo "  scripts/build.sh tests   (or cmake -DVANTORIX_TESTS=ON)" >&2
  exit 2
fi
cmake --build "$build" --target vantorix_budgets --parallel "$(nproc)" >/dev/null || {
  echo "vantorix_budgets did not build" >&2
  exit 2
}

# The peer of the side-by-side figures; a failed install only skips them.
"$root/scripts/packages.sh" budgets || echo "the peer could not be installed; its figures are skipped" >&2

# Sound goes to SDL's dummy device, which mixes like a sound card would.
export SDL_AUDIODRIVER=dummy
xvfb=
number_file=
cleanup() {
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  [[ -n "$number_file" ]] && rm -f "$number_file"
}
trap cleanup EXIT

if command -v Xvfb >/dev/null; then
  # Xvfb picks a free display itself and tells its number once it is ready.
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do [[ -s "$number_file" ]] && break; sleep 0.1; done
  if [[ -s "$number_file" ]]; then
    export DISPLAY=:$(head -n1 "$number_file")
  else
    echo "Xvfb did not start; the window figures are skipped" >&2
    unset DISPLAY
  fi
else
  echo "Xvfb is not installed (scripts/packages.sh tests); the window figures are skipped" >&2
  unset DISPLAY
fi

"$program" "${@:2}"
