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
differing=()
for f in "${files[@]}"; do
  [[ -f "$f" ]] || continue
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    differing+=("$f")
  fi
done
if [[ ${#differing[@]} -gt 0 ]]; then
  echo "${#differing[@]} of ${#files[@]} files differ from .clang-format (scripts/check_format.sh --fix formats them):"
  printf '  %s\n' "${differing[@]}"
  exit 1
fi
echo "all ${#files[@]} files follow .clang-format"
