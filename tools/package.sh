#!/usr/bin/env bash
# Installs what is missing and makes the Debian package vantorel_VERSION_ARCH.deb in the current
# folder: a Release build with Debian's hardening flags and without the home-page draw.
# Usage: tools/package.sh [BUILD_DIR]   (default: build-deb beside this script's folder)
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
out=$(pwd)
build=${1:-$source/build-deb}
"$source/tools/install-deps.sh"

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Asked from the source folder, so that the paths the flags map out of the debug data are ours.
cxxflags=$(cd "$source" && echo "$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)")
ldflags=$(cd "$source" && dpkg-buildflags --get LDFLAGS)
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DVANTOREL_HOME_PAGE_DRAW=OFF -DVANTOREL_DEB_PACKAGE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(find "$build/package" -maxdepth 1 -name 'vantorel_*.deb' | head -n 1)
[ -n "$deb" ] || { echo "cpack made no package" >&2; exit 1; }
cp "$deb" "$out/"
echo "$out/$(basename "$deb")"
