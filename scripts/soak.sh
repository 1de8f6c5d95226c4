#!/usr/bin/env bash
# Races back to back on all twelve tracks for a long stretch of game time each,
# in a build with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
# (build-asan/, gcc), and fails on the first sanitizer report, on a leak at
# exit, or when the memory sampled between races grows after a track's first
# races. The log is kept in build-asan/soak.log.
# Usage: scripts/soak.sh [minutes of game time per track, default 30] [vantorix_soak options]
#   e.g. scripts/soak.sh 2 --tracks 1,5 --laps 1
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-30}
[[ $# -gt 0 ]] && shift
"$root/scripts/packages.sh" tests

build="$root/build-asan"
source "$root/scripts/sanitizers.sh"
# Configured every time, so that a change of the flags reaches an existing
# folder; with nothing changed it rebuilds nothing.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIX_TESTS=ON \
  -DCMAKE_C_FLAGS="$sanitizer_flags" -DCMAKE_CXX_FLAGS="$sanitizer_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizer_link_flags" >/dev/null
# A small quarantine: freed memory is still held back from reuse long enough
# to catch a late use, but the resident memory settles within the first races
# instead of swinging by the quarantine's size.
export ASAN_OPTIONS+=":quarantine_size_mb=8"
nice cmake --build "$build" --target vantorix_soak --parallel "$(nproc)"

log="$build/soak.log"
{
  echo "Soak of commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo "unknown")" \
    "with $(git -C "$root" status --short 2>/dev/null | wc -l) changed files in the tree," \
    "$minutes min per track, started $(date -Iseconds)"
  git -C "$root" status --short 2>/dev/null | sed 's/^/  /' || true
} | tee "$log"
set +e
(cd "$build" && nice "$build/tests/vantorix_soak" --minutes "$minutes" "$@") 2>&1 | tee -a "$log"
status=${PIPESTATUS[0]}
set -e
echo "Finished $(date -Iseconds), exit status $status" | tee -a "$log"
if sanitizer_reports_in "$log"; then
  echo "soak: the sanitizers reported errors (see $log)" >&2
  exit 1
fi
exit "$status"
