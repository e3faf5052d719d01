#!/usr/bin/env bash
# Builds the converter in Release and compares its black-and-white copies (`nconvert -bw`, plain,
# -dither and -ordered) with Pillow's, ImageMagick's and netpbm's on the small PCX corpus and the
# corpus photos: bytes, SSIM and tone error on lightness. Extra arguments go to blackwhite.py
# (e.g. --limit 4).
# The report goes to stdout and to build-bench/blackwhite-bench.md.
set -euo pipefail
cd "$(dirname "$0")/../.."
corpus="${VANTOREL_CORPUS_DIR:-$(pwd)/../shared/corpus}"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON \
    -DVANTOREL_BUILD_GUI=OFF -DBUILD_TESTING=OFF > /dev/null
cmake --build build-bench -j 2 --target nconvert
/usr/bin/python3 bench/converter/blackwhite.py --corpus "$corpus" \
    --nconvert build-bench/app/nconvert --command "bench/converter/blackwhite.sh $*" "$@" \
    | tee build-bench/blackwhite-bench.md
