#!/usr/bin/env bash
# Builds the fuzz harnesses into libFuzzer programs with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer (build-fuzz/), and runs each one for a while:
#   track_file_fuzzer    the track-file parser, the race tables, what a race
#                        needs, the validator
#   save_files_fuzzer    the settings and best-times readers, DecodeText
#   score_record_fuzzer  the score server's inf and score record parsers
#   replay_file_fuzzer   the replay reader and writer
# Each starts from its seed corpus in the repository and from what earlier runs
# found (build-fuzz/corpus/NAME, kept between runs). A broken rule, a crash, a
# sanitizer report or a hang stops the run; the input is saved as
# build-fuzz/artifacts/NAME/crash-... and the script fails, keeping the run's
# log as build-fuzz/logs/NAME.failed-<time>.log. Replay the input with
#   build-fuzz/tests/NAME build-fuzz/artifacts/NAME/crash-...
# Usage: scripts/fuzz.sh [--short|--build] [seconds per harness, default 60] [NAME...]
#   --short: 12 seconds each, as the test suite runs it.
#   --build: only builds them (./test does, before the suite runs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

seconds=60
build_only=0
names=()
for arg in "$@"; do
  case "$arg" in
    --short) seconds=12 ;;
    --build) build_only=1 ;;
    '' | *[!0-9]*) names+=("$arg") ;;
    *) seconds=$arg ;;
  esac
done
[[ ${#names[@]} -eq 0 ]] && names=(track_file_fuzzer save_files_fuzzer score_record_fuzzer replay_file_fuzzer)

declare -A seeds=(
  [track_file_fuzzer]=tests/fuzz/corpus/track_file
  [save_files_fuzzer]=tests/players/fuzz/corpus
  [score_record_fuzzer]=server/tests/fuzz/corpus/score_record
  [replay_file_fuzzer]=tests/fuzz/corpus/replay_file)
# Room for a track of 256 waypoints and more; the save files and an inf past
# the server's length limit; a replay of a few thousand records.
declare -A max_len=([track_file_fuzzer]=33280 [save_files_fuzzer]=4096 [score_record_fuzzer]=2048
  [replay_file_fuzzer]=16384)
for name in "${names[@]}"; do
  [[ -n "${seeds[$name]:-}" ]] || { echo "fuzz: no harness named $name" >&2; exit 2; }
done

"$root/scripts/packages.sh" tests
build="$root/build-fuzz"
source "$root/scripts/sanitizers.sh"
# The sanitizers of the other sanitizer builds, with libFuzzer added to the
# harnesses alone (tests/CMakeLists.txt). Configured every time, so that a
# change of the flags reaches an existing folder.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DVANTORIX_TESTS=ON -DVANTORIX_FUZZERS=ON \
  -DCMAKE_C_FLAGS="$sanitizer_flags" -DCMAKE_CXX_FLAGS="$sanitizer_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizer_link_flags" >/dev/null
cmake --build "$build" --target "${names[@]}" --parallel "$(nproc)"
[[ $build_only -eq 1 ]] && exit 0

# The fast unwinder: full stacks on every allocation would cost the harnesses
# most of their runs, and nothing they load needs a leak suppression.
export ASAN_OPTIONS="detect_leaks=1"
failed=0
for name in "${names[@]}"; do
  work="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  log="$build/logs/$name.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  echo "== $name: $seconds s"
  set +e
  "$build/tests/$name" -max_total_time="$seconds" -max_len="${max_len[$name]}" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$work" "$root/${seeds[$name]}" >"$log" 2>&1
  status=$?
  set -e
  # The corpus as loaded, the last progress line and the totals.
  grep -E "INITED" "$log" | head -n 1 || true
  grep -E "^#[0-9]+" "$log" | grep -v INITED | tail -n 1 || true
  grep -E "^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)" \
    "$log" || true
  if [[ $status -ne 0 ]]; then
    # The next run writes over the log: the failed one is kept beside it.
    kept="${log%.log}.failed-$(date +%Y%m%d-%H%M%S).log"
    cp "$log" "$kept"
    echo "fuzz: $name failed (exit status $status); the log is $kept" >&2
    grep -E "broken rule|ERROR: |runtime error|SUMMARY|Test unit written" "$log" >&2 || true
    echo "fuzz: the end of the log:" >&2
    tail -n 25 "$log" >&2
    failed=1
  fi
done
exit "$failed"
