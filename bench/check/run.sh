#!/usr/bin/env bash
# labdesk-check on a generated catalogue of a million lines (default), each line a title
# of its own: the time of the whole check, text and JSON, and its peak memory.
# Usage: bench/check/run.sh [build] [lines]
set -euo pipefail
build=${1:-build}
lines=${2:-1000000}
exe="$build/course/labdesk-check"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$dir" "$lines" <<'PY'
import sys
folder, n = sys.argv[1], int(sys.argv[2])
title = "Лабораторная работа №".encode("cp1251")
with open(folder + "/Descript.map", "wb") as f:
    for i in range(n):
        # every tenth line names one of the sample's labs, the rest documents that are missing
        base = b"lab%d" % (i % 5 + 1) if i % 10 == 0 else b"lab%d" % i
        f.write(title + str(i).encode() + b"=" + base + b"\r\n")
PY
cp course/lab1.thr course/lab2.thr course/lab3.thr course/lab4.qst course/Resource.dat "$dir"/
for format in "" "--json"; do
  /usr/bin/time -f "labdesk-check $format: %e s, peak %M KiB" "$exe" $format "$dir" >/dev/null || true
done
echo "lines=$lines catalogue_bytes=$(stat -c %s "$dir/Descript.map")"
