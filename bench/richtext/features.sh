#!/usr/bin/env bash
# What each destination and paragraph feature costs: the documents of make_features.py, the
# reader alone and the load into the viewer's text area until its first paint, each the
# median of RUNS fresh runs, beside the baseline document without the feature.
# Usage: bench/richtext/features.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
runs="${2:-5}"
data="$build/bench/richtext/features"
cmake --build "$build" --target richtext_bench richtext_reader_bench >/dev/null
[ -f "$data/baseline.rtf" ] || python3 "$here/make_features.py" "$data"

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

printf '%-12s %8s %12s %14s %10s\n' document KB reader_ms first_paint_ms blocks
for name in baseline boxes box_runs footnotes nested text_boxes numbering contextual; do
    file="$data/$name.rtf"
    reader="$("$build/bench/richtext/richtext_reader_bench" "$file" "$runs" | field reader_median_ms)"
    paints=()
    blocks=0
    for _ in $(seq "$runs"); do
        out="$(QT_QPA_PLATFORM=offscreen "$build/bench/richtext/richtext_bench" "$file" 2>/dev/null)"
        paints+=("$(echo "$out" | field first_paint_ms)")
        blocks="$(echo "$out" | field blocks)"
    done
    printf '%-12s %8d %12s %14s %10s\n' "$name" "$(( $(stat -c %s "$file") / 1024 ))" "$reader" \
        "$(printf '%s\n' "${paints[@]}" | median)" "$blocks"
done
