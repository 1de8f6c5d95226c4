#!/usr/bin/env bash
# lintian on the packages Package.Made made: no errors (warnings are shown).
set -u
folder=$1
command -v lintian >/dev/null || { echo "lintian missing"; exit 77; }
debs=("$folder"/*.deb)
[[ -f "${debs[0]}" ]] || { echo "no packages in $folder"; exit 1; }
lintian --fail-on error --display-info "${debs[@]}"
