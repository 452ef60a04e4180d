#!/usr/bin/env bash
# Runs the responsiveness benchmark: the real program in a private Xvfb with openbox, each
# shape opened and driven by xdotool, the longest wait for an answer to _NET_WM_PING
# printed per action against 200 ms.
# Usage: bench/responsiveness/run.sh [BUILD_DIR [SHAPE]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
cmake --build "$build" --target responsiveness_bench >/dev/null
exec "$build/bench/responsiveness/responsiveness_bench" "${2:-}"
