#!/usr/bin/env bash
# Makes the two Debian packages into dist/:
#   vantorix_<version>_<arch>.deb               the game, its menu entry and icons
#   vantorix-score-server_<version>_<arch>.deb  the score server as a system service
# from a Release build of their own in build-package/ (-O2 with Debian's
# hardening flags, stripped), apart from build/. CPack makes them
# (packaging/CMakeLists.txt); dpkg-shlibdeps computes their dependencies on
# libraries. lintian checks them when it is installed.
# Usage: scripts/package.sh
# Then: apt-get install ./dist/vantorix_*.deb      (or dpkg -i)
#       apt-get remove vantorix                     (or dpkg -r; purge: dpkg -P)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/packages.sh" package

build="$root/build-package"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
    CXXFLAGS="$flags" LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTORIX_TESTS=OFF \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"

rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack" >/dev/null
mkdir -p "$root/dist"
packages=()
for deb in "$build"/cpack/*.deb; do
  cp "$deb" "$root/dist/"
  packages+=("$root/dist/$(basename "$deb")")
done
for deb in "${packages[@]}"; do
  echo "$deb"
  dpkg-deb --field "$deb" Package Version Depends Recommends | sed 's/^/  /'
done
if command -v lintian >/dev/null; then
  lintian --fail-on error "${packages[@]}"
fi
