#!/usr/bin/env bash
# The fuzzers, built with clang in a tree of their own and run for a bounded time.
#   fuzz/run.sh build TREE                   configures TREE and builds the five fuzzers
#   fuzz/run.sh run TREE TARGET [SECONDS]    runs one over TREE/corpus-TARGET, first seeded
#                                            with our fixtures and with the inputs that once
#                                            failed (regressions/TARGET; the fuzzer then
#                                            grows it)
# A run fails on any crash, sanitizer report, input slower than the timeout or use of more
# memory than the limit: the program's bounds (2 s, 1.5 GiB) with room for the sanitizers.
# Exits 77 (skipped) when clang++ is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
mode="${1:?usage: fuzz/run.sh build TREE | run TREE TARGET [SECONDS]}"
tree="${2:?no tree given}"
command -v clang++ >/dev/null || { echo "clang++ is not installed" >&2; exit 77; }

if [ "$mode" = build ]; then
    mkdir -p "$tree"
    flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
    flags="$flags -fno-omit-frame-pointer"
    if ! { CC=clang CXX=clang++ cmake -S "$root" -B "$tree" -G Ninja -DLABDESK_FUZZ=ON \
               -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="$flags" \
               -DCMAKE_CXX_FLAGS="$flags" \
               -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" &&
           cmake --build "$tree" -j"${JOBS:-$(nproc)}" --target fuzzers; } >"$tree/build.log" 2>&1; then
        cat "$tree/build.log" >&2
        exit 1
    fi
    exit 0
fi

target="${3:?no target given}"
seconds="${4:-60}"
corpus="$tree/corpus-$target"
mkdir -p "$corpus"
options=()
case "$target" in
rtf_fuzzer)
    cp -n "$root"/tests/data/rtf/*.rtf "$here"/regressions/rtf_fuzzer/* "$corpus"/
    for f in "$root"/course/*.thr "$root"/course/*.tsk "$root"/course/*.qst; do
        cp -n "$f" "$corpus/course-$(basename "$f")"
    done
    options+=(-dict="$here/rtf.dict" -max_len=65536) ;;
plaintext_fuzzer)
    cp -n "$here"/regressions/plaintext_fuzzer/* "$corpus"/
    for f in "$root"/course/*.thr "$root"/course/*.tsk "$root"/course/*.qst "$root"/course/labs/*; do
        [ "$(head -c 5 "$f")" = '{\rtf' ] || cp -n "$f" "$corpus/course-$(basename "$f")"
    done
    # One line past the block bound, with and without break opportunities.
    [ -f "$corpus/long-line" ] || { printf 'word %.0s' $(seq 1800); printf 'x%.0s' $(seq 5000); } \
        >"$corpus/long-line"
    options+=(-max_len=65536) ;;
catalogue_fuzzer)
    cp -n "$root"/course/Descript.map "$corpus"/
    printf 'Lab=labs\\lab1\r\nlab=LABS\\SUB\\doc\nno equals\r=\r\n\xc0\xc1=..\\x\n' \
        >"$corpus/shapes.map"
    options+=(-max_len=8192) ;;
jpeg_fuzzer)
    cp -n "$root"/course/Resource.dat "$corpus"/
    # Smaller pictures of other kinds from the course's own, when the tools are there.
    if command -v djpeg >/dev/null && command -v cjpeg >/dev/null; then
        small="$(mktemp)"
        djpeg -scale 1/8 -pnm "$root"/course/Resource.dat >"$small"
        cjpeg -quality 75 "$small" >"$corpus/small.jpg"
        cjpeg -progressive "$small" >"$corpus/progressive.jpg"
        cjpeg -grayscale "$small" >"$corpus/grey.jpg"
        cjpeg -restart 1 -sample 2x2 "$small" >"$corpus/restart.jpg"
        cjpeg -arithmetic "$small" >"$corpus/arithmetic.jpg" 2>/dev/null || true
        rm -f "$small"
    fi
    options+=(-max_len=65536) ;;
metafile_fuzzer)
    cp -n "$root"/tests/data/metafile/*.wmf "$root"/tests/data/metafile/*.emf \
        "$root"/tests/data/metafile/*.dib "$root"/tests/data/metafile/*.pict \
        "$here"/regressions/metafile_fuzzer/* "$corpus"/
    options+=(-max_len=65536) ;;
*)
    echo "no fuzzer $target" >&2
    exit 2 ;;
esac

# Leaks are looked for after each input; the caches of two system libraries are not ours.
# Not once more at exit: by then the whole run's caches are all that is left, and the
# sanitizer's own thread stopper has crashed there (signal 11 in its tracer, after every
# input had passed) while Qt's threads were winding down.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0:leak_check_at_exit=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$tree/artifacts-$target"
# libFuzzer's own failure exit code is 77, which ctest reads as "skipped": any finding exits 1.
exec "$tree/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
    -malloc_limit_mb=2048 -error_exitcode=1 -timeout_exitcode=1 \
    -artifact_prefix="$tree/artifacts-$target/" -print_final_stats=1 "${options[@]}" "$corpus"
