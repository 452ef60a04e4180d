#!/usr/bin/env bash
# Start-up to the main window shown and idle: labdesk on the sample course against the
# smallest Qt Widgets program with a menu bar and a list. Each run is a pair, the two
# programs one right after the other, the order alternating from pair to pair, so that a
# loaded machine slows both alike; every pair's ratio is printed, then the medians. Both
# under Xvfb and on the offscreen platform. The load average goes with the figures.
# Then the same pairs with the minimal program on both sides: how far apart two runs of one
# program fall here, the measurement's own spread, against which labdesk's ratios are read.
# With --breakdown, instead: instruction counts of each start-up step under callgrind
# (one run each; repeatable however busy the machine is).
# Usage: startup.sh BUILD_DIR [N] | startup.sh BUILD_DIR --breakdown
set -euo pipefail
build=${1:?build dir}
runs=${2:-11}
work=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$build/course/." "$work/"
rm -f "$work/labdesk"
cp "$build/bench/shell/startup_labdesk" "$work/labdesk"
cp "$build/bench/shell/startup_minimal" "$work/minimal"
cp "$build/bench/shell/startup_minimal" "$work/minimal2"
load() { cut -d' ' -f1-3 /proc/loadavg; }

if [ "$runs" = --breakdown ]; then
  command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 1; }
  # One profile per thread: the main thread's is the first; counts are looked up in all.
  for p in minimal labdesk; do
    (cd "$work" && QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --separate-threads=yes \
      --callgrind-out-file="$work/$p.cg" "./$p" >/dev/null 2>&1)
    : >"$work/$p.txt"
    for f in "$work/$p.cg"-*; do
      callgrind_annotate --inclusive=yes --threshold=100 "$f" 2>/dev/null >"$f.txt"
      cat "$f.txt" >>"$work/$p.txt"
    done
  done
  # The inclusive count of the first function whose line matches the pattern.
  count() { grep -E -m1 "$2" "$work/$1.txt" | awk '{gsub(",", "", $1); print $1}'; }
  totals() { grep -h 'PROGRAM TOTALS' "$@" | awk '{gsub(",", "", $1); n += $1} END {print n}'; }
  total() { totals "$work/$1.txt"; }
  main() { totals "$work/$1.cg-01.txt"; }
  row() { awk -v n="$2" -v t="$3" 'BEGIN {printf "  %-52s %7.2f M instructions\n", t, n / 1e6}'; }
  echo "start-up breakdown, offscreen, callgrind (load $(load))"
  row minimal "$(total minimal)" "minimal program, all threads"
  row minimal "$(main minimal)" "minimal program, main thread"
  row labdesk "$(total labdesk)" "labdesk, all threads"
  row labdesk "$(main labdesk)" "labdesk, main thread"
  row labdesk "$(count labdesk ':QApplication::QApplication\(')" "  QApplication"
  row labdesk "$(count labdesk 'InstallFontSubstitutions')" "  font substitutions (reads the font database)"
  row labdesk "$(count labdesk 'TMainForm::TMainForm\(\)')" "  main window"
  row labdesk "$(count labdesk 'TMainForm::FormCreate\(\)')" "    its creation handler"
  row labdesk "$(count labdesk 'TForm1::TForm1\(\)')" "  viewer"
  row labdesk "$(count labdesk 'TAboutBox::TAboutBox\(\)')" "  About box"
  row labdesk "$(count labdesk 'TAboutBox::FormCreate\(\)')" "    its creation handler (on this thread)"
  row labdesk "$(count labdesk 'anonymous namespace.::LayOut\(TLabelText')" "    its labels' layout"
  row labdesk "$(count labdesk ':DecodeJpeg\(')" "  decoding Resource.dat (worker thread)"
  row labdesk "$(count labdesk ':FcInitLoadConfigAndFonts ')" "  reading the font configuration"
  row labdesk "$(count labdesk 'QIcon::QIcon\(QString')" "  the window icon"
  row labdesk "$(count labdesk ':QApplication::exec\(')" "  showing and the loop until idle"
  exit 0
fi

Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"

once() { # platform program: microseconds from start to end
  local t0 t1
  t0=$(date +%s%N)
  (cd / && env QT_QPA_PLATFORM="$1" DISPLAY="$display" "$work/$2" >/dev/null 2>&1)
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
pairs() { # platform label other: the minimal program against another, RUNS pairs
  local platform=$1 label=$2 other=$3 shown=${4:-$3}
  once "$platform" minimal >/dev/null; once "$platform" "$other" >/dev/null # warm the caches
  before=$(load)
  : >"$work/pairs"
  for i in $(seq "$runs"); do
    if ((i % 2)); then m=$(once "$platform" minimal); l=$(once "$platform" "$other")
    else l=$(once "$platform" "$other"); m=$(once "$platform" minimal); fi
    echo "$m $l $(awk -v m="$m" -v l="$l" 'BEGIN {printf "%.3f", l/m}')" >>"$work/pairs"
  done
  awk -v p="$label" 'BEGIN {printf "%-17s ratios:", p} {printf " %s", $3} END {print ""}' "$work/pairs"
  mm=$(cut -d' ' -f1 "$work/pairs" | median)
  lm=$(cut -d' ' -f2 "$work/pairs" | median)
  rm=$(cut -d' ' -f3 "$work/pairs" | median)
  worst=$(cut -d' ' -f3 "$work/pairs" | sort -g | tail -1)
  within=$(awk '$3 <= 1.10' "$work/pairs" | wc -l)
  awk -v p="$label" -v o="$shown" -v m="$mm" -v l="$lm" -v r="$rm" -v w="$worst" -v k="$within" \
      -v n="$runs" -v b="$before" -v a="$(load)" \
    'BEGIN {printf "%-17s minimal %6.1f ms  %s %6.1f ms  median ratio %.2f, worst %.2f; %d of %d pairs <= 1.10  (load %s -> %s)\n", p, m/1000, o, l/1000, r, w, k, n, b, a}'
}
for platform in xcb offscreen; do
  pairs "$platform" "$platform" labdesk "labdesk"
  pairs "$platform" "$platform control" minimal2 "again  "
done
