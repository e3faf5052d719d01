#!/usr/bin/env bash
# The window's run with an accessibility bus active and a listener on it (a screen reader's load,
# roughly: bus_listener.py), side by side in one go with the converter alone (xargs -P cores -n 2,
# no shell per file) and the window with no bus. The set: FILES (504 unless given) small real PCX
# files (the corpus files of at most 64 KiB that other software wrote, round robin) at
# "16 colors". ROUNDS rounds,
# the three ways taken in turn in each, so load from elsewhere hits all three alike.
# Usage: bench/run/with-bus.sh [BUILD-FOLDER, default build-bench-run] [ROUNDS, default 3] [FILES]
# Needs Xvfb, dbus-launch, at-spi2-core and python3-pyatspi (see ../shared/tools/README).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
corpus="${VANTOREL_CORPUS_DIR:-$root/../shared/corpus}"
tools="${VANTOREL_TOOLS_DIR:-$root/../shared/tools}"
build="${1:-build-bench-run}"
rounds="${2:-3}"
files="${3:-504}"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON \
        -DBUILD_TESTING=OFF > /dev/null
fi
cmake --build "$build" -j 2 --target nconvert run_bench > /dev/null
nconvert="$root/$build/app/nconvert"
bench="$root/$build/bench/run/run_bench"
cores=$(nproc)
work="${TMPDIR:-/tmp}/vantorel-bus-bench"
rm -rf "$work"
mkdir -p "$work/in"
mapfile -t small < <(find "$corpus/pcx" -path "$corpus/pcx/generated" -prune -o -type f \
    -iname '*.pcx' -size -65k -print | sort)
for i in $(seq 0 $((files - 1))); do
    source="${small[$((i % ${#small[@]}))]}"
    cp "$source" "$work/in/$(printf %05d "$i")-$(basename "$source")"
done
(cd "$work/in" && ls | awk -v out="$work/ref" '{ print out "/" $0, $0 }') > "$work/pairs"
(cd "$work/in" && ls | awk -v in_="$work/in" -v out="$work/ref" \
    '{ print in_ "/" $0 "\t" out "/" $0 }') > "$work/list"
cat "$work"/in/* > /dev/null

seconds() { date +%s.%N; }
alone() {
    rm -rf "$work/ref"
    mkdir -p "$work/ref"
    local start
    start=$(seconds)
    (cd "$work/in" && xargs -a "$work/pairs" -P "$cores" -n 2 "$nconvert" -colors 16 -c 1 -o \
        2> /dev/null || true)
    echo "$(seconds) - $start" | bc
}
# window NAME ENV...: the real windows through one run, run_bench started through ENV (it
# checks every copy against ref/ and fails on a difference)
window() {
    local name=$1
    shift
    rm -rf "$work/app" "$work/saved"
    "$@" "$bench" "$(dirname "$nconvert")" "$work/list" 4 "$work/app" "$work/saved" \
        > "$work/$name.txt"
    awk '$1 == "run_s" { print $2 }' "$work/$name.txt"
}
# heard: the events the listener has heard so far
heard() {
    local lines
    lines=$(grep -c . "$work/listener.txt")
    kill -USR1 "$listener"
    for _ in $(seq 50); do
        [ "$(grep -c . "$work/listener.txt")" -gt "$lines" ] && break
        sleep 0.1
    done
    tail -1 "$work/listener.txt" | awk '{ print $2 }'
}

. "$tools/xsession.sh"
listener=""
cleanup() {
    [ -n "$listener" ] && kill "$listener" 2> /dev/null
    xs_atspi_stop
    xs_stop
}
trap cleanup EXIT
xs_start > /dev/null
xs_atspi
bus_env=(env "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS" QT_ACCESSIBILITY=1
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
# No session bus at all, so Qt cannot find the accessibility bus (nor start one).
no_bus_env=(env -u QT_ACCESSIBILITY -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent)
"${bus_env[@]}" /usr/bin/python3 "$root/bench/run/bus_listener.py" > "$work/listener.txt" &
listener=$!
for _ in $(seq 50); do grep -q listening "$work/listener.txt" 2> /dev/null && break; sleep 0.1; done
alone > /dev/null # warm-up

echo "machine: $cores cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| round | converter alone s | window, no bus s | window, bus s | no bus / alone | bus / alone | events heard, no bus | events heard, bus |"
echo "|---:|---:|---:|---:|---:|---:|---:|---:|"
for round in $(seq "$rounds"); do
    a=$(alone)
    e0=$(heard)
    n=$(window no-bus "${no_bus_env[@]}")
    e1=$(heard)
    b=$(window bus "${bus_env[@]}")
    e2=$(heard)
    printf '| %s | %.2f | %.2f | %.2f | %s | %s | %s | %s |\n' "$round" "$a" "$n" "$b" \
        "$(echo "scale=2; $n / $a" | bc)" "$(echo "scale=2; $b / $a" | bc)" \
        $((e1 - e0)) $((e2 - e1))
done
kill "$listener"
wait "$listener" || true
listener=""
echo
echo "listener over all rounds: $(tail -2 "$work/listener.txt" | tr '\n' ' ')"
