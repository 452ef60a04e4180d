#!/usr/bin/env bash
# The course search on a generated course of 200 labs × 3 RTF documents as a word processor
# saves them (about 100 KB each, 60 MB in all; make_course.py): the first search with the
# index built, to the complete results (target under 1.5 s), each further keystroke of a word
# typed letter by letter (target under 50 ms), the longest the window's event loop waited
# meanwhile, and the memory the index added. RUNS runs in fresh processes (default 3), with
# the load average beside them.
# Usage: bench/course_search/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
runs="${2:-3}"
data="$(cd "$build" && pwd)/bench/course_search/course"
cmake --build "$build" --target course_search_bench >/dev/null
[ -f "$data/Descript.map" ] || python3 "$here/make_course.py" "$data" 200
echo "course: $(du -sb "$data" | cut -f1) bytes in $(find "$data" -name '*.thr' -o -name '*.tsk' -o -name '*.qst' | wc -l) documents"
for _ in $(seq "$runs"); do
    echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
    QT_QPA_PLATFORM=offscreen "$build/bench/course_search/course_search_bench" "$data" "рекурсия" 2>/dev/null
    echo
done
# Then the same course in the real program under Xvfb: the window's answer to the ping.
if [ -x "$build/bench/course_search/course_search_ping_bench" ]; then
    cmake --build "$build" --target course_search_ping_bench >/dev/null
    echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
    "$build/bench/course_search/course_search_ping_bench" "$data"
fi
