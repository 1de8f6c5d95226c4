#!/usr/bin/env bash
# Builds the game for the browser with Debian's emscripten and lays out
# dist/vantorix-web/: index.html, vantorix.js, vantorix.wasm, vantorix.data
# (the game folder: Data/, Sounds/, Fonts/, play.url).
# Usage: scripts/web.sh [deps|game|dist]   (default: all three, in order)
#   deps: only the libraries, built once into the cache
#   game: the libraries, then the program in build-web/
#
# The libraries the game links (SDL2 and its image, font and sound
# libraries, libxmp for the music modules, FreeType, libsodium) are built
# from Debian's source packages, at the versions below, into
#   ${XDG_CACHE_HOME:-~/.cache}/vantorix-web/<key>/
# so only the first run builds them. emscripten's own ports would download
# their sources, and Debian's emscripten cannot build them anyway (its
# library cache is read-only). The game's data is the Linux build's
# (build/game): the data tools run on the build machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-dist}
jobs=${VANTORIX_JOBS:-2}
# The libraries' first build takes long, on a machine others use too.
renice -n 19 $$ >/dev/null

"$root/scripts/packages.sh" web

# emcc runs its JavaScript steps under node with Debian's acorn, which a
# node from elsewhere does not find on its own.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emscripten_root=$(em-config EMSCRIPTEN_ROOT)
toolchain="$emscripten_root/cmake/Modules/Platform/Emscripten.cmake"

# Debian's source packages, pinned: source package=version, each after the
# ones it needs. The same versions as the Windows build's.
sources=(
  libsdl2=2.26.5+dfsg-1
  libsdl2-image=2.6.3+dfsg-1
  freetype=2.12.1+dfsg-5+deb12u4
  libsdl2-ttf=2.20.1+dfsg-2
  libxmp=4.5.0-2
  libsdl2-mixer=2.6.2+dfsg-2
  libsodium=1.0.18-1+deb12u1
)

# The cache folder is one per set of versions and compiler.
compiler=$(dpkg-query -W -f='${Version}' emscripten)
key=$( (printf '%s\n' "${sources[@]}" | sort && echo "$compiler") | sha256sum | cut -c1-12)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/vantorix-web/$key"
prefix="$cache/prefix"
mkdir -p "$cache/src" "$cache/build" "$prefix"
echo 'include(FindPackageHandleStandardArgs)' >"$cache/find_helpers.cmake"

system="the browser"
source "$root/scripts/cross_build.sh"
# Static libraries, optimised as the game is; the game links them by their
# paths. An autotools configure is told the host: it cannot run what emcc
# makes, so it must know it cross-compiles.
cmake_options=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix")
configure_command=(emconfigure ./configure --host=wasm32-unknown-emscripten --disable-shared
  --enable-static CFLAGS=-O2)
make_command=(emmake make)

# How each library is built: its build system, then the options. Only what
# the game uses in the browser is on.
recipe_of() {
  case "$1" in
    # Video, rendering (WebGL through OpenGL ES 2), events, audio, pads and
    # timers are what the game uses; the rest is left out.
    libsdl2)
      echo cmake -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
        -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF \
        -DSDL_MISC=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF \
        -DSDL_OFFSCREEN=OFF -DSDL_OPENGL=OFF -DSDL_PTHREADS=OFF ;;
    # PNG through the bundled stb_image (and miniz to save screenshots).
    libsdl2-image)
      echo cmake -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
        -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_BMP=OFF \
        -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
        -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
        -DSDL2IMAGE_XV=OFF ;;
    freetype)
      echo cmake -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON ;;
    libsdl2-ttf) echo cmake -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF ;;
    # The music is XM modules: the unpackers of compressed modules and the
    # converter of old Amiga formats are left out.
    libxmp) echo autotools --disable-depackers --disable-prowizard ;;
    # The music is XM modules (libxmp); the effects are WAV. Its finder of
    # libxmp uses find_package_handle_standard_args without including it.
    # Without Ogg Vorbis its copy of stb_vorbis stays out, whose functions
    # libxmp defines too.
    libsdl2-mixer)
      echo cmake -DCMAKE_PROJECT_INCLUDE="$cache/find_helpers.cmake" -DSDL2MIXER_VENDORED=OFF \
        -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
        -DSDL2MIXER_MOD=ON -DSDL2MIXER_MOD_MODPLUG=OFF -DSDL2MIXER_MOD_XMP=ON \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
        -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_CMD=OFF ;;
    # The game signs with Ed25519 and uses the helpers beside it, all in the
    # minimal build, which compiles a third of the library. The browser's
    # crypto API gives it its randomness. Without threads, as the game: a
    # library built for them cannot be linked into a program without.
    libsodium)
      echo autotools --enable-minimal --disable-ssp --disable-asm --disable-pie --without-pthreads ;;
  esac
}

started=$SECONDS
for entry in "${sources[@]}"; do
  build_library "${entry%%=*}"
done
echo "Browser libraries ready in $prefix ($((SECONDS - started)) s)"
[[ "$what" == "deps" ]] && exit 0

# The program, in its own build folder, with emscripten's toolchain file.
web_build="$root/build-web"
started=$SECONDS
cmake -S "$root" -B "$web_build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DVANTORIX_WEB_PREFIX="$prefix" >/dev/null
cmake --build "$web_build" --parallel "$jobs" --target vantorix
echo "Browser program built in $web_build ($((SECONDS - started)) s)"
[[ "$what" == "game" ]] && exit 0

build_linux_data

# The game folder as the page sees it: the fonts come with it, as in the
# Windows zip (the browser has no fontconfig).
stage="$web_build/stage"
rm -rf "$stage"
copy_game_folder "$stage"

# The page: index.html, the program, and the game folder packed into
# vantorix.data, which vantorix-data.js unpacks at the root of the page's
# file system before main starts (where SDL_GetBasePath points).
dist="$root/dist/vantorix-web"
rm -rf "$dist"
mkdir -p "$dist"
cp "$root/web/index.html" "$web_build/game/vantorix.js" "$web_build/game/vantorix.wasm" "$dist/"
if ! (cd "$dist" && python3 "$emscripten_root/tools/file_packager.py" vantorix.data \
  --preload "$stage@/" --js-output=vantorix-data.js >/dev/null 2>"$web_build/packer.log"); then
  cat "$web_build/packer.log" >&2
  exit 1
fi
# Its reminder of -sFORCE_FILESYSTEM is heeded (src/CMakeLists.txt).
grep -v FORCE_FILESYSTEM "$web_build/packer.log" >&2 || true
for file in "$dist"/*; do
  printf '  %-20s %6s kB (gzip -9: %s kB)\n' "$(basename "$file")" "$(($(stat -c %s "$file") / 1024))" \
    "$(($(gzip -9c "$file" | wc -c) / 1024))"
done
echo "$dist: serve it with any web server (python3 -m http.server -d $dist) and open its address"
