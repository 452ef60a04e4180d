#!/usr/bin/env bash
# A start-up failure box must come every time. Starts labdesk in a course folder without
# its catalogue STARTS times, WORKERS at a time, and counts the starts whose failure box the
# window manager never came to manage within 10 s (failure_box_probe). Each start gets a
# fresh private X server (Xvfb, 1024 x 768) and openbox, prepared as the e2e harness does
# (one Shift typed, Cyrillic keysyms put on spare keycodes), so the program starts while the
# window manager is still settling, as in the suite. Prints each worker's stalls and counts,
# the totals and the load average before and after.
# Usage: failure_box.sh BUILD_DIR [STARTS] [WORKERS]
# KEYS=before prepares the keyboard before openbox starts, KEYS=none not at all; the
# default, KEYS=after, once openbox is up, as the e2e harness did.
# With TRACE=1 each start runs under strace, its writes to the X server kept, and a stalled
# start is searched for its failure box's MapWindow request; each stall also checks whether
# openbox still manages a new window (xmessage).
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

# What a stalled start holds: its threads, what Qt holds of the failure box, the windows.
diagnose() {
  set +e +o pipefail
  local pid=$1 dir=$2 box='((void*)&box)'
  local window="((void*(*)(void*))_ZNK7QWidget12windowHandleEv)$box"
  local data="((void*(*)(void*))_Z15qt_qwidget_dataP7QWidget)$box"
  echo "== program $pid"; grep -E '^(State|Threads)' "/proc/$pid/status"
  [ -z "${TRACE:-}" ] && gdb -p "$pid" -batch -nx -ex "thread apply all bt 25" 2>&1 | grep -E '^(Thread|#)'
  echo "== the box: attribute bits (11 mapped, 15 visible), geometry, attribute 49 (outside"
  echo "   the window system's range), minimum, maximum, window visible, window geometry,"
  echo "   screen geometry and available geometry"
  [ -z "${TRACE:-}" ] && gdb -p "$pid" -batch -nx -ex "thread 1" -ex "frame function Application::ShowFailureBox" \
    -ex "p/x *(unsigned*)((char*)$data + 8)" -ex "p *(QRect*)((char*)$data + 20)" \
    -ex "p ((int(*)(void*,int))_ZNK7QWidget20testAttribute_helperEN2Qt15WidgetAttributeE)($box, 49)" \
    -ex "p ((QSize(*)(void*))_ZNK7QWidget11minimumSizeEv)$box" \
    -ex "p ((QSize(*)(void*))_ZNK7QWidget11maximumSizeEv)$box" \
    -ex "p ((bool(*)(void*))_ZNK7QWindow9isVisibleEv)($window)" \
    -ex "p ((QRect(*)(void*))_ZNK7QWindow8geometryEv)($window)" \
    -ex "p ((QRect(*)(void*))_ZNK7QScreen8geometryEv)(((void*(*)(void*))_ZNK7QWidget6screenEv)$box)" \
    -ex "p ((QRect(*)(void*))_ZNK7QScreen17availableGeometryEv)(((void*(*)(void*))_ZNK7QWidget6screenEv)$box)" \
    2>&1 | grep -E '^\$'
  echo "== root"; xprop -root _NET_WORKAREA _NET_CLIENT_LIST _NET_ACTIVE_WINDOW
  echo "== windows"; xwininfo -root -tree
  local id
  id=$(xwininfo -root -tree | awk '/"labdesk": \("labdesk" "labdesk"\)/ {print $1; exit}')
  echo "== the box's X window $id"; xwininfo -id "$id" | grep -E 'Map State|geometry'
  if [ -n "${TRACE:-}" ] && [ -n "$id" ]; then
    # MapWindow: opcode 8, length 2, then the window id, little-endian.
    local hex=${id#0x}; hex=$(printf '%08x' "0x$hex")
    local le="\\\\x${hex:6:2}\\\\x${hex:4:2}\\\\x${hex:2:2}\\\\x${hex:0:2}"
    echo "== writes naming the window ($le) in the trace:"
    grep -c "x${hex:6:2}\\\\x${hex:4:2}\\\\x${hex:2:2}\\\\x${hex:0:2}" "$dir/trace.txt" || true
    echo "== MapWindow requests for it:"
    grep -o "\\\\x08\\\\x..\\\\x02\\\\x00$le" "$dir/trace.txt" | head || true
    echo "== the last writes of the trace:"; grep -E 'write|sendmsg' "$dir/trace.txt" | tail -3 | cut -c1-300
  fi
  echo "== openbox, as it sleeps"; gdb -p "$wm" -batch -nx -ex "bt 12" 2>&1 | grep -E '^#'
  # Another client's window: openbox gets an event of its own.
  echo "== after another client maps a window, openbox manages:"
  xmessage -name probe-check "check" &
  local xm=$!
  sleep 2
  xprop -root _NET_CLIENT_LIST
  kill "$xm" 2>/dev/null
  echo "== load"; cat /proc/loadavg
}

# The e2e harness's keyboard preparation: one Shift from the XTEST keyboard, and the
# Cyrillic letters of the access keys on spare keycodes.
prepare_keys() {
  xdotool key shift
  local spare
  spare=($(xmodmap -pke | awk 'NF == 3 && $2 > 8 {print $2}' | head -2))
  xmodmap -e "keycode ${spare[0]} = Cyrillic_o Cyrillic_O" \
    -e "keycode ${spare[1]} = Cyrillic_ve Cyrillic_VE"
}

# One start on a fresh X server and window manager; appends the probe's lines to $log.
one_start() {
  local dir=$1 log=$2 xvfb wm up=
  : >"$dir/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" \
    >"$dir/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.02; done
  export DISPLAY=":$(tr -d '\n' <"$dir/display")"
  for _ in $(seq 200); do xprop -root >/dev/null 2>&1 && { up=1; break; }; sleep 0.02; done
  if [ -z "$up" ]; then echo "setup: no X server" >>"$log"; kill "$xvfb"; wait "$xvfb"; return; fi
  [ "${KEYS:-after}" = before ] && prepare_keys
  # openbox names itself on the root window first thing in its start-up, and runs its
  # start-up command last, right before its event loop (READY=startup, the default); a
  # window mapped in between can stay unmanaged (READY=check: the name alone).
  rm -f "$dir/openbox-ready"
  HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config" XDG_CACHE_HOME="$dir/home/cache" \
    openbox --sm-disable --startup "touch $dir/openbox-ready" >"$dir/openbox.log" 2>&1 &
  wm=$!
  up=
  for _ in $(seq 400); do
    if [ "${READY:-startup}" = startup ]; then
      [ -e "$dir/openbox-ready" ] && { up=1; break; }
    else
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { up=1; break; }
    fi
    sleep 0.02
  done
  if [ -z "$up" ]; then
    echo "setup: no window manager" >>"$log"
  else
    [ "${KEYS:-after}" = after ] && prepare_keys
    local program="$dir/course/labdesk"
    [ -n "${TRACE:-}" ] && program="$dir/course/traced"
    if ! "$probe" "$program" 1 10000 --keep --any >>"$log" 2>&1; then
      local pid
      pid=$(pgrep -f -x "$dir/course/labdesk" | head -1)
      [ -n "$pid" ] && diagnose "$pid" "$dir" >"$dir/stall-$pid.txt" 2>&1
      [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    fi
    # A traced start leaves the program itself behind when the probe ends its strace.
    for pid in $(pgrep -f -x "$dir/course/labdesk"); do kill -9 "$pid" 2>/dev/null || true; done
  fi
  kill "$wm" "$xvfb" 2>/dev/null || true
  wait "$wm" "$xvfb" 2>/dev/null || true
}

for w in $(seq 1 "$workers"); do
  (
    dir="$work/$w"
    mkdir -p "$dir/course" "$dir/home"
    cp "$build/course/labdesk" "$build/course/Resource.dat" "$dir/course/"
    printf '#!/bin/sh\nexec strace -f -qq -o "%s/trace.txt" -e trace=writev,write,sendmsg -xx -s 65536 "%s/course/labdesk"\n' \
      "$dir" "$dir" >"$dir/course/traced"
    chmod +x "$dir/course/traced"
    for _ in $(seq "$per"); do one_start "$dir" "$dir/probe.log"; done
  ) &
  pids+=($!)
done
wait "${pids[@]}" 2>/dev/null || true
pids=()
total=0; shown=0; stalled=0
for w in $(seq 1 "$workers"); do
  log="$work/$w/probe.log"
  grep -v '^starts ' "$log" | sed "s/^/worker $w: /" || true
  for f in "$work/$w"/stall-*.txt; do
    [ -e "$f" ] && { echo "---- $f"; cat "$f"; }
  done
  s=$(awk '/^starts /{s += $2; h += $4; n += $6} END {print s+0, h+0, n+0}' "$log")
  set -- $s
  echo "worker $w: starts $1 shown $2 stalled $3"
  total=$((total + $1)); shown=$((shown + $2)); stalled=$((stalled + $3))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "total: starts $total, failure box shown $shown, no box $stalled"
[ "$stalled" -eq 0 ]
