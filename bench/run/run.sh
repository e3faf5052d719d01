#!/usr/bin/env bash
# The whole run side by side with the converter alone, in one go on the same machine:
#   (a) 10,000 small files (the corpus PCX files of at most 64 KiB, copied into ten folders) at
#       "16 colors";
#   (b) the 48 corpus photographs (photos-pcx and photos-pcx8) at "256 colors".
# For each: nconvert one file at a time (xargs -P 1), one per core (xargs -P cores: the limit),
# and the application from "Start Reducing" to the results window shown (run_bench, in the real
# windows under Xvfb), then "Save Results" beside cp of the same copies; then the command line
# (vantorel --reduce) from its start to its end, with the converter one per core once more right
# after it. Every copy the application made is compared byte for byte with the converter's own
# before anything counts.
# Usage: bench/run/run.sh [BUILD-FOLDER, default build-bench-run: a Release build is made there]
set -euo pipefail
cd "$(dirname "$0")/../.."
corpus="${VANTOREL_CORPUS_DIR:-$(pwd)/../shared/corpus}"
build="${1:-build-bench-run}"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON \
        -DBUILD_TESTING=OFF > /dev/null
fi
cmake --build "$build" -j 2 --target nconvert run_bench vantorel > /dev/null
nconvert="$(pwd)/$build/app/nconvert"
vantorel="$(pwd)/$build/app/vantorel"
bench="$(pwd)/$build/bench/run/run_bench"
cores=$(nproc)
work="${TMPDIR:-/tmp}/vantorel-run-bench"
# The input files are kept for the next run (remove the folder to make them again).
rm -rf "$work"/*/ref-* "$work"/*/app "$work"/*/saved "$work"/*/cp "$work"/*/cli
if [ ! -f "$work/inputs-made" ]; then
    rm -rf "$work"
    mkdir -p "$work"
    # (a) the small corpus files, round robin, 1,000 to a folder
    mapfile -t small < <(find "$corpus/pcx" -type f -iname '*.pcx' -size -65k | sort)
    for i in $(seq 0 9999); do
        folder="$work/small/in/$(printf %02d $((i / 1000)))"
        [ -d "$folder" ] || mkdir -p "$folder"
        source="${small[$((i % ${#small[@]}))]}"
        cp "$source" "$folder/$(printf %05d "$i")-$(basename "$source")"
    done
    # (b) the photographs
    mkdir -p "$work/photos/in"
    for f in "$corpus"/photos-pcx/*.pcx "$corpus"/photos-pcx8/*.pcx; do
        cp "$f" "$work/photos/in/$(basename "$(dirname "$f")")-$(basename "$f")"
    done
    touch "$work/inputs-made"
fi

seconds() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }

# converter_alone SET COLOURS PARALLEL OUT [FILES]: every file of SET (or the first FILES)
# through nconvert, PARALLEL at once
converter_alone() {
    local set=$1 colours=$2 parallel=$3 out=$4 files=${5:-1000000} start end
    mkdir -p "$out"
    (cd "$work/$set/in" && find . -type f | sort | awk -v n="$files" -v out="$out" \
        'NR <= n { name = $0; sub(/^\.\//, "", name); gsub(/\//, "_", name); print out "/" name, $0 }') \
        > "$work/$set/pairs"
    start=$(seconds)
    (cd "$work/$set/in" && xargs -a "$work/$set/pairs" -P "$parallel" -n 2 \
        "$nconvert" -colors "$colours" -c 1 -o 2> /dev/null || true)
    end=$(seconds)
    elapsed "$start" "$end"
}

declare -A result
for row in "small 16 4" "photos 256 0"; do
    read -r set colours index <<< "$row"
    cat "$work/$set"/in/*/* "$work/$set"/in/*.pcx > /dev/null 2>&1 || true # warm the cache
    converter_alone "$set" "$colours" 1 "$work/$set/ref-1" 200 > /dev/null # warm-up
    rm -rf "$work/$set/ref-1"
    result[$set.one]=$(converter_alone "$set" "$colours" 1 "$work/$set/ref-1")
    result[$set.cores]=$(converter_alone "$set" "$colours" "$cores" "$work/$set/ref-n")
    if ! diff -rq "$work/$set/ref-1" "$work/$set/ref-n" > /dev/null; then
        echo "$set: one at a time and one per core give different files" >&2
        exit 1
    fi
    (cd "$work/$set/in" && find . -type f | sort | while read -r f; do
        name="${f#./}"
        printf '%s\t%s\n' "$work/$set/in/$name" "$work/$set/ref-1/${name//\//_}"
    done) > "$work/$set/list"
    xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" "$(dirname "$nconvert")" \
        "$work/$set/list" "$index" "$work/$set/app" "$work/$set/saved" > "$work/$set/app.txt"
    while read -r key value; do result[$set.$key]=$value; done < "$work/$set/app.txt"
    mkdir -p "$work/$set/cp"
    start=$(seconds)
    cp "$work/$set/ref-1"/* "$work/$set/cp/"
    result[$set.cp]=$(elapsed "$start" "$(seconds)")
    # The command line, no display, every core; peak memory by time(1) in KiB.
    start=$(seconds)
    env -u DISPLAY /usr/bin/time -f %M -o "$work/$set/cli.kib" "$vantorel" --reduce \
        --colors "$colours" --out "$work/$set/cli" "$work/$set/in" > /dev/null 2>&1 || true
    result[$set.cli]=$(elapsed "$start" "$(seconds)")
    result[$set.cli_mib]=$(echo "scale=1; $(tail -1 "$work/$set/cli.kib") / 1024" | bc)
    rm -rf "$work/$set/ref-n"
    result[$set.cores_after]=$(converter_alone "$set" "$colours" "$cores" "$work/$set/ref-n")
    while IFS=$'\t' read -r source reference; do
        name=$(basename "$source")
        copy="$work/$set/cli/${name%.*}-reduced.${name##*.}"
        if [ -f "$reference" ] && ! cmp -s "$reference" "$copy"; then
            echo "$set: the command line's copy of $source is not the converter's own" >&2
            exit 1
        fi
    done < "$work/$set/list"
done

ratio() { echo "scale=2; $1 / $2" | bc; }
echo "machine: $cores cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| set | files | reduced | converter one at a time s | one per core s | application s | app / one per core | aim s | app peak MiB | aim MiB | last file to results shown ms | longest event gap ms (idle) | save s | cp s | save / cp | command line s | one per core again s | command line / one per core (mean of both) | command line peak MiB | aim MiB |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for set in small photos; do
    files=${result[$set.files]}
    one=${result[$set.one]}
    per=${result[$set.cores]}
    app=${result[$set.run_s]}
    if [ "$set" = small ]; then
        aim=$(echo "scale=2; 1.2 * $per + 1" | bc) # within 1.2 x one per core + 1 s
    else
        aim=$(echo "if ($one < $per) $one else $per" | bc) # no slower than the faster way
    fi
    memory_aim=$(echo "scale=1; 64 + $files / 1024" | bc)
    per_mean=$(echo "scale=3; ($per + ${result[$set.cores_after]}) / 2" | bc)
    cli_memory_aim=$(echo "scale=1; 48 + $files / 1024" | bc)
    printf '| %s | %s | %s | %.2f | %.2f | %.2f | %s | %.2f | %s | %s | %s | %s (%s) | %.2f | %.2f | %s | %.2f | %.2f | %s | %s | %s |\n' \
        "$set" "$files" "${result[$set.reduced]}" "$one" "$per" "$app" "$(ratio "$app" "$per")" \
        "$aim" "${result[$set.peak_mib]}" "$memory_aim" "${result[$set.last_file_to_results_ms]}" \
        "${result[$set.largest_event_gap_ms]}" "${result[$set.idle_event_gap_ms]}" "${result[$set.save_s]}" "${result[$set.cp]}" \
        "$(ratio "${result[$set.save_s]}" "${result[$set.cp]}")" "${result[$set.cli]}" \
        "${result[$set.cores_after]}" "$(ratio "${result[$set.cli]}" "$per_mean")" \
        "${result[$set.cli_mib]}" "$cli_memory_aim"
done
