#!/usr/bin/env bash
# The Windows converter under wine against the Linux one over the corpus: the same bytes for every
# output, the same exit code and message for every refusal, and nothing else left in the folder.
# Each file gets one of the settings in turn, so every file and every setting is covered once.
#   WINEPREFIX=DIR compare_with_linux.sh LINUX_NCONVERT WINDOWS_NCONVERT CORPUS_DIR
set -euo pipefail
linux=$1
windows=$2
corpus=$3
: "${WINEPREFIX:?set WINEPREFIX to a booted prefix}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine=${VANTOREL_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/windows"
settings=("-colors 256" "-colors 16" "-colors 4 -dither" "-colors 16 -dither" "-colors 4"
          "-colors 256 -dither" "-colors 2")

# Relative input paths, so both converters name an input in the same words.
cd "$corpus"
mapfile -t files < <(find pcx photos-pcx photos-pcx8 -type f | LC_ALL=C sort)
[ "${#files[@]}" -gt 0 ] || { echo "no corpus files under $corpus" >&2; exit 1; }
cases="$work/cases"
for n in "${!files[@]}"; do
    printf '%s\t%s\t%s\n' "$n" "${settings[n % ${#settings[@]}]}" "${files[n]}"
done >"$cases"

# run_cases FOLDER PROGRAM... < lines of "n<TAB>setting<TAB>file". Output to files only: wine's
# services would hold a pipe open.
run_cases() {
    local folder=$1
    shift
    local n setting file
    while IFS=$'\t' read -r n setting file; do
        # shellcheck disable=SC2086 # the setting is several words on purpose
        "$@" $setting -o "$folder/$n.pcx" "$file" </dev/null >"$folder/$n.out" 2>"$folder/$n.err" &&
            echo 0 >"$folder/$n.code" || echo $? >"$folder/$n.code"
    done
}
run_cases "$work/linux" "$linux" <"$cases"
# Two lanes for the slower side; wine starts every process afresh.
split -n r/2 "$cases" "$work/lane."
for lane in "$work"/lane.*; do
    run_cases "$work/windows" "$wine" "$windows" <"$lane" &
done
wait

failed=0
stray=0
while IFS=$'\t' read -r n setting file; do
    problem=""
    if ! cmp -s "$work/linux/$n.code" "$work/windows/$n.code"; then
        problem="exit code $(cat "$work/linux/$n.code") on Linux, $(cat "$work/windows/$n.code") on Windows"
    elif ! cmp -s "$work/linux/$n.err" "$work/windows/$n.err"; then
        problem="messages differ: '$(cat "$work/linux/$n.err")' and '$(cat "$work/windows/$n.err")'"
    elif [ -e "$work/linux/$n.pcx" ] || [ -e "$work/windows/$n.pcx" ]; then
        if ! cmp -s "$work/linux/$n.pcx" "$work/windows/$n.pcx"; then
            problem="outputs differ (or one is missing)"
        fi
    fi
    if [ -n "$problem" ]; then
        echo "DIFFERS: $file $setting: $problem"
        failed=$((failed + 1))
    fi
done <"$cases"
total=$(wc -l <"$cases")
for side in linux windows; do
    leftover=$(find "$work/$side" -type f ! -name '*.pcx' ! -name '*.out' ! -name '*.err' ! -name '*.code' | wc -l)
    if [ "$leftover" -ne 0 ]; then
        echo "DIFFERS: $leftover stray files left by the $side converter"
        stray=1
    fi
done
refused=$(grep -Lx 0 "$work"/linux/*.code | wc -l)
echo "Windows converter against Linux over $total corpus files ($refused refused): $((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$stray" -eq 0 ]
