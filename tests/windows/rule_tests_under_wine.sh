#!/usr/bin/env bash
# The Windows build's unit tests of the rules, from the Linux suite: runs the
# tests of the cross build in BUILD_WINDOWS (made by
# `VANTORIX_WINDOWS_TESTS=ON scripts/windows.sh`, as ./test does) under wine.
# Skips where that build has no tests or wine is missing.
# Usage: rule_tests_under_wine.sh BUILD_WINDOWS
set -u
build_windows=$1
command -v wine >/dev/null || { echo "wine missing (scripts/packages.sh windows)"; exit 77; }
if ! grep -qs "vantorix_rule_tests" "$build_windows/tests/windows/CTestTestfile.cmake"; then
  echo "no Windows build with its tests in $build_windows (VANTORIX_WINDOWS_TESTS=ON scripts/windows.sh game)"
  exit 77
fi
# A wine prefix of the test's own, made afresh: nothing of an earlier run or
# of the user's own prefix takes part.
folder=$(mktemp -d)
trap 'WINEPREFIX="$folder/wine" wineserver -k 2>/dev/null; rm -rf "$folder"' EXIT
export WINEPREFIX="$folder/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
ctest --test-dir "$build_windows" -L windows --output-on-failure
