#!/usr/bin/env bash
# racestats runs two races on one track from the game folder and prints the
# track's block, the table and the closing line; the difficulty it races at
# is named in the heading.
#   racestats.sh RACESTATS GAME_FOLDER
set -euo pipefail
tool=$1
cd "$2"
out=$("$tool" --races 2 --track 3)
echo "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }
grep -q '^Track 3: 5 laps, 5 opponents in cars 0 to 1, autopilot in car 0, 2 races on Normal$' <<<"$out" ||
  fail "no heading for Track 3"
for line in '^  places: 1:[0-9]+ 2:[0-9]+ 3:[0-9]+ 4:[0-9]+ 5:[0-9]+ 6:[0-9]+ unfinished:[0-9]+$' \
  '^  wins [0-9]+%, podiums [0-9]+%$' \
  '^  fastest opponent lap [0-9]+\.[0-9]{2} s, autopilot.s best lap [0-9]+\.[0-9]{2} s$' \
  '^  off the road [0-9]+% of the driver.s racing frames$' \
  '^  stuck episodes [0-9]+ ' '^  opponents that never finished [0-9]+ ' \
  '^  car-to-car contacts [0-9]+ ' '^track +races +wins' '^Track 3 +2 '; do
  grep -Eq "$line" <<<"$out" || fail "no line matching $line"
done
# The places of the two races add up to two.
places=$(grep -E '^  places:' <<<"$out" | grep -Eo ':[0-9]+' | tr -d : | awk '{s += $1} END {print s}')
[[ $places == 2 ]] || fail "the places add up to $places"
last=$(tail -n 1 <<<"$out")
[[ $last =~ ^unfinished\ opponents:\ [0-9]+$ ]] || fail "last line: $last"
# A wrong argument is refused with the usage.
if "$tool" --races 0 2>/dev/null; then fail "--races 0 accepted"; fi
if "$tool" --races 2 --track 13 2>/dev/null; then fail "--track 13 accepted"; fi
if "$tool" --races 1 --track 1 --difficulty extreme 2>/dev/null; then fail "--difficulty extreme accepted"; fi
# Another difficulty is named in the heading.
hard=$("$tool" --races 1 --track 1 --difficulty HARD)
grep -q '^Track 1: .*, 1 races on Hard$' <<<"$hard" || fail "no heading on Hard"
# The strong driver is named in the heading; another driver is refused.
strong=$("$tool" --races 1 --track 1 --driver strong)
grep -q '^Track 1: .*, strong driver in car 0, 1 races on Normal$' <<<"$strong" || fail "no heading for the strong driver"
if "$tool" --races 1 --track 1 --driver nobody 2>/dev/null; then fail "--driver nobody accepted"; fi
if (cd / && "$tool" --races 1 2>/dev/null); then fail "ran outside a game folder"; fi
echo ok
