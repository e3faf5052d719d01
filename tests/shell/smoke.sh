#!/usr/bin/env bash
# Starts the program under a real X server with a fresh settings folder and checks that its main
# window comes up, that the program ends cleanly, that it kept its settings in that folder, that
# it cleared the scratch folder a killed earlier run left, took its own along at the end and left
# the user's own vantorel-* folder alone, that every name after "--" reached it as a name, and
# that a name which is not valid UTF-8 is reported, not swapped for another file.
# Usage: smoke.sh PROGRAM [ARGUMENT...]
set -euo pipefail
program=$1
shift
if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is missing: run tools/install-deps.sh" >&2
    exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export TMPDIR="$scratch/tmp"
mkdir -p "$TMPDIR/vantorel-0.1.0"
echo "the user's own" >"$TMPDIR/vantorel-0.1.0/README"
export QT_QPA_PLATFORM=xcb VANTOREL_SMOKE_TEST=1 LC_ALL=C.UTF-8
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

# A first start is killed once its scratch folder is there, as a crash or kill -9 would end it;
# the second start, the one checked, must clear what it left.
# shellcheck disable=SC2016
killed_first='
    env -u VANTOREL_SMOKE_TEST "$@" >/dev/null 2>&1 &
    first=$!
    for _ in $(seq 1000); do
        for folder in "$TMPDIR"/vantorel-*/; do
            if [ -e "$folder.vantorel-scratch" ]; then
                kill -KILL "$first"
                wait "$first" 2>/dev/null || true
                : >"${folder}vornek12345678.pcx"
                echo "killed run left ${folder%/}"
                exec "$@"
            fi
        done
        sleep 0.02
    done
    echo "the first start made no scratch folder"
    exit 1'
# A name that is not valid UTF-8 beside its twin with U+FFFD in that place: the program must
# report the first, never list the second in its stead.
mkdir "$scratch/names"
bad=$(printf '%s/names/bad-\377.pcx' "$scratch")
: >"$bad"
: >"$(printf '%s/names/bad-\357\277\275.pcx' "$scratch")"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$killed_first" bash "$program" "$@" "$bad" \
    >"$scratch/out" 2>&1 || status=$?
cat "$scratch/out"
if [ "$status" -ne 0 ]; then
    echo "FAIL: the program ended with status $status" >&2
    exit 1
fi
if ! grep -q 'main window exposed, "Vantorel"' "$scratch/out"; then
    echo "FAIL: the main window never came up" >&2
    exit 1
fi
if grep -qiE 'could not parse|AddressSanitizer|runtime error' "$scratch/out"; then
    echo "FAIL: warnings above" >&2
    exit 1
fi
store="$XDG_CONFIG_HOME/Tarnwick/Vantorel.conf"
if ! grep -qx 'Combo1=0' "$store" 2>/dev/null; then
    echo "FAIL: the first start did not store Combo1=0 in $store" >&2
    exit 1
fi
if ! grep -q '^killed run left ' "$scratch/out"; then
    echo "FAIL: no killed run to clear up after" >&2
    exit 1
fi
left=$(find "$TMPDIR" -maxdepth 1 -name 'vantorel-*' ! -name vantorel-0.1.0)
if [ -n "$left" ]; then
    echo "FAIL: scratch folders outlived the program: $left" >&2
    exit 1
fi
if [ "$(cat "$TMPDIR/vantorel-0.1.0/README" 2>/dev/null)" != "the user's own" ]; then
    echo "FAIL: the user's vantorel-0.1.0 folder was touched" >&2
    exit 1
fi
if grep -q 'bad-' "$scratch/out" || ! grep -q 'not valid UTF-8' "$scratch/out"; then
    echo "FAIL: a name that is not valid UTF-8 was listed as another file, or not reported" >&2
    exit 1
fi
after_dashes=0
for argument in "$@"; do
    if [ "$after_dashes" -eq 1 ] && ! grep -qF -- "$argument" "$scratch/out"; then
        echo "FAIL: $argument, named after --, never reached the program" >&2
        exit 1
    fi
    [ "$argument" = "--" ] && after_dashes=1
done
echo "PASS"
