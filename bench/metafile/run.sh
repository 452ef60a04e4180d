#!/usr/bin/env bash
# The metafile player: its cost on hostile pictures, then our fixtures rendered by it and by
# Debian's packaged readers where they are installed (libwmf-bin's wmf2gd; emf2svg's
# emf2svg-conv, rasterised with QtSvg when qt6-svg-dev was there at configure time), each
# sampled at the pixels the unit tests check, and the same 500 mutated copies of each
# fixture through every reader: refused, crashed (killed by a signal) or hung (> 10 s).
# Usage: bench/metafile/run.sh [build-dir]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target metafile_bench >/dev/null || exit 1
bench="$build/bench/metafile/metafile_bench"
data="$root/tests/data/metafile"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "== hostile pictures (800 x 600)"
"$bench" hostile 2>/dev/null

sample() { # image x,y ...
    local image="$1"
    shift
    local format=""
    for p in "$@"; do format+="%[pixel:p{$p}] "; done
    convert "$image" -format "$format" info: 2>/dev/null || echo "(no image)"
}

echo
echo "== fixtures: colour at the sampled pixels"
wmf_points=(50,50 150,50 104,4 150,96)  # red, blue, nothing, black
emf_points=(48,48 144,70 100,20 150,4)  # green, blue, nothing, red
echo "shapes.wmf  expected: red blue transparent black"
"$bench" render wmf "$data/shapes.wmf" "$work/ours.png" 200 100 >/dev/null 2>&1 &&
    echo "  ours:    $(sample "$work/ours.png" "${wmf_points[@]}")"
if command -v wmf2gd >/dev/null; then
    wmf2gd --maxwidth=200 --maxheight=100 --maxsize -o "$work/libwmf.png" "$data/shapes.wmf" \
        >/dev/null 2>&1
    echo "  libwmf:  $(sample "$work/libwmf.png" "${wmf_points[@]}")"
fi
for f in shapes plus plus_unknown; do
    case $f in
    shapes) echo "$f.emf  expected: green blue transparent red"; points=("${emf_points[@]}") ;;
    plus) echo "$f.emf  expected: purple (its EMF+ records)"; points=(96,48) ;;
    plus_unknown) echo "$f.emf  expected: orange (its EMF records)"; points=(96,48) ;;
    esac
    "$bench" render emf "$data/$f.emf" "$work/ours.png" 192 96 >/dev/null 2>&1 &&
        echo "  ours:    $(sample "$work/ours.png" "${points[@]}")"
    if command -v emf2svg-conv >/dev/null &&
        emf2svg-conv -i "$data/$f.emf" -o "$work/p.svg" >/dev/null 2>&1 &&
        "$bench" svg "$work/p.svg" "$work/peer.png" 192 96 2>/dev/null; then
        echo "  emf2svg: $(sample "$work/peer.png" "${points[@]}")"
    fi
done

echo
echo "== 500 mutated copies of the WMF and of the EMF fixtures"
python3 - "$data" "$work/mut" <<'PY'
import os, random, sys
data, out = sys.argv[1], sys.argv[2]
os.makedirs(out)
# The same seed every time: each run of the benchmark plays the same 500 copies.
random.seed(12)
for name in ["shapes.wmf", "placeable.wmf", "shapes.emf", "plus.emf"]:
    base = open(os.path.join(data, name), "rb").read()
    for i in range(250):
        b = bytearray(base)
        kind = random.choice(["flip", "cut", "big", "repeat"])
        if kind == "flip":
            for _ in range(random.randint(1, 8)):
                b[random.randrange(len(b))] = random.randrange(256)
        elif kind == "cut":
            b = b[:random.randrange(len(b))]
        elif kind == "big":
            p = random.randrange(0, len(b) - 4)
            b[p:p + 4] = random.choice([b"\xff\xff\xff\x7f", b"\x00\x00\x00\x80",
                                        b"\xff\xff\x00\x00", b"\x00\x80\x00\x00"])
        else:
            p = random.randrange(len(b))
            q = random.randrange(p, len(b))
            b = b[:q] + b[p:q] * random.randint(1, 20) + b[q:]
        open(os.path.join(out, f"{name}.{i}"), "wb").write(bytes(b))
PY
tally() { # label, then a command that takes the file last
    local label="$1" ok=0 refused=0 crashed=0 hung=0 start end
    shift
    start=$(date +%s.%N)
    for f in "${files[@]}"; do
        timeout 10 bash -c '"$@"' _ "$@" "$f" >/dev/null 2>&1
        case $? in
        0) ok=$((ok + 1)) ;;
        124) hung=$((hung + 1)) ;;
        1[3-9][0-9] | 2[0-9][0-9]) crashed=$((crashed + 1)) ;;
        *) refused=$((refused + 1)) ;;
        esac
    done
    end=$(date +%s.%N)
    printf "  %-8s drawn %3d  refused %3d  crashed %d  hung %d  (%.0f s)\n" "$label" $ok $refused \
        $crashed $hung "$(echo "$end - $start" | bc)"
}
ours_wmf() { "$bench" render wmf "$1" "$work/o.png" 200 100; }
ours_emf() { "$bench" render emf "$1" "$work/o.png" 192 96; }
libwmf() { wmf2gd -o "$work/l.png" "$1"; }
emf2svg() { emf2svg-conv -i "$1" -o "$work/e.svg" && "$bench" svg "$work/e.svg" "$work/e.png" 192 96; }
export bench work
export -f ours_wmf ours_emf libwmf emf2svg
files=("$work"/mut/*.wmf.*)
echo "WMF:"
tally ours ours_wmf
command -v wmf2gd >/dev/null && tally libwmf libwmf
files=("$work"/mut/*.emf.*)
echo "EMF:"
tally ours ours_emf
command -v emf2svg-conv >/dev/null && tally emf2svg emf2svg
