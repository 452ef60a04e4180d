#!/usr/bin/env bash
# Builds and runs the JPEG benchmark: decoding speed against djpeg on the same file in the
# same run, then time and peak memory for pictures at the limits and past them.
# Usage: bench/jpeg/run.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target jpeg_bench >/dev/null
bench="$build/bench/jpeg/jpeg_bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$bench" make "$work"
echo
"$bench" compare "$work/photo-4000x3000.jpg" 15
echo
for f in photo-6000x5333 photo-prog444-6000x5000 bound-5656x5657-prog past-10950x10958-prog \
         hostile-16384-baseline hostile-65500-prog hostile-3000-scans limit-1000-scans \
         limit-1000-scans-32mp; do
  /usr/bin/time -f "  peak %M KiB, %e s wall" "$bench" decode "$work/$f.jpg"
done
