#!/usr/bin/env bash
# Checks the dependencies between the folders of src/ that src/README.md
# states, from the project's own #include lines, and names every line that
# breaks one. It also checks the libraries' line: the race core
# (vantorix_race) and the players' rules (vantorix_player_rules) include
# nothing of the game's library and no header of SDL, libcurl, fontconfig or
# libsodium. Which files those two libraries hold is read from
# src/CMakeLists.txt. Usage: scripts/check_layers.sh [SOURCE_FOLDER]
# (the project's src/ unless another copy of it is named: the check's own
# test hands it a copy with a wrong include in it).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "${1:-$root/src}" || exit 1
status=0

# The core's platform pieces by name, and the players' rules' files.
core_platform=" $(sed -n '/^set(VANTORIX_RACE_PLATFORM_FILES/,/)/p' CMakeLists.txt |
  sed 's/set(VANTORIX_RACE_PLATFORM_FILES//; s/)//' | tr -s ' \n' ' ') "
player_rules=" $(sed -n '/^set(VANTORIX_PLAYER_RULES_SOURCES/,/)/p' CMakeLists.txt |
  grep -o '[a-z_]*/[a-z_]*\.cpp' | sed 's/\.cpp$//' | tr '\n' ' ') "
if [[ "$core_platform" != *" sprite "* || "$player_rules" != *" players/text_encoding "* ]]; then
  echo "src/CMakeLists.txt: the lists of the core's files cannot be read"
  exit 1
fi

# Which library a file of src/ belongs to: core, rules or game.
library_of() {
  local file=$1 folder=${1%%/*} name
  name=$(basename "${file%.*}")
  case "$folder" in
    race | cars | world) echo core ;;
    platform) [[ "$core_platform" == *" $name "* ]] && echo core || echo game ;;
    players | online) [[ "$player_rules" == *" ${file%.*} "* ]] && echo rules || echo game ;;
    *) echo game ;;
  esac
}

# The folders a folder's files may include from. The race core reads one way:
# race/ (the rules and the state the cars read) below cars/, and world/ (what
# builds and steps a race over the cars) above both. The screens and the form
# live in app/, on top: nothing below includes from there.
allowed() {
  local folder=$1
  case "$folder" in
    platform) echo "platform" ;;
    race) echo "platform race" ;;
    cars) echo "platform race cars" ;;
    world) echo "platform race cars world" ;;
    players) echo "platform players race" ;;
    online) echo "platform online players" ;;
    app) echo "platform app race cars world players online" ;;
    *) echo "" ;;
  esac
}

for folder in platform app race cars world players online; do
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
    # The core and the players' rules stay clear of the game's library: what
    # they include is the core's (or, for the rules, theirs or the players'
    # profile), and no system header of a desktop, HTTP or signing library.
    library=$(library_of "$file")
    if [[ "$library" != game ]]; then
      while IFS=: read -r line include; do
        target=$(library_of "$include")
        header=${include%.h}
        if [[ "$target" == core ]]; then
          continue
        fi
        if [[ "$library" == rules && ( "$target" == rules || "$header" == players/player_profile ) ]]; then
          continue
        fi
        if [[ "$library" == rules && "$header" == online/score_protocol ]]; then
          continue
        fi
        echo "src/$file:$line: the $library library may not include $include (the game's)"
        status=1
      done < <(grep -n '^#include "[a-z_]*/' "$file" | sed -E 's/^([0-9]+):#include "([^"]+)".*/\1:\2/')
      if grep -nE '^#include <(SDL|curl/|fontconfig/|sodium)' "$file" >/dev/null; then
        grep -nE '^#include <(SDL|curl/|fontconfig/|sodium)' "$file" |
          sed "s#^#src/$file:#; s#\$#   (the $library library needs no such library)#"
        status=1
      fi
    fi
    # The race's rules reach the race through the world they are handed,
    # never through the form.
    if [[ "$folder" == race || "$folder" == cars || "$folder" == world ]]; then
      if grep -nw 'Form1\|TForm1' "$file" >/dev/null; then
        grep -nw 'Form1\|TForm1' "$file" | sed "s#^#src/$file:#; s#\$#   (a rule that names the form)#"
        status=1
      fi
    fi
  done
done
[[ $status -eq 0 ]] && echo "every folder of src/ keeps to its dependencies"
exit $status
