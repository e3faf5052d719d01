#!/usr/bin/env bash
# Makes the Debian package with the README's command, checks what it holds and how it is
# described, unpacks it into a scratch root and starts the program from there under a real X
# server with files, a folder and a missing name on its command line.
# Usage: package.sh SOURCE_DIR BUILD_DIR SMOKE_SCRIPT
set -euo pipefail
source=$1
build=$2
smoke=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$(cd "$scratch" && "$source/tools/package.sh" "$build" | tail -n 1)
[ -f "$deb" ] || fail "the package command made no package"
echo "made $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "Section is not graphics"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/vantorel usr/libexec/vantorel/vantorel usr/libexec/vantorel/nconvert \
    usr/share/vantorel/HAND-M.CUR usr/share/vantorel/x/o.cjs \
    usr/share/doc/vantorel/copyright usr/share/doc/vantorel/changelog.gz \
    usr/share/man/man1/vantorel.1.gz usr/share/man/man1/nconvert.1.gz \
    usr/share/applications/example.vantorel.Vantorel.desktop \
    usr/share/metainfo/example.vantorel.Vantorel.metainfo.xml \
    usr/share/icons/hicolor/256x256/apps/example.vantorel.Vantorel.png; do
    [ -e "$root/$f" ] || fail "not in the package: $f"
done
for program in vantorel nconvert; do
    file -L "$root/usr/libexec/vantorel/$program" | grep -q ', stripped' ||
        fail "$program is not stripped"
done
# A package never opens a web page unasked.
grep -qx 'VANTOREL_HOME_PAGE_DRAW:BOOL=OFF' "$build/CMakeCache.txt" ||
    fail "the package was built with the home-page draw"

desktop-file-validate "$root/usr/share/applications/example.vantorel.Vantorel.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/example.vantorel.Vantorel.metainfo.xml"
grep -qx 'MimeType=image/vnd.zbrush.pcx;image/x-pcx;' \
    "$root/usr/share/applications/example.vantorel.Vantorel.desktop" || fail "no PCX MimeType"

echo "== lintian =="
lintian --fail-on error,warning --display-info "$deb"

# The file manager's "Open with": files, a folder and a name that is not there.
pictures=$scratch/pictures
mkdir -p "$pictures/folder/deeper"
cp "$root/usr/share/vantorel/Samples/"*.pcx "$pictures/"
touch "$pictures/folder/b.pcx" "$pictures/folder/deeper/c.pcx"
first=$(find "$pictures" -maxdepth 1 -name '*.pcx' | sort | head -n 1)
out=$("$smoke" "$root/usr/bin/vantorel" "$first" "$pictures/folder" "$pictures/missing.pcx")
echo "$out"
listed=$(sed -n 's/^smoke test: listed //p' <<<"$out")
expected=$(printf '%s\n' "$first" "$pictures/folder/b.pcx" "$pictures/folder/deeper/c.pcx")
[ "$listed" = "$expected" ] || fail "listed: $listed"
[ "$(grep -c '^smoke test: message box: .*missing.pcx' <<<"$out")" -eq 1 ] ||
    fail "the missing name was not reported once"
echo "PASS"
