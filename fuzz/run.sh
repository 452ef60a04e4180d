#!/usr/bin/env bash
# Builds the RTF fuzzer with clang in its own tree and runs it for a bounded time over the
# test fixtures (copied into a working corpus, which the fuzzer then grows).
# Usage: fuzz/run.sh [BUILD_DIR] [SECONDS]   Exits 77 (skipped) when clang++ is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build-fuzz}"
seconds="${2:-60}"
command -v clang++ >/dev/null || { echo "clang++ is not installed" >&2; exit 77; }

mkdir -p "$build"
if ! { CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja &&
       cmake --build "$build" -j"$(nproc)"; } >"$build/build.log" 2>&1; then
    cat "$build/build.log" >&2
    exit 1
fi

corpus="$build/corpus"
mkdir -p "$corpus"
cp -n "$here"/../tests/data/rtf/*.rtf "$corpus"/
# Qt's own caches are not freed at exit; leaks are not what this looks for.
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1"
exec "$build/rtf_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len=65536 -dict="$here/rtf.dict" -artifact_prefix="$build/" -print_final_stats=1 \
    "$corpus"
