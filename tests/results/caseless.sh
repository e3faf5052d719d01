#!/bin/sh
# Runs the save's letter-case row on a folder that ignores case: a FUSE view of a scratch folder
# (caseless_fs.py). Skips (77) where FUSE, its Python module or mounting is not available.
# Usage: caseless.sh FORM2_TEST_PROGRAM
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
skip() {
    echo "SKIP: $1"
    exit 77
}
[ -c /dev/fuse ] || skip "no /dev/fuse"
"$python" -c "import fusepy" 2>/dev/null || skip "the Python module fusepy (python3-fusepy) is missing"
work=$(mktemp -d) || exit 1
mkdir "$work/folder" "$work/view"
"$python" "$here/caseless_fs.py" "$work/folder" "$work/view" >"$work/fs.log" 2>&1 &
fs=$!
finish() {
    if mountpoint -q "$work/view"; then
        fusermount -u "$work/view" 2>/dev/null || umount "$work/view"
    fi
    kill "$fs" 2>/dev/null
    wait "$fs" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
tries=0
until mountpoint -q "$work/view"; do
    tries=$((tries + 1))
    if [ $tries -gt 50 ] || ! kill -0 "$fs" 2>/dev/null; then
        cat "$work/fs.log"
        skip "this machine does not allow a FUSE mount"
    fi
    sleep 0.1
done
: >"$work/view/Probe"
[ -e "$work/view/PROBE" ] || {
    echo "the view does not ignore letter case"
    exit 1
}
rm "$work/view/Probe"
VANTOREL_CASE_INSENSITIVE_DIR="$work/view" "$program" "theSaveRulesPlaceEveryCopy:flat where case is ignored"
