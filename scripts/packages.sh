#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test.
# Usage: scripts/packages.sh [game|tests|budgets|package|windows|web]
#   package: what scripts/package.sh needs to make and check the Debian
#   packages.
#   windows: what scripts/windows.sh needs to cross-build the Windows zip
#   (mingw-w64, the tools that build the libraries from Debian's source
#   packages, and the source entries for apt-get source) and to try it under
#   wine with Xvfb.
#   web: what scripts/web.sh needs to build the game for the browser
#   (emscripten and binaryen, the tools that build the libraries from
#   Debian's source packages, and the source entries for apt-get source)
#   and to try it in headless Chromium (node drives it; npm fetches
#   puppeteer-core).
#   budgets: the tests' packages and the peer the budgets measure the game
#   beside (never needed to play or to test).
set -euo pipefail

build_packages=(cmake g++ make pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libfontconfig-dev libcurl4-openssl-dev librsvg2-bin libcpp-httplib-dev libsqlite3-dev libpq-dev libsodium-dev libicu-dev
  fonts-liberation2 fonts-dejavu)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick openbox xmp openmpt123 sox chromium
  # bench/budgets watches the display's windows through Xlib
  libx11-dev
  # the score server's tests start a PostgreSQL server of their own
  postgresql
  # scripts/check_format.sh
  clang-format
  # scripts/fuzz.sh: clang with libFuzzer and the sanitizer runtimes, llvm-symbolizer
  clang libclang-rt-14-dev llvm
  # the Package tests: making the Debian packages, and the checks of them, of
  # the desktop entry and of the metainfo
  dpkg-dev lintian desktop-file-utils appstream)

budget_packages=(dustracing2d)
windows_packages=(cmake make pkg-config
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  # apt-get source unpacks and patches with dpkg-source; some libraries
  # build with autotools
  dpkg-dev autoconf automake libtool
  zip unzip
  # the fonts the game folder ships
  fonts-liberation2 fonts-dejavu-core
  # the program's icon, drawn from its picture and packed as a .ico
  librsvg2-bin imagemagick
  # trying the program
  wine wine64 xvfb xauth xdotool imagemagick)
web_packages=(cmake make
  emscripten binaryen
  # apt-get source unpacks and patches with dpkg-source; libxmp and
  # libsodium build with autotools
  dpkg-dev autoconf automake libtool
  # the fonts the page ships in its Fonts/, as the Windows zip does
  fonts-liberation2 fonts-dejavu-core
  # trying the page: the browser, and node to drive it (npm fetches
  # puppeteer-core)
  chromium nodejs)
# dpkg-shlibdeps computes the packages' dependencies; lintian checks them.
package_packages=(dpkg-dev lintian)

wanted=("${build_packages[@]}")
case "${1:-game}" in
  tests) wanted+=("${test_packages[@]}") ;;
  budgets) wanted+=("${test_packages[@]}" "${budget_packages[@]}") ;;
  package) wanted+=("${package_packages[@]}") ;;
  windows) wanted=("${windows_packages[@]}") ;;
  web)
    wanted=("${web_packages[@]}")
    # Debian's node comes without npm, which is a package of its own there;
    # a node from elsewhere may bring its own.
    command -v npm >/dev/null || wanted+=(npm)
    ;;
esac

# apt-get source needs source entries for the archive the packages come from:
# the same addresses and suites as the binary entries, in a file of our own.
add_source_entries() {
  local sources=/etc/apt/sources.list.d/debian.sources
  local ours=/etc/apt/sources.list.d/vantorix-deb-src.sources
  [[ -f "$sources" && ! -f "$ours" ]] || return 0
  grep -q '^Types:.*deb-src' "$sources" && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "apt-get source needs deb-src entries; as root, run: $0 ${1:-windows}" >&2
    exit 1
  fi
  sed 's/^Types: deb$/Types: deb-src/' "$sources" >"$ours"
  apt-get update -qq
}
case "${1:-game}" in
  windows | web) add_source_entries "$1" ;;
esac

missing=()
for p in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

install_line="apt-get install -y ${missing[*]}"
echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Cannot install packages (not root and no sudo). Please run:" >&2
  echo "  sudo apt-get update && sudo $install_line" >&2
  exit 1
fi
