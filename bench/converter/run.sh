#!/usr/bin/env bash
# Builds the converter in Release and compares it with ImageMagick, GraphicsMagick, Pillow and
# pngquant on the corpus photos. Extra arguments go to compare.py (e.g. --limit 4 --scaling).
# The report goes to stdout and to build-bench/converter-bench.md. Needs the packages of
# `tools/install-deps.sh --bench`.
set -euo pipefail
cd "$(dirname "$0")/../.."
corpus="${VANTOREL_CORPUS_DIR:-$(pwd)/../shared/corpus}"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON \
    -DVANTOREL_BUILD_GUI=OFF -DBUILD_TESTING=OFF > /dev/null
cmake --build build-bench -j 2 --target nconvert pcx_roundtrip
/usr/bin/python3 bench/converter/compare.py --corpus "$corpus" \
    --nconvert build-bench/app/nconvert --roundtrip build-bench/bench/converter/pcx_roundtrip \
    --command "bench/converter/run.sh $*" "$@" | tee build-bench/converter-bench.md
