#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks the installed layout, and starts the installed
# program through its launcher the way the smoke test starts the built one.
# Usage: install.sh BUILD_DIR SMOKE_SCRIPT
set -euo pipefail
build=$1
smoke=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

appdir=$(dirname "$(find "$prefix" -path '*/vantorel/vantorel' -type f | head -n 1)")
missing=0
for f in "$prefix/bin/vantorel" "$appdir/vantorel" "$appdir/nconvert" "$appdir/HAND-M.CUR" \
    "$appdir/x/o.cjs" \
    "$prefix/share/applications/example.vantorel.Vantorel.desktop" \
    "$prefix/share/metainfo/example.vantorel.Vantorel.metainfo.xml" \
    "$prefix/share/icons/hicolor/48x48/apps/example.vantorel.Vantorel.png" \
    "$prefix/share/icons/hicolor/256x256/apps/example.vantorel.Vantorel.png"; do
    if [ ! -e "$f" ]; then
        echo "FAIL: not installed: ${f#"$prefix"/}" >&2
        missing=1
    fi
done
if ! ls "$appdir/Splash/"* >/dev/null 2>&1; then
    echo "FAIL: no splash picture installed" >&2
    missing=1
fi
[ "$missing" -eq 0 ] || exit 1
[ -x "$prefix/bin/vantorel" ] || { echo "FAIL: the launcher is not executable" >&2; exit 1; }
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/example.vantorel.Vantorel.desktop"
fi
"$smoke" "$prefix/bin/vantorel"
