#!/usr/bin/env bash
# --help and --version answer without a display: no X server, no Wayland, no platform named.
# Usage: help.sh PROGRAM
set -euo pipefail
program=$1
quiet() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"; }
fail=0
out=$(quiet --help) || { echo "FAIL: --help ended with status $?" >&2; fail=1; }
[[ "$out" == "usage: vantorel "* ]] || { echo "FAIL: --help printed: $out" >&2; fail=1; }
out=$(quiet some.pcx --version) || { echo "FAIL: --version ended with status $?" >&2; fail=1; }
[[ "$out" =~ ^vantorel\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "FAIL: --version printed: $out" >&2; fail=1; }
[ "$fail" -eq 0 ] && echo PASS
exit "$fail"
