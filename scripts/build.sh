#!/usr/bin/env bash
# Configures and builds the game (Release) into build/, with its game folder build/game.
# Usage: scripts/build.sh [game|tests]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-game}
"$root/scripts/packages.sh" "$what"

build="$root/build"
with_tests=OFF
[[ "$what" == "tests" ]] && with_tests=ON
if [[ ! -f "$build/CMakeCache.txt" ]] || ! grep -q "VANTORIX_TESTS:BOOL=$with_tests" "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTORIX_TESTS=$with_tests >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"
