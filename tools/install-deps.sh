#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Vantorel. Safe to run again.
# With --bench also the photographs the converter benchmark takes its dark and wallpaper sets
# from.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache clang libclang-rt-14-dev
    qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth at-spi2-core
    python3 python3-pil python3-numpy python3-fusepy imagemagick graphicsmagick netpbm pngquant time
    dpkg-dev file lintian desktop-file-utils appstream
    g++-mingw-w64-x86-64-posix wine64
    libjxl-devtools
)
if [ "${1:-}" = "--bench" ]; then
    packages+=(stellarium-data mate-backgrounds)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
