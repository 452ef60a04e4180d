#!/usr/bin/env bash
# The real program in a private Xvfb with openbox, FILE as a lab's theory: prints the time
# from the key press that opens it to the viewer's window (or a failure box) and the windows
# then shown. VLIMIT_KB runs the program under that address-space limit (ulimit -v), where
# running out of memory must end as a failure box, never a crash.
# Usage: bench/limits/open-real.sh BUILD_DIR FILE [VLIMIT_KB]
set -u
build="$1"; file="$2"; vlimit="${3:-}"
dir=$(mktemp -d); disp=:$((RANDOM % 400 + 500))
cp "$build/course/labdesk" "$build/course/Resource.dat" "$dir/"
printf 'Lab=doc\r\n' > "$dir/Descript.map"; cp "$file" "$dir/doc.thr"
Xvfb $disp -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & xpid=$!
sleep 1
DISPLAY=$disp openbox >/dev/null 2>&1 & wpid=$!
sleep 0.5
export DISPLAY=$disp; unset QT_QPA_PLATFORM WAYLAND_DISPLAY
( [ -n "$vlimit" ] && ulimit -v "$vlimit"; exec "$dir/labdesk" ) > "$dir/log" 2>&1 & ppid=$!
xdotool search --sync --name '^Тарвенол$' >/dev/null 2>&1
sleep 0.5
main=$(xdotool search --name '^Тарвенол$' | head -1)
xdotool windowactivate --sync $main 2>/dev/null; sleep 0.3
start=$(date +%s%N)
xdotool key --delay 60 Down Tab space
outcome=timeout
for i in $(seq 1 600); do
    if ! kill -0 $ppid 2>/dev/null; then outcome=ended; break; fi
    if xdotool search --onlyvisible --name '^(Lab|Form1)$' >/dev/null 2>&1; then outcome=viewer; break; fi
    if xdotool search --onlyvisible --name '^Labdesk$' >/dev/null 2>&1; then outcome=failure-box; break; fi
    sleep 0.05
done
ms=$(( ($(date +%s%N) - start) / 1000000 ))
sleep 0.5
xdotool search --name '.' getwindowname %@ 2>/dev/null | grep -v '^$' | sort -u | tr '\n' '|' > "$dir/windows"
kill $ppid 2>/dev/null; wait $ppid 2>/dev/null; rc=$?
kill $wpid 2>/dev/null; kill $xpid 2>/dev/null; wait $xpid 2>/dev/null
printf '%-24s %-11s %6d ms  %s rc=%s windows=%s\n' "$(basename "$file")" "$outcome" "$ms" "" "$rc" "$(cat "$dir/windows")"
grep -i "signal\|segment\|bad_alloc\|abort\|memory" "$dir/log" | head -2
rm -rf "$dir"
