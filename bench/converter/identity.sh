#!/usr/bin/env bash
# Checksums of what nconvert writes for every PCX of the corpus at 256, 16 and 4 colours, with
# and without dithering, one line per file and setting. Run it before and after a change that
# should not change any output, and compare the two lists:
#
#     bench/converter/identity.sh build/app/nconvert > before.txt
#     ... change, rebuild ...
#     bench/converter/identity.sh build/app/nconvert > after.txt && cmp before.txt after.txt
#
# A file the converter refuses is listed with its exit status instead of a checksum, so a
# change in what is refused shows up too.
set -euo pipefail

converter=${1:-build/app/nconvert}
corpus=${VANTOREL_CORPUS_DIR:-$(cd "$(dirname "$0")/../../.." && pwd)/shared/corpus}
[[ -x $converter ]] || { echo "no converter at $converter" >&2; exit 2; }
[[ -d $corpus ]] || { echo "no corpus at $corpus (set VANTOREL_CORPUS_DIR)" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

find "$corpus" -type f -iname '*.pcx' -print0 | LC_ALL=C sort -z |
    while IFS= read -r -d '' input; do
        name=${input#"$corpus"/}
        for colours in 256 16 4; do
            for dither in "" -dither; do
                output=$scratch/out.pcx
                rm -f "$output"
                status=0
                "$converter" -colors "$colours" $dither -c 1 -o "$output" "$input" \
                    >/dev/null 2>&1 || status=$?
                if [[ $status -eq 0 && -f $output ]]; then
                    sum=$(sha256sum "$output" | cut -d' ' -f1)
                else
                    sum="exit-$status"
                fi
                echo "$sum $colours${dither:+ dither} $name"
            done
        done
    done
