#!/usr/bin/env bash
# Installs what is missing, builds Vantorel and runs every test: once in a normal build, once
# with address and undefined-behaviour sanitizers, and the fuzzers for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh

jobs=$(nproc)
# Paths in the compiler cache are taken relative to the checkout, so another clone reuses it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

echo "== normal build =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_WERROR=$werror
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== Windows converter: mingw-w64 cross-build, its tests under wine =="
# Optimised as the normal build is, so the corpus comparison with it tests the platforms alone.
cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DVANTOREL_BUILD_GUI=OFF \
    -DVANTOREL_WERROR=$werror -DVANTOREL_LINUX_NCONVERT="$PWD/build/app/nconvert"
cmake --build build-mingw -j "$jobs"
ctest --test-dir build-mingw -j "$jobs" --output-on-failure

echo "== address and undefined-behaviour sanitizers =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_SANITIZE=ON \
    -DVANTOREL_WERROR=$werror
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan -j "$jobs" --output-on-failure

echo "== fuzzers (short run) =="
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTOREL_BUILD_GUI=OFF -DVANTOREL_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz -j "$jobs" --output-on-failure
