#!/usr/bin/env bash
# Start-up to the main window shown and idle: labdesk on the sample course against the
# smallest Qt Widgets program with a menu bar and a list, medians of N runs each, both
# under Xvfb and on the offscreen platform. Usage: startup.sh BUILD_DIR [N]
set -euo pipefail
build=${1:?build dir}
runs=${2:-21}
work=$(mktemp -d)
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$build/course/." "$work/"
rm -f "$work/labdesk"
cp "$build/bench/shell/startup_labdesk" "$work/labdesk"
cp "$build/bench/shell/startup_minimal" "$work/minimal"

Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
measure() { # platform program
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N)
    (cd / && env QT_QPA_PLATFORM="$1" DISPLAY="$display" "$work/$2" >/dev/null 2>&1)
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000))
  done | median
}
for platform in xcb offscreen; do
  m=$(measure "$platform" minimal)
  l=$(measure "$platform" labdesk)
  awk -v p="$platform" -v m="$m" -v l="$l" \
    'BEGIN {printf "%-9s minimal %6.1f ms  labdesk %6.1f ms  ratio %.2f (target <= 1.20)\n", p, m/1000, l/1000, l/m}'
done
