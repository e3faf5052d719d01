#!/usr/bin/env bash
# The command line alone beside the converter, in one go, on run.sh's two sets: nconvert one per
# core (xargs -P cores), `vantorel --reduce` (and, when given, an earlier build's beside it, so
# both meet the same load), then nconvert one per core again. Wall time, CPU time (user + system,
# converters included) and peak memory of each; the copies of both builds must be the same.
# Usage: bench/run/cli.sh BUILD-FOLDER [EARLIER-BUILD-FOLDER]
# The sets are the ones run.sh made in $TMPDIR/vantorel-run-bench (run it once first).
set -euo pipefail
cd "$(dirname "$0")/../.."
build="$(realpath "$1")"
earlier="${2:+$(realpath "$2")}"
work="${TMPDIR:-/tmp}/vantorel-run-bench"
if [ ! -f "$work/inputs-made" ]; then
    echo "no sets in $work: run bench/run/run.sh once first" >&2
    exit 1
fi
cmake --build "$build" -j 2 --target nconvert vantorel > /dev/null
cores=$(nproc)

# timed NAME COMMAND...: one line "NAME wall-s cpu-s peak-MiB"
timed() {
    local name=$1
    shift
    env -u DISPLAY /usr/bin/time -o "$work/cli-time" -f "%e %U %S %M" "$@" > /dev/null 2>&1 || true
    read -r wall user system kib < <(tail -1 "$work/cli-time")
    printf '%s %s %s %s\n' "$name" "$wall" "$(echo "$user + $system" | bc)" \
        "$(echo "scale=1; $kib / 1024" | bc)"
}

# alone NAME: every file of the set through nconvert, one per core
alone() {
    rm -rf "$work/$set/cli-ref"
    mkdir -p "$work/$set/cli-ref"
    timed "$1" bash -c "cd '$in' && xargs -a '$work/$set/cli-pairs' -P $cores -n 2 \
        '$build/app/nconvert' -colors $colours -c 1 -o 2> /dev/null"
}

echo "machine: $cores cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for row in "small 16" "photos 256"; do
    read -r set colours <<< "$row"
    in="$work/$set/in"
    (cd "$in" && find . -type f | sort | awk -v out="$work/$set/cli-ref" \
        '{ name = $0; sub(/^\.\//, "", name); gsub(/\//, "_", name); print out "/" name, $0 }') \
        > "$work/$set/cli-pairs"
    cat "$in"/*/* "$in"/*.pcx > /dev/null 2>&1 || true # warm the cache
    echo "$set: name, wall s, CPU s, peak MiB, wall / mean of the two one-per-core walls"
    lines=("$(alone one-per-core)")
    if [ -n "$earlier" ]; then
        rm -rf "$work/$set/cli-earlier"
        lines+=("$(timed earlier-command-line "$earlier/app/vantorel" --reduce \
            --colors "$colours" --out "$work/$set/cli-earlier" "$in")")
    fi
    rm -rf "$work/$set/cli-out"
    lines+=("$(timed command-line "$build/app/vantorel" --reduce --colors "$colours" \
        --out "$work/$set/cli-out" "$in")")
    lines+=("$(alone one-per-core-again)")
    mean=$(echo "scale=3; ($(cut -d' ' -f2 <<< "${lines[0]}") + \
        $(cut -d' ' -f2 <<< "${lines[-1]}")) / 2" | bc)
    for line in "${lines[@]}"; do
        printf '%s %.2f\n' "$line" "$(echo "scale=3; $(cut -d' ' -f2 <<< "$line") / $mean" | bc)"
    done
    echo "copies: $(find "$work/$set/cli-out" -type f | wc -l)"
    if [ -n "$earlier" ] && ! diff -r "$work/$set/cli-earlier" "$work/$set/cli-out" > /dev/null; then
        echo "$set: the two builds' copies differ" >&2
        exit 1
    fi
done
