#!/usr/bin/env bash
# Makes the Debian packages of this build into a folder of the build, as
# scripts/package.sh does from its own build, for the other Package tests.
# Skips where dpkg-shlibdeps, which computes their dependencies, is missing.
set -u
cpack_config=$1
folder=$2
command -v dpkg-shlibdeps >/dev/null && command -v dpkg-deb >/dev/null ||
  { echo "dpkg-dev missing"; exit 77; }
rm -rf "$folder"
cpack --config "$cpack_config" -B "$folder" >"$folder.log" 2>&1 ||
  { cat "$folder.log"; exit 1; }
for package in vantorix vantorix-score-server; do
  deb=$(ls "$folder/${package}"_*.deb 2>/dev/null)
  [[ -n "$deb" ]] || { echo "no package $package"; ls "$folder"; exit 1; }
  dpkg-deb --field "$deb" Package Version Depends
done
# The dependencies on libraries are dpkg-shlibdeps's: SDL2's among them.
dpkg-deb --field "$folder"/vantorix_*.deb Depends | grep -q 'libsdl2-2.0-0' ||
  { echo "the game's package does not depend on SDL2"; exit 1; }
# The score server runs headless: its package brings no SDL, X11, Wayland,
# sound system, fontconfig or HTTP client onto a server.
server_depends=$(dpkg-deb --field "$folder"/vantorix-score-server_*.deb Depends)
desktop=$(tr ',|' '\n\n' <<<"$server_depends" | sed 's/^ *//' |
  grep -E '^(libsdl2|libx11|libxext|libwayland|libpulse|libasound2|libfontconfig|libcurl)')
[[ -z "$desktop" ]] ||
  { echo "the score server's package depends on desktop libraries:" $desktop; exit 1; }
grep -q 'libsodium' <<<"$server_depends" ||
  { echo "the score server's package does not depend on libsodium: Depends read wrong"; exit 1; }
