#!/bin/sh
# Prints the links between the program's layer targets, as CMake has them, one
# "user -> used" a line: the source of the layer drawing in the README.
# Usage: scripts/layers.sh [build directory]
set -e
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cmake --graphviz="$out/targets.dot" "$build" >/dev/null
python3 - "$out/targets.dot" <<'PY'
import re, sys
dot = open(sys.argv[1]).read()
names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', dot))
layers = {"labdesk", "labdesk_base", "labdesk_metafile", "labdesk_richtext", "labdesk_jpeg", "labdesk_toolkit",
          "labdesk_course", "labdesk_forms", "labdesk_viewer", "labdesk_about",
          "labdesk_main_window", "labdesk_shell"}
for user, used in re.findall(r'"(node\d+)" -> "(node\d+)"', dot):
    if names[user] in layers and names[used] in layers:
        print(names[user], "->", names[used])
PY
