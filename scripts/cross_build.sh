# The steps scripts/windows.sh and scripts/web.sh share: building libraries
# from Debian's source packages into a cache outside the tree, and the game
# folder they ship. Sourced; the script that sources it sets:
#   sources   the pinned source packages, "package=version", each after the
#             ones it needs
#   cache     the cache folder (src/ and build/ below it)
#   system    the system's name in messages ("Windows", "the browser")
#   prefix    where the libraries are installed
#   cmake_options      what each library's CMake configuration adds (the
#                      toolchain, shared or static)
#   configure_command  the start of an autotools configure line: its
#                      wrapper, ./configure, the host and what it adds
#   make_command       make, or its wrapper
# and defines recipe_of: a package's build system (cmake or autotools) and
# options.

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

# Sets the caller's source (the unpacked package) and log (emptied).
start_library() {
  source=$(unpack "$1")
  log=$(log_of "$1")
  : >"$log"
}

cmake_library() {
  local package=$1 source log
  shift
  start_library "$package"
  run_logged "$log" cmake -S "$source" -B "$cache/build/$package" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "${cmake_options[@]}" "$@"
  run_logged "$log" cmake --build "$cache/build/$package" --parallel "$jobs"
  run_logged "$log" cmake --install "$cache/build/$package"
}

# Built in the unpacked source itself: their makefiles expect it.
autotools_library() {
  local package=$1 source log
  shift
  start_library "$package"
  cd "$source"
  # A tarball made from the repository brings no configure script.
  [[ -x configure ]] || run_logged "$log" autoreconf -fi
  run_logged "$log" "${configure_command[@]}" --prefix="$prefix" --disable-dependency-tracking "$@"
  run_logged "$log" "${make_command[@]}" -j"$jobs"
  run_logged "$log" "${make_command[@]}" install
  cd "$root"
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

# The game's data, made by the build machine's tools in the Linux build
# ($root/build).
build_linux_data() {
  local linux_build="$root/build"
  "$root/scripts/packages.sh" game
  if [[ ! -f "$linux_build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DVANTORIX_TESTS=OFF >/dev/null
  fi
  cmake --build "$linux_build" --parallel "$jobs" --target game_data play_link
}

# Copies the game folder a system without fontconfig ships into $1: the
# data, and Fonts/ with the game's typefaces. Liberation Sans stands in for
# Arial, DejaVu Sans for the rest; both licences let the fonts travel with
# the game, and their texts go with them.
copy_game_folder() {
  local stage=$1 linux_build="$root/build"
  mkdir -p "$stage/Fonts"
  cp -r "$linux_build/game/Data" "$linux_build/game/Sounds" "$linux_build/game/play.url" "$stage/"
  cp /usr/share/fonts/truetype/liberation2/LiberationSans-{Regular,Bold}.ttf \
    /usr/share/fonts/truetype/dejavu/DejaVuSans{,-Bold}.ttf "$stage/Fonts/"
  cp /usr/share/doc/fonts-liberation2/copyright "$stage/Fonts/LiberationSans-copyright.txt"
  cp /usr/share/doc/fonts-dejavu-core/copyright "$stage/Fonts/DejaVuSans-copyright.txt"
}
