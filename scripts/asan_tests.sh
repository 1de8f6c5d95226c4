#!/usr/bin/env bash
# Builds the unit test program with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer (build-asan-tests/, gcc, -O1) and runs the unit
# suite in it, straight through gtest, one process per core. It fails on a
# sanitizer report, on a leak at exit and on a failed test; the log is kept
# in build-asan-tests/unit.log. ./test runs it after the suite.
# Usage: scripts/asan_tests.sh [--build | gtest options]
#   e.g. scripts/asan_tests.sh --gtest_filter='ChooseCar.*'
#   --build: only builds the program (./test does, beside the suite).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_only=0
if [[ "${1:-}" == --build ]]; then
  build_only=1
  shift
fi
"$root/scripts/packages.sh" tests

build="$root/build-asan-tests"
source "$root/scripts/sanitizers.sh"
# GCC 12 takes the sanitizers' checks for reads of uninitialized values inside
# the standard library (std::regex) at -O1; the ordinary build keeps the
# warning.
flags="$sanitizer_flags -Wno-maybe-uninitialized"
# Configured every time, so that a change of these flags reaches an existing
# folder; with nothing changed it rebuilds nothing. -O1 and line tables only:
# the build is part of every ./test, and the reports still name the lines.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVANTORIX_TESTS=ON \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizer_link_flags" >/dev/null
nice cmake --build "$build" --target vantorix_tests --parallel "$(nproc)"
[[ $build_only -eq 1 ]] && exit 0

# One gtest process per core, each running its share of the tests (as ctest
# runs the tests in parallel, they do not disturb each other).
shards=$(nproc)
for ((i = 0; i < shards; ++i)); do
  (cd "$build/tests" && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
    "$build/tests/vantorix_tests" --gtest_brief=1 "$@") >"$build/unit-$i.log" 2>&1 &
done
status=0
for ((i = 0; i < shards; ++i)); do
  wait -n || status=1
done
log="$build/unit.log"
cat "$build"/unit-[0-9]*.log >"$log"
rm -f "$build"/unit-[0-9]*.log
cat "$log"
if sanitizer_reports_in "$log"; then
  echo "asan_tests: the sanitizers reported errors (see $log)" >&2
  exit 1
fi
exit "$status"
