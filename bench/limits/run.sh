#!/usr/bin/env bash
# Runs the hostile-shape benchmark: each file of make_shapes.py opened the way the program
# opens it (a document into the viewer's text area, a catalogue by the main window),
# offscreen, each in a fresh process; prints the time to the first paint or to the failure
# box, and the peak memory, against the bounds: 2 s (1 s where the shape is shown) and 1.5 GiB.
# Usage: bench/limits/run.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
bench="$build/bench/limits/limits_bench"
data="$build/bench/limits/data"
cmake --build "$build" --target limits_bench >/dev/null
[ -f "$data/catalogue-64mb/Descript.map" ] && [ -f "$data/nested-1000.rtf" ] || python3 "$here/make_shapes.py" "$data"

run() { # LABEL MODE TARGET
    local out
    out="$(QT_QPA_PLATFORM=offscreen "$bench" "$2" "$3" 2>/dev/null || true)"
    printf '%-22s %s\n' "$1" "${out:-outcome=crashed}"
}

run "million paragraphs"  document  "$data/million-paragraphs.rtf"
run "4 MB in one line"    document  "$data/one-line-4mb.txt"
run "200 MB in one line"  document  "$data/one-line-200mb.txt"
run "24 large pictures"   document  "$data/pictures.rtf"
run "2 GB sparse document" document "$data/sparse-2g.txt"
run "2 GB sparse catalogue" catalogue "$data/catalogue"
run "row ends, no cells" document "$data/row-ends.rtf"
run "4 far-reaching fills" document "$data/far-fills.rtf"
run "150,000 table rows"  document  "$data/table-150k.rtf"
run "million varied paras" document "$data/million-varied.rtf"
run "60 MB of \\par"        document  "$data/par-60mb.rtf"
run "60 MB, CR line ends" document  "$data/cr-60mb.txt"
run "16,384 fonts"        document  "$data/fonts-16384.rtf"
run "8,192 fonts used"    document  "$data/fonts-8192-used.rtf"
run "700,000 empty lines" document  "$data/empty-lf.txt"
run "700,000 empty pars"  document  "$data/empty-par.rtf"
run "tables 20 deep"      document  "$data/nested-20.rtf"
run "tables 1,000 deep"   document  "$data/nested-1000.rtf"
echo "at the bounds:"
run "4 MB RTF paragraph"  document  "$data/one-paragraph-4mb.rtf"
run "64 MiB in one line"  document  "$data/one-line-64mb.txt"
run "64 MiB of lines"     document  "$data/lines-64mb.txt"
run "64 MiB catalogue"    catalogue "$data/catalogue-64mb"
