# The steps scripts/windows.sh and scripts/web.sh share to build libraries
# from Debian's source packages into a cache outside the tree. Sourced; the
# script that sources it sets:
#   sources   the pinned source packages, "package=version", each after the
#             ones it needs
#   cache     the cache folder (src/ and build/ below it)
#   system    the system's name in messages ("Windows", "the browser")
# and defines recipe_of (a package's build system and options) and a
# <build system>_library function for each build system a recipe names.

version_of() {
  local entry
  for entry in "${sources[@]}"; do
    [[ "${entry%%=*}" == "$1" ]] && echo "${entry#*=}" && return 0
  done
  return 1
}

# Unpacks the source package into $cache/src and prints its folder.
unpack() {
  local package=$1 version
  version=$(version_of "$package")
  local upstream=${version#*:}
  upstream=${upstream%-*}
  upstream=${upstream%+dfsg}
  local folder
  folder=$(find "$cache/src" -maxdepth 1 -type d -name "*-${upstream}*" -print -quit)
  if [[ -z "$folder" ]]; then
    (cd "$cache/src" && apt-get source -qq "$package=$version" >&2)
    folder=$(find "$cache/src" -maxdepth 1 -type d -name "*-${upstream}*" -print -quit)
  fi
  [[ -n "$folder" ]] || {
    echo "apt-get source $package=$version made no folder" >&2
    exit 1
  }
  echo "$folder"
}

# Each library's build talks into its log in the cache; a failure shows the
# end of it.
log_of() { echo "$cache/build/$1.log"; }
run_logged() {
  local log=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "Building for $system failed; the whole log: $log" >&2
    exit 1
  fi
}

# A library is built again when its version or its recipe changed. Each
# build's time goes into the cache's build-times.txt too.
build_library() {
  local package=$1 stamp recipe
  recipe=$(recipe_of "$package")
  stamp="$package=$(version_of "$package") $recipe"
  [[ -f "$cache/done.$package" && "$(cat "$cache/done.$package")" == "$stamp" ]] && return 0
  echo "Building $package $(version_of "$package") for $system"
  local kind=${recipe%% *} options=() started=$SECONDS
  [[ "$recipe" == *" "* ]] && read -r -a options <<<"${recipe#* }"
  "${kind}_library" "$package" "${options[@]}"
  echo "$stamp" >"$cache/done.$package"
  echo "$package $(version_of "$package"): $((SECONDS - started)) s" >>"$cache/build-times.txt"
  echo "  $package built in $((SECONDS - started)) s"
}
