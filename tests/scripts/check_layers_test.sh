#!/usr/bin/env bash
# The layer check refuses an include against the layers: each case is one
# file of src/ with one wrong include written into it, checked alone beside
# src/CMakeLists.txt (which names the libraries' files), and the check must
# name that line. The file as it stands passes alone: src/ as a whole is the
# check's own test, Style.FoldersKeepTheirDependencies.
# Usage: tests/scripts/check_layers_test.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/check_layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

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
  rm -rf "$work/src"
  mkdir -p "$work/src/$(dirname "$file")"
  cp "$root/src/CMakeLists.txt" "$work/src/"
  cp "$root/src/$file" "$work/src/$file"
  if ! bash "$check" "$work/src" >"$work/out" 2>&1; then
    echo "src/$file as it stands: the layer check refuses it"
    cat "$work/out"
    status=1
  fi
  printf '#include "%s"\n' "$include" >>"$work/src/$file"
  if bash "$check" "$work/src" >"$work/out" 2>&1; then
    echo "src/$file including $include: the layer check lets it pass"
    status=1
  elif ! grep -q "^src/$file:[0-9]*: .*$include" "$work/out"; then
    echo "src/$file including $include: the layer check fails without naming the line:"
    cat "$work/out"
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "the layer check refuses every include against the layers"
exit $status
