#!/usr/bin/env bash
# Runs the rich-text benchmark: a generated 10 MB Word-style RTF and a 50 MB plain-text
# file, each loaded into the viewer's TRichEdit (offscreen) until its first paint, RUNS times
# in fresh processes; prints the medians and the peak memory, and times `unrtf --text` on the
# same RTF when it is installed (UNRTF_RUNS times, default once: it takes about a minute).
# First it times the RTF reader alone on the same file, into a sink that keeps nothing.
# Usage: bench/richtext/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
runs="${2:-7}"
bench="$build/bench/richtext/richtext_bench"
data="$build/bench/richtext/data"
cmake --build "$build" --target richtext_bench richtext_reader_bench >/dev/null
[ -f "$data/word.rtf" ] && [ -f "$data/plain.txt" ] || python3 "$here/make_corpus.py" "$data"

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

measure() { # FILE LABEL TARGET_MS
    local file="$1" label="$2" target="$3" out paints=() rss=()
    for _ in $(seq "$runs"); do
        out="$(QT_QPA_PLATFORM=offscreen "$bench" "$file" 2>/dev/null)"
        paints+=("$(echo "$out" | field first_paint_ms)")
        rss+=("$(echo "$out" | field maxrss_kb)")
    done
    local size_kb=$(( $(stat -c %s "$file") / 1024 ))
    local p m
    p="$(printf '%s\n' "${paints[@]}" | median)"
    m="$(printf '%s\n' "${rss[@]}" | sort -n | tail -1)"
    printf '%-10s %6d KB  first paint median %8.1f ms (target < %d ms)  runs: %s\n' \
        "$label" "$size_kb" "$p" "$target" "${paints[*]}"
    printf '%-10s peak memory %d KB = %.1f x the file (target < 20 x for RTF)\n' \
        "$label" "$m" "$(awk -v a="$m" -v b="$size_kb" 'BEGIN {print a / b}')"
    echo "$p"  > "$data/$label.median"
}

echo "reader     $("$build/bench/richtext/richtext_reader_bench" "$data/word.rtf" "$runs" | tail -1)"
measure "$data/word.rtf" rtf 1000
measure "$data/plain.txt" plain 2000

if [ "${UNRTF_RUNS:-1}" -lt 1 ]; then
    echo "unrtf comparison not asked for (UNRTF_RUNS=0)"
elif command -v unrtf >/dev/null; then
    times=()
    for _ in $(seq "${UNRTF_RUNS:-1}"); do
        start=$(date +%s%N)
        unrtf --text "$data/word.rtf" >/dev/null 2>&1 || true
        times+=("$(( ($(date +%s%N) - start) / 1000000 ))")
    done
    u="$(printf '%s\n' "${times[@]}" | median)"
    printf 'unrtf      --text median %d ms; labdesk is %.1f x faster (target >= 3 x)\n' \
        "$u" "$(awk -v a="$u" -v b="$(cat "$data/rtf.median")" 'BEGIN {print a / b}')"
else
    echo "unrtf is not installed: peer comparison skipped"
fi
