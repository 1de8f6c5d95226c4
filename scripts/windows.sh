#!/usr/bin/env bash
# Cross-builds the game for 64-bit Windows and packs dist/vantorix-windows-x64.zip:
# vantorix.exe, the DLLs it loads, and the game folder (Data/, Sounds/,
# Fonts/, play.url).
# Usage: scripts/windows.sh [deps|game|zip]   (default: all three, in order)
#   deps: only the libraries, built once into the cache
#   game: the libraries, then the program in build-windows/
#
# The libraries the game links (SDL2 and its image, font and sound
# libraries, libxmp for the music modules, FreeType, libsodium, libcurl with
# Windows' own TLS) are built from Debian's source packages, at the versions
# below, into
#   ${XDG_CACHE_HOME:-~/.cache}/vantorix-windows/<versions>/
# so only the first run builds them. The game's data is the Linux build's
# (build/game): the data tools run on the build machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-zip}
jobs=${VANTORIX_JOBS:-2}
triple=x86_64-w64-mingw32

"$root/scripts/packages.sh" windows

# Debian's source packages, pinned: source package=version, each after the
# ones it needs.
sources=(
  libsdl2=2.26.5+dfsg-1
  libsdl2-image=2.6.3+dfsg-1
  freetype=2.12.1+dfsg-5+deb12u4
  libsdl2-ttf=2.20.1+dfsg-2
  libxmp=4.5.0-2
  libsdl2-mixer=2.6.2+dfsg-2
  libsodium=1.0.18-1+deb12u1
  curl=7.88.1-10+deb12u15
  googletest=1.12.1-0.2
)
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
system=Windows
source "$root/scripts/cross_build.sh"
# DLLs, made with the posix-threads compilers.
cmake_options=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBUILD_SHARED_LIBS=ON)
configure_command=(./configure --host=$triple --enable-shared --disable-static
  CC=$triple-gcc-posix CXX=$triple-g++-posix)
make_command=(make)

# How each library is built: its build system, then the options. Only what
# the game uses is on.
recipe_of() {
  case "$1" in
    libsdl2) echo cmake -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF ;;
    # PNG through the bundled stb_image (and miniz to save screenshots).
    libsdl2-image)
      echo cmake -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
        -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF ;;
    freetype)
      echo cmake -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON ;;
    libsdl2-ttf) echo cmake -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF ;;
    libxmp) echo autotools ;;
    # The music is XM modules (libxmp); the effects are WAV. Its finder of
    # libxmp uses find_package_handle_standard_args without including it.
    libsdl2-mixer)
      echo cmake -DCMAKE_PROJECT_INCLUDE="$cache/find_helpers.cmake" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
        -DSDL2MIXER_MOD=ON -DSDL2MIXER_MOD_MODPLUG=OFF -DSDL2MIXER_MOD_XMP=ON \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
        -DSDL2MIXER_CMD=OFF ;;
    # The game signs with Ed25519 and uses the helpers beside it, all in the
    # minimal build, which compiles a third of the library.
    libsodium) echo autotools --enable-minimal ;;
    # HTTP and HTTPS through Windows' own TLS (Schannel) and certificates.
    curl)
      echo cmake -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF \
        -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF \
        -DCURL_USE_LIBPSL=OFF -DENABLE_MANUAL=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
        -DCURL_DISABLE_LDAP=ON -DHTTP_ONLY=ON ;;
    # For the unit tests of the rules, linked into their program.
    googletest) echo cmake -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON ;;
  esac
}

# The cache folder is one per set of versions and compiler.
compiler=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
key=$( (printf '%s\n' "${sources[@]}" | sort && echo "$compiler") | sha256sum | cut -c1-12)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/vantorix-windows/$key"
prefix="$cache/prefix"
export VANTORIX_WINDOWS_PREFIX="$prefix"
mkdir -p "$cache/src" "$cache/build" "$prefix"
echo 'include(FindPackageHandleStandardArgs)' >"$cache/find_helpers.cmake"

started=$SECONDS
for entry in "${sources[@]}"; do
  build_library "${entry%%=*}"
done
# SDL2_image's package file asks for libpng whenever PNG is on, even when
# stb_image decodes it, as here: its DLL links SDL2 alone.
sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG)$/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG)/' \
  "$prefix/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
echo "Windows libraries ready in $prefix ($((SECONDS - started)) s)"
[[ "$what" == "deps" ]] && exit 0

# The program, in its own build folder.
windows_build="$root/build-windows"
started=$SECONDS
cmake -S "$root" -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DVANTORIX_WINDOWS_PREFIX="$prefix" \
  -DVANTORIX_TESTS="${VANTORIX_WINDOWS_TESTS:-OFF}" >/dev/null
cmake --build "$windows_build" --parallel "$jobs"
echo "Windows program built in $windows_build ($((SECONDS - started)) s)"
[[ "$what" == "game" ]] && exit 0

build_linux_data

# The zip's folder: the program, every DLL it loads that Windows does not
# bring (found by walking the imports), the data and the fonts.
stage="$windows_build/zip/vantorix"
rm -rf "$windows_build/zip"
copy_game_folder "$stage"
cp "$windows_build/game/vantorix.exe" "$stage/"

gcc_runtime=$(dirname "$($triple-g++-posix -print-libgcc-file-name)")
dll_folders=("$prefix/bin" "$gcc_runtime" /usr/$triple/lib)
find_dll() {
  local folder
  for folder in "${dll_folders[@]}"; do
    [[ -f "$folder/$1" ]] && echo "$folder/$1" && return 0
  done
  return 1
}
pending=("$stage/vantorix.exe")
while [[ ${#pending[@]} -gt 0 ]]; do
  binary=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r dll; do
    [[ -f "$stage/$dll" ]] && continue
    if found=$(find_dll "$dll"); then
      cp "$found" "$stage/"
      pending+=("$stage/$dll")
    fi
  done < <($triple-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done
$triple-strip --strip-unneeded "$stage"/*.dll "$stage/vantorix.exe"

mkdir -p "$root/dist"
zip_file="$root/dist/vantorix-windows-x64.zip"
rm -f "$zip_file"
(cd "$windows_build/zip" && zip -qr -9 "$zip_file" vantorix)
echo "$zip_file: $(du -h "$zip_file" | cut -f1)"
