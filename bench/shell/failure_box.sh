#!/usr/bin/env bash
# A start-up failure box must come every time. Starts labdesk in a course folder without
# its catalogue STARTS times, WORKERS at a time, each worker on a private X server (Xvfb)
# with openbox as its window manager, and counts the starts whose failure box openbox never
# came to manage within 10 s (failure_box_probe). Prints each worker's line and the totals,
# with the load average before and after.
# Usage: failure_box.sh BUILD_DIR [STARTS] [WORKERS]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
starts=${2:-10000}
workers=${3:-16}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
probe="$build/bench/shell/failure_box_probe"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
per=$(( (starts + workers - 1) / workers ))
for w in $(seq 1 "$workers"); do
  (
    dir="$work/$w"
    mkdir -p "$dir/course"
    cp "$build/course/labdesk" "$build/course/Resource.dat" "$dir/course/"
    # A private server and its window manager, each waited for until it answers.
    up=
    for attempt in 1 2 3; do
      : >"$dir/display"
      Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" \
        >"$dir/xvfb.log" 2>&1 &
      xvfb=$!
      for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
      export DISPLAY=":$(tr -d '\n' <"$dir/display")"
      for _ in $(seq 200); do xprop -root >/dev/null 2>&1 && { up=1; break; }; sleep 0.05; done
      [ -n "$up" ] && break
      kill "$xvfb" 2>/dev/null || true
    done
    [ -n "$up" ] || { echo "no X server" >"$dir/probe.log"; exit; }
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    wm=$!
    up=
    for _ in $(seq 200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { up=1; break; }
      sleep 0.05
    done
    [ -n "$up" ] || { echo "no window manager on $DISPLAY: $(tr "\n" " " <"$dir/openbox.log")" >"$dir/probe.log"; kill "$xvfb"; exit; }
    "$probe" "$dir/course/labdesk" "$per" 10000 >"$dir/probe.log" 2>&1 || true
    kill "$wm" "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
  ) &
  pids+=($!)
done
wait "${pids[@]}" 2>/dev/null || true
pids=()
total=0; shown=0; stalled=0
for w in $(seq 1 "$workers"); do
  grep -v '^starts ' "$work/$w/probe.log" | sed "s/^/worker $w: /" || true
  line=$(grep '^starts ' "$work/$w/probe.log" || echo "starts 0 shown 0 stalled 0")
  echo "worker $w: $line"
  set -- $line
  total=$((total + $2)); shown=$((shown + $4)); stalled=$((stalled + $6))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "total: starts $total, failure box shown $shown, no box $stalled"
[ "$stalled" -eq 0 ]
