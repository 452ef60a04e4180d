#!/usr/bin/env bash
# The whole suite once more, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/: any report fails its test. Leak detection stays on; the one leak suppressed is
# Qt's D-Bus thread's inside libdbus at exit (.ci/lsan.supp). The fuzz tier is left to the normal
# run, whose fuzzers carry the same sanitizers; so are the packaging checks (see below).
# Usage: .ci/sanitizers.sh [ctest arguments...]   JOBS=n sets the parallelism (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
jobs="${JOBS:-$(nproc)}"
build=build-asan
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$jobs"
export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
# The packaging checks look at the installed release form (stripped, naming no build folder);
# a sanitized program keeps its sources' paths for its reports, so they are left out here.
ctest --output-on-failure -j"$jobs" -LE fuzz -E '^package[.]' "$@"
