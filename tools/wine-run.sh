#!/usr/bin/env bash
# Runs one Windows program under wine and passes on its output and exit code. The output goes to
# files first: wine's background services inherit the program's handles, and on a pipe they
# would keep the reader (ctest, a shell capture) waiting long after the program has ended.
#   WINEPREFIX=DIR tools/wine-run.sh PROGRAM [ARGUMENT...]
set -u
: "${WINEPREFIX:?set WINEPREFIX to the prefix to use (one inside the build folder)}"
export WINEPREFIX
# No debug chatter, no offer to install .NET or a browser engine, no window.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine=${VANTOREL_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}

capture=$(mktemp -d)
trap 'rm -rf "$capture"' EXIT
"$wine" "$@" </dev/null >"$capture/out" 2>"$capture/err"
status=$?
cat "$capture/out"
cat "$capture/err" >&2
exit "$status"
