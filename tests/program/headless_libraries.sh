#!/usr/bin/env bash
# The headless programs (the score server, the replay tool, the race
# statistics) load no library of a desktop: no SDL, no X11 or Wayland, no
# sound system. ldd lists every library a program loads, its own and theirs.
# The game itself is read the same way first and must show SDL2, so a
# pattern that no longer matches what ldd prints cannot pass unnoticed.
# Usage: headless_libraries.sh GAME PROGRAM...
set -uo pipefail
desktop='^(libSDL2[^ ]*|libX11[^ ]*|libpulse[^ ]*|libasound[^ ]*|libwayland[^ ]*)$'
command -v ldd >/dev/null || { echo "ldd missing"; exit 77; }

libraries() {
  ldd "$1" | awk '{print $1}' | sed 's#.*/##'
}

game=$1
shift
grep -Eq "$desktop" < <(libraries "$game") ||
  { echo "FAIL: the game $game shows none of the desktop libraries: the check reads ldd wrong"; exit 1; }
status=0
for program in "$@"; do
  [[ -x "$program" ]] || { echo "FAIL: no program $program"; status=1; continue; }
  found=$(libraries "$program" | grep -E "$desktop")
  if [[ -n "$found" ]]; then
    echo "FAIL: $(basename "$program") loads desktop libraries:" $found
    status=1
  else
    echo "$(basename "$program"): $(libraries "$program" | wc -l) libraries, none of a desktop"
  fi
done
exit $status
