#!/usr/bin/env bash
# Runs the rich-text benchmark: a generated 10 MB Word-style RTF and a 50 MB plain-text
# file, each loaded into the viewer's TRichEdit (offscreen) until its first paint, RUNS times
# in fresh processes; prints every run, the medians and the peak memory. When unrtf is
# installed, each RTF run is paired with `unrtf --text` on the same file, right before or
# after it (the order alternating), and every pair's ratio is printed with their median:
# on a loaded machine both of a pair see the same load. UNRTF=0 leaves unrtf out (a run of it
# takes many seconds). The load average goes with the figures.
# First it times the RTF reader alone on the same file, into a sink that keeps nothing, and
# the floor: QTextDocument holding the same characters without the reader (FloorBench.cpp),
# beside the whole load from the same bytes in that process.
# Usage: bench/richtext/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
runs="${2:-11}"
bench="$build/bench/richtext/richtext_bench"
data="$build/bench/richtext/data"
cmake --build "$build" --target richtext_bench richtext_reader_bench richtext_floor_bench >/dev/null
[ -f "$data/word.rtf" ] && [ -f "$data/plain.txt" ] || python3 "$here/make_corpus.py" "$data"

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

paired=0
if [ "${UNRTF:-1}" != 0 ] && command -v unrtf >/dev/null; then paired=1; fi
load() { cut -d' ' -f1-3 /proc/loadavg; }
labdesk_once() { QT_QPA_PLATFORM=offscreen "$bench" "$1" 2>/dev/null; }
unrtf_once() { # milliseconds
    local start
    start=$(date +%s%N)
    unrtf --text "$1" >/dev/null 2>&1 || true
    echo $(( ($(date +%s%N) - start) / 1000000 ))
}

measure() { # FILE LABEL TARGET_MS PAIR_WITH_UNRTF
    local file="$1" label="$2" target="$3" pair="$4" out paints=() rss=() ratios=() u
    local before
    before="$(load)"
    for i in $(seq "$runs"); do
        if [ "$pair" = 1 ] && ((i % 2 == 0)); then u=$(unrtf_once "$file"); fi
        out="$(labdesk_once "$file")"
        if [ "$pair" = 1 ] && ((i % 2 == 1)); then u=$(unrtf_once "$file"); fi
        paints+=("$(echo "$out" | field first_paint_ms)")
        rss+=("$(echo "$out" | field maxrss_kb)")
        if [ "$pair" = 1 ]; then
            ratios+=("$(awk -v u="$u" -v l="${paints[-1]}" 'BEGIN {printf "%.1f", u / l}')")
        fi
    done
    local size_kb=$(( $(stat -c %s "$file") / 1024 ))
    local p m
    p="$(printf '%s\n' "${paints[@]}" | median)"
    m="$(printf '%s\n' "${rss[@]}" | sort -n | tail -1)"
    printf '%-10s %6d KB  first paint median %8.1f ms (target < %d ms)  runs: %s\n' \
        "$label" "$size_kb" "$p" "$target" "${paints[*]}"
    printf '%-10s peak memory %d KB = %.1f x the file (target < 20 x for RTF)\n' \
        "$label" "$m" "$(awk -v a="$m" -v b="$size_kb" 'BEGIN {print a / b}')"
    if [ "$pair" = 1 ]; then
        printf '%-10s unrtf --text / labdesk, each pair: %s\n' "$label" "${ratios[*]}"
        printf '%-10s median %.1f x faster than unrtf (target >= 4 x)\n' "$label" \
            "$(printf '%s\n' "${ratios[@]}" | median)"
    fi
    printf '%-10s load %s -> %s\n' "$label" "$before" "$(load)"
}

echo "reader     $("$build/bench/richtext/richtext_reader_bench" "$data/word.rtf" "$runs" | tail -1)"
QT_QPA_PLATFORM=offscreen "$build/bench/richtext/richtext_floor_bench" "$data/word.rtf" "$runs" 2>/dev/null |
    grep -E 'characters|median' | sed 's/^/floor      /'
measure "$data/word.rtf" rtf 200 "$paired"
measure "$data/plain.txt" plain 2000 0
[ "$paired" = 1 ] || echo "unrtf comparison skipped (not installed, or UNRTF=0)"
