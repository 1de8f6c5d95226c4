#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as the installation has them,
# through the checks the desktops and the software centres use.
set -u
desktop=$1
metainfo=$2
screenshots=$3  # the folder the screenshots' addresses stand for
command -v desktop-file-validate >/dev/null && command -v appstreamcli >/dev/null ||
  { echo "desktop-file-utils or appstream missing"; exit 77; }
status=0
# desktop-file-validate says nothing and succeeds when the entry is good;
# its hints fail the test as well.
out=$(desktop-file-validate "$desktop" 2>&1) || status=1
[[ -z "$out" ]] || { echo "$out"; status=1; }
appstreamcli validate --no-net --explain "$metainfo" || status=1
# The three share one name.
id=$(basename "$desktop" .desktop)
grep -qx "Icon=$id" "$desktop" || { echo "the desktop entry's icon is not $id"; status=1; }
grep -q "<id>$id</id>" "$metainfo" || { echo "the metainfo's id is not $id"; status=1; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  { echo "the metainfo does not launch $id.desktop"; status=1; }
# Each screenshot the metainfo names is kept in the repository.
shots=$(grep -o '<image>[^<]*</image>' "$metainfo" | sed 's|<image>.*/screenshots/||; s|</image>||')
[[ -n "$shots" ]] || { echo "the metainfo names no screenshot"; status=1; }
for shot in $shots; do
  [[ -f "$screenshots/$shot" ]] || { echo "no $shot in $screenshots"; status=1; }
done
exit $status
