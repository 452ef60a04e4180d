#!/usr/bin/env bash
# Builds the fuzzers with clang in their own tree and runs one for a bounded time over its
# seeds (copied into a working corpus, which the fuzzer then grows): the RTF reader over the
# RTF fixtures, or the metafile player over the metafile fixtures.
# Usage: fuzz/run.sh [BUILD_DIR] [SECONDS] [rtf|metafile]
# Exits 77 (skipped) when clang++ is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build-fuzz}"
seconds="${2:-60}"
target="${3:-rtf}"
command -v clang++ >/dev/null || { echo "clang++ is not installed" >&2; exit 77; }

mkdir -p "$build"
# Both fuzzers build in one tree; the lock keeps two runs started together from building
# it at the same time.
if ! flock "$build/.build-lock" bash -c \
    'CC=clang CXX=clang++ cmake -S "$0" -B "$1" -G Ninja && cmake --build "$1" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))"' \
    "$here" "$build" >"$build/build-$target.log" 2>&1; then
    cat "$build/build-$target.log" >&2
    exit 1
fi

corpus="$build/corpus-$target"
mkdir -p "$corpus"
case "$target" in
rtf)
    cp -n "$here"/../tests/data/rtf/*.rtf "$corpus"/
    extra=(-dict="$here/rtf.dict")
    ;;
metafile)
    cp -n "$here"/../tests/data/metafile/*.wmf "$here"/../tests/data/metafile/*.emf \
        "$here"/../tests/data/metafile/*.dib "$corpus"/
    extra=()
    ;;
*)
    echo "unknown fuzzer: $target" >&2
    exit 2
    ;;
esac
# Qt's own caches are not freed at exit; leaks are not what this looks for.
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1"
exec "$build/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len=65536 "${extra[@]}" -artifact_prefix="$build/$target-" -print_final_stats=1 \
    "$corpus"
