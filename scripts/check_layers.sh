#!/usr/bin/env bash
# Checks the dependencies between the folders of src/ that src/README.md
# states, from the project's own #include lines, and names every line that
# breaks one. Usage: scripts/check_layers.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/src"
status=0

# The folders a folder's files may include from. The screens and the form
# live in app/, on top: nothing below includes from there.
allowed() {
  local folder=$1
  case "$folder" in
    platform) echo "platform" ;;
    race | cars) echo "platform race cars" ;;
    players) echo "platform players race cars" ;;
    online) echo "platform online players" ;;
    app) echo "platform app race cars players online" ;;
    *) echo "" ;;
  esac
}

for folder in platform app race cars players online; do
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [[ -f "$file" ]] || continue
    ok=" $(allowed "$folder") "
    while IFS=: read -r line include; do
      target=${include%%/*}
      if [[ "$ok" != *" $target "* ]]; then
        echo "src/$file:$line: $folder/ may not include $include"
        status=1
      fi
    done < <(grep -n '^#include "[a-z_]*/' "$file" | sed -E 's/^([0-9]+):#include "([^"]+)".*/\1:\2/')
    # The race's rules reach the race through the world they are handed,
    # never through the form.
    if [[ "$folder" == race || "$folder" == cars ]]; then
      if grep -nw 'Form1\|TForm1' "$file" >/dev/null; then
        grep -nw 'Form1\|TForm1' "$file" | sed "s#^#src/$file:#; s#\$#   (a rule that names the form)#"
        status=1
      fi
    fi
  done
done
[[ $status -eq 0 ]] && echo "every folder of src/ keeps to its dependencies"
exit $status
