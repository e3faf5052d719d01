#!/usr/bin/env bash
# Installs what is missing, builds Vantorel in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-release
exec build-release/app/vantorel "$@"
