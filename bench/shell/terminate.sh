#!/usr/bin/env bash
# A termination request during a long document load: labdesk in a private X server with
# openbox, DOCUMENT as the first lab's theory; the lab is selected and the theory button
# pressed from the keyboard, SIGNAL (TERM) is sent DELAY seconds (0.5) later, and the time
# from the signal to the end of the process is printed with the exit code.
# Usage: terminate.sh BUILD_DIR DOCUMENT [SIGNAL] [DELAY] [RUNS]
# PROGRAM=path runs that executable in place of the build's (an older build, to compare).
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
document=$(realpath "${2:?document}")
sig=${3:-TERM}
delay=${4:-0.5}
runs=${5:-3}
work=$(mktemp -d)
xvfb= wm=
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$build/course/." "$work/"
cp "$document" "$work/lab1.thr"
[ -n "${PROGRAM:-}" ] && cp "$PROGRAM" "$work/labdesk"
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(tr -d '\n' <"$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
until xprop -root >/dev/null 2>&1; do sleep 0.05; done
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do sleep 0.05; done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$runs"); do
  "$work/labdesk" &
  pid=$!
  main=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^Тарвенол$' | head -1)
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
  until [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$main" ]; do sleep 0.02; done
  # The list has the focus: Down selects the first lab, Tab reaches the theory button.
  xdotool key --window "$main" Down
  sleep 0.2
  xdotool key --window "$main" Tab Return
  sleep "$delay"
  start=$(date +%s.%N)
  kill -s "$sig" "$pid"
  code=0
  wait "$pid" || code=$?
  end=$(date +%s.%N)
  printf 'run %d: SIG%s %.0f ms to the end, exit code %d\n' "$run" "$sig" \
    "$(echo "($end - $start) * 1000" | bc)" "$code"
done
