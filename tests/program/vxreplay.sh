#!/usr/bin/env bash
# The replay tool from the game folder: a race recorded with the autopilot is
# described, verified to the time it was recorded with, and traced frame by
# frame, on Normal and on Hard; a race of three players, each at its own
# autopilot, lists and verifies every player's result; a race cut short
# verifies as not finished (exit status 1), and a file that is not a replay
# is refused with its reason (exit status 2).
# Usage: vxreplay.sh VXREPLAY GAME_FOLDER
set -euo pipefail
tool=$1
game=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$game"

fail() {
  echo "vxreplay test: $*" >&2
  exit 1
}

"$tool" record --track 1 --car 2 --seed 7 --autopilot "$work/race.vxr" >"$work/record.txt"
[[ -s "$work/race.vxr" ]] || fail "record wrote no replay"

"$tool" info "$work/race.vxr" >"$work/info.txt"
grep -qxF 'track: Data\data2.prd (hash '"$(grep -o 'hash [0-9a-f]*' "$work/info.txt" | cut -d' ' -f2)"')' "$work/info.txt" ||
  fail "info names another track: $(cat "$work/info.txt")"
grep -qx 'car: 2' "$work/info.txt" || fail "info gives another car"
frames=$(sed -n 's/^frames: //p' "$work/info.txt")
opponents=$(sed -n 's/^opponents: \([0-9]*\).*/\1/p' "$work/info.txt")
recorded=$(sed -n 's/^recorded result: finished in \([^,]*\),.*/\1/p' "$work/info.txt")
[[ -n "$recorded" ]] || fail "the autopilot did not finish: $(cat "$work/info.txt")"

"$tool" verify "$work/race.vxr" >"$work/verify.txt" || fail "verify failed: $(cat "$work/verify.txt")"
grep -qx 'finished: yes' "$work/verify.txt" || fail "verify: not finished"
grep -qxF "race time: $recorded" "$work/verify.txt" || fail "verify gives another time than $recorded"
grep -qx 'agrees with the recording: yes' "$work/verify.txt" || fail "verify disagrees"

"$tool" trace "$work/race.vxr" >"$work/trace.txt"
lines=$(wc -l <"$work/trace.txt")
[[ "$lines" -eq $((1 + frames * (1 + opponents))) ]] ||
  fail "trace has $lines lines for $frames frames of $((1 + opponents)) cars"
"$tool" trace "$work/race.vxr" | cmp -s - "$work/trace.txt" || fail "two traces of one replay differ"

grep -qx 'difficulty: Normal' "$work/info.txt" || fail "info gives another difficulty than Normal"
grep -qx 'format version: 1' "$work/info.txt" || fail "a race on Normal is not of format 1"

# On Hard: the replay says so, and verifies to its own time at it.
"$tool" record --track 1 --car 2 --seed 7 --difficulty hard --autopilot "$work/hard.vxr" >/dev/null
"$tool" info "$work/hard.vxr" >"$work/hard.txt"
grep -qx 'difficulty: Hard' "$work/hard.txt" || fail "info on Hard: $(cat "$work/hard.txt")"
grep -qx 'format version: 2' "$work/hard.txt" || fail "a race on Hard is not of format 2"
hard=$(sed -n 's/^recorded result: finished in \([^,]*\),.*/\1/p' "$work/hard.txt")
"$tool" verify "$work/hard.vxr" >"$work/hard_verify.txt" || fail "verify on Hard failed"
grep -qxF "race time: $hard" "$work/hard_verify.txt" || fail "verify on Hard gives another time"
if "$tool" record --track 1 --car 2 --seed 7 --difficulty extreme --autopilot "$work/x.vxr" \
  2>/dev/null; then
  fail "--difficulty extreme accepted"
fi

"$tool" record --track 1 --car 2 --seed 7 --frames 1000 --autopilot "$work/short.vxr" >/dev/null
set +e
"$tool" verify "$work/short.vxr" >"$work/short.txt"
status=$?
head -c 50 "$work/race.vxr" >"$work/cut.vxr"
"$tool" verify "$work/cut.vxr" >/dev/null 2>"$work/cut.txt"
cut_status=$?
set -e
[[ $status -eq 1 ]] || fail "a race cut short verifies with status $status"
grep -qx 'finished: no' "$work/short.txt" || fail "a race cut short verifies as finished"
[[ $cut_status -eq 2 ]] || fail "a cut file verifies with status $cut_status"
grep -q "The replay ends inside its header." "$work/cut.txt" || fail "the cut file's reason: $(cat "$work/cut.txt")"
# Three players, each at its own autopilot: every player's result is
# recorded, and the re-run gives each the time it was recorded with.
"$tool" record --track 1 --car 2 --seed 7 --laps 1 --players 3 --autopilot "$work/three.vxr" \
  >"$work/three_record.txt"
"$tool" info "$work/three.vxr" >"$work/three.txt"
grep -qx 'format version: 3' "$work/three.txt" || fail "a race of three is not of format 3"
"$tool" verify "$work/three.vxr" >"$work/three_verify.txt" || fail "verify of three failed"
grep -qx 'agrees with the recording: yes' "$work/three_verify.txt" || fail "three: disagrees"
for player in 2 3; do
  claimed=$(sed -n "s/^player $player: car 2, finished in \([^,]*\),.*/\1/p" "$work/three.txt")
  [[ -n "$claimed" ]] || fail "player $player did not finish: $(cat "$work/three.txt")"
  grep -q "^player $player: finished yes, place [1-8], race time $claimed, best lap " \
    "$work/three_verify.txt" || fail "player $player verifies otherwise: $(cat "$work/three_verify.txt")"
done
if "$tool" record --track 1 --car 2 --seed 7 --players 5 --autopilot "$work/x.vxr" 2>/dev/null; then
  fail "--players 5 accepted"
fi

echo "vxreplay: $frames frames, $(stat -c %s "$work/race.vxr") bytes, $recorded"
