#!/usr/bin/env bash
# labdesk-check on a generated catalogue of a million lines (default), each line a title
# of its own: the time of the whole check, text and JSON, and its peak memory.
# With "sub" the labs' base names are in a sub-folder (d\lab1), which the check must read
# once rather than once for each missing document; with "sub-docs" each lab of the sub-folder
# has its own .thr (a line of plain text) and lacks the other two, so the folder is large.
# Usage: bench/check/run.sh [build] [lines] [flat|sub|sub-docs]
set -euo pipefail
build=${1:-build}
lines=${2:-1000000}
layout=${3:-flat}
exe="$build/course/labdesk-check"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
case "$layout" in
  flat) prefix="" ;;
  sub|sub-docs) prefix='d\'; mkdir "$dir/d" ;;
  *) echo "layout: flat, sub or sub-docs" >&2; exit 2 ;;
esac
python3 - "$dir" "$lines" "$prefix" "$layout" <<'PY'
import sys
folder, n, prefix, layout = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode(), sys.argv[4]
title = "Лабораторная работа №".encode("cp1251")
with open(folder + "/Descript.map", "wb") as f:
    for i in range(n):
        if layout == "sub-docs":
            base = b"lab%d" % i
            with open(folder + "/d/lab%d.thr" % i, "wb") as doc:
                doc.write(b"Theory of lab %d\r\n" % i)
        else:
            # every tenth line names one of the sample's labs, the rest documents that are missing
            base = b"lab%d" % (i % 5 + 1) if i % 10 == 0 else b"lab%d" % i
        f.write(title + str(i).encode() + b"=" + prefix + base + b"\r\n")
PY
docs=(course/lab1.thr course/lab2.thr course/lab3.thr course/lab4.qst)
if [ "$layout" != flat ]; then cp "${docs[@]}" "$dir/d/"; else cp "${docs[@]}" "$dir/"; fi
cp course/Resource.dat "$dir"/
for format in "" "--json" "--quiet"; do
  /usr/bin/time -f "labdesk-check $format: %e s (%U s user, %S s system), peak %M KiB" "$exe" $format "$dir" >/dev/null || true
done
echo "layout=$layout lines=$lines catalogue_bytes=$(stat -c %s "$dir/Descript.map")"
