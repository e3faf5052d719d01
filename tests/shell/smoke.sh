#!/usr/bin/env bash
# Starts the program under a real X server with a fresh settings folder and checks that its main
# window comes up, that the program ends cleanly, that it kept its settings in that folder, and
# that it cleared the scratch folder a killed earlier run left and took its own along at the end.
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
mkdir -m 700 -p "$TMPDIR/vantorel-KiLLed01"
: >"$TMPDIR/vantorel-KiLLed01/vornek12345678.pcx"
export QT_QPA_PLATFORM=xcb VANTOREL_SMOKE_TEST=1 LC_ALL=C.UTF-8
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

status=0
xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@" >"$scratch/out" 2>&1 || status=$?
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
left=$(find "$TMPDIR" -maxdepth 1 -name 'vantorel-*')
if [ -n "$left" ]; then
    echo "FAIL: scratch folders outlived the program: $left" >&2
    exit 1
fi
echo "PASS"
