#!/usr/bin/env bash
# Checks that every C++ source of the project follows .clang-format, and names
# the files that do not. Usage: scripts/check_format.sh [--fix]
# With --fix the files are formatted in place instead.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if ! command -v clang-format >/dev/null; then
  echo "clang-format is missing: scripts/packages.sh tests installs it" >&2
  exit 2
fi
# Outside a git checkout (an unpacked source tree) every source file counts.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | sort)
else
  mapfile -t files < <(find src tests tools bench server -name '*.cpp' -o -name '*.h' | sort)
fi
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One clang-format for many files, a batch per core: starting it once per file
# took most of the check's time. Each deviation is a warning naming its file.
report=$(mktemp)
trap 'rm -f "$report"' EXIT
existing=()
for f in "${files[@]}"; do [[ -f "$f" ]] && existing+=("$f"); done
if ! printf '%s\0' "${existing[@]}" |
  xargs -0 -n 100 -P "$(nproc)" clang-format --dry-run >"$report" 2>&1; then
  echo "clang-format could not check the files:" >&2
  grep -v 'code should be clang-formatted' "$report" | head -n 20 >&2
  exit 2
fi
mapfile -t differing < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' "$report" | sort -u)
if [[ ${#differing[@]} -gt 0 ]]; then
  echo "${#differing[@]} of ${#files[@]} files differ from .clang-format (scripts/check_format.sh --fix formats them):"
  printf '  %s\n' "${differing[@]}"
  exit 1
fi
echo "all ${#files[@]} files follow .clang-format"
