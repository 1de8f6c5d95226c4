#!/usr/bin/env bash
# The program started in a game folder without its pictures ends with a
# message naming the file and a non-zero status, never a crash or a hang.
set -u
program=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/vantorix"
cd "$folder"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 30 ./vantorix 2>stderr.txt
status=$?
if [[ $status -eq 0 ]]; then echo "exited with 0 without its pictures"; exit 1; fi
if [[ $status -ge 124 ]]; then echo "hung or crashed (status $status)"; cat stderr.txt; exit 1; fi
if ! grep -q 'data1.oil' stderr.txt; then echo "the message does not name the file:"; cat stderr.txt; exit 1; fi
echo "status $status: $(cat stderr.txt)"
