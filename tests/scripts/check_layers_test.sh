#!/usr/bin/env bash
# The layer check refuses an include against the layers: it runs on a copy of
# src/ as it stands (which must pass) and then on the copy with one wrong
# include written into one file at a time, each of which it must name.
# Usage: tests/scripts/check_layers_test.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/check_layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$root/src" "$work/src"
status=0

if ! bash "$check" "$work/src" >"$work/out" 2>&1; then
  echo "the layer check refuses src/ as it stands:"
  cat "$work/out"
  status=1
fi

# file | include it must refuse there
cases=(
  "race/geometry.h|cars/car.h"
  "race/lap_rules.cpp|world/race_world.h"
  "race/race_state.h|cars/player.h"
  "cars/player.cpp|world/race_world.h"
  "cars/car.h|world/scenery.h"
  "world/scenery.cpp|app/form.h"
  "players/unlocking.cpp|cars/car.h"
  "platform/sprite.cpp|race/race_state.h"
)
for entry in "${cases[@]}"; do
  file=${entry%%|*}
  include=${entry#*|}
  cp "$work/src/$file" "$work/kept"
  printf '#include "%s"\n' "$include" >>"$work/src/$file"
  if bash "$check" "$work/src" >"$work/out" 2>&1; then
    echo "src/$file including $include: the layer check lets it pass"
    status=1
  elif ! grep -q "^src/$file:[0-9]*: .*$include" "$work/out"; then
    echo "src/$file including $include: the layer check fails without naming the line:"
    cat "$work/out"
    status=1
  fi
  cp "$work/kept" "$work/src/$file"
done
[[ $status -eq 0 ]] && echo "the layer check refuses every include against the layers"
exit $status
